#include "materials/takeover.h"

#include "dbf/table.h"
#include "store/database.h"
#include "store/masterdata.h"
#include "text/cents.h"

namespace materials {

void PositionValues::set(const QString& field, const QVariant& value) {
    for (auto& f : fields_)
        if (f.first == field) {
            f.second = value;
            return;
        }
    fields_.emplace_back(field, value);
}

bool PositionValues::has(const QString& field) const {
    for (const auto& f : fields_)
        if (f.first == field) return true;
    return false;
}

QVariant PositionValues::value(const QString& field) const {
    for (const auto& f : fields_)
        if (f.first == field) return f.second;
    return {};
}

void PositionValues::writeInto(dbf::Table& position) const {
    position.edit();
    for (const auto& [name, v] : fields_) {
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
            v.typeId() == QMetaType::LongLong)
            position.setNumber(name, v.toDouble());
        else
            position.setText(name, v.toString());
    }
}

PositionValues takeOverMaterial(dbf::Table& material, double mKalk, double gkoMa) {
    const double m = mKalk > 0 ? text::roundUpCents(mKalk * 0.01) : 0;
    const double g = gkoMa > 0 ? text::roundUpCents(gkoMa * 0.01) : 0;
    PositionValues v;
    const double vk = material.number(QStringLiteral("VK_PREIS"));
    const double ek = material.number(QStringLiteral("EK_PREIS"));
    double matVk = vk;
    double ePreis = vk;
    if (ePreis == 0 && ek > 0) {
        const double p = text::roundUpCents(ek * (m + 1));
        matVk = p;
        ePreis = p;
    }
    v.set(QStringLiteral("TEXT_NR"), material.text(QStringLiteral("MAT_NR")));
    v.set(QStringLiteral("EINHEIT"), material.text(QStringLiteral("ME")));
    v.set(QStringLiteral("TEXT"), material.text(QStringLiteral("TEXT_M")));
    v.set(QStringLiteral("MAT_VK"), matVk);
    v.set(QStringLiteral("MAT_EK"), ek);
    v.set(QStringLiteral("E_PREIS"), ePreis);
    v.set(QStringLiteral("G_MARGE"), text::roundUpCents(matVk - text::roundUpCents((g + 1) * ek)));
    v.set(QStringLiteral("LOHN_VK"), 0.0);
    return v;
}

PositionValues takeOverMaterial(store::Database& db) {
    store::MasterData master(db);
    const double mKalk = master.number(QStringLiteral("M_KALK"));
    const double gkoMa = master.number(QStringLiteral("GKO_MA"));
    return takeOverMaterial(db.openTable(QStringLiteral("Dbf3")), mKalk, gkoMa);
}

std::optional<PositionValues> materialByNumber(store::Database& db, const QString& number) {
    dbf::Table& material = db.openTable(QStringLiteral("Dbf3"));
    material.selectOrder(QStringLiteral("MATNR.NDX"));
    if (number.isEmpty() || !material.locate(QStringLiteral("MAT_NR"), number, {false, true}))
        return std::nullopt;
    PositionValues v;
    v.set(QStringLiteral("EINHEIT"), material.text(QStringLiteral("ME")));
    v.set(QStringLiteral("TEXT"), material.text(QStringLiteral("TEXT_M")));
    v.set(QStringLiteral("MAT_VK"), material.number(QStringLiteral("VK_PREIS")));
    v.set(QStringLiteral("MAT_EK"), material.number(QStringLiteral("EK_PREIS")));
    v.set(QStringLiteral("AW"), material.number(QStringLiteral("LO_MINUTEN")));
    return v;
}

} // namespace materials
