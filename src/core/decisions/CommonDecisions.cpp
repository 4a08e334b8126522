#include "CommonDecisions.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "core/decisions/DecisionNumbers.h"
#include "core/records/AttendanceOperations.h"
#include "core/records/DomainRules.h"
#include "core/records/RequestCounterRows.h"
#include "core/records/RowValues.h"
#include "core/services/Counters.h"

namespace zarnic {

using storage::Value;

namespace {

// The same text for every row of every common decision: the engine prepares it once.
const char kInsertDecisionRow[] =
    "INSERT INTO Dispozitii (IDDISP, IDCERERE, NRD, DATAD, TIPD, STARTDATA, NRTIC, VALOARE, MOTIV, REFERAT) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', ?)";

// Serves both as the insert's column list and as the select list, so each value lands in the
// column of the same name. Benef and DispBenef must therefore both have every column named here.
const char kChildListColumns[] = "IDCERERE, IDBENEF, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA";

// What sets the two kinds of common decision apart.
struct CommonDecisionKind {
    const char* type;             // TIPD
    const char* progressText;
    const char* countsOfRequest;  // the request's NRTIC and VALOARE, in this order
    // The establishment puts the school year's requests into payment and lists all their
    // children; the grant changes no request and lists the children "IN PLATA".
    bool establishment;
};

// The establishment records NRBENEF and TAJUTOR, while the grant below records the payment figures
// NRBENEFP and TAJUTORP. The order within the text matters, because the first column becomes NRTIC
// and the second VALOARE.
const CommonDecisionKind kEstablishment{DecisionKind::Stabilire, "Adaugare Dispozitie de stabilire...",
                                        "NRBENEF, TAJUTOR", true};
const CommonDecisionKind kMonthlyGrant{DecisionKind::Acordare, "Adaugare Dispozitie de Acordare...",
                                       "NRBENEFP, TAJUTORP", false};

// Joins applicants' and children's names alike. Two blank parts give a single space rather than an
// empty text, so a caller testing for a missing name has to trim the result again.
QString applicantOf(const Value& surname, const Value& firstName) {
    return textOf(surname).trimmed() + " " + textOf(firstName).trimmed();
}

// The condition is pasted into the SQL, so callers pass fixed text and leave the values to the
// placeholders. The ascending order is relied on by the comparison in requireRequestsAsShown.
std::vector<qint64> requestIds(storage::Database& db, const std::string& where, const std::vector<Value>& params) {
    std::vector<qint64> ids;
    for (const auto& row : db.query("SELECT IDCERERE FROM Cereri WHERE " + where + " ORDER BY IDCERERE", params).rows)
        ids.push_back(integerOf(row.at(0)));
    return ids;
}


// The window counted and checked the requests before it asked; another workstation may have added,
// changed or decided one since. The decision goes ahead only for exactly the requests the window
// showed, none of them stopping it any longer.
void requireRequestsAsShown(const RequestScope& scope, const CommonDecisionKind& kind,
                            const std::vector<qint64>& requests, const DecisionData& data) {
    storage::Database& db = scope.db;
    std::optional<qint64> changed;
    // Holds the request to blame. A request that stops the decision is looked for first, and the
    // lists are compared only when there is none.
    if (kind.establishment) {
        if (const auto incomplete = FindIncompleteRequest(db, scope.schoolYear)) changed = incomplete->requestId;
    } else if (const auto missing =
                   FindSuspendedChildWithoutAttendance(db, scope.schoolYear, paidMonthKey(data.startDate))) {
        changed = missing->requestId;
    }
    if (!changed) {
        // Sorted in a copy, because the set comparison needs ascending ids while the decision rows
        // keep the caller's order.
        std::vector<qint64> shown = requests;
        std::sort(shown.begin(), shown.end());
        const std::vector<qint64> now = kind.establishment ? RequestsWithoutDecision(db, scope.schoolYear)
                                                           : RequestsInPayment(db, scope.schoolYear);
        std::vector<qint64> differing;
        // Keeps the ids found in only one of the lists. With 3, 5, 8 shown and 3, 8, 9 now, it
        // yields 5 and 9, and 5 is reported. An id given twice but present once in the database
        // also counts as a difference, so duplicates never reach the insert loop.
        std::set_symmetric_difference(shown.begin(), shown.end(), now.begin(), now.end(),
                                      std::back_inserter(differing));
        if (differing.empty()) return;
        changed = differing.front();
    }
    // Looked up by key alone, since the request may have left the school year or the status that
    // the lists filter on. No row means it was deleted meanwhile, which gets its own message.
    const auto status = db.query("SELECT STATUT FROM Cereri WHERE IDCERERE = ?", {whole(*changed)}).rows;
    if (status.empty()) throw std::runtime_error("Cererea nu mai exista in evidenta!");
    refuseChangedStatus(textOf(status.front()[0]));
}

// One decision row per request (in the order given) under a new key, the establishment's move
// of the school year's requests into payment, and the child list; all or nothing.
qint64 addCommonDecision(const RequestScope& scope, const CommonDecisionKind& kind,
                         const std::vector<qint64>& requests, const DecisionData& data, Progress* progress) {
    ProgressStretch stretch(progress, kind.progressText, static_cast<int>(requests.size()));
    qint64 decisionId = 0;
    scope.db.atomically([&] {
        requireRequestsAsShown(scope, kind, requests, data);
        RequireDecisionNumberUnused(scope.db, data, DecisionDialog::Common);
        decisionId = NextIdNumber(scope.settings, scope.db, QStringLiteral("IDDISP"));

        // The covered requests belong to the school year: one read of its figures instead of
        // one per request.
        const auto yearRows = scope.db.query(std::string("SELECT IDCERERE, ") + kind.countsOfRequest +
                                                 " FROM Cereri WHERE ANSCOLAR = ?",
                                             {Value::of(scope.schoolYear)});
        std::unordered_map<qint64, std::pair<qint64, qint64>> counts;
        for (const auto& row : yearRows.rows)
            counts.emplace(integerOf(row.at(0)), std::pair{integerOf(row.at(1)), integerOf(row.at(2))});

        // IDDISP, IDCERERE, NRD, DATAD, TIPD, STARTDATA, NRTIC, VALOARE, REFERAT
        std::vector<Value> params = {whole(decisionId), Value::null(), whole(data.number),
                                     date(data.date),   text(kind.type), date(data.startDate),
                                     Value::null(),     Value::null(),   text(data.reference)};
        int position = 0;
        for (const qint64 requestId : requests) {
            const auto& [vouchers, value] = counts.at(requestId);
            params[1] = whole(requestId);
            params[6] = whole(vouchers);
            params[7] = whole(value);
            scope.db.execute(kInsertDecisionRow, params);
            stretch.setPosition(++position);
        }

        if (kind.establishment)
            scope.db.execute("UPDATE Cereri SET TAJUTORP = TAJUTOR, DISPSUSP = ?, STATUT = ? "
                             "WHERE ANSCOLAR = ? AND STATUT = ?",
                             {text(kNoPendingDecision), text(RequestStatus::Acordare), Value::of(scope.schoolYear),
                              text(RequestStatus::FaraDispozitie)});

        std::string childList = std::string("INSERT INTO DispBenef (IDDISP, ") + kChildListColumns + ") SELECT ?, " +
                                kChildListColumns +
                                " FROM Benef WHERE IDCERERE IN (SELECT IDCERERE FROM Dispozitii WHERE IDDISP = ?)";
        std::vector<Value> childParams = {whole(decisionId), whole(decisionId)};
        if (!kind.establishment) {
            childList += " AND STATUTB = ?";
            childParams.push_back(text(ChildStatus::InPlata));
        }
        scope.db.execute(childList, childParams);
    });
    return decisionId;
}

}  // namespace

// COUNT(*) returns one row even when nothing matches, so the at(0) calls hold for an empty year.
// The condition is the one RequestsWithoutDecision uses, so the count agrees with the length of
// that list.
int CountRequestsWithoutDecision(storage::Database& db, int schoolYear) {
    const auto rows = db.query("SELECT COUNT(*) FROM Cereri WHERE ANSCOLAR = ? AND STATUT = ?",
                               {Value::of(schoolYear), text(RequestStatus::FaraDispozitie)})
                          .rows;
    return static_cast<int>(integerOf(rows.at(0).at(0)));
}

void SaveReportNumbering(const Settings& settings, storage::Database& db, const QString& reportNumber,
                         const QDate& reportDate) {
    settings.writeDate(QStringLiteral("CONST"), QStringLiteral("REFDATA"), reportDate);
    bool isNumber = false;
    qint64 number = reportNumber.trimmed().toLongLong(&isNumber);
    // Typing " 41 " stores 42, while "12/A" falls back to 0 and stores 1. The largest qint64 is
    // also treated as 0, because adding 1 to it would overflow.
    if (!isNumber || number == std::numeric_limits<qint64>::max()) number = 0;
    SetCounterText(settings, db, QStringLiteral("REFNR"), QString::number(number + 1));
}

// First means the lowest IDDISP, not the nearest date, and a decision dated on the given day does
// not count. The join leaves out rows whose request no longer exists. The parameter hides the
// function date, hence the qualified call.
std::optional<NewerDecision> FindNewerDecision(storage::Database& db, const QDate& date) {
    const auto rows = db.query("SELECT D.NRD, D.DATAD, C.NUMES, C.PRENUMES FROM Dispozitii D "
                               "JOIN Cereri C ON C.IDCERERE = D.IDCERERE WHERE D.DATAD > ? "
                               "ORDER BY D.IDDISP, D.IDCERERE LIMIT 1",
                               {zarnic::date(date)})
                          .rows;
    if (rows.empty()) return std::nullopt;
    const auto& row = rows.front();
    const QString applicant = applicantOf(row.at(2), row.at(3));
    if (applicant.trimmed().isEmpty()) return std::nullopt;
    return NewerDecision{integerOf(row.at(0)), dateOf(row.at(1)), applicant};
}

// FindIncompleteRequest returns a request for differing counts or for an aid of 0, so equal counts
// leave the aid as the cause. With 3 declared and 2 entered, the text gives both numbers, even if
// the aid is 0 too.
QString IncompleteRequest::reason() const {
    if (declared == entered) return QStringLiteral("Venitul mediu depasteste plafonul legal!");
    return "Beneficiari: declarati in cerere= " + QString::number(declared) + ", introdusi: " +
           QString::number(entered) + "!";
}

// COALESCE matters in the comparison: with NRBENEF 2 and NRBENEFP null, a plain <> would yield
// null and the request would pass unnoticed.
std::optional<IncompleteRequest> FindIncompleteRequest(storage::Database& db, int schoolYear) {
    // A blank count or amount reads as 0, as the decision would record it.
    const auto rows = db.query("SELECT IDCERERE, NRC, NUMES, PRENUMES, NRBENEF, NRBENEFP FROM Cereri "
                               "WHERE ANSCOLAR = ? AND STATUT = ? "
                               "AND (COALESCE(NRBENEF, 0) <> COALESCE(NRBENEFP, 0) OR COALESCE(TAJUTOR, 0) = 0) "
                               "ORDER BY NRC, IDCERERE LIMIT 1",
                               {Value::of(schoolYear), text(RequestStatus::FaraDispozitie)})
                          .rows;
    if (rows.empty()) return std::nullopt;
    const auto& row = rows.front();
    return IncompleteRequest{integerOf(row.at(0)), integerOf(row.at(1)), applicantOf(row.at(2), row.at(3)),
                             integerOf(row.at(4)), integerOf(row.at(5))};
}

// Request and child must both be suspended. Attendance counts only when stored for the same child
// under the same request, and LUNA must equal the month text exactly, so the key has to come in
// the stored format, as paidMonthKey supplies it to requireRequestsAsShown.
std::optional<SuspendedWithoutAttendance> FindSuspendedChildWithoutAttendance(storage::Database& db, int schoolYear,
                                                                              const QString& paidMonth) {
    const auto rows =
        db.query("SELECT B.IDCERERE, B.IDBENEF, C.NRC, C.NUMES, C.PRENUMES, B.NUMEB, B.PRENUMEB "
                 "FROM Benef B JOIN Cereri C ON C.IDCERERE = B.IDCERERE "
                 "WHERE C.ANSCOLAR = ? AND C.STATUT = ? AND B.STATUTB = ? AND NOT EXISTS "
                 "(SELECT 1 FROM Absente A WHERE A.IDBENEF = B.IDBENEF AND A.IDCERERE = B.IDCERERE AND A.LUNA = ?) "
                 "ORDER BY B.IDBENEF, B.IDCERERE LIMIT 1",
                 {Value::of(schoolYear), text(RequestStatus::Suspendare), text(ChildStatus::Suspendat),
                  text(paidMonth)})
            .rows;
    if (rows.empty()) return std::nullopt;
    const auto& row = rows.front();
    return SuspendedWithoutAttendance{integerOf(row.at(0)), integerOf(row.at(1)), integerOf(row.at(2)),
                                      applicantOf(row.at(3), row.at(4)), applicantOf(row.at(5), row.at(6))};
}

std::vector<qint64> RequestsWithoutDecision(storage::Database& db, int schoolYear) {
    return requestIds(db, "ANSCOLAR = ? AND STATUT = ?", {Value::of(schoolYear), text(RequestStatus::FaraDispozitie)});
}

// A null STATUT would make NOT IN yield null and drop the row; read as an empty text, it passes
// the status test. A null or zero TAJUTORP keeps the request out.
std::vector<qint64> RequestsInPayment(storage::Database& db, int schoolYear) {
    return requestIds(db, "ANSCOLAR = ? AND COALESCE(STATUT, '') NOT IN (?, ?) AND TAJUTORP > 0",
                      {Value::of(schoolYear), text(RequestStatus::Incetare), text(RequestStatus::FaraDispozitie)});
}

// The ids may come in any order, which becomes the order of the inserts, but they must be the
// complete current set: leaving one out is refused just like adding one.
qint64 AddEstablishment(const RequestScope& scope, const std::vector<qint64>& requests, const DecisionData& data,
                        Progress* progress) {
    return addCommonDecision(scope, kEstablishment, requests, data, progress);
}

// The start date does double duty here: it is stored as STARTDATA and it fixes the month for which
// suspended children need attendance.
qint64 AddMonthlyGrant(const RequestScope& scope, const std::vector<qint64>& requests, const DecisionData& data,
                       Progress* progress) {
    return addCommonDecision(scope, kMonthlyGrant, requests, data, progress);
}

}  // namespace zarnic
