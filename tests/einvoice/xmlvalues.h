#pragma once

// The values of an XML document by the local names of their elements, so a test can ask for
// "every LineTotalAmount inside a line item" without a schema.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <utility>
#include <vector>

namespace einvoicetest {

class XmlValues {
public:
    explicit XmlValues(const QByteArray& xml) {
        QXmlStreamReader r(xml);
        QStringList path;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                path << r.name().toString();
                for (const auto& a : r.attributes())
                    values_.emplace_back(path.join('/') + "/@" + a.name().toString(), a.value().toString());
            } else if (r.isCharacters() && !r.isWhitespace()) {
                values_.emplace_back(path.join('/'), r.text().toString());
            } else if (r.isEndElement()) {
                path.removeLast();
            }
        }
        error = r.hasError() ? r.errorString() : QString();
    }
    // Every value whose path ends with the given one ("SpecifiedTradeSettlementLineMonetarySummation/LineTotalAmount").
    QStringList all(const QString& pathEnd) const {
        QStringList out;
        for (const auto& [p, v] : values_)
            if (p == pathEnd || p.endsWith('/' + pathEnd)) out << v;
        return out;
    }
    QString one(const QString& pathEnd) const {
        const QStringList a = all(pathEnd);
        return a.size() == 1 ? a.front() : QString("<%1 values>").arg(a.size());
    }
    QString error;

private:
    std::vector<std::pair<QString, QString>> values_;
};

} // namespace einvoicetest
