// The copy of a request, its children and their attendance kept with the modification
// decision made before they changed, so that withdrawing the decision can put them back.
#pragma once

#include <QtGlobal>

#include "storage/Database.h"

namespace zarnic {

// Copies the request's Cereri row, its Benef rows and its Absente rows into CereriOld,
// BenefOld and AbsenteOld under the decision key.
void TakeSnapshot(storage::Database& db, qint64 requestId, qint64 decisionId);
// Inserts the copies held under the decision key back into Cereri, Benef and Absente, then
// removes them from the snapshot tables. The caller has removed the rows they replace.
void RestoreSnapshot(storage::Database& db, qint64 decisionId);

}  // namespace zarnic
