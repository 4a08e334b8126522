/*
 * Reads each request with two counts of its suspended children, then holds its status and pending
 * marker against them and returns a sentence about the first one that disagrees. Requests are
 * taken in id order, so the same data gives the same answer. Checks on status and marker alone
 * come before those that need the counts.
 */
#include "StatusRules.h"

#include "core/records/DomainRules.h"
#include "core/records/RowValues.h"

namespace zarnic::testing {

std::optional<std::string> firstBrokenStatusRule(storage::Database& db) {
    // The second count takes only suspended children that no SUSPENDARE decision of the same
    // request lists as suspended. A null marker is read as empty, thus as not pending.
    const auto rows =
        db.query("SELECT C.IDCERERE, C.STATUT, COALESCE(C.DISPSUSP, ''), "
                 "(SELECT COUNT(*) FROM Benef B WHERE B.IDCERERE = C.IDCERERE AND B.STATUTB = 'SUSPENDAT'), "
                 "(SELECT COUNT(*) FROM Benef B WHERE B.IDCERERE = C.IDCERERE AND B.STATUTB = 'SUSPENDAT' AND "
                 "NOT EXISTS (SELECT 1 FROM DispBenef L JOIN Dispozitii D ON D.IDDISP = L.IDDISP AND "
                 "D.IDCERERE = L.IDCERERE WHERE L.IDBENEF = B.IDBENEF AND L.STATUTB = 'SUSPENDAT' AND "
                 "D.TIPD = 'SUSPENDARE')) FROM Cereri C ORDER BY C.IDCERERE")
            .rows;
    for (const auto& r : rows) {
        const std::string request = "request " + std::to_string(integerOf(r[0]));
        const QString status = textOf(r[1]);
        const bool pending = textOf(r[2]) == kPendingDecision;
        const qint64 suspended = integerOf(r[3]);
        const qint64 neverDecided = integerOf(r[4]);
        if (status == RequestStatus::FaraDispozitie && !pending)
            return request + " has no decision yet does not wait for its establishment";
        if (status == RequestStatus::Incetare && pending) return request + " is terminated yet waits for a decision";
        if (status != RequestStatus::Acordare && status != RequestStatus::Suspendare) continue;
        // Fails both ways: Suspendare with 0 children suspended, and Acordare with 1.
        if ((status == RequestStatus::Suspendare) != (suspended > 0))
            return request + " is " + status.toStdString() + " with " + std::to_string(suspended) +
                   " children suspended";
        if (pending && suspended == 0) return request + " waits for a suspension decision with no child suspended";
        if (!pending && neverDecided > 0)
            return request + " has a child suspended that no suspension decision lists, yet waits for none";
    }
    return std::nullopt;
}

}  // namespace zarnic::testing
