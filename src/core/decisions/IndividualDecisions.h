// Individual decisions: the suspension and the termination of one request, the correction of a
// decision's number, dates and report reference, and the checks their dialogs make. Each
// writing operation is one atomic operation of the data folder.
#pragma once

#include <QDate>
#include <QString>

#include "core/records/DecisionData.h"
#include "core/records/RequestOperations.h"

namespace zarnic {

// Whether `date` is earlier than the DATAD of the request's last decision (greatest IDDISP);
// false when the request has no decision. The same day is not earlier.
bool IsBeforeLastDecision(storage::Database& db, qint64 requestId, const QDate& date);

struct IndividualDecision {
    bool suspension = false;  // "SUSPENDARE"; otherwise "INCETARE"
    DecisionData data;
    QString reason;           // MOTIV, cleaned

    friend bool operator==(const IndividualDecision&, const IndividualDecision&) = default;
};
// Writes the decision for the request with its child list, moves the request as the decision
// type says, and logs it. Returns the new IDDISP. Refused with nothing written when the request's
// status no longer allows the decision, its number is used already in the calendar year, or the
// decision would be older than the request's last one.
qint64 AddIndividualDecision(const RequestScope& scope, qint64 requestId, const IndividualDecision& decision);

// Rewrites NRD, DATAD, STARTDATA and REFERAT of every row of the decision (all the requests of a
// common decision) and logs it under the selected request's applicant.
void EditDecision(const RequestScope& scope, qint64 decisionId, qint64 requestId, const DecisionData& data);

}  // namespace zarnic
