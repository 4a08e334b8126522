#include "AttendanceOperations.h"

#include <optional>
#include <stdexcept>

#include "core/records/RequestCounterRows.h"
#include "core/records/RequestDerivation.h"
#include "core/records/RowValues.h"
#include "core/services/ChangeLog.h"
#include "core/services/Counters.h"

namespace zarnic {

namespace {

const QString kMonthFormat = QStringLiteral("MM.yyyy");

// The child an attendance operation works on, with its request.
struct AttendanceChild {
    qint64 requestId = -1;
    QString status;  // STATUTB
    RequestCounters request;
    QString logSubject;  // "Cerere NUMES PRENUMES - NUMEB PRENUMEB"
};

AttendanceChild readAttendanceChild(storage::Database& db, qint64 childId) {
    // The counter columns are Cereri's alone, so they need no table name in the join.
    const auto rows = db.query(std::string("SELECT ") + kRequestCounterColumns +
                                   ", B.IDCERERE, B.STATUTB, C.NUMES, C.PRENUMES, B.NUMEB, B.PRENUMEB FROM Benef B "
                                   "JOIN Cereri C ON C.IDCERERE = B.IDCERERE WHERE B.IDBENEF = ?",
                               {whole(childId)})
                          .rows;
    // The inner join means that a child whose request row is missing gives no row either and ends
    // here too.
    if (rows.empty()) throw std::runtime_error("Beneficiarul nu mai exista in evidenta!");
    const auto& r = rows.front();
    // The counter columns fill the front of the row; the six columns named after them in the
    // SELECT follow from `next` on, so the order there and the offsets here must change together.
    const std::size_t next = kRequestCounterColumnCount;
    AttendanceChild child;
    child.request = requestCountersOf(r);
    child.requestId = integerOf(r[next]);
    child.status = textOf(r[next + 1]);
    child.logSubject = "Cerere " + textOf(r[next + 2]) + " " + textOf(r[next + 3]) + " - " + textOf(r[next + 4]) +
                       " " + textOf(r[next + 5]);
    return child;
}

// Attendance is kept only for a request in payment. The window offered the operation for the
// status it showed; another workstation may have terminated the request or withdrawn its
// establishment since.
void requireRequestInPayment(const AttendanceChild& child) {
    // Callers carry on as soon as this returns, so a refusal has to leave by an exception, before
    // anything is written.
    const QString& status = child.request.status;
    if (status != RequestStatus::Acordare && status != RequestStatus::Suspendare) refuseChangedStatus(status);
}

// The request's children other than this one that are suspended.
int otherSuspendedChildren(storage::Database& db, const AttendanceChild& child, qint64 childId) {
    // The child itself is left out because its own status is what the operation is about to
    // decide. With three suspended children in the request, this one among them, the result is 2.
    const auto rows = db.query("SELECT COUNT(*) FROM Benef WHERE IDCERERE = ? AND IDBENEF <> ? AND STATUTB = ?",
                               {whole(child.requestId), whole(childId), text(ChildStatus::Suspendat)})
                          .rows;
    return static_cast<int>(integerOf(rows.front()[0]));
}

void applyMove(const RequestScope& scope, const AttendanceChild& child, qint64 childId, const ChildMove& move) {
    scope.db.execute("UPDATE Benef SET STATUTB = ? WHERE IDBENEF = ?", {text(move.childStatus), whole(childId)});
    writeRequestCounters(scope.db, child.requestId, move.request);
    // The request's status and marker follow all its children, not only the one that moved: a
    // resuming month also ends a wait for a suspension decision nobody needs any more.
    RederiveRequest(scope.db, scope.settings, child.requestId);
}

}  // namespace

// Any day of the month gives the same key, since addMonths shortens the day where needed:
// 31.01.2016 becomes 29.02.2016 and so "02.2016". December 2015 gives "01.2016".
QString paidMonthKey(const QDate& attendanceMonth) { return attendanceMonth.addMonths(1).toString(kMonthFormat); }

QString attendanceMonthText(const QString& paidMonth) {
    const QDate paid = QDate::fromString(paidMonth.trimmed(), kMonthFormat);
    return paid.addMonths(-1).toString(kMonthFormat);
}

// Compares the stored text of LUNA, so it finds only keys written in the form paidMonthKey gives.
// AddAttendance does not ask this itself; a caller that wants one record per month asks first.
bool HasAttendanceForMonth(storage::Database& db, qint64 childId, const QDate& attendanceMonth,
                           qint64 excludedAttendanceId) {
    const auto rows = db.query("SELECT COUNT(*) FROM Absente WHERE IDBENEF = ? AND LUNA = ? AND IDABS <> ?",
                               {whole(childId), text(paidMonthKey(attendanceMonth)), whole(excludedAttendanceId)})
                          .rows;
    return integerOf(rows.front()[0]) > 0;
}

QString DuplicateMonthRefusal(const QDate& attendanceMonth) {
    return "Ati mai introdus odata prezenta pe luna " + attendanceMonth.toString(kMonthFormat) + "!";
}

qint64 AddAttendance(const RequestScope& scope, qint64 childId, const QDate& attendanceMonth,
                     const AttendanceFigures& figures) {
    qint64 attendanceId = 0;
    scope.db.atomically([&] {
        const AttendanceChild child = readAttendanceChild(scope.db, childId);
        requireRequestInPayment(child);
        if (child.status == ChildStatus::FaraDispozitie) refuseChangedStatus(child.request.status);
        // The dialog found the month free; another workstation may have entered it since.
        if (HasAttendanceForMonth(scope.db, childId, attendanceMonth, -1))
            throw std::runtime_error(DuplicateMonthRefusal(attendanceMonth).toStdString());
        AddLog(scope.db, scope.settings, scope.userIdentity, "Adaugare prezenta : " + child.logSubject);
        attendanceId = NextIdNumber(scope.settings, scope.db, QStringLiteral("IDABS"));
        // A first month of long medical absence is forgiven, whenever it was.
        const bool hadCodeOne =
            integerOf(scope.db.query("SELECT COUNT(*) FROM Absente WHERE IDBENEF = ? AND GRAV = 1", {whole(childId)})
                          .rows.front()[0]) > 0;
        const int code = gravityCode(figures, hadCodeOne);
        scope.db.execute("INSERT INTO Absente (IDABS, IDCERERE, IDBENEF, LUNA, ZILEACTIV, ABSNEMOTIV, ABSMOTIV, "
                         "ABSMED, GRAV) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         {whole(attendanceId), whole(child.requestId), whole(childId),
                          text(paidMonthKey(attendanceMonth)), whole(figures.workingDays),
                          whole(figures.unexcusedAbsences), whole(figures.excusedAbsences),
                          whole(figures.medicalAbsences), whole(code)});
        applyMove(scope, child, childId,
                  attendanceAdded(child.request, child.status, code,
                                  otherSuspendedChildren(scope.db, child, childId)));
    });
    return attendanceId;
}

bool RemoveLastAttendance(const RequestScope& scope, qint64 attendanceId) {
    bool statusChanged = false;
    scope.db.atomically([&] {
        const auto record = scope.db.query("SELECT IDBENEF FROM Absente WHERE IDABS = ?", {whole(attendanceId)}).rows;
        if (record.empty()) throw std::runtime_error("Prezenta nu mai exista in evidenta!");
        const qint64 childId = integerOf(record.front()[0]);
        const AttendanceChild child = readAttendanceChild(scope.db, childId);
        requireRequestInPayment(child);
        // The window offered the child's last record; another workstation may have added a month since.
        const auto last =
            scope.db.query("SELECT MAX(IDABS) FROM Absente WHERE IDBENEF = ?", {whole(childId)}).rows.front()[0];
        if (integerOf(last) != attendanceId) refuseChangedStatus(child.request.status);

        AddLog(scope.db, scope.settings, scope.userIdentity, "Stergere prezenta: " + child.logSubject);
        scope.db.execute("DELETE FROM Absente WHERE IDABS = ?", {whole(attendanceId)});

        const auto newLast =
            scope.db.query("SELECT GRAV FROM Absente WHERE IDBENEF = ? ORDER BY IDABS DESC LIMIT 1", {whole(childId)})
                .rows;
        const std::optional<int> newLastCode =
            newLast.empty() ? std::nullopt : std::optional<int>(static_cast<int>(integerOf(newLast.front()[0])));
        const ChildMove move = lastAttendanceRemoved(child.request, child.status, newLastCode,
                                                     otherSuspendedChildren(scope.db, child, childId));
        if (move.childStatus == child.status) return;
        statusChanged = true;
        applyMove(scope, child, childId, move);
        // Suspending again may take a count in payment below zero, here or in a request an earlier
        // fault left behind: every request of the data folder is mended.
        if (move.childStatus == ChildStatus::Suspendat)
            scope.db.execute("UPDATE Cereri SET NRBENEFP = 0, TAJUTORP = 0 WHERE NRBENEFP < 0");
    });
    return statusChanged;
}

}  // namespace zarnic
