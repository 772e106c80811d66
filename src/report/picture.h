#pragma once

// Pictures for documents: the firm's logo and other images, loaded once and drawn stretched over
// a rectangle. Windows metafiles (.wmf) are converted to SVG with libwmf and drawn as vectors, as
// are .svg files; other files are raster images read by Qt.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>

class QPainter;
class QSvgRenderer;

namespace report {

class Picture {
public:
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Loads the file; on failure returns nullptr and sets a German message in *error.
    static std::shared_ptr<const Picture> load(const QString& file, QString* error = nullptr);
    // Converts a Windows metafile (placeable or not) to SVG text; empty on failure.
    static QByteArray wmfToSvg(const QByteArray& wmf);

    bool isVector() const { return svg_ != nullptr; }
    QSize pixelSize() const; // raster size, or the SVG's default size
    // Draws the picture stretched over target (device coordinates of the painter).
    void paint(QPainter& painter, const QRectF& target) const;

private:
    Picture();
    QImage image_;
    std::unique_ptr<QSvgRenderer> svg_;
};

// The logo file of a data folder: Logo01.wmf, else Logo01.png, else Logo01.svg (the case of the
// name does not matter, files copied from Windows are often upper case). "" when there is none.
QString findLogo(const QString& dataFolder);

} // namespace report
