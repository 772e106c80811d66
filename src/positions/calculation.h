#pragma once

namespace dbf {
class Table;
}
namespace store {
class Database;
}

namespace positions {

// One row of window TForm7 "Kalkulation Position", per unit: "Netto €", "Faktor", "Deck. €",
// "Selbstko. €", "Brutto €", "Diff. €", "in %".
struct CalcRow {
    double net = 0, factor = 0, cover = 0, prime = 0, gross = 0, diff = 0, percent = 0;
};

// The firm's factors as fractions, each rounded up to whole hundredths (12,5 % is used as 0,13),
// and the hourly wage rounded up to the cent.
struct CalcFactors {
    double mk = 0, lk = 0, fk = 0, glo = 0, gma = 0, gve = 0, wage = 0;
    static CalcFactors fromPercent(double mKalk, double lKalk, double fKalk, double gkoLo, double gkoMa,
                                   double gkoVerw, double lohn);
};

// What the calculation takes from the position.
struct CalcPosition {
    double aw = 0, matEk = 0, maschEk = 0, maschVk = 0, fremdEk = 0;
};

// The working values of the position calculation and the rules of its fields.
class Calculation {
public:
    Calculation(const CalcFactors& factors, const CalcPosition& position);
    // From the master-data record and the current position record.
    static Calculation open(store::Database& db);

    double minutes = 0; // "Vorgabe je Einheit"
    double wage = 0;    // "Stunden-Lohn"
    CalcRow labour, material, machine, foreign, total;
    CalcFactors factors;

    // The exit rules of the input fields; each recomputes its row and then the totals.
    void minutesLeft(double value);
    void wageLeft(double value);
    void labourNetLeft(double value);
    void labourFactorLeft(double value);
    void materialNetLeft(double value);
    void materialFactorLeft(double value);
    void machineNetLeft(double value); // uses machine.factor and machine.gross as the fields hold them
    void machineFactorLeft(double value);
    void foreignLeft(double net, double factor); // "Fremdleistungen" "Netto €" or "Faktor"

    // "&Übernehmen": the working values into the position (edit state, not posted).
    void takeOver(dbf::Table& position) const;

private:
    void labourFromNet();
    void materialFromNet();
    void machineFromFactor();
    void totals();
};

} // namespace positions
