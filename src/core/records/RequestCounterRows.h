// The status, pending marker and counters of a request as its Cereri row holds them: read and
// written back by the operations that move them with the rules of DomainRules.h. Both run inside
// the caller's atomic operation, which holds the folder's lock from the read to the write.
#pragma once

#include <stdexcept>
#include <vector>

#include "core/records/DomainRules.h"
#include "core/records/RowValues.h"
#include "storage/Database.h"

namespace zarnic {

// Refuses an operation the window offered for a status the request no longer has: another
// workstation changed it since the list was read.
[[noreturn]] inline void refuseChangedStatus(const QString& status) {
    throw std::runtime_error("Starea cererii s-a schimbat intre timp (acum: " + status.toStdString() +
                             "). Reluati operatia.");
}

// The Cereri columns of a request's status, marker and counters, in the order requestCountersOf
// reads them. A statement selects them first and may select more columns after them.
inline constexpr char kRequestCounterColumns[] = "STATUT, DISPSUSP, NRBENEF, NRBENEFP, TAJUTOR, TAJUTORP, VALTIC";
inline constexpr std::size_t kRequestCounterColumnCount = 7;

inline RequestCounters requestCountersOf(const std::vector<storage::Value>& r) {
    return RequestCounters{textOf(r[0]),    textOf(r[1]),    integerOf(r[2]), integerOf(r[3]),
                           integerOf(r[4]), integerOf(r[5]), integerOf(r[6])};
}

// VALTIC stays: no operation that moves the counters changes the voucher value.
inline void writeRequestCounters(storage::Database& db, qint64 requestId, const RequestCounters& c) {
    db.execute("UPDATE Cereri SET STATUT = ?, DISPSUSP = ?, NRBENEF = ?, NRBENEFP = ?, TAJUTOR = ?, TAJUTORP = ? "
               "WHERE IDCERERE = ?",
               {text(c.status), text(c.pending), whole(c.declaredChildren), whole(c.childrenInPayment), whole(c.aid),
                whole(c.aidInPayment), whole(requestId)});
}

}  // namespace zarnic
