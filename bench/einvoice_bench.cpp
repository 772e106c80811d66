// Writing the XRechnung of a booked final invoice of 2,000 lines (read from the invoice copy,
// written as CII XML to a file, no validation) against writing the PDF of the same invoice (laid out
// from the copy, rendered). The e-invoice is written after every booking, so it must not cost more
// than the paper: target within 3x of the PDF (baseline).

#include "collector.h"
#include "einvoice/cii.h"
#include "einvoice/document.h"
#include "einvoice/einvoice.h"
#include "einvoice/settings.h"
#include "invoicing/finalinvoice.h"
#include "report/render.h"
#include "store/database.h"
#include "store/masterdata.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr int lineCount = 2000;

struct Subject {
    QTemporaryDir dir;
    std::unique_ptr<store::Database> db;
    qint64 invoice = 0;
};

// Made on first use and closed before the application ends (tables close while Qt still runs).
std::unique_ptr<Subject> theSubject;

Subject& subject() {
    if (!theSubject) theSubject = std::make_unique<Subject>();
    Subject& s = *theSubject;
    if (s.db) return s;
    s.db = std::make_unique<store::Database>(s.dir.path());
    store::Database& db = *s.db;
    db.open();
    db.openAll();
    dbf::Table& m = db.rechnNr();
    m.first();
    m.edit();
    m.setText("FIRMA", "Elektro Muster GmbH");
    m.setText("STRASSE", "Werkstraße 5");
    m.setText("ORT", "12345 Musterstadt");
    m.setText("TEL", "0123 45678");
    m.setText("MAIL", "info@elektro-muster.de");
    m.setText("STEUER_ID", "DE123456789");
    m.setText("BLZ", "37040044");
    m.setText("KONTO", "0532013000");
    m.setNumber("MWSTSATZ", 19);
    m.post();
    dbf::Table& k = db.kunden();
    k.append();
    k.setText("KUNDE", "MEIER");
    k.setText("NAME1", "Meier Haustechnik");
    k.setText("PLZ", "54321");
    k.setText("ORT", "Kundendorf");
    k.post();
    einvoice::writeBuyerSettings(db, "MEIER", {"meier@example.de", {}, {}, false, einvoice::Delivery::XRechnung});
    dbf::Table& a = db.auftrag();
    a.append();
    a.setInteger("NR", 1);
    a.setText("KUNDE", "MEIER");
    a.setText("L_NAME", "Meier Haustechnik");
    a.setText("L_PLZ", "54321");
    a.setText("L_ORT", "Kundendorf");
    a.setText("TITEL", "N");
    a.post();
    const char* units[] = {"m", "m²", "Stck", "h", "psch", "kg", "Gebinde"};
    dbf::Table& p = db.position();
    for (int i = 1; i <= lineCount; ++i) {
        p.append();
        p.setInteger("AUF_NR", 1);
        p.setInteger("POSITION", i);
        p.setText("TEXT", QString("Position %1: Leitung verlegen, Schlitze stemmen und verputzen").arg(i));
        p.setText("EINHEIT", units[i % 7]);
        p.setNumber("MENGE", 1.125 * (i % 13 + 1));
        p.setNumber("E_PREIS", 42.5 + i % 17);
        p.setNumber("G_PREIS", 1.125 * (i % 13 + 1) * (42.5 + i % 17));
        p.post();
    }
    const invoicing::FinalInvoice fi = invoicing::collectFinalInvoice(db, 1, {});
    s.invoice = invoicing::bookFinalInvoice(db, fi, QDate(2026, 5, 4)).number;
    return s;
}

void XRechnungFile(benchmark::State& state) {
    Subject& s = subject();
    const QString path = QDir(s.dir.path()).filePath("rechnung.xml");
    for (auto _ : state) {
        const einvoice::Outcome o = einvoice::writeEInvoice(*s.db, s.invoice, einvoice::Format::XRechnung, path);
        if (!o.ok) state.SkipWithError(o.messages.join(' ').toUtf8().constData());
    }
}
BENCHMARK(XRechnungFile)->Unit(benchmark::kMillisecond);

void PdfOfTheSameInvoice(benchmark::State& state) {
    Subject& s = subject();
    const QString path = QDir(s.dir.path()).filePath("rechnung.pdf");
    for (auto _ : state) {
        const einvoice::Document d = einvoice::readBooked(*s.db, s.invoice);
        const report::PageModel pages = einvoice::layoutBooked(*s.db, d);
        if (!report::writePdf(pages, path)) state.SkipWithError("PDF nicht geschrieben");
    }
}
BENCHMARK(PdfOfTheSameInvoice)->Unit(benchmark::kMillisecond);

using benchsupport::Collector;
using benchsupport::results;

} // namespace

int main(int argc, char** argv) {
    // The PDF measures its texts with the fonts, which need a GUI application (no display).
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    // Names may carry the run's options ("XRechnungFile/min_time:0.500").
    auto figure = [](const std::string& name) {
        for (const auto& [key, value] : results)
            if (key.rfind(name, 0) == 0) return value;
        return 0.0;
    };
    const double xml = figure("XRechnungFile"), pdf = figure("PdfOfTheSameInvoice");
    if (xml > 0 && pdf > 0)
        std::printf("\nXRechnung of %d lines / its PDF: %.3f (target: at most 3)\n", lineCount, xml / pdf);
    std::fflush(stdout);
    theSubject.reset();
    benchmark::Shutdown();
    return 0;
}
