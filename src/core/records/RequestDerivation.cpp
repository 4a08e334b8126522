/*
 * Works out a request's status, pending marker and counters from its Cereri row, the statuses of
 * its children and its latest suspension decision. derive gathers these figures and passes them,
 * with the stored counters, to derivedCounters, which holds the rules. DerivedRequestCounters only
 * returns the result, while RederiveRequest and RederiveRequests write it back. The income ceiling
 * reaches derive as a function, so that a lone request loads it directly and a batch can keep it
 * per school year.
 */
#include "RequestDerivation.h"

#include <functional>
#include <map>
#include <string>

#include "core/records/RequestCounterRows.h"
#include "core/records/RowValues.h"
#include "core/services/AuthorityData.h"

namespace zarnic {

namespace {

// The income ceiling of a school year, in bani, as the administration dialog saved it.
qint64 ceilingOf(const Settings& settings, int schoolYear) {
    return baniFromLei(AuthorityData::load(settings, schoolYear).incomeLimit);
}

std::optional<RequestCounters> derive(storage::Database& db, qint64 requestId,
                                      const std::function<qint64(int)>& ceilingOfYear) {
    const auto rows = db.query(std::string("SELECT ") + kRequestCounterColumns +
                                   ", NRMEMBRI, TVENIT, ANSCOLAR FROM Cereri WHERE IDCERERE = ?",
                               {whole(requestId)})
                          .rows;
    if (rows.empty()) return std::nullopt;
    const auto& r = rows.front();
    // The extra columns follow the seven counter columns: members are r[7], the income r[8] and
    // the school year r[9]. A column added to kRequestCounterColumns must raise
    // kRequestCounterColumnCount too, or these reads land on the wrong values.
    const std::size_t next = kRequestCounterColumnCount;
    RequestFigures figures;
    figures.members = integerOf(r[next]);
    figures.totalIncome = integerOf(r[next + 1]);
    figures.ceilingBani = ceilingOfYear(static_cast<int>(integerOf(r[next + 2])));

    const auto countChildren = [&](const char* status) {
        return integerOf(
            db.query("SELECT COUNT(*) FROM Benef WHERE IDCERERE = ? AND STATUTB = ?", {whole(requestId), text(status)})
                .rows.front()[0]);
    };
    figures.childrenInPayment = countChildren(ChildStatus::InPlata);
    figures.suspendedChildren = countChildren(ChildStatus::Suspendat);
    if (figures.suspendedChildren > 0) {
        // The latest suspension decision lists every child suspended on its day; a suspended
        // child it does not list still waits for one.
        const auto latest = db.query("SELECT MAX(IDDISP) FROM Dispozitii WHERE IDCERERE = ? AND TIPD = ?",
                                     {whole(requestId), text(DecisionKind::Suspendare)})
                                .rows;
        // MAX over no matching decision still gives one row, holding NULL, hence the isNull test.
        // The key -1 then stands for no decision, so that NOT EXISTS holds for the suspended
        // children and the suspension counts as unrecorded.
        const qint64 suspension = latest.empty() || latest.front()[0].isNull() ? -1 : integerOf(latest.front()[0]);
        figures.suspensionUnrecorded =
            integerOf(db.query("SELECT COUNT(*) FROM Benef B WHERE B.IDCERERE = ? AND B.STATUTB = ? AND NOT EXISTS "
                               "(SELECT 1 FROM DispBenef L WHERE L.IDDISP = ? AND L.IDBENEF = B.IDBENEF AND "
                               "L.STATUTB = ?)",
                               {whole(requestId), text(ChildStatus::Suspendat), whole(suspension),
                                text(ChildStatus::Suspendat)})
                          .rows.front()[0]) > 0;
    }
    return derivedCounters(requestCountersOf(r), figures);
}

}  // namespace

std::optional<RequestCounters> DerivedRequestCounters(storage::Database& db, const Settings& settings,
                                                      qint64 requestId) {
    return derive(db, requestId, [&](int schoolYear) { return ceilingOf(settings, schoolYear); });
}

void RederiveRequest(storage::Database& db, const Settings& settings, qint64 requestId) {
    RederiveRequests(db, settings, {requestId});
}

void RederiveRequests(storage::Database& db, const Settings& settings, const std::vector<qint64>& requestIds) {
    // The settings file is read once per school year, not once per request of a common decision.
    std::map<int, qint64> ceilings;
    // The map lives for one call, so a ceiling saved later is seen by the next call. Three
    // requests of 2015 and one of 2016 load the settings twice.
    const auto ceilingOfYear = [&](int schoolYear) {
        const auto known = ceilings.find(schoolYear);
        if (known != ceilings.end()) return known->second;
        return ceilings.emplace(schoolYear, ceilingOf(settings, schoolYear)).first->second;
    };
    for (const qint64 requestId : requestIds)
        if (const auto derived = derive(db, requestId, ceilingOfYear)) writeRequestCounters(db, requestId, *derived);
}

}  // namespace zarnic
