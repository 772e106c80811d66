/*
 * Turns filter text into a shared tree of AND, OR, NOT and comparison nodes, turns such a tree
 * back into text, and binds it to a table's fields so records can be tested. Parser is a recursive
 * descent: orExpr calls andExpr, which calls unary, so NOT binds tightest and OR loosest, and
 * depth and condition counts are capped. BoundFilter resolves each field name once and converts
 * each literal to the field's kind: logical, number or encoded bytes. It keeps the nodes in a flat
 * vector addressed by index. eval compares raw record bytes, and findLookup picks an equality
 * condition that a look-up index could answer.
 */
#include "filter.h"

#include "codepage.h"
#include "error.h"
#include "filterimpl.h"

#include <cstring>

namespace dbf {

namespace {

using Node = Filter::Node;
using NodePtr = std::shared_ptr<const Node>;

// One Parser reads one expression; every method advances the shared read position pos_.
class Parser {
public:
    explicit Parser(const QString& text) : s_(text) {}

    // Anything left after the top-level expression, such as a stray ')', fails and quotes up to
    // ten characters of it.
    NodePtr parse() {
        NodePtr n = orExpr();
        skipSpace();
        if (pos_ < s_.size()) fail(QStringLiteral("unerwartetes Zeichen \"%1\"").arg(s_.mid(pos_, 10)));
        return n;
    }

private:
    [[noreturn]] void fail(const QString& why) const {
        throw Error(QStringLiteral("Der Filter \"%1\" ist fehlerhaft: %2.").arg(s_, why));
    }
    void skipSpace() {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
    }
    // Matches a word case-insensitively, bare (AND) or in dotted form (.AND.). A bare word must
    // not run on into a letter, digit or underscore, so ORDER stays a field name rather than OR.
    // pos_ moves only on a match.
    bool keyword(const char* word) {
        skipSpace();
        const QString w = QString::fromLatin1(word);
        qsizetype p = pos_;
        bool dotted = false;
        if (p < s_.size() && s_[p] == '.') {
            dotted = true;
            ++p;
        }
        if (s_.mid(p, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
        p += w.size();
        if (dotted) {
            if (p >= s_.size() || s_[p] != '.') return false;
            ++p;
        } else if (p < s_.size() && (s_[p].isLetterOrNumber() || s_[p] == '_')) {
            return false;
        }
        pos_ = p;
        return true;
    }
    NodePtr combine(Node::Kind kind, NodePtr a, NodePtr b) {
        auto n = std::make_shared<Node>();
        n->kind = kind;
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }
    // Builds left-associative chains: a OR b OR c becomes (a OR b) OR c.
    NodePtr orExpr() {
        NodePtr left = andExpr();
        while (keyword("OR"))
            left = combine(Node::Or, left, andExpr());
        return left;
    }
    NodePtr andExpr() {
        NodePtr left = unary();
        while (keyword("AND"))
            left = combine(Node::And, left, unary());
        return left;
    }
    // Filters the program builds are flat; anything nested deeper or longer than this is no filter
    // of the program, and refusing it keeps the recursive passes over the tree within the stack.
    static constexpr int MaxDepth = 64;
    // Counted over the whole expression, not per level: each comparison adds one.
    static constexpr int MaxConditions = 1000;

    // Counts nesting for NOT and parentheses. The destructor lowers the count again, also while a
    // fail() exception unwinds.
    struct Nesting {
        explicit Nesting(Parser& p) : p_(p) {
            if (++p_.depth_ > MaxDepth) p_.fail(QStringLiteral("zu tief geschachtelt"));
        }
        ~Nesting() { --p_.depth_; }
        Parser& p_;
    };

    // Parentheses create no node of their own; they only group. NOT NOT x nests two Not nodes,
    // each counting toward MaxDepth.
    NodePtr unary() {
        if (keyword("NOT")) {
            Nesting nesting(*this);
            return combine(Node::Not, unary(), nullptr);
        }
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == '(') {
            Nesting nesting(*this);
            ++pos_;
            NodePtr inner = orExpr();
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != ')') fail(QStringLiteral("schließende Klammer fehlt"));
            ++pos_;
            return inner;
        }
        return comparison();
    }
    NodePtr comparison() {
        if (++conditions_ > MaxConditions) fail(QStringLiteral("zu viele Bedingungen"));
        skipSpace();
        const qsizetype start = pos_;
        while (pos_ < s_.size() && (s_[pos_].isLetterOrNumber() || s_[pos_] == '_'))
            ++pos_;
        const QString field = s_.mid(start, pos_ - start);
        // A name must start with a letter or underscore, so "12 = 3" is refused.
        if (field.isEmpty() || !(field[0].isLetter() || field[0] == '_'))
            fail(pos_ >= s_.size() ? QStringLiteral("Feldname fehlt") : QStringLiteral("Feldname erwartet"));
        skipSpace();
        Filter::Op op;
        auto take = [&](const char* t, Filter::Op o) {
            const QString tok = QString::fromLatin1(t);
            if (s_.mid(pos_, tok.size()) == tok) {
                pos_ += tok.size();
                op = o;
                return true;
            }
            return false;
        };
        // Two-character operators are tried before their one-character prefixes. Otherwise "<="
        // would read as "<" followed by a value starting with "=".
        if (!(take("<>", Filter::Op::Ne) || take("!=", Filter::Op::Ne) || take("<=", Filter::Op::Le) ||
              take(">=", Filter::Op::Ge) || take("=", Filter::Op::Eq) || take("#", Filter::Op::Ne) ||
              take("<", Filter::Op::Lt) || take(">", Filter::Op::Gt)))
            fail(QStringLiteral("Vergleichsoperator nach %1 erwartet").arg(field));
        auto n = std::make_shared<Node>();
        n->kind = Node::Compare;
        n->field = field;
        n->op = op;
        n->value = literal();
        return n;
    }
    QVariant literal() {
        skipSpace();
        if (pos_ >= s_.size()) fail(QStringLiteral("Wert fehlt"));
        const QChar q = s_[pos_];
        if (q == '\'' || q == '"') {
            ++pos_;
            QString text;
            while (true) {
                if (pos_ >= s_.size()) fail(QStringLiteral("Anführungszeichen nicht geschlossen"));
                if (s_[pos_] == q) {
                    // A doubled quote stands for the quote itself.
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == q) {
                        text += q;
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                text += s_[pos_++];
            }
            return text;
        }
        const qsizetype start = pos_;
        if (s_[pos_] == '-' || s_[pos_] == '+') ++pos_;
        while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == '.'))
            ++pos_;
        bool ok = false;
        const double v = s_.mid(start, pos_ - start).toDouble(&ok);
        if (!ok) fail(QStringLiteral("Zahl oder Text in Anführungszeichen erwartet"));
        return v;
    }

    QString s_;
    qsizetype pos_ = 0;
    int depth_ = 0;
    int conditions_ = 0;
};

QString opText(Filter::Op op) {
    switch (op) {
    case Filter::Op::Eq:
        return QStringLiteral("=");
    case Filter::Op::Ne:
        return QStringLiteral("<>");
    case Filter::Op::Lt:
        return QStringLiteral("<");
    case Filter::Op::Gt:
        return QStringLiteral(">");
    case Filter::Op::Le:
        return QStringLiteral("<=");
    case Filter::Op::Ge:
        return QStringLiteral(">=");
    }
    return {};
}

// Nested AND/OR are parenthesised so the text parses back to the same tree; only the top level
// stays bare. Example: an And whose left side is an Or gives "(a = 1 OR b = 2) AND c = 3". Texts
// are quoted with ' and inner quotes doubled; numbers get up to 15 significant digits.
QString nodeText(const NodePtr& n, bool top) {
    switch (n->kind) {
    case Node::And:
    case Node::Or: {
        const QString t =
            nodeText(n->a, false) + (n->kind == Node::And ? " AND " : " OR ") + nodeText(n->b, false);
        return top ? t : "(" + t + ")";
    }
    case Node::Not:
        return "NOT " + nodeText(n->a, false);
    case Node::Compare: {
        QString v;
        if (n->value.typeId() == QMetaType::QString)
            v = "'" + n->value.toString().replace("'", "''") + "'";
        else
            v = QString::number(n->value.toDouble(), 'g', 15);
        return n->field + " " + opText(n->op) + " " + v;
    }
    }
    return {};
}

// Only these types count as numbers. Every other type, bool included, is handled as its text.
bool isNumber(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong ||
           t == QMetaType::UInt || t == QMetaType::ULongLong || t == QMetaType::Float;
}

// Maps a three-way result (negative, zero, positive) to the operator's outcome.
template <typename T> bool apply(Filter::Op op, const T& c) {
    switch (op) {
    case Filter::Op::Eq:
        return c == 0;
    case Filter::Op::Ne:
        return c != 0;
    case Filter::Op::Lt:
        return c < 0;
    case Filter::Op::Gt:
        return c > 0;
    case Filter::Op::Le:
        return c <= 0;
    case Filter::Op::Ge:
        return c >= 0;
    }
    return false;
}

} // namespace

Filter Filter::parse(const QString& expression) {
    Filter f;
    // Blank or whitespace-only text gives a filter with no tree.
    if (expression.trimmed().isEmpty()) return f;
    f.root_ = Parser(expression).parse();
    return f;
}

Filter Filter::compare(const QString& field, Op op, const QVariant& value) {
    auto n = std::make_shared<Node>();
    n->kind = Node::Compare;
    n->field = field;
    n->op = op;
    // Values are kept as double or QString, the same two kinds the parser produces, so text() and
    // bind treat both sources alike.
    n->value = isNumber(value) ? QVariant(value.toDouble()) : QVariant(value.toString());
    Filter f;
    f.root_ = n;
    return f;
}

Filter operator&&(const Filter& a, const Filter& b) {
    // An empty side adds no condition, so the other side is returned unchanged.
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    auto n = std::make_shared<Filter::Node>();
    n->kind = Filter::Node::And;
    n->a = a.root_;
    n->b = b.root_;
    Filter f;
    f.root_ = n;
    return f;
}

Filter operator||(const Filter& a, const Filter& b) {
    // An empty side places no restriction, so OR with it places none either and the result is
    // empty.
    if (a.isEmpty() || b.isEmpty()) return Filter();
    auto n = std::make_shared<Filter::Node>();
    n->kind = Filter::Node::Or;
    n->a = a.root_;
    n->b = b.root_;
    Filter f;
    f.root_ = n;
    return f;
}

QString Filter::text() const {
    return root_ ? nodeText(root_, true) : QString();
}

// ---- BoundFilter

BoundFilter::BoundFilter(const Filter& filter, const std::vector<FieldLayout>& fields, const CodePage& cp)
    : fields_(fields), cp_(cp) {
    if (filter.root_) {
        // findLookup runs after bind because it reads the node indexes that bind assigns.
        root_ = bind(filter.root_);
        findLookup(root_);
    }
}

// Post-order: children are bound and pushed before their parent, so the returned index is the
// node's own slot and the root is the last entry.
int BoundFilter::bind(const std::shared_ptr<const Filter::Node>& node) {
    BNode b;
    b.kind = node->kind;
    if (node->kind == Node::Compare) {
        for (size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i].def.name.compare(node->field, Qt::CaseInsensitive) == 0) b.field = int(i);
        if (b.field < 0)
            throw Error(QStringLiteral("Der Filter nennt das unbekannte Feld %1.").arg(node->field));
        const FieldDef& def = fields_[b.field].def;
        if (def.type == FieldType::Memo)
            throw Error(QStringLiteral("Nach dem Memofeld %1 kann nicht gefiltert werden.").arg(def.name));
        b.op = node->op;
        const bool numericField = def.type == FieldType::Numeric || def.type == FieldType::Float;
        if (def.type == FieldType::Logical) {
            b.logical = true;
            // A number such as 1 is turned into the text "1" before logicalFromText reads it.
            const QString v = isNumber(node->value) ? QString::number(node->value.toDouble(), 'g', 15)
                                                    : node->value.toString();
            const std::optional<Logical> truth = logicalFromText(v);
            if (!truth)
                throw Error(
                    QStringLiteral("Das Feld %1 ist ein logisches Feld; \"%2\" ist kein Wahrheitswert.")
                        .arg(def.name, v));
            b.truth = *truth;
        } else if (numericField) {
            b.numeric = true;
            bool ok = true;
            // Text may use a decimal comma: "12,5" becomes 12.5. A numeric literal never fails
            // here.
            b.number = isNumber(node->value)
                           ? node->value.toDouble()
                           : node->value.toString().trimmed().replace(',', '.').toDouble(&ok);
            if (!ok)
                throw Error(QStringLiteral("Das Feld %1 ist numerisch; \"%2\" ist keine Zahl.")
                                .arg(def.name, node->value.toString()));
        } else {
            // Character and date fields compare encoded bytes. The value is trimmed because eval
            // trims the stored field too.
            QString v = isNumber(node->value) ? QString::number(node->value.toDouble(), 'g', 15)
                                              : node->value.toString();
            b.bytes = cp_.encode(v.trimmed());
        }
    } else {
        b.a = bind(node->a);
        if (node->b) b.b = bind(node->b);
    }
    nodes_.push_back(b);
    return int(nodes_.size()) - 1;
}

// Only the top node, or conditions reached down a chain of ANDs, can narrow the candidates, since
// a record must meet both sides of an AND. An equality under OR or NOT does not. The first one
// found, left side first, is used.
void BoundFilter::findLookup(int node) {
    const BNode& n = nodes_[node];
    // Only character and numeric fields have look-up indexes to find the candidates through.
    if (n.kind == Node::Compare && n.op == Filter::Op::Eq && !n.logical &&
        (n.numeric || fields_[n.field].def.type == FieldType::Character)) {
        Lookup l;
        l.field = n.field;
        // A character value goes back as decoded text, already trimmed by bind.
        l.value = n.numeric ? QVariant(n.number) : QVariant(cp_.decode(n.bytes));
        lookup_ = l;
    } else if (n.kind == Node::And) {
        findLookup(n.a);
        if (!lookup_) findLookup(n.b);
    }
}

bool BoundFilter::matches(const char* record) const {
    // Without a bound tree every record matches.
    return root_ < 0 || eval(root_, record);
}

bool BoundFilter::eval(int node, const char* record) const {
    const BNode& n = nodes_[node];
    switch (n.kind) {
    case Node::And:
        return eval(n.a, record) && eval(n.b, record);
    case Node::Or:
        return eval(n.a, record) || eval(n.b, record);
    case Node::Not:
        return !eval(n.a, record);
    case Node::Compare:
        break;
    }
    const FieldLayout& f = fields_[n.field];
    const char* data = record + f.offset;
    if (n.logical) {
        // Logical values compare by their enum values as ints, so <, > and the rest also give a
        // result.
        const int v = int(logicalFromByte(data[0])), want = int(n.truth);
        return apply(n.op, v < want ? -1 : (v > want ? 1 : 0));
    }
    if (n.numeric) {
        const double v = parseNumber(data, f.def.width);
        return apply(n.op, v < n.number ? -1 : (v > n.number ? 1 : 0));
    }
    // Leading and trailing blanks and NULs are skipped. The comparison is bytewise in the code
    // page, so case matters. When one side is a prefix of the other, the shorter sorts first: "AB"
    // < "ABC".
    qsizetype begin = 0, end = f.def.width;
    while (begin < end && (data[begin] == ' ' || data[begin] == '\0'))
        ++begin;
    while (end > begin && (data[end - 1] == ' ' || data[end - 1] == '\0'))
        --end;
    const qsizetype len = end - begin;
    const qsizetype common = std::min<qsizetype>(len, n.bytes.size());
    int c = std::memcmp(data + begin, n.bytes.constData(), common);
    if (c == 0) c = len < n.bytes.size() ? -1 : (len > n.bytes.size() ? 1 : 0);
    return apply(n.op, c);
}

} // namespace dbf
