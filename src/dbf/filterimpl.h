#pragma once

#include "filter.h"
#include "logical.h"
#include "order.h"

#include <QByteArray>
#include <optional>

namespace dbf {

class CodePage;

struct Filter::Node {
    enum Kind { And, Or, Not, Compare } kind = Compare;
    std::shared_ptr<const Node> a, b;
    QString field;
    Op op = Op::Eq;
    QVariant value; // QString or double
};

// A filter resolved against the fields of one file, evaluated on raw record bytes.
class BoundFilter {
public:
    BoundFilter(const Filter& filter, const std::vector<FieldLayout>& fields, const CodePage& cp);
    bool matches(const char* record) const;

    // An equality every visible record must satisfy ("F = v", alone or AND-ed with more), which lets
    // the table find the candidates through a look-up instead of reading every record.
    struct Lookup {
        int field = -1;
        QVariant value;
    };
    std::optional<Lookup> lookup() const { return lookup_; }

private:
    struct BNode {
        Filter::Node::Kind kind;
        int a = -1, b = -1;
        int field = -1;
        Filter::Op op = Filter::Op::Eq;
        bool numeric = false;
        double number = 0;
        bool logical = false; // a logical field: compared as logical.h reads it
        Logical truth = Logical::Unset;
        QByteArray bytes; // trimmed text in the file's code page
    };
    int bind(const std::shared_ptr<const Filter::Node>& node);
    bool eval(int node, const char* record) const;
    void findLookup(int node);

    const std::vector<FieldLayout>& fields_;
    const CodePage& cp_;
    std::vector<BNode> nodes_;
    int root_ = -1;
    std::optional<Lookup> lookup_;
};

} // namespace dbf
