#include "DecisionWithdrawal.h"

#include <stdexcept>
#include <vector>

#include "core/records/DomainRules.h"
#include "core/records/RequestCounterRows.h"
#include "core/records/RequestDerivation.h"
#include "core/records/RowValues.h"
#include "core/records/Snapshots.h"
#include "core/services/ChangeLog.h"

namespace zarnic {

using storage::Value;

namespace {

// One row of the decision: the request it concerns and the figures it recorded there.
struct DecisionRow {
    qint64 requestId = 0;
    qint64 vouchers = 0;  // NRTIC
    qint64 value = 0;     // VALOARE
};

struct Decision {
    QString kind;  // TIPD
    qint64 number = 0;
    QDate date;
    std::vector<DecisionRow> rows;  // ascending IDCERERE
};

Decision readDecision(storage::Database& db, qint64 decisionId) {
    Decision decision;
    for (const auto& r : db.query("SELECT IDCERERE, NRTIC, VALOARE, TIPD, NRD, DATAD FROM Dispozitii WHERE IDDISP = ? "
                                  "ORDER BY IDCERERE",
                                  {whole(decisionId)})
                             .rows) {
        decision.rows.push_back({integerOf(r[0]), integerOf(r[1]), integerOf(r[2])});
        decision.kind = textOf(r[3]);
        decision.number = integerOf(r[4]);
        decision.date = dateOf(r[5]);
    }
    return decision;
}


// The establishment puts its requests back without a decision and brings back the children as
// they stood on its day, under their keys; all attendance of those requests goes with it.
void withdrawEstablishment(storage::Database& db, qint64 decisionId, const Decision& decision, Progress* progress) {
    ProgressStretch stretch(progress, QStringLiteral("Anulez Stabilirea..."), static_cast<int>(decision.rows.size()));
    int done = 0;
    for (const DecisionRow& row : decision.rows) {
        db.execute("DELETE FROM Benef WHERE IDCERERE = ?", {whole(row.requestId)});
        db.execute("DELETE FROM Absente WHERE IDCERERE = ?", {whole(row.requestId)});
        db.execute("UPDATE Cereri SET STATUT = ?, DISPSUSP = ?, NRBENEFP = ?, TAJUTORP = 0 WHERE IDCERERE = ?",
                   {text(RequestStatus::FaraDispozitie), text(kPendingDecision), whole(row.vouchers),
                    whole(row.requestId)});
        stretch.setPosition(++done);
    }
    db.execute("INSERT INTO Benef (IDCERERE, IDBENEF, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA) "
               "SELECT IDCERERE, IDBENEF, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA FROM DispBenef WHERE IDDISP = ? "
               "ORDER BY IDBENEF",
               {whole(decisionId)});
}

// The termination puts the request back in payment; its count and amount in payment, its status
// and whether a suspension still waits for its decision follow from its children as they stand
// (the derivation after the withdrawal), not from the decision that came before the termination:
// a child may have been suspended or resumed since that one.
void withdrawTermination(storage::Database& db, const DecisionRow& row) {
    db.execute("UPDATE Cereri SET STATUT = ?, DISPSUSP = ? WHERE IDCERERE = ?",
               {text(RequestStatus::Acordare), text(kNoPendingDecision), whole(row.requestId)});
}

// The suspension recorded no figures of its own: the request is set from the children it has now.
// Its suspended children wait for a decision again, whether or not another child is in payment.
void withdrawSuspension(storage::Database& db, const DecisionRow& row) {
    db.execute("UPDATE Cereri SET STATUT = ?, DISPSUSP = ? WHERE IDCERERE = ?",
               {text(RequestStatus::Suspendare), text(kPendingDecision), whole(row.requestId)});
}

}  // namespace

bool IsLastDecisionOfRequest(storage::Database& db, qint64 requestId, qint64 decisionId) {
    const auto rows = db.query("SELECT MAX(IDDISP) FROM Dispozitii WHERE IDCERERE = ?", {whole(requestId)}).rows;
    return !rows.empty() && !rows.front()[0].isNull() && integerOf(rows.front()[0]) == decisionId;
}

std::optional<LaterDecision> FindLaterDecisionInSchoolYear(storage::Database& db, int schoolYear,
                                                           qint64 decisionId) {
    const auto rows = db.query("SELECT c.NRC, c.NUMES, c.PRENUMES FROM Cereri c JOIN Dispozitii d "
                               "ON d.IDCERERE = c.IDCERERE WHERE c.ANSCOLAR = ? AND d.IDDISP > ? "
                               "GROUP BY c.NRC, c.NUMES, c.PRENUMES "
                               "ORDER BY c.NRC, c.NUMES COLLATE RO, c.PRENUMES COLLATE RO LIMIT 1",
                               {Value::of(schoolYear), whole(decisionId)})
                          .rows;
    if (rows.empty()) return std::nullopt;
    const auto& r = rows.front();
    return LaterDecision{integerOf(r[0]), textOf(r[1]), textOf(r[2])};
}

void DeleteDecision(const RequestScope& scope, qint64 requestId, qint64 decisionId, Progress* progress) {
    storage::Database& db = scope.db;
    db.atomically([&] {
        const Decision decision = readDecision(db, decisionId);
        if (decision.rows.empty()) throw std::runtime_error("Dispozitia nu mai exista in evidenta!");
        const auto request =
            db.query("SELECT NRC, NUMES, PRENUMES, STATUT FROM Cereri WHERE IDCERERE = ?", {whole(requestId)}).rows;
        if (request.empty()) throw std::runtime_error("Cererea nu mai exista in evidenta!");
        // The window let it go as the newest decision; another workstation may have decided since.
        const bool common = decision.kind == DecisionKind::Stabilire || decision.kind == DecisionKind::Acordare;
        if (!IsLastDecisionOfRequest(db, requestId, decisionId) ||
            (common && FindLaterDecisionInSchoolYear(db, scope.schoolYear, decisionId)))
            refuseChangedStatus(textOf(request.front()[3]));

        AddLog(db, scope.settings, scope.userIdentity,
               "Stergere Dispozitie de " + decision.kind + " nr." + QString::number(decision.number) + "/" +
                   decision.date.toString(QStringLiteral("dd.MM.yyyy")) + " de la Cererea nr." +
                   textOf(request.front()[0]) + " - " + textOf(request.front()[1]) + " " +
                   textOf(request.front()[2]));

        if (decision.kind == DecisionKind::Stabilire)
            withdrawEstablishment(db, decisionId, decision, progress);
        else if (decision.kind == DecisionKind::Incetare)
            withdrawTermination(db, decision.rows.front());
        else if (decision.kind == DecisionKind::Suspendare)
            withdrawSuspension(db, decision.rows.front());
        else if (decision.kind == DecisionKind::Modificare)
            // Without its copy (a decision older than the copies) the request stays as it is.
            RestoreSnapshot(db, decisionId);
        // The monthly grant changed no request: only its rows go.

        db.execute("DELETE FROM DispBenef WHERE IDDISP = ?", {whole(decisionId)});
        db.execute("DELETE FROM Dispozitii WHERE IDDISP = ?", {whole(decisionId)});
        // Once the decision's rows are gone: what a request derives may hang on its latest
        // suspension decision.
        std::vector<qint64> requests;
        for (const DecisionRow& row : decision.rows) requests.push_back(row.requestId);
        RederiveRequests(db, scope.settings, requests);
    });
}

}  // namespace zarnic
