/*
 * Builds a tree from XML bytes in a single pass over QXmlStreamReader tokens: each start element
 * becomes a node appended to the innermost open element, tracked on a stack of raw pointers while
 * the nodes themselves are owned by their parent or the root. Character data gathers into the
 * innermost open node and is trimmed when it closes. Any refusal returns only a German message.
 * The lookup methods then walk the finished tree by local name alone, ignoring namespaces.
 */
#include "incoming/xmltree.h"

#include <QXmlStreamReader>

namespace incoming {

// Only the first match is returned; later siblings with the same local name are reached through
// all().
const XmlNode* XmlNode::child(QStringView localName) const {
    for (const auto& c : children)
        if (c->name == localName) return c.get();
    return nullptr;
}

const XmlNode* XmlNode::at(QStringView path) const {
    const XmlNode* node = this;
    // An empty path, or one with a trailing slash, yields an empty step that matches no element
    // name, so the result is nullptr.
    for (QStringView step : path.split(QLatin1Char('/'))) {
        node = node->child(step);
        if (!node) return nullptr;
    }
    return node;
}

QString XmlNode::textAt(QStringView path) const {
    const XmlNode* node = at(path);
    // A missing node and an empty element both give an empty string, so callers cannot tell them
    // apart.
    return node ? node->text : QString();
}

// Searches direct children only, not deeper descendants, and keeps document order.
std::vector<const XmlNode*> XmlNode::all(QStringView localName) const {
    std::vector<const XmlNode*> out;
    for (const auto& c : children)
        if (c->name == localName) out.push_back(c.get());
    return out;
}

// Matches the local name only, so a prefix is ignored; a missing attribute and an empty one both
// give an empty string.
QString XmlNode::attribute(QStringView localName) const {
    for (const auto& [name, value] : attributes)
        if (name == localName) return value;
    return {};
}

XmlResult parseXml(const QByteArray& bytes, const XmlLimits& limits) {
    XmlResult result;
    // Checked before any parsing. The message rounds down to whole megabytes, so 70,000,000 bytes
    // against the 64 MB default reads "66 MB … höchstens 64 MB".
    if (bytes.size() > limits.maxBytes) {
        result.error = QStringLiteral("Die Datei ist mit %1 MB zu groß für eine Rechnung (höchstens %2 MB).")
                           .arg(bytes.size() / (1024 * 1024))
                           .arg(limits.maxBytes / (1024 * 1024));
        return result;
    }
    QXmlStreamReader reader(bytes);
    std::unique_ptr<XmlNode> root;
    std::vector<XmlNode*> open;
    qsizetype elements = 0;
    // The elements of a file use a handful of namespaces: each element shares one of their strings.
    std::vector<QString> namespaces;
    // Returns a copy of the stored string, so the nodes share its data. Past 32 distinct URIs,
    // each further element gets its own string, which bounds the time spent searching the list.
    auto sharedNamespace = [&namespaces](QStringView uri) {
        for (const QString& n : namespaces)
            if (n == uri) return n;
        if (namespaces.size() >= 32) return uri.toString();
        namespaces.push_back(uri.toString());
        return namespaces.back();
    };
    // Discards any tree in the result and returns only the message; the partly built local tree is
    // freed when the function returns.
    auto refuse = [&](const QString& message) {
        result.root.reset();
        result.error = message;
        return std::move(result);
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Invoices have no document type declaration. One would bring entity definitions,
            // which can multiply a few bytes into gigabytes or name files outside: nothing of it
            // is read.
            return refuse(QStringLiteral(
                "Die Datei enthält eine Dokumenttyp-Deklaration (DTD) mit möglichen Entity-Definitionen. "
                "E-Rechnungen haben keine; aus Sicherheitsgründen wird die Datei nicht gelesen."));
        case QXmlStreamReader::EntityReference:
            return refuse(QStringLiteral("Die Datei verweist auf eine nicht erlaubte Entity „%1“.")
                              .arg(reader.name().toString()));
        case QXmlStreamReader::StartElement: {
            // open holds the ancestors of the new element, so with maxDepth 64 the 65th nested
            // level is refused before its node is built.
            if (int(open.size()) >= limits.maxDepth)
                return refuse(QStringLiteral("Die Datei ist zu tief verschachtelt (mehr als %1 Ebenen); "
                                             "so ist keine Rechnung aufgebaut.")
                                  .arg(limits.maxDepth));
            // Counted before the node is built: with the default limit, element number 2,000,001
            // is refused.
            if (++elements > limits.maxElements)
                return refuse(
                    QStringLiteral("Die Datei hat mehr als %1 Elemente; so groß ist keine Rechnung.")
                        .arg(limits.maxElements));
            auto node = std::make_unique<XmlNode>();
            node->ns = sharedNamespace(reader.namespaceUri());
            node->name = reader.name().toString();
            for (const QXmlStreamAttribute& a : reader.attributes())
                node->attributes.emplace_back(a.name().toString(), a.value().toString());
            // Taken before the move. The node lives on the heap, so the pointer stays valid when a
            // parent's children vector reallocates.
            XmlNode* raw = node.get();
            if (open.empty()) {
                if (root) return refuse(QStringLiteral("Die Datei hat mehr als ein Wurzelelement."));
                root = std::move(node);
            } else {
                open.back()->children.push_back(std::move(node));
            }
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty()) {
                // Trimming happens only at close, after all pieces are joined. Text on both sides
                // of a child is concatenated, so "a<b/>c" gives "ac".
                open.back()->text = open.back()->text.trimmed();
                open.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
            // Text arrives in several tokens, whitespace between elements included, so it is
            // appended rather than assigned.
            if (!open.empty()) open.back()->text += reader.text();
            break;
        default:
            break;
        }
    }
    // This also covers input that ends before the root element closes.
    if (reader.hasError()) {
        return refuse(QStringLiteral("Die Datei ist kein gültiges XML (Zeile %1, Spalte %2): %3")
                          .arg(reader.lineNumber())
                          .arg(reader.columnNumber())
                          .arg(reader.errorString()));
    }
    // Reached when reading ended without an error but no start element was seen.
    if (!root) return refuse(QStringLiteral("Die Datei enthält kein XML-Element."));
    result.root = std::move(root);
    return result;
}

} // namespace incoming
