#include "stafffile.h"

#include "dbf/table.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/prompter.h"

namespace staff {

StaffFile::StaffFile(store::Database& db, StaffKind kind) : db_(db), kind_(kind) {}

dbf::Table& StaffFile::table() {
    return db_.openTable(kind_ == StaffKind::Personnel ? store::handles::personnel
                                                       : store::handles::machines);
}

QString StaffFile::nameField() const {
    return kind_ == StaffKind::Personnel ? store::personnel::NAME : store::machines::TEXT;
}

QString StaffFile::numberField() const {
    return kind_ == StaffKind::Personnel ? store::personnel::NR : store::machines::NR;
}

qint64 StaffFile::proposedNumber() {
    dbf::Table& t = table();
    // The files have no index: the record entered last stands last, and its number is the one
    // to count on from, whatever numbers the earlier records carry.
    t.last();
    if (t.recNo() == 0) return 1;
    return t.integer(numberField()) + 1;
}

qint64 StaffFile::startNew() {
    dbf::Table& t = table();
    const qint64 number = proposedNumber();
    t.append();
    t.edit();
    t.setInteger(numberField(), number);
    return number;
}

void StaffFile::startEdit() {
    table().edit();
}

void StaffFile::save() {
    table().post();
}

QString StaffFile::deleteQuestion() {
    return table().text(nameField()) + QStringLiteral(" löschen ?");
}

bool StaffFile::remove(store::Prompter& prompter) {
    dbf::Table& t = table();
    if (!prompter.askToDelete(deleteQuestion())) return false;
    t.deleteRecord();
    return true;
}

} // namespace staff
