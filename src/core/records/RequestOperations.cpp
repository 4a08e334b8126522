/*
 * Adds, edits, deletes, looks up and reprices the requests kept in Cereri. AddRequest,
 * EditRequest, DeleteRequest and RecalculateRequests each do their checks, row changes and log
 * entry inside one atomic operation, so that what was checked still holds when the rows are
 * written. The entered columns are listed once in kEntryColumns, and entryValues and readFields
 * follow that order by position. What lives outside the tables, the remembered date and the saved
 * form, is touched only after the atomic operation has ended without an error.
 */
#include "RequestOperations.h"

#include <stdexcept>

#include <QFile>

#include "core/records/DomainRules.h"
#include "core/records/RequestCounterRows.h"
#include "core/records/RowValues.h"
#include "core/services/ChangeLog.h"
#include "core/services/Counters.h"

namespace zarnic {

using storage::Value;

namespace {

// The tables that hold rows of a request, in the order they are emptied of it.
const char* const kRequestTables[] = {"Cereri",    "Benef",     "Absente",  "Dispozitii",
                                      "DispBenef", "CereriOld", "BenefOld", "AbsenteOld"};

// The next request number, and the date of the last request added, which the request dialog
// proposes; the date is kept as a day number counted from 30 December 1899.
const QString kNumberCounter = QStringLiteral("NRC");
// The NRC counter holds the next number multiplied by this: after request 12 is added it is set to
// 13 * 10000 = 130000.
constexpr qint64 kScaledOne = 10000;
const QString kLastDateSection = QStringLiteral("VAR");
const QString kLastDateKey = QStringLiteral("DATAC");
const QDate kDayZero(1899, 12, 30);

// The entered columns, in the order of entryValues() and of readFields().
const char kEntryColumns[] =
    "NRC, DATAC, NRMEMBRI, NRBENEF, TVENIT, VENITM, TAJUTOR, NUMES, PRENUMES, CNPS, BITIP, BISERIA, BINR, "
    "STRADAS, STRNRS, BLOCS, SCARAS, ETAJS, APTS, LOCS, JUDS, TELS, BENEF";

// The dialog decides whether the family is eligible; the amount is priced at the whole-lei voucher
// value the request keeps, as every later operation prices it, never at a voucher value with
// decimals the dialog may have multiplied.
qint64 storedAid(const RequestFields& f, qint64 voucherValue) {
    // Only the sign of the dialog's amount counts: above zero the family gets the amount for its
    // declared children, otherwise 0 is stored, whatever the voucher value.
    return f.aid > 0 ? amountForChildren(f.declaredChildren, voucherValue) : 0;
}

// Gives one value for each of the 23 names in kEntryColumns, in the same order. A column added,
// dropped or moved there needs the same change here and in readFields, since values are matched to
// columns by position alone.
std::vector<Value> entryValues(const RequestFields& f, qint64 voucherValue) {
    return {whole(f.number),   date(f.date),          whole(f.members),  whole(f.declaredChildren),
            whole(f.totalIncome), Value::of(f.averageIncome), whole(storedAid(f, voucherValue)), text(f.surname),
            text(f.firstName),  text(f.cnp),           text(f.idType),     text(f.idSeries),
            text(f.idNumber),   text(f.street),        text(f.streetNumber), text(f.block),
            text(f.staircase),  text(f.floor),         text(f.apartment),  text(f.locality),
            text(f.county),     text(f.phone),         text(f.otherAid)};
}

RequestFields readFields(const std::vector<Value>& row) {
    RequestFields f;
    f.number = integerOf(row.at(0));
    f.date = dateOf(row.at(1));
    f.members = integerOf(row.at(2));
    f.declaredChildren = integerOf(row.at(3));
    f.totalIncome = integerOf(row.at(4));
    f.averageIncome = realOf(row.at(5));
    f.aid = realOf(row.at(6));
    QString* const texts[] = {&f.surname,  &f.firstName,    &f.cnp,   &f.idType,    &f.idSeries,
                              &f.idNumber, &f.street,       &f.streetNumber, &f.block, &f.staircase,
                              &f.floor,    &f.apartment,    &f.locality,     &f.county, &f.phone,
                              &f.otherAid};
    // The first seven columns are numbers and a date, read one by one above; the 16 text columns
    // fill positions 7 to 22, so the order of the pointers must stay that of kEntryColumns.
    for (std::size_t i = 0; i < std::size(texts); ++i) *texts[i] = textOf(row.at(7 + i));
    return f;
}

QString requestReference(const RequestFields& f) {
    return "nr." + QString::number(f.number) + "/" + f.date.toString(QStringLiteral("dd.MM.yyyy"));
}

// The dialog found the number free when it checked; another workstation may have stored a request
// under it since.
void requireNumberFree(storage::Database& db, int schoolYear, const RequestFields& f, qint64 excludedId) {
    // FindDuplicateRequest puts a request with the same number first, so a result with sameNumber
    // false means that no other request of the year holds the number. A match on the personal
    // numeric code alone is let through.
    const auto duplicate = FindDuplicateRequest(db, schoolYear, f.number, f.cnp, excludedId);
    if (duplicate && duplicate->sameNumber)
        throw std::runtime_error(duplicate->numberRefusal(schoolYear).toStdString());
}

}  // namespace

qint64 AddRequest(const RequestScope& scope, const RequestFields& fields, qint64 voucherValue) {
    qint64 id = 0;
    scope.db.atomically([&] {
        // Checked before an identifier is taken, so a refused number uses up no IDCERERE.
        requireNumberFree(scope.db, scope.schoolYear, fields, -1);
        id = NextIdNumber(scope.settings, scope.db, QStringLiteral("IDCERERE"));
        const RequestCounters counters =
            newRequest(fields.declaredChildren, storedAid(fields, voucherValue), voucherValue);
        // These seven values match the columns named first in the INSERT; the 23 entered ones are
        // appended after them. The declared children and the aid come from the entered values, so
        // they are not repeated from the counters.
        std::vector<Value> params = {whole(id), Value::of(scope.schoolYear), text(counters.status),
                                     text(counters.pending), whole(counters.childrenInPayment),
                                     whole(counters.aidInPayment), whole(counters.voucherValue)};
        const std::vector<Value> entered = entryValues(fields, voucherValue);
        params.insert(params.end(), entered.begin(), entered.end());
        scope.db.execute(std::string("INSERT INTO Cereri (IDCERERE, ANSCOLAR, STATUT, DISPSUSP, NRBENEFP, TAJUTORP, "
                                     "VALTIC, ") +
                             kEntryColumns + ") VALUES (" + placeholders(params.size()) + ")",
                         params);
        AddLog(scope.db, scope.settings, scope.userIdentity, "Adaugare cerere " + requestReference(fields));
        SetCounter(scope.settings, scope.db, kNumberCounter, (fields.number + 1) * kScaledOne);
    });
    // Written after the atomic operation, so a refused or failed insert leaves the remembered date
    // as it was.
    scope.settings.writeInteger(kLastDateSection, kLastDateKey, kDayZero.daysTo(fields.date));
    return id;
}

QString NextRequestNumber(const Settings& settings) { return PeekId(settings, kNumberCounter); }

// Reverses the day count AddRequest stores: 2, for example, gives 1 January 1900.
QDate LastRequestDate(const Settings& settings) {
    return kDayZero.addDays(settings.readInteger(kLastDateSection, kLastDateKey));
}

void EditRequest(const RequestScope& scope, qint64 requestId, const RequestFields& fields, qint64 voucherValue) {
    std::string assignments;
    // Every entered column becomes "NAME = ?, "; the trailing comma is needed because VALTIC
    // follows in the statement. The split relies on the names in kEntryColumns being separated by
    // exactly a comma and one space.
    for (const QString& column : QString::fromLatin1(kEntryColumns).split(", "))
        assignments += column.toStdString() + " = ?, ";
    std::vector<Value> params = entryValues(fields, voucherValue);
    // The voucher value is bound twice, for VALTIC and for the TAJUTORP product, and the
    // identifier last, for the WHERE.
    params.push_back(whole(voucherValue));
    params.push_back(whole(voucherValue));
    params.push_back(whole(requestId));
    scope.db.atomically([&] {
        // A terminated request is closed; the window offered the edit for the status it showed,
        // which another workstation may have changed since.
        const auto stored =
            scope.db.query("SELECT STATUT, ANSCOLAR FROM Cereri WHERE IDCERERE = ?", {whole(requestId)}).rows;
        if (stored.empty()) throw std::runtime_error("Cererea nu mai exista in evidenta!");
        if (textOf(stored.front()[0]) == RequestStatus::Incetare) refuseChangedStatus(textOf(stored.front()[0]));
        // The number is checked in the school year the request is stored under, which may differ
        // from the one selected in the main window. The request itself is excluded, so it can keep
        // its own number.
        requireNumberFree(scope.db, static_cast<int>(integerOf(stored.front()[1])), fields, requestId);
        // NRBENEFP is the stored count, which an edit does not enter: with 2 children in payment
        // and a voucher value of 50, TAJUTORP becomes 100.
        scope.db.execute("UPDATE Cereri SET " + assignments + "VALTIC = ?, TAJUTORP = NRBENEFP * ? WHERE IDCERERE = ?",
                         params);
        AddLog(scope.db, scope.settings, scope.userIdentity, "Modificare cerere " + requestReference(fields));
    });
}

void DeleteRequest(const RequestScope& scope, qint64 requestId) {
    bool found = false;
    scope.db.atomically([&] {
        const auto rows =
            scope.db.query("SELECT NRC, ANSCOLAR, NUMES, PRENUMES FROM Cereri WHERE IDCERERE = ?", {whole(requestId)})
                .rows;
        // Leaves only the lambda; found stays false, so the form file is not touched either.
        if (rows.empty()) return;
        found = true;
        const auto& row = rows.front();
        // Logged before the deletes, with the number, year and name just read from the row that is
        // about to go.
        AddLog(scope.db, scope.settings, scope.userIdentity,
               "Stergere cerere nr." + textOf(row.at(0)) + "/" + textOf(row.at(1)) + " - " + textOf(row.at(2)) + " " +
                   textOf(row.at(3)));
        for (const char* table : kRequestTables)
            scope.db.execute(std::string("DELETE FROM ") + table + " WHERE IDCERERE = ?", {whole(requestId)});
    });
    // The form is rebuilt from the tables on demand, so it goes only once the rows are gone.
    if (found) QFile::remove(RequestFormPath(scope.settings.dataFolder(), requestId));
}

QString RequestFormPath(const QString& dataFolder, qint64 requestId) {
    return dataFolder + "/Cerere" + QString::number(requestId) + ".rtf";
}

QString DuplicateRequest::numberRefusal(int schoolYear) const {
    return "Cererea nr." + QString::number(number) + "/" + QString::number(schoolYear) + " mai exista la " + surname +
           " " + firstName + "!";
}

std::optional<DuplicateRequest> FindDuplicateRequest(storage::Database& db, int schoolYear, qint64 number,
                                                     const QString& cnp, qint64 excludedId) {
    // The comparison NRC = ? sorts as 1 or 0, so DESC brings a request with the same number ahead
    // of those that share only the personal numeric code; IDCERERE then settles ties. The number
    // is therefore bound twice, once to select and once to sort.
    const auto rows = db.query("SELECT NRC, NUMES, PRENUMES FROM Cereri WHERE ANSCOLAR = ? AND IDCERERE <> ? "
                                   "AND (CNPS = ? OR NRC = ?) ORDER BY NRC = ? DESC, IDCERERE",
                                   {Value::of(schoolYear), whole(excludedId), text(cnp), whole(number),
                                    whole(number)})
                              .rows;
    if (rows.empty()) return std::nullopt;
    const auto& row = rows.front();
    return DuplicateRequest{integerOf(row.at(0)) == number, integerOf(row.at(0)), textOf(row.at(1)), textOf(row.at(2))};
}

std::optional<RequestFields> FindPrefillRequest(storage::Database& db, const QString& cnp) {
    const auto rows = db.query(std::string("SELECT ") + kEntryColumns +
                                   " FROM Cereri WHERE CNPS = ? ORDER BY ANSCOLAR DESC, IDCERERE DESC LIMIT 1",
                               {text(cnp)})
                          .rows;
    if (rows.empty()) return std::nullopt;
    // The fields include the old request's own number and date, so a caller that prefills a new
    // request must set those itself.
    return readFields(rows.front());
}

std::optional<RequestFields> ReadRequestFields(storage::Database& db, qint64 requestId) {
    const auto rows =
        db.query(std::string("SELECT ") + kEntryColumns + " FROM Cereri WHERE IDCERERE = ?", {whole(requestId)}).rows;
    if (rows.empty()) return std::nullopt;
    return readFields(rows.front());
}

// Neither logs nor opens an atomic operation, so a caller can combine it with other writes. At a
// value of 50, a request with 3 declared children and 2 in payment gets 150 and 100.
void RecalculateSchoolYear(storage::Database& db, int schoolYear, qint64 voucherValue) {
    const Value value = whole(voucherValue);
    db.execute("UPDATE Cereri SET VALTIC = ?, TAJUTOR = NRBENEF * ?, TAJUTORP = NRBENEFP * ? WHERE ANSCOLAR = ?",
               {value, value, value, Value::of(schoolYear)});
}

void RecalculateRequests(const RequestScope& scope, qint64 voucherValue) {
    scope.db.atomically([&] {
        RecalculateSchoolYear(scope.db, scope.schoolYear, voucherValue);
        AddLog(scope.db, scope.settings, scope.userIdentity, "Recalculare Cereri.");
    });
}

}  // namespace zarnic
