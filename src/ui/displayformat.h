#pragma once

#include <QString>

namespace dbf {
class Table;
}

namespace ui {

// Display formats of numeric fields as the program sets them when a table is opened: "0.00",
// "0.000" and "0.00 €". A format is a pattern of zeros with an optional decimal part and an optional
// currency sign; it shows the value with decimal comma and no thousands separators.
struct DisplayFormat {
    QString pattern; // "" when the field has none

    static DisplayFormat parse(const QString& pattern);
    bool isEmpty() const { return pattern.isEmpty(); }
    int decimals() const;
    bool currency() const;
    // The value as the format shows it ("1234,50", "12,500", "1234,50 €").
    QString format(double value) const;
};

// The display format of a field belongs to the handle, as a field object's format did: the
// table-opening handler sets it, every control bound to the field shows it.
void setDisplayFormat(dbf::Table& table, const QString& field, const QString& pattern);
DisplayFormat displayFormat(const dbf::Table& table, const QString& field);
void clearDisplayFormats(dbf::Table& table);

// The text a bound control shows for a field of the current record: the display format for a
// numeric field that has one (a blank field shows nothing), otherwise the field's own text. Empty
// when the handle is closed or has no current record.
QString displayText(dbf::Table& table, const QString& field, const DisplayFormat& override = {});

} // namespace ui
