/*
 * Writes one voucher value into the requests of a school year with a single UPDATE, so their
 * amounts change together.
 */
#include "RequestOperations.h"

namespace zarnic {

void RecalculateSchoolYear(storage::Database& db, int schoolYear, qint64 voucherValue) {
    using storage::Value;
    const Value value = Value::of(static_cast<std::int64_t>(voucherValue));
    // The markers are filled by position: the value three times, then the year. With NRBENEF 2 and
    // a value of 50, TAJUTOR becomes 100.
    db.execute("UPDATE Cereri SET VALTIC = ?, TAJUTOR = NRBENEF * ?, TAJUTORP = NRBENEFP * ? WHERE ANSCOLAR = ?",
               {value, value, value, Value::of(schoolYear)});
}

}  // namespace zarnic
