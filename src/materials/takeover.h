#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace dbf {
class Table;
}
namespace store {
class Database;
}

namespace materials {

// The fields a take-over writes into the position being entered, in the order they are written.
class PositionValues {
public:
    void set(const QString& field, const QVariant& value);
    bool has(const QString& field) const;
    QVariant value(const QString& field) const;
    double number(const QString& field) const { return value(field).toDouble(); }
    QString text(const QString& field) const { return value(field).toString(); }
    const std::vector<std::pair<QString, QVariant>>& fields() const { return fields_; }
    // Puts the position record into edit state (a new one stays in insert state) and writes the
    // values: texts as text, numbers as numbers.
    void writeInto(dbf::Table& position) const;

private:
    std::vector<std::pair<QString, QVariant>> fields_;
};

// "&Übernahme" of the material search: the current record of the material handle priced with the
// material calculation factor M_KALK and the material overhead GKO_MA (percent).
PositionValues takeOverMaterial(dbf::Table& material, double mKalk, double gkoMa);
// The same with the factors of the master-data record.
PositionValues takeOverMaterial(store::Database& db);

// Leaving the number field of the position entry, material part: the material whose number equals
// the text (ignoring case, record order) gives unit, text, prices and labour minutes; nullopt when
// there is none (the service texts are tried next).
std::optional<PositionValues> materialByNumber(store::Database& db, const QString& number);

} // namespace materials
