// Withdrawing a decision: only the newest may go, and each type puts its requests back by its
// own rule (the establishment from its child list and counts, the termination from its own
// figures, the suspension from the current children, the modification from its snapshot). The
// withdrawal is one atomic operation of the data folder.
#pragma once

#include <optional>

#include <QString>

#include "core/records/RequestOperations.h"
#include "core/services/Progress.h"

namespace zarnic {

// Whether the decision is the request's last one (its greatest IDDISP).
bool IsLastDecisionOfRequest(storage::Database& db, qint64 requestId, qint64 decisionId);

// The first request of the school year (by NRC, NUMES, PRENUMES) that has a decision with a key
// greater than decisionId.
struct LaterDecision {
    qint64 requestNumber = 0;
    QString surname;
    QString firstName;
};
std::optional<LaterDecision> FindLaterDecisionInSchoolYear(storage::Database& db, int schoolYear,
                                                           qint64 decisionId);

// Logs the withdrawal under the selected request, rolls the decision's requests back, and
// deletes its child list and its rows. `progress` (may be null) follows an establishment's
// requests. Refused with nothing written when the decision is no longer the request's last one
// or, for a common decision, a later decision exists in the school year.
void DeleteDecision(const RequestScope& scope, qint64 requestId, qint64 decisionId, Progress* progress);

}  // namespace zarnic
