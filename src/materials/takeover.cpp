/*
 * Builds the field values that a material take-over writes into a position. PositionValues keeps
 * an ordered list of field/value pairs; setting a name that is already there replaces its value in
 * place, and writeInto puts the position record into edit state and writes each pair as a number
 * or as text according to its variant type. takeOverMaterial prices the current material record
 * with markup factors made from M_KALK and GKO_MA; the Database overload reads both from the
 * master data first. materialByNumber finds a material by number on the MATNR.NDX order and copies
 * its stored prices and minutes without pricing them.
 */
#include "materials/takeover.h"

#include "dbf/table.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "text/cents.h"
#include "text/money.h"

namespace materials {

// A linear search keeps the fields in the order they were first set, which is the order writeInto
// writes them; a repeated name overwrites its value instead of adding a duplicate.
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
    // An absent field gives an invalid QVariant, so number() reads 0 and text() reads an empty
    // string.
    return {};
}

void PositionValues::writeInto(dbf::Table& position) const {
    position.edit();
    for (const auto& [name, v] : fields_) {
        // Only Double, Int and LongLong variants count as numbers; any other variant, including a
        // bool or an invalid one, is written through setText as its string form.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
            v.typeId() == QMetaType::LongLong)
            position.setNumber(name, v.toDouble());
        else
            position.setText(name, v.toString());
    }
}

PositionValues takeOverMaterial(dbf::Table& material, double mKalk, double gkoMa) {
    const double m = text::markupFactor(mKalk);
    const double g = text::markupFactor(gkoMa);
    PositionValues v;
    const double vk = material.number(store::materials::VK_PREIS);
    const double ek = material.number(store::materials::EK_PREIS);
    // The position's price is kept in cents; a catalogue price with more decimals (DATANORM prices
    // per 100 or 1000 pieces) is rounded as documents print it.
    double matVk = text::storedPrice(vk).euros();
    // A material with no sales price but with a purchase price gets a derived price: the purchase
    // price marked up by the M_KALK factor.
    if (vk == 0 && ek > 0) matVk = text::markedUp(ek, m).euros();
    const double ePreis = matVk;
    v.set(store::positions::TEXT_NR, material.text(store::materials::MAT_NR));
    v.set(store::positions::EINHEIT, material.text(store::materials::ME));
    v.set(store::positions::TEXT, material.text(store::materials::TEXT_M));
    v.set(store::positions::MAT_VK, matVk);
    v.set(store::positions::MAT_EK, ek);
    v.set(store::positions::E_PREIS, ePreis);
    // The gross margin is the sales price minus the purchase price marked up by the overhead
    // factor, rounded up to cents.
    v.set(store::positions::G_MARGE, text::roundUpCents(matVk - text::markedUp(ek, g).euros()));
    // A material take-over carries no labour, so the labour sales price of the position is written
    // as 0.
    v.set(store::positions::LOHN_VK, 0.0);
    return v;
}

PositionValues takeOverMaterial(store::Database& db) {
    store::MasterData master(db);
    const double mKalk = master.number(store::masterData::M_KALK);
    const double gkoMa = master.number(store::masterData::GKO_MA);
    return takeOverMaterial(db.openTable(store::handles::materials), mKalk, gkoMa);
}

std::optional<PositionValues> materialByNumber(store::Database& db, const QString& number) {
    dbf::Table& material = db.openTable(store::handles::materials);
    material.selectOrder(QStringLiteral("MATNR.NDX"));
    // An empty number returns nullopt before any locate is tried.
    if (number.isEmpty() || !material.locate(store::materials::MAT_NR, number, {false, true}))
        return std::nullopt;
    PositionValues v;
    v.set(store::positions::EINHEIT, material.text(store::materials::ME));
    v.set(store::positions::TEXT, material.text(store::materials::TEXT_M));
    // Unlike takeOverMaterial, these are the stored prices as they are: no rounding to cents, no
    // derived sales price and no margin.
    v.set(store::positions::MAT_VK, material.number(store::materials::VK_PREIS));
    v.set(store::positions::MAT_EK, material.number(store::materials::EK_PREIS));
    v.set(store::positions::AW, material.number(store::materials::LO_MINUTEN));
    return v;
}

} // namespace materials
