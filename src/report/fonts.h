#pragma once

// Fonts of the documents and the one reference on which all text is measured.

#include "report/report.h"

#include <QFont>
#include <QFontMetricsF>

namespace report {

// Makes sure Liberation Sans (the metric twin of Arial, which the documents name) is known to
// Qt: registered from the installed font files when the font database does not list it.
// Needs a QGuiApplication. Returns false when no Liberation Sans could be found.
bool ensureFonts();

// The family actually drawn for a family named in a document ("Arial" -> "Liberation Sans").
QString resolveFamily(const QString& family);

// A QFont for the document font; sizes stay in points, so the font has the right size on any
// device whose logical dpi matches its painter's scale.
QFont toQFont(const Font& font);

// The font at the reference size of 2048 pixels (the em of Arial and Liberation Sans): at this
// size advances are the font's design units, which scale exactly to any point size. (Qt rounds
// pixel sizes to whole pixels, so measuring at the real size would be off by up to a few tenths
// of a percent.) The renderers draw with it under a scaled transform for the same reason.
constexpr int referencePixelSize = 2048;
QFont referenceFont(const Font& font);

// Measures text on a fixed reference device at the reference size, independent of the screen and
// the printer. Widths are in millimetres. Metrics are cached per face; the object is meant for
// one layout run.
class TextMeasure {
public:
    TextMeasure();
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    struct Metrics {
        double ascent;
        double descent;
        double lineHeight; // ascent + descent + leading
    };
    double width(const Font& font, const QString& text);
    Metrics metrics(const Font& font);

private:
    const QFontMetricsF& fontMetrics(const Font& font);
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace report
