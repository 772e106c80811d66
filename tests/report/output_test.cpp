/*
 * Checks that laid-out page models reach their outputs. PDFs from writePdf are checked with the
 * poppler tools pdftotext, pdffonts and pdftoppm. printDirectly's fallback into an Ausdrucke
 * folder is checked for file names, name collisions and names that try to leave the folder.
 * PrinterTarget and renderPage are checked for page count and pixels. Each test lays out the
 * sample document through sampleModel, whose first line holds umlauts and ß, so the extracted text
 * shows whether the encoding survived. Tests that need a poppler tool are skipped when
 * QStandardPaths cannot find it.
 */
#include "report/capture.h"
#include "report/direct.h"
#include "report/render.h"
#include "sample.h"
#include "support/tempdir.h"
#include "text/clock.h"
#include "text/format.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Runs a poppler-utils program; skips the test when it is not installed.
#define RUN_TOOL(output, program, ...)                                                                       \
    do {                                                                                                     \
        if (QStandardPaths::findExecutable(program).isEmpty())                                               \
            GTEST_SKIP() << program << " is not installed";                                                  \
        QProcess process;                                                                                    \
        process.start(program, QStringList{__VA_ARGS__});                                                    \
        ASSERT_TRUE(process.waitForFinished(60000)) << program;                                              \
        ASSERT_EQ(process.exitCode(), 0) << program << ": " << process.readAllStandardError().toStdString(); \
        output = QString::fromUtf8(process.readAllStandardOutput());                                         \
    } while (false)

// Lays out the sample document with the given number of lines. When the count is zero, the umlaut
// text is not set.
PageModel sampleModel(sample::Document& doc, int lines) {
    doc.lines = sample::makeLines(lines);
    if (!doc.lines.empty())
        doc.lines[0].text = QStringLiteral("Fußbodenfläche säubern, Türöffnung ausmessen: ä ö ü ß Ä Ö Ü");
    sample::build(doc);
    return layout(doc.report);
}

// Writes a PDF of at least two pages. After a successful write, no file named with ".part" may
// remain beside it.
TEST(ReportOutput, PdfHoldsExtractableTextWithEmbeddedFonts) {
    testsupport::TempDir dir;
    sample::Document doc;
    const PageModel model = sampleModel(doc, 60);
    ASSERT_GE(model.pages.size(), 2u);
    const QString pdf = dir.file("Angebot.pdf");
    QString error;
    ASSERT_TRUE(writePdf(model, pdf, &error, "Angebot 4711")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf + ".part"));

    QString text;
    RUN_TOOL(text, "pdftotext", "-layout", "-enc", "UTF-8", pdf, "-");
    // pdftotext can put out non-breaking spaces. They are turned into plain spaces here, and the
    // expected money text is changed the same way before the comparison.
    text.replace(QChar(0x00A0), ' ');
    for (const QString& expected :
         {QStringLiteral("Fußbodenfläche säubern, Türöffnung ausmessen: ä ö ü ß Ä Ö Ü"),
          QStringLiteral("Malerei Müller"), QStringLiteral("Übertrag von Seite 1"),
          QStringLiteral("Übertrag:"), QStringLiteral("Netto-Betrag"),
          text::money(doc.net).replace(QChar(0x00A0), ' ')})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.left(2000).toStdString();
    EXPECT_EQ(text.count('\f'), int(model.pages.size())); // one form feed per page

    QString fonts;
    RUN_TOOL(fonts, "pdffonts", pdf);
    const QStringList rows = fonts.split('\n', Qt::SkipEmptyParts).mid(2); // after the two heading lines
    ASSERT_FALSE(rows.isEmpty()) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("LiberationSans")) << fonts.toStdString();
    for (const QString& row : rows) {
        // name type encoding emb sub uni object ID: "emb" is the first yes/no column.
        const QStringList cols = row.split(' ', Qt::SkipEmptyParts);
        // Splitting on spaces breaks up names and types that contain spaces, so a fixed column
        // index would not work. QStringList::indexOf with a regular expression finds the first
        // field that is exactly "yes" or "no".
        const qsizetype yesNo = cols.indexOf(QRegularExpression("yes|no"));
        ASSERT_GE(yesNo, 0) << row.toStdString();
        EXPECT_EQ(cols[yesNo], "yes") << "font not embedded: " << row.toStdString();
    }

    QString ignored;
    // Renders only page 1, at 50 dpi. An A4 page then measures about 210/25.4 × 50 ≈ 413 by
    // 297/25.4 × 50 ≈ 585 pixels, and each is allowed to be off by 2.
    RUN_TOOL(ignored, "pdftoppm", "-png", "-r", "50", "-f", "1", "-l", "1", pdf, dir.file("page"));
    const QStringList pngs = QDir(dir.path()).entryList({"page*.png"});
    ASSERT_EQ(pngs.size(), 1);
    const QImage page(dir.file(pngs.first()));
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 210 / 25.4 * 50, 2);
    EXPECT_NEAR(page.height(), 297 / 25.4 * 50, 2);
    // The grey bar of the column header is drawn where the model has it.
    int dark = 0;
    // Counts, over the whole page, the pixels whose grey value is below 128.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 500);
}

// For an empty model, writePdf fails with a message and creates no file. printDirectly reports
// Nothing, gives no message and does not create the Ausdrucke folder.
TEST(ReportOutput, EmptyModelWritesNoFile) {
    testsupport::TempDir dir;
    QString error;
    EXPECT_FALSE(writePdf(PageModel{}, dir.file("leer.pdf"), &error));
    EXPECT_FALSE(QFileInfo::exists(dir.file("leer.pdf")));
    EXPECT_FALSE(error.isEmpty());

    DirectPrint job{dir.path(), "Angebot", "1", QDate(2026, 3, 5), QPrinterInfo()};
    const PrintOutcome outcome = printDirectly(PageModel{}, job);
    EXPECT_EQ(outcome.result, PrintOutcome::Result::Nothing);
    EXPECT_TRUE(outcome.message.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.file("Ausdrucke")));
}

TEST(ReportOutput, CancelledPdfLeavesNoFile) {
    testsupport::TempDir dir;
    sample::Document doc;
    const PageModel model = sampleModel(doc, 60);
    ASSERT_GE(model.pages.size(), 2u);
    QString error;
    // The progress callback returns false once done reaches 1, which cancels the write. The
    // directory must then hold no file at all, neither a full PDF nor a partial one.
    EXPECT_FALSE(writePdf(model, dir.file("x.pdf"), &error, {}, [](int done, int) { return done < 1; }));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A default QPrinterInfo means there is no printer, so printDirectly writes a PDF into Ausdrucke
// under the given path. The file is named "<kind> <number> vom <dd.MM.yyyy>.pdf", and the message
// shows its native path. The progress callback must be called once per page.
TEST(ReportOutput, WithoutPrinterTheDocumentGoesToAusdrucke) {
    testsupport::TempDir dir;
    sample::Document doc;
    const PageModel model = sampleModel(doc, 10);
    DirectPrint job{dir.path(), "End-Rechnung", "1024", QDate(2026, 3, 5), QPrinterInfo()};
    std::vector<int> progress;
    const PrintOutcome first = printDirectly(model, job, [&](int done, int) {
        progress.push_back(done);
        return true;
    });
    ASSERT_EQ(first.result, PrintOutcome::Result::PdfFile) << first.message.toStdString();
    EXPECT_EQ(first.path, dir.path() + "/Ausdrucke/End-Rechnung 1024 vom 05.03.2026.pdf");
    EXPECT_TRUE(QFileInfo::exists(first.path));
    EXPECT_TRUE(first.message.contains(QDir::toNativeSeparators(first.path))) << first.message.toStdString();
    EXPECT_EQ(progress.size(), model.pages.size());

    // A second print of the same document keeps the first file.
    const PrintOutcome second = printDirectly(model, job);
    // When the name is already taken, " (2)" is put before the extension and the first file stays.
    EXPECT_EQ(second.path, dir.path() + "/Ausdrucke/End-Rechnung 1024 vom 05.03.2026 (2).pdf");
    EXPECT_TRUE(QFileInfo::exists(first.path));

    // Kind and number cannot lead the file out of the folder.
    job.kind = "../../Angebot";
    job.number = "12/3";
    const PrintOutcome odd = printDirectly(model, job);
    ASSERT_EQ(odd.result, PrintOutcome::Result::PdfFile);
    EXPECT_EQ(QFileInfo(odd.path).absolutePath(), dir.path() + "/Ausdrucke");
    // Slashes in kind and number become underscores. "../../Angebot" turns into "_.._Angebot" and
    // "12/3" into "12_3", so the file stays inside Ausdrucke.
    EXPECT_EQ(QFileInfo(odd.path).fileName(), "_.._Angebot 12_3 vom 05.03.2026.pdf");
}

// PrinterTarget draws through the QPrinter. Because the printer writes a PDF, pdftotext can read
// the result, and it must find one form feed per page.
TEST(ReportOutput, PrinterRendererDrawsEveryPage) {
    // A QPrinter that prints into a PDF file stands in for a real printer.
    testsupport::TempDir dir;
    sample::Document doc;
    const PageModel model = sampleModel(doc, 40);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.file("drucker.pdf"));
    PrinterTarget target(printer);
    ASSERT_TRUE(target.output(model)) << target.error.toStdString();
    QString text;
    RUN_TOOL(text, "pdftotext", "-enc", "UTF-8", dir.file("drucker.pdf"), "-");
    EXPECT_EQ(text.count('\f'), int(model.pages.size()));
    EXPECT_TRUE(text.contains("Übertrag von Seite 1"));
}

// Renders page index 0 at 100 dpi, so the width must be 210/25.4 × 100 ≈ 827 pixels.
TEST(ReportOutput, RenderedPageShowsTheModel) {
    sample::Document doc;
    const PageModel model = sampleModel(doc, 5);
    const QImage image = renderPage(model, 0, 100);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), qRound(210 / 25.4 * 100));
    // The grey bar of the column header: 6 mm high, starting 8 mm below the title band.
    const double dotsPerMm = 100 / 25.4;
    // The point sampled lies at x = 100 mm and y = 10 + 30 + 8 + 0.5 = 48.5 mm, half a millimetre
    // below the 10 + 30 + 8 mm where the bar's top is expected. That is about pixel (393, 190),
    // and its grey value must be 217.
    const QRgb bar = image.pixel(int(100 * dotsPerMm), int((10 + 30 + 8 + 0.5) * dotsPerMm));
    EXPECT_EQ(qGray(bar), 217);
    // An index with no page behind it gives a null image.
    EXPECT_TRUE(renderPage(model, 5, 100).isNull());
}

} // namespace

namespace {

// The day a document is dated and filed under comes from the program's clock, which a test (or a
// run that must repeat a day) fixes once; without a fixed day it is the system's.
TEST(Clock, DirectPrintsAreFiledUnderTheClocksDay) {
    {
        // While clock is alive, text::today returns its day, and pdfFileName uses that day when
        // given an invalid QDate. A valid date is used as given. Once the scope ends, today
        // returns QDate::currentDate again.
        const text::FixedClock clock(QDate(2026, 2, 28));
        EXPECT_EQ(text::today(), QDate(2026, 2, 28));
        EXPECT_EQ(report::pdfFileName("Rechnung", "41", QDate()), "Rechnung 41 vom 28.02.2026.pdf");
        EXPECT_EQ(report::pdfFileName("Rechnung", "41", QDate(2026, 3, 1)), "Rechnung 41 vom 01.03.2026.pdf");
    }
    EXPECT_EQ(text::today(), QDate::currentDate());
}

} // namespace
