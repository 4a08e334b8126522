/*
 * Adds, edits and removes the children of a request, each as one atomic operation that reads the
 * current rows again and throws when they no longer allow the change. Adding and removing work out
 * new counters from the request as first read, store them with the changed child row, and then
 * have the request rederived. When a modification decision comes with the change, its snapshot is
 * taken before the child row is touched and its child list is written after. Editing changes only
 * the child's own fields and leaves counters and decisions alone.
 */
#include "ChildOperations.h"

#include <stdexcept>

#include "core/records/DomainRules.h"
#include "core/records/RequestCounterRows.h"
#include "core/records/RequestDerivation.h"
#include "core/records/RowValues.h"
#include "core/records/Snapshots.h"
#include "core/services/ChangeLog.h"
#include "core/services/Counters.h"

namespace zarnic {

using storage::Value;

namespace {

// The request a child operation works on, with the reference its change-log rows name.
struct ChildRequest {
    // The request as it stood before the operation wrote anything; the checks, the decision's
    // voucher value and the new counters are all worked out from this copy.
    RequestCounters counters;
    QString reference;  // ", la cererea nr.12/14.09.2015"
};

// The counter columns come first in the SELECT because requestCountersOf reads the row from its
// start; NRC and DATAC follow, so kRequestCounterColumnCount is the index of NRC. A column added
// in between would shift both.
ChildRequest readChildRequest(storage::Database& db, qint64 requestId) {
    const auto rows =
        db.query(std::string("SELECT ") + kRequestCounterColumns + ", NRC, DATAC FROM Cereri WHERE IDCERERE = ?",
                 {whole(requestId)})
            .rows;
    if (rows.empty()) throw std::runtime_error("Cererea nu mai exista in evidenta!");
    const auto& r = rows.front();
    const std::size_t next = kRequestCounterColumnCount;
    return {requestCountersOf(r),
            ", la cererea nr." + textOf(r[next]) + "/" + dateOf(r[next + 1]).toString(QStringLiteral("dd.MM.yyyy"))};
}

// A terminated request's children no longer change; a request with a decision changes them only
// through a modification decision, and one without a decision never gets one. The window chose
// by the status it showed; another workstation may have issued or withdrawn a decision since.
void requireChildrenMayChange(const RequestCounters& request, const std::optional<DecisionData>& modification) {
    // One comparison catches both mismatches. A request in FaraDispozitie passes only without a
    // modification, and one in Acordare only with it; Incetare is refused either way.
    const bool hasDecision = request.status != RequestStatus::FaraDispozitie;
    if (request.status == RequestStatus::Incetare || hasDecision != modification.has_value())
        refuseChangedStatus(request.status);
}

// Takes the decision key, copies the request as it stands before the change and writes the
// "MODIFICARE" decision of one voucher more (vouchers 1) or less (-1).
qint64 startModification(const RequestScope& scope, qint64 requestId, const DecisionData& data, qint64 vouchers,
                         qint64 voucherValue) {
    // The key is taken first because the snapshot and the decision row are both filed under it.
    const qint64 decisionId = NextIdNumber(scope.settings, scope.db, QStringLiteral("IDDISP"));
    // The snapshot reads the database as it is now, so callers must come here before they change
    // Benef or the counters; otherwise it would record the state after the change.
    TakeSnapshot(scope.db, requestId, decisionId);
    // The sign of vouchers carries into the value: with a voucher value of 100, adding a child
    // stores NRTIC 1 and VALOARE 100, and removing one stores -1 and -100.
    scope.db.execute("INSERT INTO Dispozitii (IDDISP, IDCERERE, NRD, DATAD, TIPD, STARTDATA, NRTIC, VALOARE, MOTIV, "
                     "REFERAT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', ?)",
                     {whole(decisionId), whole(requestId), whole(data.number), date(data.date),
                      text(DecisionKind::Modificare), date(data.startDate), whole(vouchers),
                      whole(vouchers * voucherValue), text(data.reference)});
    return decisionId;
}

// The decision's child list: every child of the request as it stands after the change.
void listChildrenWithDecision(storage::Database& db, qint64 requestId, qint64 decisionId) {
    // Copies whatever Benef holds at this moment, so it has to run after the child row was
    // inserted or deleted: an added child is in the list, a removed one is not.
    db.execute("INSERT INTO DispBenef (IDDISP, IDCERERE, IDBENEF, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA) "
               "SELECT ?, IDCERERE, IDBENEF, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA FROM Benef WHERE IDCERERE = ?",
               {whole(decisionId), whole(requestId)});
}

}  // namespace

std::optional<DuplicateChild> FindDuplicateChild(storage::Database& db, int schoolYear, const QString& cnp,
                                                 qint64 excludedChildId) {
    // COALESCE keeps requests whose STATUT is NULL in the search: NULL <> ? is not true in SQL, so
    // their children would otherwise be passed over. Terminated requests do not count, which lets
    // a child be entered again after a termination. With several matches the lowest IDBENEF is
    // reported, so the answer is the same each time.
    const auto rows = db.query("SELECT C.NRC, C.NUMES, C.PRENUMES, B.NUMEB, B.PRENUMEB FROM Benef B "
                               "JOIN Cereri C ON C.IDCERERE = B.IDCERERE "
                               "WHERE B.CNPB = ? AND B.IDBENEF <> ? AND C.ANSCOLAR = ? AND COALESCE(C.STATUT, '') <> ? "
                               "ORDER BY B.IDBENEF LIMIT 1",
                               {text(cnp), whole(excludedChildId), Value::of(schoolYear),
                                text(RequestStatus::Incetare)})
                          .rows;
    if (rows.empty()) return std::nullopt;
    const auto& r = rows.front();
    return DuplicateChild{integerOf(r[0]), textOf(r[1]), textOf(r[2]), textOf(r[3]), textOf(r[4])};
}

QString DuplicateChild::cnpRefusal(int schoolYear) const {
    return "Acest C.N.P. mai exista in anul scolar " + QString::number(schoolYear) + ",\rla Cererea nr." +
           QString::number(requestNumber) + " - " + applicantSurname + " " + applicantFirstName + ", copil " + surname +
           " " + firstName + "!";
}

// A missing child gives nothing here, while EditChild and RemoveChild throw for it.
std::optional<ChildFields> ReadChildFields(storage::Database& db, qint64 childId) {
    const auto rows =
        db.query("SELECT NUMEB, PRENUMEB, CNPB, GRADINITA FROM Benef WHERE IDBENEF = ?", {whole(childId)}).rows;
    if (rows.empty()) return std::nullopt;
    const auto& r = rows.front();
    return ChildFields{textOf(r[0]), textOf(r[1]), textOf(r[2]), textOf(r[3])};
}

namespace {

// Another workstation may have stored the code since the dialog looked: asked again under the lock.
void requireCnpFree(const RequestScope& scope, const QString& cnp, qint64 excludedChildId) {
    // The refusal travels as the exception's text, so it leaves the atomic operation by the same
    // way as the other refusals.
    if (const auto duplicate = FindDuplicateChild(scope.db, scope.schoolYear, cnp, excludedChildId))
        throw std::runtime_error(duplicate->cnpRefusal(scope.schoolYear).toStdString());
}

}  // namespace

AddedChild AddChild(const RequestScope& scope, qint64 requestId, const ChildFields& fields,
                    const std::optional<DecisionData>& modification) {
    AddedChild added;
    scope.db.atomically([&] {
        const ChildRequest request = readChildRequest(scope.db, requestId);
        requireChildrenMayChange(request.counters, modification);
        // A new child has no IDBENEF yet; -1 stands for no child to leave out of the search.
        requireCnpFree(scope, fields.cnp, -1);
        added.childId = NextIdNumber(scope.settings, scope.db, QStringLiteral("IDBENEF"));
        // Placed before the INSERT so that the snapshot still shows the request without the new
        // child.
        if (modification)
            added.decisionId = startModification(scope, requestId, *modification, 1, request.counters.voucherValue);
        // The rule gives both the status the new row starts with and the request's next counters,
        // so the two must be stored together.
        const ChildMove move = childAdded(request.counters);
        scope.db.execute("INSERT INTO Benef (IDCERERE, IDBENEF, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)",
                         {whole(requestId), whole(added.childId), text(move.childStatus), text(fields.surname),
                          text(fields.firstName), text(fields.cnp), text(fields.kindergarten)});
        writeRequestCounters(scope.db, requestId, move.request);
        // RederiveRequest gets only the database, the settings and the request's key, so the child
        // row and the counters have to be stored before it is called.
        RederiveRequest(scope.db, scope.settings, requestId);
        AddLog(scope.db, scope.settings, scope.userIdentity,
               "Adaugare beneficiar: " + fields.surname + " " + fields.firstName + request.reference);
        if (modification) listChildrenWithDecision(scope.db, requestId, added.decisionId);
    });
    return added;
}

void EditChild(const RequestScope& scope, qint64 childId, const ChildFields& fields) {
    scope.db.atomically([&] {
        const auto rows = scope.db.query("SELECT IDCERERE FROM Benef WHERE IDBENEF = ?", {whole(childId)}).rows;
        if (rows.empty()) throw std::runtime_error("Beneficiarul nu mai exista in evidenta!");
        // The request is found through the child's row, not taken from the caller, so the status
        // checked is that of the request the child belongs to now.
        const ChildRequest request = readChildRequest(scope.db, integerOf(rows.front()[0]));
        if (request.counters.status == RequestStatus::Incetare) refuseChangedStatus(request.counters.status);
        // The child's own row is left out, or saving it with an unchanged code would be refused as
        // a duplicate of itself.
        requireCnpFree(scope, fields.cnp, childId);
        scope.db.execute("UPDATE Benef SET NUMEB = ?, PRENUMEB = ?, CNPB = ?, GRADINITA = ? WHERE IDBENEF = ?",
                         {text(fields.surname), text(fields.firstName), text(fields.cnp), text(fields.kindergarten),
                          whole(childId)});
        AddLog(scope.db, scope.settings, scope.userIdentity,
               "Modificare beneficiar: " + fields.surname + " " + fields.firstName + request.reference);
    });
}

// Returns the key of the modification decision, or -1 when the request had none and the child was
// simply removed.
qint64 RemoveChild(const RequestScope& scope, qint64 childId, const std::optional<DecisionData>& modification) {
    qint64 decisionId = -1;
    scope.db.atomically([&] {
        // Status and name are read before the DELETE because the log row and the counters need
        // them, the counters after the row is gone.
        const auto rows =
            scope.db.query("SELECT IDCERERE, STATUTB, NUMEB, PRENUMEB FROM Benef WHERE IDBENEF = ?", {whole(childId)})
                .rows;
        if (rows.empty()) throw std::runtime_error("Beneficiarul nu mai exista in evidenta!");
        const auto& child = rows.front();
        const qint64 requestId = integerOf(child[0]);
        const ChildRequest request = readChildRequest(scope.db, requestId);
        requireChildrenMayChange(request.counters, modification);
        // A request with a decision keeps at least one child: the last one goes only with a
        // termination.
        if (modification &&
            integerOf(scope.db.query("SELECT COUNT(*) FROM Benef WHERE IDCERERE = ?", {whole(requestId)})
                          .rows.front()[0]) <= 1)
            refuseChangedStatus(request.counters.status);
        // Comes after the refusals and before the DELETE, so the snapshot still holds the child. A
        // request without a decision skips the count above and may lose its last child.
        if (modification)
            decisionId = startModification(scope, requestId, *modification, -1, request.counters.voucherValue);
        AddLog(scope.db, scope.settings, scope.userIdentity,
               "Stergere beneficiar: " + textOf(child[2]) + " " + textOf(child[3]) + request.reference);
        // Only the child row goes: its attendance rows are kept on purpose.
        scope.db.execute("DELETE FROM Benef WHERE IDBENEF = ?", {whole(childId)});
        // The child's former status tells the rule which counters to lower. Only the request half
        // of the move is used, as no row is left to take a child status.
        writeRequestCounters(scope.db, requestId, childRemoved(request.counters, textOf(child[1])).request);
        // A suspended child that goes may have been the request's last one.
        RederiveRequest(scope.db, scope.settings, requestId);
        // With three children before the removal, the decision lists the two that remain.
        if (modification) listChildrenWithDecision(scope.db, requestId, decisionId);
    });
    return decisionId;
}

}  // namespace zarnic
