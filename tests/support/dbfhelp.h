#pragma once

#include "dbf/table.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// Every visible record of a handle in its current order, one line per record with its fields
// separated by '|', read through the component.
inline QStringList rows(dbf::Table& t) {
    QStringList out;
    for (t.first(); !t.eof(); t.next()) {
        QStringList fields;
        for (int i = 0; i < int(t.fields().size()); ++i)
            fields << t.field(i).text();
        out << fields.join('|');
    }
    return out;
}

// One field of every visible record in the current order.
inline QStringList column(dbf::Table& t, const QString& field) {
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.text(field);
    return out;
}

} // namespace testsupport
