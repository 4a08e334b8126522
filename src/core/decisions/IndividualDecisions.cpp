#include "IndividualDecisions.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "core/decisions/DecisionNumbers.h"
#include "core/records/DomainRules.h"
#include "core/records/RequestCounterRows.h"
#include "core/records/RequestDerivation.h"
#include "core/records/RowValues.h"
#include "core/services/ChangeLog.h"
#include "core/services/Counters.h"

namespace zarnic {

using storage::Value;

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// The request as the decision finds it.
struct RequestState {
    RequestCounters counters;
    qint64 number = 0;  // NRC
    QString applicant;  // "NUMES PRENUMES"
};

RequestState readRequest(storage::Database& db, qint64 requestId) {
    const auto rows = db.query(std::string("SELECT ") + kRequestCounterColumns +
                                   ", NRC, NUMES, PRENUMES FROM Cereri WHERE IDCERERE = ?",
                               {whole(requestId)})
                          .rows;
    // The records window offers only requests it has just read; another workstation may have
    // deleted this one since, and a decision without its request must not be written.
    if (rows.empty()) throw std::runtime_error("Cererea selectata nu mai exista!");
    const auto& r = rows.front();
    const std::size_t next = kRequestCounterColumnCount;
    // The applicant columns follow the counter columns in the SELECT, so their positions start at
    // kRequestCounterColumnCount. That constant must match the number of names in
    // kRequestCounterColumns, or these three values are read from the wrong places.
    return {requestCountersOf(r), integerOf(r[next]), textOf(r[next + 1]) + " " + textOf(r[next + 2])};
}

}  // namespace

bool IsBeforeLastDecision(storage::Database& db, qint64 requestId, const QDate& date) {
    const auto rows =
        db.query("SELECT DATAD FROM Dispozitii WHERE IDCERERE = ? ORDER BY IDDISP DESC LIMIT 1", {whole(requestId)})
            .rows;
    if (rows.empty()) return false;
    const QDate last = dateOf(rows.front()[0]);
    // A stored date that cannot be read blocks nothing, as there is nothing to compare with.
    return last.isValid() && date < last;
}

qint64 AddIndividualDecision(const RequestScope& scope, qint64 requestId, const IndividualDecision& decision) {
    storage::Database& db = scope.db;
    qint64 decisionId = 0;
    db.atomically([&] {
        const RequestState request = readRequest(db, requestId);
        const RequestCounters& before = request.counters;
        // A suspension is for a suspended request, a termination for one in payment; the window
        // offered it for the status it showed, which another workstation may have changed since.
        const bool allowed = decision.suspension ? before.status == RequestStatus::Suspendare
                                                 : before.status == RequestStatus::Acordare ||
                                                       before.status == RequestStatus::Suspendare;
        if (!allowed) refuseChangedStatus(before.status);
        RequireDecisionNumberUnused(db, decision.data, DecisionDialog::Individual);
        // The window also kept the decision from being older than the request's last one.
        if (IsBeforeLastDecision(db, requestId, decision.data.date)) refuseChangedStatus(before.status);
        // The suspension lists and counts the suspended children; the termination keeps the
        // figures it zeroes, which is what lets its withdrawal give them back.
        const QString kind = decision.suspension ? DecisionKind::Suspendare : DecisionKind::Incetare;
        std::string childCondition = "IDCERERE = ?";
        std::vector<Value> childParams = {whole(requestId)};
        qint64 vouchers = before.childrenInPayment;
        qint64 value = before.aidInPayment;
        RequestCounters after;
        if (decision.suspension) {
            childCondition += " AND STATUTB = ?";
            childParams.push_back(text(ChildStatus::Suspendat));
            vouchers =
                integerOf(db.query("SELECT COUNT(*) FROM Benef WHERE " + childCondition, childParams).rows[0][0]);
            value = before.voucherValue * vouchers;
            after = afterSuspensionDecision(before);
        } else {
            after = afterTermination(before);
        }
        db.execute("UPDATE Cereri SET STATUT = ?, DISPSUSP = ?, NRBENEFP = ?, TAJUTORP = ? WHERE IDCERERE = ?",
                   {text(after.status), text(after.pending), whole(after.childrenInPayment),
                    whole(after.aidInPayment), whole(requestId)});

        decisionId = NextIdNumber(scope.settings, db, QStringLiteral("IDDISP"));
        const DecisionData& data = decision.data;
        db.execute("INSERT INTO Dispozitii (IDDISP, IDCERERE, NRD, DATAD, TIPD, STARTDATA, NRTIC, VALOARE, MOTIV, "
                   "REFERAT) VALUES (" +
                       placeholders(10) + ")",
                   {whole(decisionId), whole(requestId), whole(data.number), date(data.date), text(kind),
                    date(data.startDate), whole(vouchers), whole(value), text(decision.reason), text(data.reference)});
        childParams.insert(childParams.begin(), whole(decisionId));
        db.execute("INSERT INTO DispBenef (IDDISP, IDCERERE, IDBENEF, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA) "
                   "SELECT ?, IDCERERE, IDBENEF, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA FROM Benef WHERE " +
                       childCondition + " ORDER BY IDBENEF",
                   childParams);
        // After the child list: a suspension decision records the children it lists.
        RederiveRequest(db, scope.settings, requestId);

        AddLog(db, scope.settings, scope.userIdentity,
               "Adaugare Dispozitie de " + kind + " nr." + QString::number(data.number) + "/" +
                   data.date.toString(kDateFormat) + " la Cererea nr." + QString::number(request.number) + " - " +
                   request.applicant);
    });
    return decisionId;
}

void EditDecision(const RequestScope& scope, qint64 decisionId, qint64 requestId, const DecisionData& data) {
    storage::Database& db = scope.db;
    db.atomically([&] {
        // The request is read for the applicant's name in the log. It also makes the correction
        // fail if the request has been deleted.
        const RequestState request = readRequest(db, requestId);
        // An UPDATE that matches no row is not an error in SQL, so a decision withdrawn meanwhile
        // has to be looked for explicitly; otherwise a change that never happened would be logged.
        if (integerOf(db.query("SELECT COUNT(*) FROM Dispozitii WHERE IDDISP = ?", {whole(decisionId)}).rows[0][0]) == 0)
            throw std::runtime_error("Dispozitia nu mai exista in evidenta!");
        // The type, the reason, the voucher count and the value are left alone, so a correction
        // cannot make the decision disagree with its child list.
        db.execute("UPDATE Dispozitii SET NRD = ?, DATAD = ?, STARTDATA = ?, REFERAT = ? WHERE IDDISP = ?",
                   {whole(data.number), date(data.date), date(data.startDate), text(data.reference),
                    whole(decisionId)});
        AddLog(db, scope.settings, scope.userIdentity, "Modificare Dispozitie " + request.applicant);
    });
}

}  // namespace zarnic
