#pragma once

#include "field.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace dbf {

class Record;

// A filter condition as an expression tree. Built either from the expression text the program
// uses ("AUF_NR = 12", "KUNDE = 'MEIER'", "KW >= 3 AND kw <= 9", "(AUF_NR = 5) AND LIEFERN > 0")
// or through typed calls that take the value as it is, so a key such as O'NEIL needs no quoting.
class Filter {
public:
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

    Filter() = default; // matches every record

    // Throws dbf::Error with a German message on a malformed expression.
    static Filter parse(const QString& expression);
    // value: a QString compares as text (both sides trimmed), a number compares numerically.
    static Filter compare(const QString& field, Op op, const QVariant& value);
    static Filter equals(const QString& field, const QVariant& value) {
        return compare(field, Op::Eq, value);
    }

    friend Filter operator&&(const Filter& a, const Filter& b);
    friend Filter operator||(const Filter& a, const Filter& b);

    bool isEmpty() const { return !root_; }
    // Readable form, for messages and the display of a handle's filter.
    QString text() const;

    struct Node;

private:
    friend class Table;
    friend class BoundFilter;
    std::shared_ptr<const Node> root_;
};

} // namespace dbf
