/*
 * Loads picture files into Picture objects that draw themselves stretched over a rectangle, and
 * finds the logo file of a data folder. Metafiles, detected by suffix or by header bytes, pass
 * through wmfToSvg and end up in the same SVG renderer as .svg files; anything else is decoded
 * into a QImage. A picture holds either an SVG renderer or an image, and paint and pixelSize pick
 * whichever is set.
 */
#include "report/picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <cstring>
#include <libwmf/api.h>
#include <libwmf/svg.h>
#include <mutex>

namespace report {

namespace {

bool looksLikeWmf(const QByteArray& data) {
    // Data shorter than 18 bytes is rejected before any header byte is read.
    if (data.size() < 18) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(data.constData());
    // Placeable metafile key 0x9AC6CDD7, or a plain metafile header (type 1 or 2, header size 9).
    if (b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A) return true;
    return (b[0] == 1 || b[0] == 2) && b[1] == 0 && b[2] == 9 && b[3] == 0;
}

} // namespace

Picture::Picture() = default;
Picture::~Picture() = default;

QByteArray Picture::wmfToSvg(const QByteArray& wmf) {
    if (!looksLikeWmf(wmf)) return QByteArray();
    // libwmf keeps global state in its font set-up; one conversion at a time.
    static std::mutex mutex;
    // The lock is held until return, so the whole create-play-destroy sequence runs under it.
    std::lock_guard lock(mutex);

    wmfAPI_Options options;
    // Zeroed so that options not named in flags have no stray values.
    std::memset(&options, 0, sizeof options);
    options.function = wmf_svg_function;
    wmfAPI* api = nullptr;
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        // wmf_api_create may leave an api behind even when it fails, so it is destroyed here too.
        if (api) wmf_api_destroy(api);
        return QByteArray();
    }
    QByteArray result;
    QByteArray input = wmf; // libwmf reads from a non-const buffer
    wmfD_Rect bbox;
    unsigned int width = 0, height = 0;
    // Each step runs only if the previous one succeeded; a zero display size is also a failure.
    // Any failure leaves result empty.
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(input.data()), long(input.size())) == wmf_E_None &&
        wmf_scan(api, 0, &bbox) == wmf_E_None &&
        wmf_display_size(api, &width, &height, 72, 72) == wmf_E_None && width > 0 && height > 0) {
        wmf_svg_t* svg = WMF_SVG_GetData(api);
        svg->out = wmf_stream_create(api, nullptr);
        svg->Description = const_cast<char*>("logo");
        svg->bbox = bbox;
        svg->width = width;
        svg->height = height;
        if (svg->out && wmf_play(api, 0, &bbox) == wmf_E_None) {
            char* buffer = nullptr;
            unsigned long length = 0;
            // Destroying the stream hands out the collected SVG text; it is copied up to its first
            // NUL byte.
            wmf_stream_destroy(api, svg->out, &buffer, &length);
            svg->out = nullptr;
            if (buffer) result = QByteArray(buffer, qsizetype(std::strlen(buffer)));
        }
    }
    wmf_mem_close(api);
    wmf_api_destroy(api);
    return result;
}

std::shared_ptr<const Picture> Picture::load(const QString& file, QString* error) {
    auto fail = [&](const QString& message) -> std::shared_ptr<const Picture> {
        if (error) *error = message;
        return nullptr;
    };
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return fail(
            QStringLiteral("Die Bilddatei \"%1\" wurde nicht gefunden.").arg(QDir::toNativeSeparators(file)));
    const QByteArray data = f.readAll();
    // The constructor is private, so make_shared cannot reach it and the object is built with new.
    std::shared_ptr<Picture> picture(new Picture);
    const QString suffix = QFileInfo(file).suffix().toLower();
    // A failed conversion gives empty SVG text, and the renderer made from it is not valid. The
    // check below then reports the file as unreadable.
    if (suffix == QLatin1String("wmf") || looksLikeWmf(data)) {
        const QByteArray svg = wmfToSvg(data);
        picture->svg_ = std::make_unique<QSvgRenderer>(svg);
    } else if (suffix == QLatin1String("svg") || suffix == QLatin1String("svgz")) {
        picture->svg_ = std::make_unique<QSvgRenderer>(data);
    } else {
        picture->image_ = QImage::fromData(data);
        if (picture->image_.isNull())
            return fail(QStringLiteral("Die Bilddatei \"%1\" kann nicht gelesen werden.")
                            .arg(QDir::toNativeSeparators(file)));
        return picture;
    }
    if (!picture->svg_->isValid())
        return fail(QStringLiteral("Die Bilddatei \"%1\" kann nicht gelesen werden.")
                        .arg(QDir::toNativeSeparators(file)));
    return picture;
}

QSize Picture::pixelSize() const {
    return svg_ ? svg_->defaultSize() : image_.size();
}

void Picture::paint(QPainter& painter, const QRectF& target) const {
    if (svg_) {
        // Qt 6.4 maps the view box onto the whole target: the picture is stretched.
        svg_->render(&painter, target);
    } else if (!image_.isNull()) {
        painter.save();
        // save and restore keep the smooth-scaling hint from leaking into the caller's painter.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image_);
        painter.restore();
    }
}

QString findLogo(const QString& dataFolder) {
    const QDir dir(dataFolder);
    const QStringList present = dir.entryList(QDir::Files);
    // The outer loop gives the order of preference, so a .wmf wins even when a .png is listed
    // first. The name is returned as it is spelled on disk. A missing folder lists no files and
    // gives "".
    for (const QString& wanted :
         {QStringLiteral("Logo01.wmf"), QStringLiteral("Logo01.png"), QStringLiteral("Logo01.svg")}) {
        for (const QString& name : present)
            if (name.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(name);
    }
    return QString();
}

} // namespace report
