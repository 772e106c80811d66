#pragma once

#include "app/mainpage.h"

namespace orders {
class JobView;
}
namespace positions {
class PositionEntry;
}
namespace customers {
class CustomerPage;
}
namespace materials {
class MaterialPage;
}
namespace servicetexts {
class ServiceTextPage;
}
namespace openitems {
class OpenItemPage;
}

namespace app {

// "Angebote / Aufträge": the job display with the job number field, the search and browse buttons,
// "&Neuer Auftrag" and "&Titel". It works on the main window's job state.
class JobsPage : public MainPage {
    Q_OBJECT
public:
    JobsPage(MainContext& context, QWidget* parent = nullptr);
    orders::JobView* jobView() const { return view_; }
    positions::PositionEntry* positionEntry() const { return entry_; }

private:
    orders::JobView* view_;
    positions::PositionEntry* entry_;
};

// The catalogue pages show their data when they are first shown: the customer and material lists
// are filled from the first record as their search buttons do with an empty search text, and the
// service-text list shows the catalogue.

// "Kunden": the customer file. The page's buttons follow the page rules through the hooks.
class CustomersPage : public MainPage {
    Q_OBJECT
public:
    CustomersPage(MainContext& context, QWidget* parent = nullptr);
    customers::CustomerPage* customerPage() const { return content_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    customers::CustomerPage* content_;
    bool shownBefore_ = false;
};

// "Material": the material file with its searches and the DATANORM import ("&Einlesen").
class MaterialsPage : public MainPage {
    Q_OBJECT
public:
    MaterialsPage(MainContext& context, QWidget* parent = nullptr);
    materials::MaterialPage* materialPage() const { return content_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    materials::MaterialPage* content_;
    bool shownBefore_ = false;
};

// "Leistungstexte": the service-text catalogue.
class ServiceTextsPage : public MainPage {
    Q_OBJECT
public:
    ServiceTextsPage(MainContext& context, QWidget* parent = nullptr);
    servicetexts::ServiceTextPage* serviceTextPage() const { return content_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    servicetexts::ServiceTextPage* content_;
};

// "O P": the open items with payments, corrections and deletion, the customer's open items, and
// "Summe unbezahlte Rechnungen", which every booking of the program changes through the context.
class OpenItemsPage : public MainPage {
    Q_OBJECT
public:
    OpenItemsPage(MainContext& context, QWidget* parent = nullptr);
    openitems::OpenItemPage* openItemPage() const { return content_; }

private:
    openitems::OpenItemPage* content_;
};

} // namespace app
