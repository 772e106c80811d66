/*
 * Tests the checks made before an e-invoice can be written. These cover German IBAN derivation and
 * IBAN and BIC validation, the firm's IBAN from settings or master data, unit codes, and preflight
 * messages for missing data. Tests that need data build an einvoicefixture::Folder, change one
 * thing in it and call the function under test.
 */
#include "einvoice/iban.h"
#include "einvoice/preflight.h"
#include "einvoice/settings.h"
#include "einvoice/units.h"
#include "fixture.h"

#include <gtest/gtest.h>

using namespace einvoice;

TEST(Iban, DerivedFromBankCodeAndAccountWithCheckDigitsModulo97) {
    // Each case gives a bank code, an account and the expected IBAN. An empty IBAN means the input
    // must be refused.
    struct Case {
        const char* blz;
        const char* konto;
        const char* iban;
    };
    // Spaces are dropped and short accounts are padded to ten digits. For example, "1234" becomes
    // "0000001234" in "DE61100200300000001234".
    const Case cases[] = {
        {"37040044", "0532013000", "DE89370400440532013000"},
        {"37040044", "532013000", "DE89370400440532013000"}, // leading zeros filled in
        {"370 400 44", "5320 130 00", "DE89370400440532013000"},
        {"10020030", "1234", "DE61100200300000001234"},
        {"12030000", "202051", "DE02120300000000202051"},
        {"50010517", "137075030", "DE02500105170137075030"},
        {"3704004", "532013000", ""},    // a bank code has eight digits
        {"37040044", "12345678901", ""}, // an account at most ten
        {"37040044", "53201300X", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.blz) + " / " + c.konto);
        EXPECT_EQ(germanIban(c.blz, c.konto), c.iban);
        // Only derived IBANs must pass the general check; refused inputs have nothing to check.
        if (*c.iban) {
            EXPECT_TRUE(ibanValid(c.iban));
        }
    }
}

TEST(Iban, EveryIbanEnteredIsChecked) {
    // Lower case and groups of four are accepted. A wrong length per country, letters in a German
    // account, an unknown country or free text are refused.
    const std::pair<const char*, bool> cases[] = {
        {"DE89370400440532013000", true},
        {"de89 3704 0044 0532 0130 00", true},
        {"AT611904300234573201", true},
        {"CH9300762011623852957", true},
        {"GB29NWBK60161331926819", true},
        {"DE88370400440532013000", false}, // check digits off by one
        {"DE89370400440532013001", false}, // a digit of the account changed
        {"DE89370400440523013000", false}, // two digits swapped
        {"DE8937040044053201300", false},  // one digit short for Germany
        {"DE89370400440532013000 0", false},
        {"DE89A70400440532013000", false}, // German accounts are digits only
        {"XX89370400440532013000", false},
        {"", false},
        {"Konto 12345", false},
    };
    for (const auto& [iban, valid] : cases)
        EXPECT_EQ(ibanValid(iban), valid) << iban;
    // Upper-cases the IBAN and groups it in fours.
    EXPECT_EQ(readableIban("de89370400440532013000"), "DE89 3704 0044 0532 0130 00");
    // A BIC is accepted with eight or eleven characters. Seven characters or leading digits are
    // refused.
    EXPECT_TRUE(bicValid("COBADEFFXXX"));
    EXPECT_TRUE(bicValid("COBADEFF"));
    EXPECT_FALSE(bicValid("COBADEF"));
    EXPECT_FALSE(bicValid("12345678"));
}

TEST(Iban, TheFirmsIbanIsTheOneEnteredElseTheDerivedOneButNeverAGuessForAWrongOne) {
    einvoicefixture::Folder f;
    bool entered = true;
    // With no IBAN entered, the fixture's bank code and account give the derived IBAN, and entered
    // reports false.
    EXPECT_EQ(sellerIban(f.db, &entered), "DE89370400440532013000");
    EXPECT_FALSE(entered);
    writeSellerSettings(f.db, {"AT61 1904 3002 3457 3201", "COBADEFFXXX", {}});
    // An entered IBAN is returned without spaces and takes precedence over the derived one.
    EXPECT_EQ(sellerIban(f.db, &entered), "AT611904300234573201");
    EXPECT_TRUE(entered);
    writeSellerSettings(f.db, {"AT61 1904 3002 3457 3202", "COBADEFFXXX", {}});
    // An invalid entered IBAN gives an empty result, not the derived one.
    EXPECT_EQ(sellerIban(f.db), "");
}

TEST(Iban, AnIbanWrittenIntoTheAccountFieldIsTakenWhenValid) {
    const std::pair<const char*, const char*> cases[] = {
        {"IBAN DE51 5209 9900 0012 3456 78", "DE51520999000012345678"},
        {"de51520999000012345678", "DE51520999000012345678"},
        // wrong check digits: no IBAN rather than a wrong one (the bank code "BIC …" gives none)
        {"IBAN DE00 5209 9900 0012 3456 78", ""},
    };
    // A fresh folder per case. BLZ holds a text that is no bank code, so KONTO is the only source.
    for (const auto& [account, iban] : cases) {
        einvoicefixture::Folder f;
        dbf::Table& m = store::MasterData(f.db).record();
        m.edit();
        // With a BIC instead of a bank code, no IBAN can be derived from BLZ.
        m.setText(store::masterData::BLZ, QStringLiteral("BIC NHHBDE51XXX"));
        m.setText(store::masterData::KONTO, QString::fromUtf8(account));
        m.post();
        EXPECT_EQ(sellerIban(f.db), iban) << account;
    }
}

TEST(Units, FirmUnitsAsRecommendation20Codes) {
    const std::pair<const char*, const char*> cases[] = {
        {"m", "MTR"},    {"m²", "MTK"},      {"qm", "MTK"},   {"m³", "MTQ"},  {"lfm", "LM"},
        {"Stck", "H87"}, {"St.", "H87"},     {"Stk.", "H87"}, {"h", "HUR"},   {"Std.", "HUR"},
        {"STD", "HUR"},  {"kg", "KGM"},      {"l", "LTR"},    {"psch", "LS"}, {" Psch. ", "LS"},
        {"t", "TNE"},    {"Gebinde", "C62"}, {"", "C62"},
    };
    // Case, dots and surrounding spaces are ignored. An unknown or empty unit becomes C62.
    for (const auto& [unit, code] : cases)
        EXPECT_EQ(unitCode(unit).code, code) << unit;
    // known tells a mapped unit from the fallback to C62.
    EXPECT_FALSE(unitCode("Gebinde").known);
    EXPECT_TRUE(unitCode("m²").known);
}

TEST(Preflight, NamesEveryMissingFieldAndWhereToFillItIn) {
    einvoicefixture::Folder f;
    // The untouched fixture passes for its customers, including reverse charge for one of them.
    EXPECT_EQ(preflightBooking(f.db, "MEIER", false), QStringList());
    EXPECT_EQ(preflightBooking(f.db, "STADT", false), QStringList());
    EXPECT_EQ(preflightBooking(f.db, "BAU", true), QStringList());

    struct Case {
        const char* name;
        std::function<void(einvoicefixture::Folder&)> change;
        const char* customer;
        bool reverseCharge;
        const char* message;
    };
    // Returns a change that sets one master-record field on the folder it is given, so each case
    // stays a one-liner.
    auto master = [](const char* field, const char* value) {
        return [=](einvoicefixture::Folder& g) {
            dbf::Table& m = g.db.rechnNr();
            m.first();
            m.edit();
            m.setText(field, value);
            m.post();
        };
    };
    const Case cases[] = {
        {"no VAT id, no tax number",
         [&](einvoicefixture::Folder& g) {
             master("STEUER_ID", "")(g);
             master("STEUER_NR", "")(g);
         },
         "MEIER", false, "„USt-Id.Nummer“ oder „Steuernummer“"},
        {"no IBAN", [&](einvoicefixture::Folder& g) { master("KONTO", "")(g); }, "MEIER", false, "„IBAN“"},
        {"wrong IBAN entered",
         [](einvoicefixture::Folder& g) {
             writeSellerSettings(g.db, {"DE88370400440532013000", {}, {}});
         },
         "MEIER", false, "IBAN der Firma fehlt oder ist ungültig"},
        {"public buyer without Leitweg-ID",
         [](einvoicefixture::Folder& g) {
             writeBuyerSettings(g.db, "STADT", {"bauamt@musterstadt.de", {}, {}, true, Delivery::Hybrid});
         },
         "STADT", false, "„Leitweg-ID / Käuferreferenz“"},
        {"reverse charge without the buyer's VAT id", [](einvoicefixture::Folder&) {}, "MEIER", true,
         "„USt-IdNr.“"},
        {"customer without e-mail",
         [](einvoicefixture::Folder& g) {
             writeBuyerSettings(g.db, "MEIER", {{}, {}, {}, false, Delivery::XRechnung});
         },
         "MEIER", false, "E-Mail-Adresse des Kunden"},
        {"town without postcode", [&](einvoicefixture::Folder& g) { master("ORT", "Musterstadt")(g); },
         "MEIER", false, "„PLZ/Ort“"},
        {"no phone", [&](einvoicefixture::Folder& g) { master("TEL", "")(g); }, "MEIER", false, "„Telefon“"},
    };
    // Each case starts from a fresh folder with a single change. It must produce exactly one
    // message, and that message must name the field to fill in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        einvoicefixture::Folder g;
        c.change(g);
        const QStringList m = preflightBooking(g.db, c.customer, c.reverseCharge);
        ASSERT_EQ(m.size(), 1) << m.join('\n').toStdString();
        EXPECT_TRUE(m.front().contains(QString::fromUtf8(c.message))) << m.front().toStdString();
    }
}
