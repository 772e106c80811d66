// "Ablegen": the received file kept byte for byte in Eingang/<Jahr>/ of the data folder, never
// replacing a file that is there, with its SHA-256; attachments saved under safe names.
#include "incoming/filing.h"
#include "incomingfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace incoming;
using namespace incomingtest;

TEST(IncomingFiling, KeepsTheFileUnchangedAndNeverReplacesAnother) {
    testsupport::TempDir dir;
    const QByteArray first = "<Invoice>eins</Invoice>\r\n\x00\xff";
    const QByteArray other = "<Invoice>zwei</Invoice>";

    // The invoice is filed under Eingang/<year>/ below the given data folder, keeping the sender's
    // name when that name is already safe.
    const Filed a = fileReceivedInvoice(dir.path(), "Rechnung 4711.xml", first, 2026);
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    EXPECT_FALSE(a.alreadyFiled);
    EXPECT_EQ(a.path, QDir(dir.path()).filePath("Eingang/2026/Rechnung 4711.xml"));
    EXPECT_EQ(readAll(a.path), first);
    // The recorded hash is the lowercase hex SHA-256 of exactly the bytes that were passed in.
    EXPECT_EQ(a.sha256, QCryptographicHash::hash(first, QCryptographicHash::Sha256).toHex());
    // No write bit may remain for owner, group or others, so the filed copy is left read-only.
    EXPECT_EQ(QFile::permissions(a.path) &
                  (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // The same content again: nothing new is written.
    const Filed again = fileReceivedInvoice(dir.path(), "Rechnung 4711.xml", first, 2026);
    ASSERT_TRUE(again.ok);
    // Identical bytes under the same name are recognised as already filed, and the existing path
    // is returned instead of a second copy being written.
    EXPECT_TRUE(again.alreadyFiled);
    EXPECT_EQ(again.path, a.path);

    // Other content under the same name: the first stays, the second gets a number.
    const Filed b = fileReceivedInvoice(dir.path(), "Rechnung 4711.xml", other, 2026);
    ASSERT_TRUE(b.ok) << b.error.toStdString();
    // Different content under a name that is taken gets " (2)" before the extension, and the
    // earlier file keeps its bytes.
    EXPECT_EQ(QFileInfo(b.path).fileName(), "Rechnung 4711 (2).xml");
    EXPECT_EQ(readAll(a.path), first);
    EXPECT_EQ(readAll(b.path), other);

    // A year of its own; no temporary file is left anywhere.
    ASSERT_TRUE(fileReceivedInvoice(dir.path(), "Rechnung 4711.xml", other, 2025).ok);
    // Hidden is passed so that dot-files are listed too; any entry starting with a dot would be a
    // temporary file left behind by the write.
    for (const char* year : {"2025", "2026"}) {
        const QStringList left =
            QDir(dir.file(QString("Eingang/") + year)).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : left)
            EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
    }
    // The 2025 folder holds only the single file filed for that year, so years are kept apart.
    EXPECT_EQ(QDir(dir.file("Eingang/2025")).entryList(QDir::Files).size(), 1);
}

TEST(IncomingFiling, NamesFromSendersAreMadeSafe) {
    struct Case {
        const char* given;
        const char* safe;
    };
    // Path parts are dropped for both slash styles, a leading dot is removed, characters unsafe in
    // file names and line breaks become '_', and an empty name or ".." falls back to the default
    // passed as the second argument; umlauts, ß and blanks are kept.
    const Case cases[] = {
        {"../../etc/passwd", "passwd"},
        {"..\\..\\boot.ini", "boot.ini"},
        {".bashrc", "bashrc"},
        {"a:b*c?.pdf", "a_b_c_.pdf"},
        {"", "Anlage.bin"},
        {"..", "Anlage.bin"},
        {"Aufmaß Haus 3.pdf", "Aufmaß Haus 3.pdf"},
        {"zeile\nzwei.txt", "zeile_zwei.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeFileName(QString::fromUtf8(c.given), "Anlage.bin"), QString::fromUtf8(c.safe))
            << c.given;
    // A name of 304 characters is cut to at most 120 characters and still keeps its extension.
    EXPECT_LE(safeFileName(QString(300, 'x') + ".pdf", "a").size(), 120);
    EXPECT_TRUE(safeFileName(QString(300, 'x') + ".pdf", "a").endsWith(".pdf"));

    testsupport::TempDir dir;
    // fileReceivedInvoice cleans the name in the same way, so parent-directory parts cannot lead
    // outside the year folder.
    const Filed f = fileReceivedInvoice(dir.path(), "../../ausbruch.xml", "<x/>", 2026);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.path, QDir(dir.path()).filePath("Eingang/2026/ausbruch.xml"));
}

TEST(IncomingFiling, SavesAnAttachmentOrSaysWhyNot) {
    testsupport::TempDir dir;
    Attachment a;
    a.fileName = "../Stundenzettel.pdf";
    a.mimeType = "application/pdf";
    a.content = "%PDF-1.4 Stunden";
    a.embedded = true;
    // attachmentFileName cleans the embedded name; when there is no name it builds
    // Anlage_<number>, with .pdf here for an application/pdf attachment.
    EXPECT_EQ(attachmentFileName(a, 1), "Stundenzettel.pdf");
    Attachment unnamed = a;
    unnamed.fileName.clear();
    EXPECT_EQ(attachmentFileName(unnamed, 3), "Anlage_3.pdf");

    QString error;
    // The content bytes are written unchanged to the chosen path.
    ASSERT_TRUE(writeAttachment(a, dir.file("s.pdf"), &error)) << error.toStdString();
    EXPECT_EQ(readAll(dir.file("s.pdf")), a.content);

    Attachment reference;
    reference.uri = "https://example.org/beleg.pdf";
    // An attachment that has only a URI and no content cannot be saved: the error quotes the URI
    // and no file is created.
    EXPECT_FALSE(writeAttachment(reference, dir.file("r.pdf"), &error));
    EXPECT_TRUE(error.contains("verweist nur auf „https://example.org/beleg.pdf“")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file("r.pdf")));
    // A target folder that does not exist is reported as an error, not created.
    EXPECT_FALSE(writeAttachment(a, dir.file("kein/ordner/s.pdf"), &error));
    EXPECT_TRUE(error.contains("kann nicht als")) << error.toStdString();
}
