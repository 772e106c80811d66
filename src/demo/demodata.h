#pragma once

// The demo firm's records as data: its articles, service texts and jobs. demo.cpp writes them
// through the program's rules; the data itself lives in catalogdata.cpp and jobdata.cpp.

#include "text/cents.h"

#include <QString>
#include <vector>

namespace demo::data {

struct Factors {
    double wage = 42.50;
    double materialPercent = 25;
    double labourPercent = 45;
    double subcontractPercent = 12;
    double overheadLabour = 38;
    double overheadMaterial = 10;
    double overheadAdmin = 8;
    double vatPercent = 19;
};
extern const Factors factors;

double labourCost(double minutes);
double labourPrice(double cost);

struct Material {
    QString number;
    QString shortText;
    QString longText;
    QString unit;
    double cost = 0;
    double price = 0;
    double minutes = 0;
    QString searchWord;
    QString discountGroup;
    QString productGroup;
};

// Every article of the demo catalogue.
std::vector<Material> allMaterials();
const Material& materialByNumber(const std::vector<Material>& all, const QString& number);

struct ListLine {
    char kind; // 'M' material, 'G' machine, 'F' subcontracted work
    QString number;
    QString text;
    double quantity;
    QString unit;
    double cost;
    double price; // 0: none set
};

struct ServiceText {
    QString number;
    QString unit;
    QString search1;
    QString search2;
    QString text;
    double minutes;
    double materialCost = 0;
    double materialPrice = 0;
    double machineCost = 0;
    double machinePrice = 0;
    double subcontractCost = 0;
    double subcontractPrice = 0;
    std::vector<ListLine> list;

    double labourCost() const { return text::roundUpCents(data::labourCost(minutes)); }
    double labourPrice() const { return text::roundUpCents(data::labourPrice(labourCost())); }
};

// The firm's employees and machines.
struct Person {
    int nr;
    const char* name;
    double wage;
};
inline constexpr Person people[] = {{1, "Brandt, Martin", 32.00},
                         {2, "Yilmaz, Deniz", 24.50},
                         {3, "Kowalski, Piotr", 23.80},
                         {4, "Schäfer, Lena", 22.10},
                         {5, "Neumann, Tim (Azubi)", 9.80}};

struct Machine {
    int nr;
    const char* text;
    const char* plate;
    double price;
    double hourCost;
    double hourPrice;
    double yearCost;
};
inline constexpr Machine machines[] = {{1, "Transporter Kastenwagen", "KS-EB 112", 38900, 14.50, 28.00, 6230},
                            {2, "Bohrhammer SDS-max", "", 1290, 3.20, 9.50, 180},
                            {3, "Mauernutfräse 150 mm", "", 1650, 4.10, 12.00, 240},
                            {4, "Hubarbeitsbühne 12 m", "KS-EB 480", 24500, 18.00, 45.00, 2110}};

// The service texts of the demo catalogue, priced from its articles.
std::vector<ServiceText> buildServiceTexts(const std::vector<Material>& materials);

struct PositionSpec {
    int title;
    int number;
    const char* source; // material or service-text number
    double quantity;
    bool alternative = false;
};

struct MeasureLine {
    int position;
    const char* kind; // "T", "B" or "Ü"
    const char* text;
    double result;
    const char* sign;
};

struct ReportLine {
    int dayOffset;
    int kind; // 1 material, 2 personnel, 3 machine
    const char* timeKind;
    const char* number;
    double quantity;
    int title;
    int position;
};

enum class Stage { New, Quote, Order, Invoiced };

struct JobSpec {
    int customer; // index into customers
    const char* object1;
    const char* object2;
    const char* additional;
    int week;
    Stage stage;
    int quoteOffset; // days before the reference date
    int orderOffset;
    int invoiceOffset;
    bool measured;
    bool reverseCharge;
    const char* execution;
    std::vector<const char*> titles;
    std::vector<PositionSpec> positions;
    std::vector<MeasureLine> measurement;
    std::vector<ReportLine> reports;
    double advancePayment; // net amount of a booked advance-payment invoice, 0 none
};

// The demo firm's jobs in every stage.
std::vector<JobSpec> jobSpecs();

} // namespace demo::data
