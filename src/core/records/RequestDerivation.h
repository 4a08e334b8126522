// The one place a request's derived fields are worked out from its rows: every operation that
// changes a request's children, their attendance or its decisions ends by calling it, so that
// the status, the pending marker, the count in payment and the amounts never drift from what
// the children and the family's figures say, whatever order the operations came in.
#pragma once

#include <optional>
#include <vector>

#include <QtGlobal>

#include "core/records/DomainRules.h"
#include "core/services/Settings.h"
#include "storage/Database.h"

namespace zarnic {

// The request's derived fields as its rows now make them (see derivedCounters); nothing for an
// unknown request.
std::optional<RequestCounters> DerivedRequestCounters(storage::Database& db, const Settings& settings,
                                                      qint64 requestId);

// Writes them back; runs inside the caller's atomic operation. Unknown requests are passed over.
void RederiveRequest(storage::Database& db, const Settings& settings, qint64 requestId);
void RederiveRequests(storage::Database& db, const Settings& settings, const std::vector<qint64>& requestIds);

}  // namespace zarnic
