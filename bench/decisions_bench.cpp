// zarnic-bench-decisions: the common decisions and one attendance entry on a large data folder,
// each against native in-memory SQLite running the same statements on the same rows in the same
// run. See README.md for how the school year is prepared and what each figure means.
//
//   zarnic-bench-decisions [FOLDER] [RUNS]   (FOLDER: default ZARNIC_BENCH_DIR or /tmp/zarnic-bench,
//                                             made by zarnic-bench-generate; RUNS: default 3)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchFolder.h"
#include "NativeDatabase.h"
#include "core/decisions/CommonDecisions.h"
#include "core/records/AttendanceOperations.h"
#include "core/records/DomainRules.h"
#include "core/records/RowValues.h"
#include "core/services/Counters.h"
#include "core/services/Schema.h"

namespace {

namespace fs = std::filesystem;
using namespace zarnic;
using storage::Value;
using Row = std::vector<Value>;
using Clock = std::chrono::steady_clock;
using bench::median;

constexpr int kYear = bench::kBenchSchoolYear;
// Upper limit per run, since the query in main uses it as its LIMIT. With the default 3 runs that
// gives at most 63 timed entries per side.
constexpr int kAttendanceEntries = 21;
// Attendance of a month the generated folder has none for (it holds September to June).
const QDate kAttendanceMonth(kYear + 1, 7, 1);
const DecisionData kEstablishment{9001, QDate(kYear, 10, 20), QDate(kYear, 11, 1),
                                  "77/19.10." + QString::number(kYear)};
// The start date also picks the month being paid: main passes it to paidMonthKey and uses the
// result both when suspending requests and when looking for missing attendance.
const DecisionData kGrant{9002, QDate(kYear, 11, 5), QDate(kYear, 10, 1), "78/04.11." + QString::number(kYear)};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the work once on the calling thread. Results leave the work through its by-reference
// captures, and if it throws, no time is returned and so no sample is stored.
double timedMs(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return millisecondsSince(start);
}

// std::exit does not unwind the stack, so a call from inside a timed lambda ends the program there
// with status 1 and never reaches the catch block in main.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "zarnic-bench-decisions: %s\n", why.c_str());
    std::exit(1);
}

// The statements the program runs for each step (records/CommonDecisions.cpp,
// records/AttendanceOperations.cpp), given here once more for the native side.
namespace sql {
// COALESCE makes an empty count equal to 0: a request with NRBENEF 3 and NRBENEFP NULL compares 3
// with 0 and is returned. One row is enough to refuse the decision, hence LIMIT 1.
const char kIncomplete[] =
    "SELECT IDCERERE, NRC, NUMES, PRENUMES, NRBENEF, NRBENEFP FROM Cereri WHERE ANSCOLAR = ? AND STATUT = ? "
    "AND (COALESCE(NRBENEF, 0) <> COALESCE(NRBENEFP, 0) OR COALESCE(TAJUTOR, 0) = 0) ORDER BY NRC, IDCERERE LIMIT 1";
// The order matters to the benchmark too: main compares this list with the engine's as whole
// vectors, where the same ids in another order would count as different.
const char kWithoutDecision[] = "SELECT IDCERERE FROM Cereri WHERE ANSCOLAR = ? AND STATUT = ? ORDER BY IDCERERE";
// Parameters in order: school year, request status, child status, month key. NOT EXISTS keeps a
// child only when no Absente row matches the child, the request and the month together.
const char kSuspendedWithoutAttendance[] =
    "SELECT B.IDCERERE, B.IDBENEF, C.NRC, C.NUMES, C.PRENUMES, B.NUMEB, B.PRENUMEB "
    "FROM Benef B JOIN Cereri C ON C.IDCERERE = B.IDCERERE "
    "WHERE C.ANSCOLAR = ? AND C.STATUT = ? AND B.STATUTB = ? AND NOT EXISTS "
    "(SELECT 1 FROM Absente A WHERE A.IDBENEF = B.IDBENEF AND A.IDCERERE = B.IDCERERE AND A.LUNA = ?) "
    "ORDER BY B.IDBENEF, B.IDCERERE LIMIT 1";
// Without COALESCE a NULL status would make NOT IN yield NULL and drop the request. As written, it
// counts as an empty status and the request stays if TAJUTORP is above 0.
const char kInPayment[] =
    "SELECT IDCERERE FROM Cereri WHERE ANSCOLAR = ? AND COALESCE(STATUT, '') NOT IN (?, ?) AND TAJUTORP > 0 "
    "ORDER BY IDCERERE";
// Nine parameters fill ten columns, because MOTIV is written as a literal. One decision is many
// rows here: IDDISP repeats for each request it covers.
const char kInsertDecisionRow[] =
    "INSERT INTO Dispozitii (IDDISP, IDCERERE, NRD, DATAD, TIPD, STARTDATA, NRTIC, VALOARE, MOTIV, REFERAT) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', ?)";
// The first two parameters are the new values and the last two select the rows. The statement
// changes the very status it filters on, so running it again for the same year finds nothing left
// to move.
const char kIntoPayment[] =
    "UPDATE Cereri SET TAJUTORP = TAJUTOR, DISPSUSP = ?, STATUT = ? WHERE ANSCOLAR = ? AND STATUT = ?";
// Copies the children's data as it stands at that moment. Both parameters are the decision's key,
// and the subquery finds the requests through Dispozitii, so the decision rows must be inserted
// first. The text ends inside its WHERE clause so that a caller can append a further AND
// condition.
const char kChildList[] =
    "INSERT INTO DispBenef (IDDISP, IDCERERE, IDBENEF, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA) "
    "SELECT ?, IDCERERE, IDBENEF, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA FROM Benef "
    "WHERE IDCERERE IN (SELECT IDCERERE FROM Dispozitii WHERE IDDISP = ?)";
}  // namespace sql

// What differs between the two decisions on the native side. The counts text is spliced straight
// into a SELECT, so it must name exactly two columns, in the order that ends up in NRTIC and
// VALOARE.
struct NativeDecision {
    const char* type;
    const char* counts;  // NRTIC, VALOARE of the request
    bool establishment;
};

// Writes one decision for the given requests: it reads the year's counts, inserts a row per
// request, moves the requests into payment for an establishment, then lists the children. It
// serves both the in-memory and the durable database, and the key comes from the caller so that
// the rows can carry the id the engine uses.
void nativeCommonDecision(bench::NativeDatabase& native, const NativeDecision& kind, const DecisionData& data,
                          qint64 key, const std::vector<qint64>& requests) {
    native.atomically([&] {
        std::unordered_map<qint64, std::pair<qint64, qint64>> counts;
        // Reads the counts of the whole year in one query and looks them up in a map, which avoids
        // a separate SELECT for each covered request.
        const std::string yearRows = std::string("SELECT IDCERERE, ") + kind.counts + " FROM Cereri WHERE ANSCOLAR = ?";
        for (const Row& row : native.query(yearRows, {Value::of(kYear)}))
            counts.emplace(integerOf(row[0]), std::pair{integerOf(row[1]), integerOf(row[2])});
        // Positions 1, 6 and 7 (request, NRTIC, VALOARE) stay empty here and are overwritten on
        // each pass of the loop. The other six values are the same for every row of the decision.
        Row params = {whole(key), Value(), whole(data.number), date(data.date), text(kind.type), date(data.startDate),
                      Value(), Value(), text(data.reference)};
        for (const qint64 id : requests) {
            // at() throws for a request the year's query did not return, so no decision row is
            // written with missing counts.
            const auto& found = counts.at(id);
            params[1] = whole(id);
            params[6] = whole(found.first);
            params[7] = whole(found.second);
            native.execute(sql::kInsertDecisionRow, params);
        }
        // The requests are selected by year and status, the same condition that kWithoutDecision
        // used to choose them, and not by the decision's key.
        if (kind.establishment)
            native.execute(sql::kIntoPayment, {text(kNoPendingDecision), text(RequestStatus::Acordare),
                                               Value::of(kYear), text(RequestStatus::FaraDispozitie)});
        // An establishment lists all children of the covered requests. A grant adds a status
        // condition: a request with three children, one of them suspended and two in payment,
        // contributes two rows.
        if (kind.establishment)
            native.execute(sql::kChildList, {whole(key), whole(key)});
        else
            native.execute(std::string(sql::kChildList) + " AND STATUTB = ?",
                           {whole(key), whole(key), text(ChildStatus::InPlata)});
    });
}

// The statements of one attendance entry, with the same values the program computes.
void nativeAttendance(bench::NativeDatabase& native, qint64 childId, qint64 logId, qint64 attendanceId,
                      const AttendanceFigures& f) {
    // Reads the child and its request, writes the log row, works out the gravity code and the
    // resulting statuses, then stores the attendance and both updates. The reads have to precede
    // the writes they feed.
    native.atomically([&] {
        const Row child = native.query("SELECT B.IDCERERE, B.STATUTB, C.NUMES, C.PRENUMES, B.NUMEB, B.PRENUMEB FROM "
                                       "Benef B JOIN Cereri C ON C.IDCERERE = B.IDCERERE WHERE B.IDBENEF = ?",
                                       {whole(childId)})
                              .at(0);
        const qint64 requestId = integerOf(child[0]);
        const Row r = native.query("SELECT STATUT, DISPSUSP, NRBENEF, NRBENEFP, TAJUTOR, TAJUTORP, VALTIC FROM Cereri "
                                   "WHERE IDCERERE = ?",
                                   {whole(requestId)})
                          .at(0);
        // Filled by position, so the column order of the SELECT above and the order of these
        // values must change together.
        const RequestCounters counters{textOf(r[0]),    textOf(r[1]),    integerOf(r[2]), integerOf(r[3]),
                                       integerOf(r[4]), integerOf(r[5]), integerOf(r[6])};
        native.execute("INSERT INTO Log (IDLOG, DATAL, ORA, ACTIUNE, UTILIZATOR) VALUES (?, ?, ?, ?, ?)",
                       {whole(logId), date(QDate::currentDate()), text("12:00:00"),
                        text("Adaugare prezenta : Cerere " + textOf(child[2]) + " " + textOf(child[3]) + " - " +
                             textOf(child[4]) + " " + textOf(child[5])),
                        text("BENCH - bench")});
        // Has to run before the new Absente row is inserted. Otherwise an entry that itself gets
        // code 1 would be counted as an earlier one.
        const bool hadCodeOne =
            integerOf(native.query("SELECT COUNT(*) FROM Absente WHERE IDBENEF = ? AND GRAV = 1", {whole(childId)})
                          .at(0)[0]) > 0;
        const int code = gravityCode(f, hadCodeOne);
        native.execute("INSERT INTO Absente (IDABS, IDCERERE, IDBENEF, LUNA, ZILEACTIV, ABSNEMOTIV, ABSMOTIV, ABSMED, "
                       "GRAV) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {whole(attendanceId), whole(requestId), whole(childId), text(paidMonthKey(kAttendanceMonth)),
                        whole(f.workingDays), whole(f.unexcusedAbsences), whole(f.excusedAbsences),
                        whole(f.medicalAbsences), whole(code)});
        // Counts the suspended children of the same request, leaving out the one being entered. If
        // two of three children are suspended and this child is one of them, the result is 1.
        const int others = static_cast<int>(integerOf(
            native.query("SELECT COUNT(*) FROM Benef WHERE IDCERERE = ? AND IDBENEF <> ? AND STATUTB = ?",
                         {whole(requestId), whole(childId), text(ChildStatus::Suspendat)})
                .at(0)[0]));
        // Works out the child's new status and the request's new counters together. Nothing of
        // this reaches the database until the two UPDATE statements below.
        const ChildMove move = attendanceAdded(counters, textOf(child[1]), code, others);
        native.execute("UPDATE Benef SET STATUTB = ? WHERE IDBENEF = ?", {text(move.childStatus), whole(childId)});
        const RequestCounters& c = move.request;
        // VALTIC was read as an input to the calculation but is not written back, since an
        // attendance entry only changes statuses, child counts and amounts.
        native.execute("UPDATE Cereri SET STATUT = ?, DISPSUSP = ?, NRBENEF = ?, NRBENEFP = ?, TAJUTOR = ?, "
                       "TAJUTORP = ? WHERE IDCERERE = ?",
                       {text(c.status), text(c.pending), whole(c.declaredChildren), whole(c.childrenInPayment),
                        whole(c.aid), whole(c.aidInPayment), whole(requestId)});
    });
}

// --- preparing the school year ------------------------------------------------------------

// Every request of the year waits for its establishment, complete: as many children entered as
// declared, an aid above 0 and nothing in payment yet.
const char kWaitForEstablishment[] =
    "UPDATE Cereri SET STATUT = 'FARA DISPOZITIE', DISPSUSP = 'X', NRBENEFP = NRBENEF, TAJUTOR = NRBENEF * VALTIC, "
    "TAJUTORP = 0 WHERE ANSCOLAR = ?";
// Once established, the requests with a suspended child are suspended (their amount in payment
// stays above 0, so the grant still covers them and the attendance check has children to look at).
// Only those whose suspended children all have the paid month's attendance: the grant refuses to
// go ahead while one has none, as the window does.
const char kSuspendSome[] =
    "UPDATE Cereri SET STATUT = 'SUSPENDARE' WHERE ANSCOLAR = ? AND IDCERERE IN "
    "(SELECT IDCERERE FROM Benef WHERE STATUTB = 'SUSPENDAT') AND IDCERERE NOT IN "
    "(SELECT B.IDCERERE FROM Benef B WHERE B.STATUTB = 'SUSPENDAT' AND NOT EXISTS "
    "(SELECT 1 FROM Absente A WHERE A.IDBENEF = B.IDBENEF AND A.IDCERERE = B.IDCERERE AND A.LUNA = ?))";

// One sample per run in each list. The checks are timed on the engine and the in-memory copy only,
// so the durable database has a write list and nothing else.
struct Figures {
    std::vector<double> engineChecks, nativeChecks, engineWrite, nativeWrite, durableWrite;
};

struct Covered {
    std::size_t requests = 0;
    qint64 children = 0;  // rows of the child list
};

// The totals add the median of the checks to the median of the writes, which may come from
// different runs: checks of 10, 12 and 50 ms with writes of 90, 100 and 200 ms give 12 + 100 = 112
// ms. Only the engine's total is held against the goal, and it must be strictly below it.
void report(const char* title, const Covered& covered, const Figures& f, double goalMs) {
    const double engineTotal = median(f.engineChecks) + median(f.engineWrite);
    const double nativeTotal = median(f.nativeChecks) + median(f.nativeWrite);
    std::printf("%s: %zu requests, %lld children listed (median of %zu runs)\n", title, covered.requests,
                static_cast<long long>(covered.children), f.engineWrite.size());
    std::printf("  checks      engine %9.1f ms   native %8.1f ms   ratio %6.1f\n", median(f.engineChecks),
                median(f.nativeChecks), median(f.engineChecks) / median(f.nativeChecks));
    std::printf("  write       engine %9.1f ms   native %8.1f ms   ratio %6.1f\n", median(f.engineWrite),
                median(f.nativeWrite), median(f.engineWrite) / median(f.nativeWrite));
    std::printf("  write       engine %9.1f ms   native_durable %8.1f ms   ratio %6.2f\n", median(f.engineWrite),
                median(f.durableWrite), median(f.engineWrite) / median(f.durableWrite));
    std::printf("  total       engine %9.1f ms   native %8.1f ms   ratio %6.1f   goal < %.0f ms: %s\n", engineTotal,
                nativeTotal, engineTotal / nativeTotal, goalMs, engineTotal < goalMs ? "met" : "MISSED");
}

// COUNT(*) returns one row even when nothing matches, so the two at(0) calls find a value and an
// unknown decision gives 0.
qint64 childrenListed(storage::Database& db, qint64 decisionId) {
    return integerOf(db.query("SELECT COUNT(*) FROM DispBenef WHERE IDDISP = ?", {whole(decisionId)}).rows.at(0).at(0));
}

// Only reports: a difference neither stops the run nor changes the exit status. It goes to stderr,
// which keeps the figures on stdout apart from it.
void check(bool same, const std::string& what) {
    std::fprintf(stderr, "check: %s: %s\n", what.c_str(), same ? "same on both sides" : "DIFFERENT");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string source = bench::largeFolderArgument(argc, argv);
    // atoi gives 0 for text that is not a number, and max lifts that and negative counts to 1, so
    // at least one run takes place.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // Both spellings are tried because file names are case-sensitive on some systems.
    if (!fs::exists(fs::path(source) / "Cereri.dbf") && !fs::exists(fs::path(source) / "CERERI.DBF"))
        fail(source + " holds no data folder (run zarnic-bench-generate first)");

    Figures establishment, grant;
    // Unlike the decision figures, these collect one sample per child and keep growing over all
    // runs.
    std::vector<double> engineEntryMs, nativeEntryMs, durableEntryMs;
    Covered established, granted;
    bool suspendedChildFound = false;
    try {
        for (int run = 0; run < runs; ++run) {
            // A private copy for each run: the decisions write.
            const bench::ScratchFolder folder("zarnic-bench-decisions");
            folder.copyFilesOf(source);
            // Done before any timing starts, so that writing out the fresh copy does not weigh on
            // the measured writes.
            folder.flushToDisk();
            storage::Database db(folder.path());
            const Settings settings(QString::fromStdString(folder.path()), QString::fromStdString(folder.path()));
            const RequestScope scope{db, settings, "BENCH - bench", kYear};
            ResetIdCounters(settings, db);
            // Must come before the two copyTables calls: the native copies then receive the
            // prepared rows and need no preparation of their own.
            db.execute(kWaitForEstablishment, {Value::of(kYear)});
            // Loading the native copy reads every table through the engine too: both sides start warm.
            bench::NativeDatabase native;
            const std::vector<std::string> indexed = {"IDCERERE", "ANSCOLAR", "IDBENEF", "IDDISP"};
            native.copyTables(db, schema::tableList(), indexed);
            const auto durable = bench::NativeDatabase::durableFile(folder.path() + "/native_durable.sqlite");
            durable->copyTables(db, schema::tableList(), indexed);
            // The native copies start with their indexes built; the engine builds its own at the
            // first lookup on a column: one lookup on each of the same columns, so both sides start alike.
            for (const std::string& table : schema::tableList())
                for (const auto& column : db.columnsOf(table))
                    if (std::find(indexed.begin(), indexed.end(), column.first) != indexed.end())
                        db.query("SELECT 1 FROM " + table + " WHERE " + column.first + " = ?", {Value::of(-1)});

            // (1) Establishment.
            std::vector<qint64> covered;
            establishment.engineChecks.push_back(timedMs([&] {
                if (FindIncompleteRequest(db, kYear)) fail("the prepared school year has an incomplete request");
                covered = RequestsWithoutDecision(db, kYear);
            }));
            // Read before AddEstablishment runs, because the native side needs the id the engine
            // is about to use and the next id will be another one afterwards.
            const qint64 establishmentKey = PeekId(settings, "IDDISP").toLongLong();
            std::vector<qint64> nativeCovered;
            establishment.nativeChecks.push_back(timedMs([&] {
                if (!native.query(sql::kIncomplete, {Value::of(kYear), text(RequestStatus::FaraDispozitie)}).empty())
                    fail("the prepared school year has an incomplete request (native)");
                for (const Row& row :
                     native.query(sql::kWithoutDecision, {Value::of(kYear), text(RequestStatus::FaraDispozitie)}))
                    nativeCovered.push_back(integerOf(row[0]));
            }));
            qint64 key = 0;
            establishment.engineWrite.push_back(
                timedMs([&] { key = AddEstablishment(scope, covered, kEstablishment, nullptr); }));
            establishment.nativeWrite.push_back(timedMs([&] {
                nativeCommonDecision(native, {DecisionKind::Stabilire, "NRBENEF, TAJUTOR", true}, kEstablishment,
                                     establishmentKey, nativeCovered);
            }));
            establishment.durableWrite.push_back(timedMs([&] {
                nativeCommonDecision(*durable, {DecisionKind::Stabilire, "NRBENEF, TAJUTOR", true}, kEstablishment,
                                     establishmentKey, nativeCovered);
            }));
            established = {covered.size(), childrenListed(db, key)};

            // (2) Monthly grant.
            const QString paidMonth = paidMonthKey(kGrant.startDate);
            // The native copies already exist by now, so the change has to be made in all three
            // databases. It follows the establishment, which would not have covered requests
            // already marked SUSPENDARE, and precedes the grant, whose check looks for suspended
            // children. It is not timed.
            db.execute(kSuspendSome, {Value::of(kYear), text(paidMonth)});
            native.execute(kSuspendSome, {Value::of(kYear), text(paidMonth)});
            durable->execute(kSuspendSome, {Value::of(kYear), text(paidMonth)});
            std::vector<qint64> inPayment, nativeInPayment;
            grant.engineChecks.push_back(timedMs([&] {
                // The answer is only kept for the final report and does not stop the benchmark,
                // unlike an incomplete request in the establishment step.
                suspendedChildFound = FindSuspendedChildWithoutAttendance(db, kYear, paidMonth).has_value();
                inPayment = RequestsInPayment(db, kYear);
            }));
            const qint64 grantKey = PeekId(settings, "IDDISP").toLongLong();
            grant.nativeChecks.push_back(timedMs([&] {
                // The rows are not used; the query runs so that the native time includes the same
                // check as the engine's.
                native.query(sql::kSuspendedWithoutAttendance, {Value::of(kYear), text(RequestStatus::Suspendare),
                                                                text(ChildStatus::Suspendat), text(paidMonth)});
                for (const Row& row : native.query(sql::kInPayment, {Value::of(kYear), text(RequestStatus::Incetare),
                                                                     text(RequestStatus::FaraDispozitie)}))
                    nativeInPayment.push_back(integerOf(row[0]));
            }));
            grant.engineWrite.push_back(timedMs([&] { key = AddMonthlyGrant(scope, inPayment, kGrant, nullptr); }));
            grant.nativeWrite.push_back(timedMs([&] {
                // The grant takes its figures from the in-payment columns, which the establishment
                // filled, and leaves the requests' statuses as they are.
                nativeCommonDecision(native, {DecisionKind::Acordare, "NRBENEFP, TAJUTORP", false}, kGrant, grantKey,
                                     nativeInPayment);
            }));
            grant.durableWrite.push_back(timedMs([&] {
                nativeCommonDecision(*durable, {DecisionKind::Acordare, "NRBENEFP, TAJUTORP", false}, kGrant, grantKey,
                                     nativeInPayment);
            }));
            granted = {inPayment.size(), childrenListed(db, key)};

            // Each run starts from a new copy of the same folder, so the comparison is made once,
            // outside the timed parts.
            if (run == 0) {
                check(covered == nativeCovered && inPayment == nativeInPayment, "requests covered");
                // The last entry carries its own WHERE clause, which works because the text is
                // simply appended after FROM.
                for (const char* table : {"Dispozitii", "DispBenef", "Cereri WHERE STATUT = 'ACORDARE'"}) {
                    const std::string count = std::string("SELECT COUNT(*) FROM ") + table;
                    check(integerOf(db.query(count).rows.at(0).at(0)) == integerOf(native.query(count).at(0).at(0)),
                          "rows of " + std::string(table));
                }
            }

            // (3) Attendance entries: children in payment of the year's requests, one month each.
            const auto children = db.query("SELECT B.IDBENEF FROM Benef B JOIN Cereri C ON C.IDCERERE = B.IDCERERE "
                                           "WHERE C.ANSCOLAR = ? AND B.STATUTB = 'IN PLATA' ORDER BY B.IDBENEF LIMIT ?",
                                           {Value::of(kYear), Value::of(kAttendanceEntries)})
                                      .rows;
            // The ids continue from the highest ones present: each entry increments before use, so
            // a maximum of 500 makes the first new row 501. The same start values fit the durable
            // database, as the native decision statements add nothing to Log or Absente.
            qint64 nativeLogId = integerOf(native.query("SELECT MAX(IDLOG) FROM Log").at(0)[0]);
            qint64 nativeAttendanceId = integerOf(native.query("SELECT MAX(IDABS) FROM Absente").at(0)[0]);
            qint64 durableLogId = nativeLogId, durableAttendanceId = nativeAttendanceId;
            for (std::size_t i = 0; i < children.size(); ++i) {
                const qint64 childId = integerOf(children[i][0]);
                // Every third child misses days without excuse and is suspended.
                const AttendanceFigures figures{20, i % 3 == 0 ? 2 : 0, 1, 0};
                // All three databases get the same child and figures in turn. With 21 children,
                // indexes 0, 3, ... 18 carry unexcused absences, which makes 7 entries of that
                // kind per run.
                engineEntryMs.push_back(timedMs([&] { AddAttendance(scope, childId, kAttendanceMonth, figures); }));
                nativeEntryMs.push_back(
                    timedMs([&] { nativeAttendance(native, childId, ++nativeLogId, ++nativeAttendanceId, figures); }));
                // Uses its own id counters, so its rows get the same ids as those of the in-memory
                // copy.
                durableEntryMs.push_back(timedMs(
                    [&] { nativeAttendance(*durable, childId, ++durableLogId, ++durableAttendanceId, figures); }));
            }
            if (run == 0) {
                const std::string suspended = "SELECT COUNT(*) FROM Benef WHERE STATUTB = 'SUSPENDAT'";
                check(integerOf(db.query(suspended).rows.at(0).at(0)) == integerOf(native.query(suspended).at(0).at(0)),
                      "children suspended after the attendance entries");
            }
        }
    } catch (const std::exception& e) {
        fail(e.what());
    }

    std::printf("common decisions and attendance on %s, school year %d\n", source.c_str(), kYear);
    report("establishment (STABILIRE)", established, establishment, 3000);
    report("monthly grant (ACORDARE)", granted, grant, 3000);
    std::printf("  (its attendance check found %s suspended child without attendance for the month)\n",
                suspendedChildFound ? "a" : "no");
    const double engineEntry = median(engineEntryMs), nativeEntry = median(nativeEntryMs);
    std::printf("attendance entry (median of %zu entries; engine fastest %.2f ms, slowest %.2f ms)\n",
                engineEntryMs.size(), *std::min_element(engineEntryMs.begin(), engineEntryMs.end()),
                *std::max_element(engineEntryMs.begin(), engineEntryMs.end()));
    // The goal is judged on the median, so single slow entries show up only in the slowest figure
    // above.
    std::printf("  one entry   engine %9.2f ms   native %8.2f ms   ratio %6.1f   goal < 20 ms: %s\n", engineEntry,
                nativeEntry, engineEntry / nativeEntry, engineEntry < 20 ? "met" : "MISSED");
    const double durableEntry = median(durableEntryMs);
    std::printf("  one entry   engine %9.2f ms   native_durable %8.2f ms   ratio %6.2f\n", engineEntry, durableEntry,
                engineEntry / durableEntry);
    return 0;
}
