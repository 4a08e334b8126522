// The copy of a request, its children and their attendance kept with the modification
// decision made before they changed, so that withdrawing the decision can put them back.
#pragma once

#include <QtGlobal>

#include "storage/Database.h"

namespace zarnic {

// Copies the request's Cereri row, its Benef rows and its Absente rows into CereriOld,
// BenefOld and AbsenteOld under the decision key.
void TakeSnapshot(storage::Database& db, qint64 requestId, qint64 decisionId);
// Puts the request back as the copies under the decision key hold it, then removes the copies:
// the copied children and attendance replace the request's current ones, and its status, pending
// marker, counts and amounts come back, priced at the voucher value it has now. What the
// modification did not change stays as it is now: the number, date, applicant, address and
// family data (a later edit is kept, and the number may have been given to another request) and
// the voucher value. Does nothing and returns false when no copy is held under the key.
bool RestoreSnapshot(storage::Database& db, qint64 decisionId);

}  // namespace zarnic
