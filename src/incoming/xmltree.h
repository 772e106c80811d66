#pragma once

// A received XML file read into a small tree, treating the file as hostile: a document type
// declaration (and with it every entity definition, the "billion laughs" among them) is refused
// before anything is expanded, nothing is fetched from outside, and the depth, the number of
// elements and the size are bounded, so a file can never make the reader use memory or time out of
// proportion to its size.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <vector>

namespace incoming {

struct XmlLimits {
    qsizetype maxBytes = 64 * 1024 * 1024; // the whole file
    int maxDepth = 64;                     // an invoice nests about twelve deep
    qsizetype maxElements = 2'000'000;
};

struct XmlNode {
    QString ns;                                          // namespace URI
    QString name;                                        // local name
    QString text;                                        // the element's own character data, trimmed
    std::vector<std::pair<QString, QString>> attributes; // local name, value
    std::vector<std::unique_ptr<XmlNode>> children;

    // The first child of that local name (any namespace), or nullptr.
    const XmlNode* child(QStringView localName) const;
    // Follows a path of local names ("PostalTradeAddress/CityName"); nullptr when a step is missing.
    const XmlNode* at(QStringView path) const;
    // The text at the path; "" when it is missing.
    QString textAt(QStringView path) const;
    std::vector<const XmlNode*> all(QStringView localName) const;
    QString attribute(QStringView localName) const;
};

struct XmlResult {
    std::unique_ptr<XmlNode> root;
    QString error; // German, when root is empty
};

XmlResult parseXml(const QByteArray& bytes, const XmlLimits& limits = {});

} // namespace incoming
