#include "einvoice/girocode.h"

#include "einvoice/cii.h"
#include "einvoice/iban.h"
#include "report/fonts.h"

#include <algorithm>
#include <memory>
#include <qrencode.h>

namespace einvoice {

QByteArray girocodePayload(const Transfer& t) {
    if (!ibanValid(t.iban) || t.amount.cents() < 1 || t.amount.cents() > 99999999999LL) return {};
    const QString name = t.beneficiary.trimmed().left(70);
    if (name.isEmpty()) return {};
    const QString bic = compactIban(t.bic);
    const QStringList lines{QStringLiteral("BCD"),
                            QStringLiteral("002"),
                            QStringLiteral("1"), // UTF-8
                            QStringLiteral("SCT"),
                            bicValid(bic) ? bic : QString(),
                            name,
                            compactIban(t.iban),
                            QStringLiteral("EUR") + ciiAmount(t.amount),
                            QString(), // purpose
                            QString(), // structured reference
                            t.reference.left(140)};
    return lines.join(QLatin1Char('\n')).toUtf8();
}

QrMatrix qrMatrix(const QByteArray& data) {
    QrMatrix m;
    if (data.isEmpty()) return m;
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0,
                          QR_ECLEVEL_M),
        QRcode_free);
    if (!code) return m;
    m.size = code->width;
    m.dark.resize(size_t(m.size) * size_t(m.size));
    for (size_t i = 0; i < m.dark.size(); ++i)
        m.dark[i] = (code->data[i] & 1) != 0;
    return m;
}

namespace {

// The rectangles the page's items cover, in mm.
std::vector<QRectF> coveredAreas(const report::Page& page) {
    std::vector<QRectF> out;
    for (const report::Item& item : page.items) {
        if (const auto* t = std::get_if<report::TextRun>(&item))
            out.push_back(QRectF(t->x, t->baseline - t->ascent, t->width, t->ascent + t->descent));
        else if (const auto* l = std::get_if<report::LineItem>(&item))
            out.push_back(QRectF(l->line.p1(), l->line.p2())
                              .normalized()
                              .adjusted(-l->width, -l->width, l->width, l->width));
        else if (const auto* r = std::get_if<report::RectItem>(&item))
            out.push_back(r->rect);
        else if (const auto* p = std::get_if<report::PictureItem>(&item))
            out.push_back(p->rect);
    }
    return out;
}

// The top of the lowest free place of the given size at the left margin of the page, or -1 when the
// page has none.
double freePlace(const report::Page& page, const report::PageSetup& setup, double width, double height) {
    const std::vector<QRectF> covered = coveredAreas(page);
    const double left = setup.margins.left();
    const double lowest = setup.size.height() - setup.margins.bottom() - height;
    for (double top = lowest; top >= setup.margins.top(); top -= 0.5) {
        const QRectF place(left, top - 1, width, height + 2);
        if (std::none_of(covered.begin(), covered.end(),
                         [&](const QRectF& c) { return c.intersects(place); }))
            return top;
    }
    return -1;
}

} // namespace

bool addGirocode(report::PageModel& model, const QByteArray& payload) {
    const QrMatrix qr = qrMatrix(payload);
    if (qr.size == 0 || model.pages.empty()) return false;
    // 0,5 mm per module keeps a code of version 8 to 10 about 25 mm wide, well above the smallest
    // size phone cameras read; four modules of white around it as the QR rules ask.
    const double module = 0.5;
    const double quiet = 4 * module;
    const double side = qr.size * module + 2 * quiet;
    const report::Font font = report::Font::points(8);
    report::TextMeasure measure;
    const report::TextMeasure::Metrics fm = measure.metrics(font);
    const double needed = side + fm.lineHeight + 2;
    const report::PageSetup& setup = model.setup;
    const double width = std::max(side, measure.width(font, QStringLiteral("Zahlen mit Code")) + quiet);

    // Beside or below what the last page prints; a page of its own only when it is full.
    double top = freePlace(model.pages.back(), setup, width, needed);
    if (top < 0) {
        report::Page page;
        page.number = model.pages.back().number + 1;
        model.pages.push_back(page);
        top = setup.margins.top();
    }
    report::Page& page = model.pages.back();
    const double left = setup.margins.left();

    report::TextRun caption;
    caption.text = QStringLiteral("Zahlen mit Code");
    caption.font = font;
    caption.x = left + quiet;
    caption.ascent = fm.ascent;
    caption.descent = fm.descent;
    caption.baseline = top + fm.ascent;
    caption.width = measure.width(font, caption.text);
    caption.box = QRectF(caption.x, top, caption.width, fm.lineHeight);
    caption.band = report::BandKind::Summary;
    caption.element = QStringLiteral("GiroCodeText");
    page.items.push_back(caption);

    const double codeTop = top + fm.lineHeight + quiet;
    // One rectangle per run of dark modules in a row, slightly taller than a module so neighbouring
    // rows close without a hairline gap when the page is drawn with antialiasing.
    for (int y = 0; y < qr.size; ++y) {
        int x = 0;
        while (x < qr.size) {
            if (!qr.at(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < qr.size && qr.at(end, y))
                ++end;
            report::RectItem r;
            r.rect =
                QRectF(left + quiet + x * module, codeTop + y * module, (end - x) * module, module * 1.02);
            r.fill = Qt::black;
            page.items.push_back(r);
            x = end;
        }
    }
    return true;
}

} // namespace einvoice
