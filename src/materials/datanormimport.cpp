/*
 * Imports one DATANORM file into the store. Importer::run reads the file with LineReader and hands
 * each non-blank line to the handler of its kind on a Run. The handler writes to the material,
 * service-text or group table inside one store::Transaction, which is committed only when the run
 * was neither cancelled nor refused. Session is shared by the files of one window: each header
 * resets and then sets its go flag and prefix from the options callback, and later files and
 * records read them. The progress callback can cancel the run, and Summary carries the counts
 * shown to the user by text() or showEndMessages.
 */
#include "dbf/codepage.h"
#include "dbf/error.h"
#include "dbf/tablefile.h"
#include "files/outputfile.h"
#include "materials/datanorm.h"
#include "materials/datanormdiscounts.h"
#include "materials/datanormformat.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "text/clock.h"
#include "text/format.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>

namespace materials::datanorm {

namespace {

// skippedText lists the numbers of at most this many bad lines and marks any further ones with ",
// ...".
constexpr int badLinesKept = 10;

QString kindName(FileKind kind) {
    switch (kind) {
    case FileKind::Articles:
        return QStringLiteral("Artikel-Datei");
    case FileKind::Prices:
        return QStringLiteral("Preis-Datei");
    case FileKind::ProductGroups:
        return QStringLiteral("Warengruppen-Datei");
    case FileKind::DiscountGroups:
        return QStringLiteral("Rabatt-Datei");
    }
    return {};
}

// A count as the summaries show it: "1.000.000".
QString count(qint64 n) {
    return text::grouped(double(n), 0);
}

} // namespace

// For example, 12 skipped lines list the numbers of the first ten and end with ", ...". With none
// skipped, the text is empty.
QString Summary::skippedText() const {
    if (skipped() == 0) return {};
    QStringList why;
    if (tooShort) why << QStringLiteral("%1 zu kurz (Felder fehlen)").arg(count(tooShort));
    if (badNumber) why << QStringLiteral("%1 mit nicht lesbarer Zahl").arg(count(badNumber));
    if (tooLong) why << QStringLiteral("%1 zu lang").arg(count(tooLong));
    QStringList numbers;
    for (qint64 n : badLines)
        numbers << count(n);
    QString where = numbers.join(QStringLiteral(", "));
    if (skipped() > qint64(badLines.size())) where += QStringLiteral(", ...");
    return QStringLiteral("%1 %2 übersprungen: %3 (Zeile %4).")
        .arg(count(skipped()))
        .arg(skipped() == 1 ? QStringLiteral("Zeile wurde") : QStringLiteral("Zeilen wurden"))
        .arg(why.join(QStringLiteral(", ")), where);
}

// A refusal replaces the whole text. After a cancel, only the backup line (if any) and the cancel
// notice are shown, since the counts were zeroed by run.
QString Summary::text() const {
    if (refused) return refusal;
    QStringList out;
    if (!backupPath.isEmpty())
        out << QStringLiteral("Sicherung der Material-Datei: %1").arg(QDir::toNativeSeparators(backupPath));
    if (cancelled) {
        out << QStringLiteral("%1: Einlesen abgebrochen, die Daten sind unverändert.").arg(kindName(kind));
        return out.join('\n');
    }
    out << QStringLiteral("%1: %2 Zeilen gelesen, %3 Datensätze angelegt, %4 geändert, %5 nicht gefunden.")
               .arg(kindName(kind), count(lines), count(added), count(updated), count(notFound));
    if (ignored)
        out << QStringLiteral("%1 Zeilen nicht eingelesen (Einlesen im Optionsfenster abgebrochen).")
                   .arg(count(ignored));
    if (skipped()) out << skippedText();
    return out.join('\n');
}

// One import of one file.
struct Importer::Run {
    Run(Importer& importer, FileKind k, bool dry, const QString& file)
        : im(importer), kind(k), dryRun(dry), path(file) {}
    Importer& im;
    FileKind kind;
    bool dryRun;
    QString path;
    Summary s;
    qint64 lineNo = 0;
    // -1 until the first header asks for it; the file is then counted only once per run.
    qint64 recordCount = -1;
    // Replaced only when an options answer gives a non-blank supplier, so a later header without
    // one keeps the earlier value.
    QString supplier;   // the supplier of the file's last header with one
    // D lines carry no number of their own and are attached to the article with this number.
    QString lastNumber; // the number of the last A, B, T or E record
    dbf::Table* material = nullptr;
    dbf::Table* text = nullptr;
    // The material file's fields by number: looked up once, not at every line.
    struct Columns {
        int ekPreis = -1;
        int hWareng = -1;
        int liefer = -1;
        int matNr = -1;
        int me = -1;
        int pe = -1;
        int rabGr = -1;
        int suchwort = -1;
        int textM = -1;
        int textS = -1;
        int vkPreis = -1;
    } col;
    // Widths of the number fields: a longer number is counted as too long instead of being cut to
    // fit.
    int matNrWidth = 0;
    int textNrWidth = 0;
    // The first match of the last located key, valid for the run: the import only appends and
    // never changes a number, so the first record carrying a key stays the first.
    QString matKey, textKey;
    // 0 means no record has been located yet.
    int matRec = 0, textRec = 0;
    bool stop = false;
    bool sawHeader = false; // a V record was read in this file
    // A new article stays in insert state while its B and D lines follow, so that it is written
    // once and not once a line. Only an article whose number no earlier record carries is held:
    // the lines of any other number go to the first record with it, as they always do.
    QString pendingNr;

    bool holds(const QString& key) const { return !pendingNr.isEmpty() && key == pendingNr; }
    // Posts the held new article. Every lookup and append calls this first, because the material
    // cursor must not leave a record still in insert state.
    void writePending() {
        if (pendingNr.isEmpty()) return;
        pendingNr.clear();
        material->post();
    }
    // Posts a changed article unless it is the held one.
    void postMaterial() {
        // The held article stays unposted; its fields go out with it in writePending.
        if (pendingNr.isEmpty()) material->post();
    }

    // Records that stood in a table before the file and were changed by it, each counted once:
    // the B and D lines of an article the same file created change nothing that was there, and
    // a record changed by several lines is one changed record. One bit per record that was there.
    struct Changed {
        // For example, with before = 100, mark(101) is ignored as a record the import made, and
        // mark(5) called twice counts 1.
        int before = 0; // physical records when the import began; later ones were made by it
        std::vector<bool> seen;
        qint64 count = 0;
        void start(int records) {
            before = records;
            // Records are numbered from 1, so the vector gets one extra slot and index 0 stays
            // unused.
            seen.assign(size_t(records) + 1, false);
        }
        void mark(int record) {
            if (record < 1 || record > before || seen[size_t(record)]) return;
            seen[size_t(record)] = true;
            ++count;
        }
    };
    Changed changedMaterials, changedTexts;
    // The current material was changed: counted unless it is the new one being held.
    void materialChanged(const QString& key) {
        if (!holds(key)) changedMaterials.mark(material->recNo());
    }

    // Every bad line is counted, but its line number is stored only while fewer than badLinesKept
    // are kept.
    void bad(qint64& counter) {
        ++counter;
        if (int(s.badLines.size()) < badLinesKept) s.badLines.push_back(lineNo);
    }

    // Filled by run from dosTable, encoded into the material table's code page.
    std::array<char, 256> dosToFile{}; // a DOS byte of the file as the material file stores it

    // A field of the line into a character field of the material file: DOS bytes through a byte
    // table into the file's code page, UTF-8 text (and anything too long) through a text.
    void setFromLine(int column, QByteArrayView raw) {
        char bytes[256];
        // A field longer than 256 bytes, or one that is UTF-8, is converted to text and stored
        // through setText. All others are mapped byte by byte with no QString in between.
        if (raw.size() > qsizetype(sizeof bytes) || isUtf8Text(raw)) {
            material->field(column).setText(convert(raw));
            return;
        }
        for (qsizetype i = 0; i < raw.size(); ++i)
            bytes[i] = dosToFile[static_cast<unsigned char>(raw[i])];
        material->field(column).setStoredText(QByteArrayView(bytes, raw.size()));
    }

    // Text of the file appended as the long-text memo stores it: DOS letters in the material
    // file's code page (text in UTF-8 through its characters), an end-of-file byte as a blank.
    void appendStored(QByteArray& out, QByteArrayView raw) {
        // UTF-8 text is encoded as a whole into the file's code page. Byte 0x1A is replaced in
        // both paths so that the memo text carries no end-of-file byte.
        if (isUtf8Text(raw)) {
            QByteArray b = fileCodePage->encode(convert(raw));
            b.replace('\x1A', ' ');
            out += b;
            return;
        }
        const qsizetype at = out.size();
        out.resize(at + raw.size());
        char* d = out.data() + at;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const char c = dosToFile[static_cast<unsigned char>(raw[i])];
            d[i] = c == '\x1A' ? ' ' : c;
        }
    }
    const dbf::CodePage* fileCodePage = nullptr;

    // The last number made, for the B and D lines that repeat their A line's number.
    QByteArray lastRawNumber;
    QString lastNumberMade;
    QString lastPrefix;

    // The cache is keyed on the raw bytes and the session prefix. For example, prefix "AB" and raw
    // " 123x " give "AB123X"; an immediately following line with the same raw number gets the same
    // string back without converting again.
    QString number(QByteArrayView raw) {
        if (!lastNumberMade.isNull() && raw == lastRawNumber && lastPrefix == im.session_.prefix)
            return lastNumberMade;
        QString n = convert(raw).trimmed();
        if (!im.session_.prefix.isEmpty()) n.prepend(im.session_.prefix.trimmed());
        lastRawNumber = raw.toByteArray();
        lastPrefix = im.session_.prefix;
        lastNumberMade = std::move(n).toUpper();
        return lastNumberMade;
    }

    // The steps run in order. An empty key is never found. The held key is found without moving
    // the cursor, since it is current. Any other key first posts the held article. Then the
    // remembered record is tried, current or by goTo if not deleted, and only then the table is
    // searched by MAT_NR.
    bool findMaterial(const QString& key) {
        if (key.isEmpty()) return false;
        if (holds(key)) return true;
        writePending();
        if (key == matKey && matRec > 0 && material->recNo() == matRec) return true;
        if (key == matKey && matRec > 0 && material->goTo(matRec) && !material->isDeleted()) return true;
        if (!material->locate(store::materials::MAT_NR, key, {false, true})) return false;
        matKey = key;
        matRec = material->recNo();
        return true;
    }
    // Works like findMaterial for the service texts, without any held record.
    bool findText(const QString& key) {
        if (key.isEmpty()) return false;
        if (key == textKey && textRec > 0 && text->recNo() == textRec) return true;
        if (key == textKey && textRec > 0 && text->goTo(textRec) && !text->isDeleted()) return true;
        if (!text->locate(store::serviceTexts::TEXT_NR, key, {false, true})) return false;
        textKey = key;
        textRec = text->recNo();
        return true;
    }

    // A record before any header, with no options given by an earlier file of the same window:
    // the file is no DATANORM file (a text or a binary file chosen by mistake), not a cancelled one.
    bool refusedWithoutHeader() {
        // A file without its own header still runs when an earlier file of the same session left
        // go set, and it uses that file's options.
        if (sawHeader || im.session_.go) return false;
        s.refused = true;
        s.refusal = QStringLiteral("Die Datei %1 ist keine DATANORM-Datei: sie beginnt nicht mit einem Vorlaufsatz "
                                   "(Satzart „V“). Sie wurde nicht eingelesen.")
                        .arg(QDir::toNativeSeparators(path));
        stop = true;
        return true;
    }

    // Header record: returns false when the file is to be refused.
    bool header(QByteArrayView line) {
        sawHeader = true;
        // A header written in the semicolon form is always refused. Field 2 picks the message: for
        // example, "03" names version 3, "05" or "5" names version 5, and any other value, "04"
        // included, gives the unknown-header message.
        if (line.size() > 1 && line[1] == ';') {
            const Fields f(line.sliced(2), 2);
            s.refused = true;
            const QString version = trimmedText(f.raw(2));
            s.refusal =
                version.startsWith('0') && version.size() >= 2 && version.at(1) != '4'
                    ? QStringLiteral("Die Datei ist eine DATANORM-Datei der Version %1. Eingelesen werden "
                                     "können nur DATANORM-4.0-Dateien; die Datei wurde nicht eingelesen.")
                          .arg(version.mid(1, 1))
                    : QStringLiteral("Die Datei ist keine DATANORM-4.0-Datei (unbekannter Kopfsatz); sie "
                                     "wurde nicht eingelesen.");
            if (version.startsWith(QLatin1String("05")) || version.startsWith('5'))
                s.refusal =
                    QStringLiteral("Die Datei ist eine DATANORM-Datei der Version 5. Eingelesen werden "
                                   "können nur DATANORM-4.0-Dateien; die Datei wurde nicht eingelesen.");
            return false;
        }
        Header h;
        h.kind = kind;
        // The fixed-width header holds the data date in bytes 1 to 7 and the description from byte
        // 8 on. A bare "V" gives an empty date and description.
        h.dataDate = convert(line.sliced(1, std::min<qsizetype>(7, line.size() - 1)));
        h.description = line.size() > 8 ? convert(line.sliced(8)) : QString();
        if (recordCount < 0) recordCount = countRecords(path);
        h.recordCount = recordCount;
        im.session_.lastHeader = h;
        // Each header clears go and the prefix before asking, so a cancelled options window does
        // not keep an earlier file's prefix.
        im.session_.go = false;
        im.session_.prefix.clear();
        // A dry run asks no options and reads on as if accepted.
        if (dryRun) {
            im.session_.go = true;
            return true;
        }
        const Options o = im.options_ ? im.options_(h) : Options{};
        im.session_.go = o.go;
        if (o.go) {
            // The prefix is cut to three characters. Discount groups never get one, because their
            // numbers are not article numbers.
            im.session_.prefix = kind == FileKind::DiscountGroups ? QString() : o.prefix.left(3);
            if (kind == FileKind::Articles && !o.supplier.trimmed().isEmpty())
                supplier = o.supplier.trimmed();
        }
        return true;
    }

    // The record type is at byte 0 and the change flag at byte 2. Fields begin at byte 4 and are
    // numbered from 3.
    void articleLine(QByteArrayView line) {
        const char type = line[0];
        if (type == 'V') {
            if (!header(line)) stop = true;
            return;
        }
        if (refusedWithoutHeader()) return;
        // While options are cancelled, lines are only counted. Reading goes on, so a later header
        // in the same file can start the import again.
        if (!im.session_.go) {
            ++s.ignored;
            return;
        }
        // Records of any other type are passed over without being counted as bad.
        if (type != 'A' && type != 'B' && type != 'T' && type != 'E' && type != 'D') return;
        if (line.size() < 4) return bad(s.tooShort);
        const char flag = line[2];
        const Fields f(line.sliced(4), 3);
        // A dry run stops here: it checks headers and line lengths and counts bad lines, but never
        // touches a table.
        if (dryRun) return;
        switch (type) {
        case 'A': {
            // Field 3 is the number, 5 and 6 the two texts, 7 the price kind ('1' sales, '2'
            // purchase), 8 the price unit, 9 the unit, 10 the amount, 11 the discount group and 12
            // the main product group.
            if (!f.has(10) || f.raw(3).trimmed().isEmpty()) return bad(s.tooShort);
            bool ok = false;
            const double cents = parseNumber(f.raw(10), &ok);
            if (!ok) return bad(s.badNumber);
            const QString nr = number(f.raw(3));
            // A number that does not fit MAT_NR is counted as too long before anything is written,
            // and lastNumber is not changed.
            if (nr.size() > matNrWidth) return bad(s.tooLong);
            lastNumber = nr;
            const QString code = convert(f.raw(8));
            const double price = priceFromCents(cents, code);
            const bool sales = isCode(f.raw(7), '1');
            const bool purchase = isCode(f.raw(7), '2');
            // With flag N, if the number already exists, the new record is posted at once, because
            // the following B and D lines go to the earlier record with that number. A number not
            // found yet is held in insert state for those lines.
            if (flag == 'N') {
                writePending();
                const bool known = material->locate(store::materials::MAT_NR, nr, {false, true});
                material->append();
                material->field(col.matNr).setText(nr);
                setFromLine(col.textS, f.raw(5));
                QByteArray longText;
                // The extra 160 bytes leave room for the D lines that follow.
                longText.reserve(f.raw(5).size() + f.raw(6).size() + 160); // room for the D lines
                appendStored(longText, f.raw(5));
                longText += ' ';
                appendStored(longText, f.raw(6));
                // The long text starts as the short text, a blank and the second text; the D lines
                // append to it.
                material->field(col.textM).setStoredText(std::move(longText));
                setFromLine(col.me, f.raw(9));
                material->field(col.pe).setText(code);
                if (sales) material->field(col.vkPreis).setNumber(price);
                if (purchase) material->field(col.ekPreis).setNumber(price);
                setFromLine(col.hWareng, f.raw(12));
                setFromLine(col.rabGr, f.raw(11));
                material->field(col.liefer).setText(supplier);
                if (known)
                    material->post();
                else
                    pendingNr = nr;
                ++s.added;
            } else if (flag == 'A') {
                if (!findMaterial(nr)) {
                    ++s.notFound;
                    return;
                }
                material->edit();
                if (purchase) material->field(col.ekPreis).setNumber(price);
                if (sales) material->field(col.vkPreis).setNumber(price);
                materialChanged(nr);
                postMaterial();
            }
            return;
        }
        case 'B': {
            // Field 4 is the search word.
            if (!f.has(4) || f.raw(3).trimmed().isEmpty()) return bad(s.tooShort);
            const QString nr = number(f.raw(3));
            lastNumber = nr;
            if (!findMaterial(nr)) {
                ++s.notFound;
                return;
            }
            material->edit();
            setFromLine(col.suchwort, f.raw(4));
            materialChanged(nr);
            postMaterial();
            return;
        }
        case 'T':
        case 'E': {
            if (!f.has(7) || f.raw(3).trimmed().isEmpty()) return bad(s.tooShort);
            const QString nr = number(f.raw(3));
            // The text-number field's width limits the number, as MAT_NR does for articles.
            if (nr.size() > textNrWidth) return bad(s.tooLong);
            lastNumber = nr;
            const QString first = f.text(7);
            const QString second = f.text(10);
            bool isNumber = false;
            const int firstNo = convert(f.raw(5)).trimmed().toInt(&isNumber);
            // Line number 1 of a text starts a new service-text record, with the unit "Stck" and
            // the two texts as the first lines of TEXT2. Any other line number appends to the
            // first text already carrying the number.
            if (isNumber && firstNo == 1) {
                text->append();
                text->setText(store::serviceTexts::TEXT_NR, nr);
                text->setText(store::serviceTexts::SUCH_TEX1, first);
                text->setText(store::serviceTexts::SUCH_TEX2, second);
                text->setText(store::serviceTexts::TEXT2,
                              first + QLatin1Char('\r') + second + QLatin1Char('\r'));
                text->setText(store::serviceTexts::ME, QStringLiteral("Stck"));
                text->post();
                ++s.added;
                return;
            }
            if (!findText(nr)) {
                ++s.notFound;
                return;
            }
            // The lines of TEXT2 are each ended by a CR.
            QString t = text->text(store::serviceTexts::TEXT2) + first + QLatin1Char('\r');
            if (!f.raw(8).isEmpty()) t += second + QLatin1Char('\r');
            text->edit();
            text->setText(store::serviceTexts::TEXT2, t);
            changedTexts.mark(text->recNo());
            text->post();
            return;
        }
        // A D line has no number of its own. Its texts in fields 7 and 11 are appended, each ended
        // by CR LF, to the article of the last A, B, T or E line.
        case 'D': {
            if (!f.has(7)) return bad(s.tooShort);
            if (!findMaterial(lastNumber)) {
                ++s.notFound;
                return;
            }
            // The stored bytes are read before edit() and copied into t, so the view is no longer
            // needed when the field is set.
            const QByteArrayView before = material->field(col.textM).bytes();
            QByteArray t;
            t.reserve(before.size() + f.raw(7).size() + f.raw(11).size() + 4); // one allocation
            t += before;
            appendStored(t, f.raw(7));
            t += "\r\n";
            if (!f.raw(11).isEmpty()) {
                appendStored(t, f.raw(11));
                t += "\r\n";
            }
            material->edit();
            material->field(col.textM).setStoredText(std::move(t));
            materialChanged(lastNumber);
            postMaterial();
            return;
        }
        default:
            return;
        }
    }

    // A P record holds up to three price changes of 9 fields each, starting at field 3. For
    // example, the second change has its number at 12, price kind at 13, amount at 14, discount
    // kind at 15 and discount value at 16. All three are parsed first, so a bad number in any of
    // them skips the whole line unchanged.
    void priceLine(QByteArrayView line) {
        const char type = line[0];
        if (type == 'V') {
            if (!header(line)) stop = true;
            return;
        }
        if (refusedWithoutHeader()) return;
        if (!im.session_.go) {
            // Reading ends at the first record after a cancelled options window.
            ++s.ignored;
            stop = true;
            return;
        }
        // Price files also carry lines of other kinds (K, C); only P records change prices.
        if (type != 'P') return;
        const Fields f(line.sliced(std::min<qsizetype>(2, line.size())), 2);
        if (!f.has(5)) return bad(s.tooShort);
        struct Change {
            QString nr;
            QByteArrayView kind;
            double cents = 0;
            QByteArrayView discountKind;
            double value = 0;
        };
        std::vector<Change> changes;
        for (int k = 0; k < 3; ++k) {
            const int base = 3 + 9 * k;
            if (f.raw(base).trimmed().isEmpty()) continue;
            Change c;
            c.nr = number(f.raw(base));
            c.kind = f.raw(base + 1);
            bool ok1 = false, ok2 = false;
            c.cents = parseNumber(f.raw(base + 2), &ok1);
            c.discountKind = f.raw(base + 3);
            c.value = parseNumber(f.raw(base + 4), &ok2);
            if (!ok1 || !ok2) return bad(s.badNumber);
            changes.push_back(c);
        }
        if (dryRun) return;
        for (const Change& c : changes) {
            if (!findMaterial(c.nr)) {
                ++s.notFound;
                continue;
            }
            // The amount is scaled by the price unit stored in the article, not by a field of the
            // P record.
            const double price = priceFromCents(c.cents, material->field(col.pe).text());
            material->edit();
            if (isCode(c.kind, '2') || isCode(c.kind, '3'))
                material->field(col.ekPreis).setNumber(price);
            else if (isCode(c.kind, '1'))
                material->field(col.vkPreis).setNumber(price);
            // A discount kind then sets the purchase price from the price just read, replacing any
            // value set above. Kind 1 with value 1500 gives price * 0.85. Kind 2 with value 850
            // also gives price * 0.85.
            if (isCode(c.discountKind, '1')) {
                const double d = c.value * 0.01;
                material->field(col.ekPreis).setNumber(price * (1 - d / 100));
            } else if (isCode(c.discountKind, '2')) {
                material->field(col.ekPreis).setNumber(price * c.value * 0.001);
            } else if (isCode(c.discountKind, '3')) {
                const double sur = c.value * 0.01;
                material->field(col.vkPreis).setNumber(price * (1 + sur / 100));
                material->setNumber(store::materials::EK_PREIS,
                                    material->field(col.ekPreis).number() * (1 + sur / 100));
            }
            // Marked directly: price lines never hold a new article, so there is nothing to
            // exclude.
            changedMaterials.mark(material->recNo());
            material->post();
        }
    }

    // Product-group files get no options window. A first line in the semicolon header form goes to
    // header, which refuses the file; any other first line is passed over.
    void groupLine(QByteArrayView line, dbf::Table& groups) {
        if (lineNo == 1) {
            if (line.size() > 1 && line[0] == 'V' && line[1] == ';') stop = !header(line);
            return;
        }
        if (line[0] != 'S') return;
        // Field 3 is the group number and field 4 its text; only S records are read.
        const Fields f(line.sliced(std::min<qsizetype>(2, line.size())), 2);
        if (!f.has(3)) return bad(s.tooShort);
        if (dryRun) return;
        groups.append();
        groups.setText(store::productGroups::E_NR, f.text(3));
        groups.setText(store::productGroups::E_TEXT, f.text(4));
        groups.post();
        ++s.added;
    }

    void discountLine(QByteArrayView line, dbf::Table& groups) {
        const char type = line[0];
        if (type == 'V') {
            if (!header(line)) {
                stop = true;
                return;
            }
            // A cancelled options window ends the reading at once, so no group is appended.
            if (!im.session_.go) stop = true; // "Abbrechen" ends the reading
            return;
        }
        if (refusedWithoutHeader()) return;
        DiscountGroup g;
        switch (readDiscountGroup(line, g)) {
        case GroupRecord::Taken:
            break;
        case GroupRecord::None:
            return;
        case GroupRecord::TooShort:
            return bad(s.tooShort);
        case GroupRecord::BadNumber:
            return bad(s.badNumber);
        }
        if (dryRun) return;
        appendDiscountGroup(groups, g);
        ++s.added;
    }
};

Importer::Importer(store::Database& db, store::Prompter& prompter, Session& session)
    : db_(db), prompter_(prompter), session_(session) {}

Summary Importer::importArticles(const QString& path) {
    return run(path, FileKind::Articles, false, false);
}
Summary Importer::importPrices(const QString& path) {
    return run(path, FileKind::Prices, false, false);
}
Summary Importer::importProductGroups(const QString& path) {
    return run(path, FileKind::ProductGroups, false, false);
}
Summary Importer::importDiscountGroups(const QString& path, bool deleteExisting) {
    return run(path, FileKind::DiscountGroups, deleteExisting, false);
}
// A dry run read as an article file: nothing is written, and the Summary gives the lines and bad
// lines found.
Summary Importer::readOnly(const QString& path) {
    return run(path, FileKind::Articles, false, true);
}

// Throws when the file cannot be opened. Any exception thrown later leaves through the uncommitted
// transaction and the Restore guard.
Summary Importer::run(const QString& path, FileKind kind, bool deleteExisting, bool dryRun) {
    Run r(*this, kind, dryRun, path);
    r.s.kind = kind;
    LineReader reader(path);
    if (!reader.open())
        throw dbf::Error(QStringLiteral("Die Datei %1 kann nicht geöffnet werden: %2")
                             .arg(QDir::toNativeSeparators(path), reader.errorString()));

    dbf::Table& material = db_.openTable(store::handles::materials);
    dbf::Table& text = db_.openTable(store::handles::serviceTexts);
    r.material = &material;
    r.text = &text;
    const dbf::CodePage& fileCodePage = dbf::CodePage::get(material.codePage());
    // The DOS table is encoded once into the material file's code page, so field bytes can be
    // mapped one by one in setFromLine and appendStored.
    for (int b = 0; b < 256; ++b)
        r.dosToFile[size_t(b)] = fileCodePage.encode(dosTable()[size_t(b)]);
    r.fileCodePage = &fileCodePage;
    // A field the file lacks is reported as any access to it would be.
    auto column = [&material](const QString& name) {
        const int i = material.fieldIndex(name);
        if (i < 0) material.field(name);
        return i;
    };
    r.col.ekPreis = column(store::materials::EK_PREIS);
    r.col.hWareng = column(store::materials::H_WARENG);
    r.col.liefer = column(store::materials::LIEFER);
    r.col.matNr = column(store::materials::MAT_NR);
    r.col.me = column(store::materials::ME);
    r.col.pe = column(store::materials::PE);
    r.col.rabGr = column(store::materials::RAB_GR);
    r.col.suchwort = column(store::materials::SUCHWORT);
    r.col.textM = column(store::materials::TEXT_M);
    r.col.textS = column(store::materials::TEXT_S);
    r.col.vkPreis = column(store::materials::VK_PREIS);
    // Used by the A and T lines to refuse numbers that would not fit.
    r.matNrWidth = material.fields()[size_t(material.fieldIndex(store::materials::MAT_NR))].width;
    r.textNrWidth = text.fields()[size_t(text.fieldIndex(store::serviceTexts::TEXT_NR))].width;
    dbf::Table* groups = nullptr;
    // Only the two group kinds open a group table. The handlers that dereference it run only for
    // those kinds.
    if (kind == FileKind::ProductGroups) groups = &db_.openTable(store::handles::productGroups);
    if (kind == FileKind::DiscountGroups) groups = &db_.openTable(store::handles::discountGroups);

    // Articles and texts are looked up in record order from the first record; the handles get
    // their order and filter back afterwards.
    material.cancel();
    text.cancel();
    const QString matOrder = material.orderName();
    const QString textOrder = text.orderName();
    const bool matFiltered = material.filtered();
    const bool textFiltered = text.filtered();
    struct Restore {
        dbf::Table& m;
        dbf::Table& t;
        QString mo, to;
        bool mf, tf;
        // Runs on every way out of run, including exceptions. Errors are swallowed because the
        // destructor may run while another exception is unwinding.
        ~Restore() {
            try {
                // After a cancel, a refusal or an error the transaction has been rolled back: a
                // record still being filled must not be posted now.
                m.cancel();
                t.cancel();
                m.setFiltered(mf);
                t.setFiltered(tf);
                m.selectOrder(mo);
                t.selectOrder(to);
            } catch (...) {
            }
        }
    } restore{material, text, matOrder, textOrder, matFiltered, textFiltered};
    material.setFiltered(false);
    text.setFiltered(false);
    // An empty order name is taken as record order, so the lookups see records in physical order.
    material.selectOrder(QString());
    text.selectOrder(QString());

    // Declared after restore, so on any exit the transaction ends before the handles get their
    // order and filter back.
    store::Transaction tx(db_);
    // The old groups are removed inside the transaction. A cancelled or refused import therefore
    // keeps them.
    if (deleteExisting && groups && !dryRun) groups->emptyTable();
    // Records beyond these counts are made by this import, so their later changes are not reported
    // as updates.
    r.changedMaterials.start(material.recordCount());
    r.changedTexts.start(text.recordCount());

    QElapsedTimer timer;
    timer.start();
    qint64 lastReport = -1;
    const qint64 total = reader.size();
    QByteArrayView line;
    bool overlong = false;
    while (!r.stop && reader.next(line, overlong)) {
        ++r.lineNo;
        if ((r.lineNo & 255) == 0 && progress_) {
            const qint64 ms = timer.elapsed();
            if (lastReport < 0 || ms - lastReport >= qint64(interval_ * 1000)) {
                lastReport = ms;
                if (!progress_(reader.consumed(), total)) {
                    r.s.cancelled = true;
                    break;
                }
            }
        }
        // An overlong line counts as too long even before its record type is looked at.
        if (overlong) {
            r.bad(r.s.tooLong);
            continue;
        }
        // Blank lines and the end-of-file byte some files carry are no records.
        if (line.isEmpty() || line.trimmed().isEmpty() || (line.size() == 1 && line[0] == '\x1a')) continue;
        switch (kind) {
        case FileKind::Articles:
            r.articleLine(line);
            break;
        case FileKind::Prices:
            r.priceLine(line);
            break;
        case FileKind::ProductGroups:
            r.groupLine(line, *groups);
            break;
        case FileKind::DiscountGroups:
            r.discountLine(line, *groups);
            break;
        }
    }
    // Counts every line read, blank lines and headers included.
    r.s.lines = r.lineNo;
    r.s.updated = r.changedMaterials.count + r.changedTexts.count;
    // A last progress call reports the whole file read and is a last chance to cancel before the
    // commit.
    if (!r.s.cancelled && progress_ && !progress_(reader.consumed(), total)) r.s.cancelled = true;
    if (r.s.cancelled || r.s.refused) {
        // The counts are zeroed because nothing written will remain.
        r.s.added = r.s.updated = 0;
        return r.s; // the transaction rolls back
    }
    // The last held article is still in insert state and must be posted before the commit.
    r.writePending();
    tx.commit();
    return r.s;
}

// A refusal or a cancel shows only its own message. Otherwise the end message of the kind is
// shown, followed by a warning listing the skipped lines when there are any.
void Importer::showEndMessages(const Summary& s) {
    if (s.refused) {
        prompter_.inform(s.refusal, store::Icon::Error, store::Button::Ok);
        return;
    }
    if (s.cancelled) {
        prompter_.inform(QStringLiteral("Einlesen abgebrochen. Die Daten sind wie vor dem Einlesen."),
                         store::Icon::Information, store::Button::Ok);
        return;
    }
    switch (s.kind) {
    case FileKind::Articles:
    case FileKind::Prices:
        prompter_.inform(QStringLiteral("Datei einlesen beendet..."), store::Icon::Information,
                         store::Button::Ja);
        break;
    case FileKind::ProductGroups:
        prompter_.ask(QStringLiteral("Warengruppen eingelesen, Sie können das Programm beenden."));
        break;
    case FileKind::DiscountGroups:
        prompter_.notice(QStringLiteral("Rabatt-Datei eingelesen..."));
        break;
    }
    if (s.skipped() > 0) prompter_.inform(s.skippedText(), store::Icon::Warning, store::Button::Ok);
}

QString backupQuestion() {
    return QStringLiteral(
        "Vor dem Einlesen eine Sicherungskopie der Material-Datei (MATERIAL.DBF) anlegen ?");
}

// Flushes the material table, then copies it into the Sicherung subfolder of the database folder
// as MATERIAL_ followed by a yyyyMMdd_HHmmss stamp. Returns the path of the copied .DBF. A failed
// copy or a folder that cannot be made throws dbf::Error.
QString backupMaterialFile(store::Database& db) {
    dbf::Table& material = db.openTable(store::handles::materials);
    material.file().flush();
    const QString source = db.filePath(QStringLiteral("MATERIAL.DBF"));
    QDir dir(db.folder());
    const QString sub = QStringLiteral("Sicherung");
    if (!dir.exists(sub) && !dir.mkdir(sub))
        throw dbf::Error(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.")
                             .arg(QDir::toNativeSeparators(dir.filePath(sub))));
    const QString stamp = text::now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QString base = dir.filePath(sub + QStringLiteral("/MATERIAL_") + stamp);
    auto copy = [](const QString& from, const QString& to) {
        QString error;
        if (!files::copyFile(from, to, &error)) throw dbf::Error(error);
    };
    copy(source, base + QStringLiteral(".DBF"));
    // The memo file beside the table, whatever case its suffix has.
    const QFileInfo info(source);
    // Every file named like the table with any suffix is listed. Only the ones whose suffix reads
    // DBT in any case are copied, always under the .DBT suffix.
    const QStringList memos =
        info.dir().entryList({info.completeBaseName() + QStringLiteral(".*")}, QDir::Files);
    for (const QString& m : memos)
        if (m.section('.', -1).compare(QLatin1String("DBT"), Qt::CaseInsensitive) == 0)
            copy(info.dir().filePath(m), base + QStringLiteral(".DBT"));
    return base + QStringLiteral(".DBF");
}

} // namespace materials::datanorm
