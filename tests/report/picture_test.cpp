#include "report/capture.h"
#include "report/picture.h"
#include "report/render.h"
#include "support/tempdir.h"

#include <QFile>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace report;

namespace {

// A placeable Windows metafile, 1000 x 500 units at 1440 units per inch, that fills the rectangle
// (100,100)-(900,400) with a red brush.
QByteArray redRectangleWmf() {
    QByteArray out;
    auto word = [&](quint16 v) {
        out.append(char(v & 0xFF));
        out.append(char(v >> 8));
    };
    auto dword = [&](quint32 v) {
        word(quint16(v & 0xFFFF));
        word(quint16(v >> 16));
    };
    // Placeable header: key, handle, bounding box, units per inch, reserved, checksum.
    const quint16 header[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 1000, 500, 1440, 0, 0};
    quint16 checksum = 0;
    for (quint16 w : header) {
        word(w);
        checksum ^= w;
    }
    word(checksum);
    // Metafile header: type 1, 9 words, version 3.0, size in words, 1 object, largest record, 0.
    const quint32 records = 5 + 5 + 7 + 4 + 7 + 3;
    word(1);
    word(9);
    word(0x0300);
    dword(9 + records);
    word(1);
    dword(7);
    word(0);
    auto record = [&](quint16 function, std::initializer_list<quint16> params) {
        dword(quint32(3 + params.size()));
        word(function);
        for (quint16 p : params)
            word(p);
    };
    record(0x020B, {0, 0});                 // SetWindowOrg y, x
    record(0x020C, {500, 1000});            // SetWindowExt y, x
    record(0x02FC, {0, 0x00FF, 0x0000, 0}); // CreateBrushIndirect solid, RGB(255,0,0), hatch
    record(0x012D, {0});                    // SelectObject 0
    record(0x041B, {400, 900, 100, 100});   // Rectangle bottom, right, top, left
    record(0x0000, {});                     // EOF
    return out;
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A title band with the logo stretched over 190 x 40 mm at the top margin; the page as an image.
QImage pageWithLogo(const QString& file, QStringList* problems = nullptr) {
    Report r;
    r.addTitle(45).addPicture("logo", QRectF(0, 0, 190, 40), file);
    r.addDetail(5).addText("line", QRectF(0, 0, 50, 5), "Zeile");
    bool once = true;
    r.needData = [&](Context&) { return std::exchange(once, false); };
    const PageModel model = layout(r);
    if (problems) *problems = model.problems;
    return renderPage(model, 0, 72);
}

bool isRed(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}
bool isWhite(QRgb c) {
    return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
}

QPoint at(double xMm, double yMm) {
    return QPoint(int(xMm / 25.4 * 72), int(yMm / 25.4 * 72));
}

TEST(ReportPicture, WindowsMetafileIsDrawnAsVectors) {
    testsupport::TempDir dir;
    writeFile(dir.file("Logo01.wmf"), redRectangleWmf());
    const QByteArray svg = Picture::wmfToSvg(redRectangleWmf());
    ASSERT_FALSE(svg.isEmpty());
    EXPECT_TRUE(svg.contains("<svg"));
    auto picture = Picture::load(dir.file("Logo01.wmf"));
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->isVector());

    QStringList problems;
    const QImage page = pageWithLogo(dir.file("Logo01.wmf"), &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    // The middle of the logo area (10 + 95 mm, 10 + 20 mm) is red, below it the page is white.
    EXPECT_TRUE(isRed(page.pixel(at(105, 30)))) << std::hex << page.pixel(at(105, 30));
    EXPECT_TRUE(isWhite(page.pixel(at(105, 80))));
}

TEST(ReportPicture, PngAndSvgLogosAreStretchedOverTheArea) {
    testsupport::TempDir dir;
    QImage png(20, 10, QImage::Format_RGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(dir.file("Logo01.png")));
    writeFile(dir.file("Logo01.svg"),
              "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10' "
              "viewBox='0 0 20 10'><rect width='20' height='10' fill='#ff0000'/></svg>");
    for (const QString& name : {QStringLiteral("Logo01.png"), QStringLiteral("Logo01.svg")}) {
        SCOPED_TRACE(name.toStdString());
        const QImage page = pageWithLogo(dir.file(name));
        // Stretched to the whole 190 x 40 mm: red near all four corners of the area.
        for (const QPoint& p : {at(12, 12), at(198, 12), at(12, 48), at(198, 48), at(105, 30)})
            EXPECT_TRUE(isRed(page.pixel(p))) << p.x() << "," << p.y();
        EXPECT_TRUE(isWhite(page.pixel(at(105, 53))));
    }
}

TEST(ReportPicture, MissingOrBrokenPictureIsReportedAndTheRestPrints) {
    testsupport::TempDir dir;
    writeFile(dir.file("kaputt.wmf"), QByteArray(100, 'x'));
    for (const QString& file : {dir.file("fehlt.wmf"), dir.file("kaputt.wmf")}) {
        QString error;
        EXPECT_FALSE(Picture::load(file, &error));
        EXPECT_TRUE(error.contains(QFileInfo(file).fileName())) << error.toStdString();
        QStringList problems;
        const QImage page = pageWithLogo(file, &problems);
        EXPECT_FALSE(page.isNull());
        EXPECT_EQ(problems.size(), 1);
    }
    EXPECT_TRUE(Picture::wmfToSvg(QByteArray(3, '\0')).isEmpty());
}

TEST(ReportPicture, LogoOfTheDataFolder) {
    testsupport::TempDir dir;
    EXPECT_EQ(findLogo(dir.path()), "");
    writeFile(dir.file("Logo01.png"), "x");
    EXPECT_EQ(findLogo(dir.path()), dir.file("Logo01.png"));
    writeFile(dir.file("LOGO01.WMF"), "x"); // the metafile wins, whatever the case of its name
    EXPECT_EQ(findLogo(dir.path()), dir.file("LOGO01.WMF"));
}

} // namespace
