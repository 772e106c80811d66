/*
 * Maps document fonts to Qt fonts and measures text in millimetres, independent of any screen or
 * printer. ensureFonts registers Liberation Sans once per process, and resolveFamily puts it in
 * place of Arial and Helvetica. toQFont builds a font at its point size, referenceFont at the
 * reference pixel size. TextMeasure keeps a 1200 dpi image as its paint device and caches one
 * QFontMetricsF per family and style; mmPerUnit turns reference-size advances into millimetres.
 */
#include "report/fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <map>
#include <mutex>

namespace report {

namespace {

constexpr int referenceDpi = 1200;

// Millimetres per reference pixel for a font of the given point size.
double mmPerUnit(const Font& font) {
    // A point size of zero or less counts as 10 pt, as in toQFont. For example, 12 pt gives
    // 12/2048 × 25.4/72 ≈ 0.002067 mm per unit, so an advance of 1139 units is about 2.35 mm.
    const double points = font.pointSize > 0 ? font.pointSize : 10.0;
    return points / referencePixelSize * 25.4 / 72.0;
}

const QString liberationSans = QStringLiteral("Liberation Sans");

} // namespace

bool ensureFonts() {
    // The mutex makes concurrent calls wait for each other. found is set only after a successful
    // lookup, so a failed attempt is tried again on the next call.
    static std::mutex mutex;
    static bool found = false;
    std::lock_guard lock(mutex);
    if (found) return true;
    // Without a QGuiApplication, the function returns false and leaves found unset, so a later
    // call can still succeed.
    if (!QGuiApplication::instance()) return false;
    if (!QFontDatabase::families().contains(liberationSans)) {
        // Debian's fonts-liberation2; older systems ship the same faces in "liberation".
        for (const QString& folder : {QStringLiteral("/usr/share/fonts/truetype/liberation2"),
                                      QStringLiteral("/usr/share/fonts/truetype/liberation")}) {
            const QDir dir(folder);
            for (const QString& file : dir.entryList({QStringLiteral("LiberationSans-*.ttf")}, QDir::Files))
                QFontDatabase::addApplicationFont(dir.filePath(file));
        }
    }
    // Checked again after registering, because the folders may be missing or may hold no matching
    // files.
    found = QFontDatabase::families().contains(liberationSans);
    return found;
}

QString resolveFamily(const QString& family) {
    // An empty family also maps to Liberation Sans, and names compare without regard to case, so
    // "arial" matches too.
    if (family.isEmpty() || family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 ||
        family.compare(QLatin1String("Helvetica"), Qt::CaseInsensitive) == 0)
        return liberationSans;
    return family;
}

QFont toQFont(const Font& font) {
    ensureFonts();
    QFont f(resolveFamily(font.family));
    f.setPointSizeF(font.pointSize > 0 ? font.pointSize : 10.0);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    // Outline metrics without hinting: the same advances on the reference, the PDF and the printer.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

QFont referenceFont(const Font& font) {
    ensureFonts();
    QFont f(resolveFamily(font.family));
    f.setPixelSize(referencePixelSize);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

struct TextMeasure::Impl {
    // The image serves as the paint device for every cached QFontMetricsF; the constructor gives
    // it 1200 dpi.
    QImage reference{8, 8, QImage::Format_ARGB32_Premultiplied};
    std::map<QString, std::unique_ptr<QFontMetricsF>> metrics;
};

TextMeasure::TextMeasure() : d(std::make_unique<Impl>()) {
    // 1200 / 0.0254 = 47244.09, which rounds to 47244 dots per metre.
    const int dotsPerMeter = qRound(referenceDpi / 0.0254);
    d->reference.setDotsPerMeterX(dotsPerMeter);
    d->reference.setDotsPerMeterY(dotsPerMeter);
}

TextMeasure::~TextMeasure() = default;

const QFontMetricsF& TextMeasure::fontMetrics(const Font& font) {
    // Size and underline do not change advances: one entry per face.
    const QString key = font.family + QLatin1Char('|') + QLatin1Char(font.bold ? 'b' : '-') +
                        QLatin1Char(font.italic ? 'i' : '-');
    // The key uses the family as the document names it, not the resolved one; bold upright Arial
    // gives "Arial|b-", so "Arial" and "Liberation Sans" get separate entries for the same face.
    auto it = d->metrics.find(key);
    if (it == d->metrics.end()) {
        Font face = font;
        // Underline is cleared so that the cached entry does not depend on the underline flag of
        // whichever caller created it.
        face.underline = false;
        it = d->metrics.emplace(key, std::make_unique<QFontMetricsF>(referenceFont(face), &d->reference))
                 .first;
    }
    return *it->second;
}

double TextMeasure::width(const Font& font, const QString& text) {
    return fontMetrics(font).horizontalAdvance(text) * mmPerUnit(font);
}

TextMeasure::Metrics TextMeasure::metrics(const Font& font) {
    const QFontMetricsF& fm = fontMetrics(font);
    const double unit = mmPerUnit(font);
    // Ascent, descent and line spacing are scaled by the same factor as widths, so all values come
    // out in millimetres.
    return {fm.ascent() * unit, fm.descent() * unit, fm.lineSpacing() * unit};
}

} // namespace report
