/*
 * Keeps the display formats of numeric fields as a map in a dynamic property of the table, keyed
 * by the upper-cased field name. It also turns a field of the current record into the text a bound
 * control shows, formatting numbers with the control's own format or else the table's.
 */
#include "displayformat.h"

#include "dbf/table.h"
#include "text/format.h"

#include <QVariantMap>

namespace ui {

namespace {
const char* const formatsProperty = "orbantisDisplayFormats";
}

DisplayFormat DisplayFormat::parse(const QString& pattern) {
    return DisplayFormat{pattern.trimmed()};
}

int DisplayFormat::decimals() const {
    // The decimals are the '0' and '#' characters right after the first point: "0.00 €" gives 2,
    // "0.000" gives 3 and "0" gives 0.
    const int point = pattern.indexOf(QLatin1Char('.'));
    if (point < 0) return 0;
    int n = 0;
    for (int i = point + 1;
         i < pattern.size() && (pattern[i] == QLatin1Char('0') || pattern[i] == QLatin1Char('#')); ++i)
        ++n;
    return n;
}

bool DisplayFormat::currency() const {
    return pattern.contains(QChar(0x20AC));
}

QString DisplayFormat::format(double value) const {
    QString text = text::fixed(value, decimals());
    // With the euro sign in the pattern, 1234.5 under "0.00 €" becomes "1234,50" followed by a
    // no-break space and the sign.
    if (currency()) text += QChar(0x00A0) + QString(QChar(0x20AC));
    return text;
}

void setDisplayFormat(dbf::Table& table, const QString& field, const QString& pattern) {
    QVariantMap formats = table.property(formatsProperty).toMap();
    // An empty pattern removes the entry, so the field falls back to its plain text.
    if (pattern.isEmpty())
        formats.remove(field.toUpper());
    else
        formats.insert(field.toUpper(), pattern);
    table.setProperty(formatsProperty, formats);
}

DisplayFormat displayFormat(const dbf::Table& table, const QString& field) {
    return DisplayFormat::parse(table.property(formatsProperty).toMap().value(field.toUpper()).toString());
}

void clearDisplayFormats(dbf::Table& table) {
    table.setProperty(formatsProperty, QVariant());
}

QString displayText(dbf::Table& table, const QString& field, const DisplayFormat& override) {
    if (!table.isOpen() || table.state() == dbf::State::Inactive) return {};
    // Record number 0 outside insert means there is no current record; a record being inserted
    // still shows.
    if (table.recNo() == 0 && table.state() != dbf::State::Insert) return {};
    const int index = table.fieldIndex(field);
    if (index < 0) return {};
    dbf::Field f = table.field(index);
    // A damaged value is shown as what it is, never as a number or date made up of it.
    if (f.isDamaged()) return QStringLiteral("beschädigt: %1").arg(f.text());
    const dbf::FieldType type = f.def().type;
    if (type == dbf::FieldType::Numeric || type == dbf::FieldType::Float) {
        const DisplayFormat format = override.isEmpty() ? displayFormat(table, field) : override;
        if (!format.isEmpty()) return f.isBlank() ? QString() : format.format(f.number());
    }
    return f.text();
}

} // namespace ui
