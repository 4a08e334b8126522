// Record operations on requests that work on a whole school year at once.
#pragma once

#include <QtGlobal>

#include "storage/Database.h"

namespace zarnic {

// Rewrites the amounts of every request of the school year with the given voucher value:
// VALTIC = value, TAJUTOR = NRBENEF x value, TAJUTORP = NRBENEFP x value.
void RecalculateSchoolYear(storage::Database& db, int schoolYear, qint64 voucherValue);

}  // namespace zarnic
