/*
 * Builds a database folder of invented allowance records for benchmarks, with helpers that
 * measure, copy and flush such folders. generateFolder creates the tables, then Generator
 * simulates five school years day by day in memory, writes its vectors out table by table, adds
 * the log and deletes a small share of the rows. Ids of requests, children and attendance rows are
 * vector positions plus one, so the two convert without a search. A single random sequence feeds
 * plans, events and log, so adding, dropping or moving a draw changes what follows it. The
 * settings come last, from the state left in memory.
 */
#include "BenchFolder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <stdexcept>

#include "core/records/DomainRules.h"
#include "core/services/Counters.h"
#include "core/services/Schema.h"
#include "core/services/Settings.h"
#include "core/startup/Upgrade.h"
#include "storage/Database.h"

namespace zarnic::bench {

namespace {

namespace fs = std::filesystem;
using storage::Database;
using storage::Value;
using Row = std::vector<Value>;
using Day = std::chrono::sys_days;

// splitmix64 with our own range helpers: the standard distributions give different
// numbers on different standard libraries, and the folder must be the same everywhere.
class Random {
public:
    explicit Random(std::uint64_t start) : state_(start) {}

    // The state moves on by a fixed odd step, so it passes through all 64-bit values before it
    // repeats; the shifts and multiplications scramble a copy and leave the state itself alone.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must be at least 1, as the remainder by zero is undefined.
    std::int64_t below(std::int64_t n) { return static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(n)); }
    // Both ends are included: between(18, 22) adds 0 to 4 to 18. low must not exceed high.
    int between(int low, int high) { return low + static_cast<int>(below(high - low + 1)); }
    // below(100) gives 0 to 99, so chance(85) holds for the 85 values 0 to 84.
    bool chance(int percent) { return below(100) < percent; }
    template <typename T, std::size_t N>
    const T& pick(const T (&list)[N]) {
        return list[below(N)];
    }

private:
    std::uint64_t state_;
};

struct Weighted {
    const char* value;
    int weight;
};

// Subtracts the weights in turn from a draw below their total until it turns negative. With the
// weights 80, 15 and 5 a draw of 90 leaves 10 after the first and -5 after the second, so the
// second is chosen. The weights must have a positive total.
const char* pickWeighted(Random& random, std::span<const Weighted> choices) {
    int total = 0;
    for (const Weighted& c : choices) total += c.weight;
    auto x = random.below(total);
    for (const Weighted& c : choices)
        if ((x -= c.weight) < 0) return c.value;
    // With no negative weight the loop has returned by now, because x started below the total.
    return choices.back().value;
}

// --- what a municipality's records look like ------------------------------------------

constexpr int kFirstSchoolYear = 2015;
constexpr int kSchoolYears = 5;
constexpr int kHomeCounty = 12;  // Cluj
// Whole lei for one child and month: suspending a child takes this much off its request's aid in
// payment, and resuming it puts it back.
constexpr int kTicketValue = 50;
// The income limit per family member that gives the right to the allowance, in lei.
constexpr int kIncomeLimit = 284;

// A draw selects by position and by the length of the list, so inserting, removing or reordering
// an entry in these lists changes the generated records.
const char* const kSurnames[] = {
    "POPESCU",    "IONESCU", "POP",     "RUS",      "MUREȘAN",  "MOLDOVAN",       "LAZĂR",   "STĂNESCU", "BĂLAN",
    "DUMITRESCU", "MARIN",   "TUDOR",   "ȘTEFAN",   "NEAGU",    "DOBRE",          "BARBU",   "NISTOR",   "OPREA",
    "SÂRBU",      "COZMA",   "TOMA",    "ILIE",     "LUNGU",    "MATEI",          "RADU",    "PETRESCU", "VASILE",
    "SUCIU",      "CRIȘAN",  "CHIRIAC", "AVRAM",    "BOGDAN",   "COMAN",          "DINU",    "ENACHE",   "FILIP",
    "GAVRILĂ",    "HAȚEGAN", "ILEA",    "JURCA",    "KOVACS",   "LUCACI",         "MIHĂILĂ", "NEMEȘ",    "ORBAN",
    "PAȘCA",      "ROMAN",   "SABĂU",   "ȚÂRLEA",   "URSU",     "VLAD",           "ZAHARIA", "BOȚAN",    "CÂMPEAN",
    "FĂRCAȘ",     "GRIGORE", "HORVATH", "MUNTEANU", "GHEORGHE", "CONSTANTINESCU",
};
const char* const kFemaleNames[] = {
    "MARIA",    "IOANA",  "ELENA", "ANDREEA",  "ALEXANDRA", "SARA",      "IRINA",  "ANA",      "BIANCA", "DIANA",
    "ȘTEFANIA", "ALESIA", "DELIA", "CRISTINA", "MIHAELA",   "GEORGIANA", "RALUCA", "LOREDANA", "ROXANA", "CORINA",
    "ADRIANA",  "LAURA",  "OANA",  "SIMONA",   "DENISA",    "ANTONIA",   "EMMA",   "AMELIA",   "RIANA",  "ILINCA",
};
const char* const kMaleNames[] = {
    "ANDREI",   "ALEXANDRU", "MIHAI", "ȘTEFAN", "DAVID",  "RAREȘ",     "LUCA",   "MATEI",   "IONUȚ",  "GABRIEL",
    "CRISTIAN", "BOGDAN",    "VLAD",  "TUDOR",  "DARIUS", "SEBASTIAN", "RĂZVAN", "CĂTĂLIN", "FLORIN", "MARIUS",
    "SORIN",    "DAN",       "PAUL",  "IUSTIN", "ERIC",   "NICOLAS",   "ȘERBAN", "OVIDIU",  "COSMIN", "VICTOR",
};
const char* const kStreets[] = {
    "STR. MEMORANDUMULUI", "BD. 21 DECEMBRIE 1989", "STR. HOREA",     "CALEA FLOREȘTI", "STR. OBSERVATORULUI",
    "STR. TÂRNAVELOR",     "ALEEA BÎLEA",           "STR. BUCUREȘTI", "STR. FABRICII",  "STR. MEHEDINȚI",
    "STR. PRIMĂVERII",     "BD. NICOLAE TITULESCU", "CALEA MĂNĂȘTUR", "STR. DONATH",    "STR. OAȘULUI",
    "STR. CÂMPULUI",       "STR. FÂNTÂNELE",        "STR. ALBAC",     "BD. MUNCII",     "STR. AUREL VLAICU",
};
const char* const kIdSeries[] = {"CJ", "KX", "CX", "KZ", "KT"};
const char* const kUsers[] = {"ADMIN", "OPERATOR1", "OPERATOR2", "ASISTENT"};
// The entries end in a space because writeLog puts a number straight after them.
const char* const kLogActions[] = {"ADĂUGARE CERERE ", "MODIFICARE CERERE ", "ADĂUGARE BENEFICIAR ",
                                   "EMITERE DISPOZIȚIE ", "LISTARE ANEXA 2, CEREREA "};

const char* const kSuspensionReason = "SUSPENDAREA STIMULENTULUI: ABSENȚE NEMOTIVATE PESTE LIMITA ADMISĂ";
const char* const kTerminationReason = "ÎNCETAREA DREPTULUI: COPILUL NU MAI FRECVENTEAZĂ GRĂDINIȚA";
// The weights add up to 100, so they read as percentages.
const Weighted kOtherAids[] = {{OtherAid::None, 80}, {OtherAid::Vmg, 15}, {OtherAid::Asf, 5}};

// The result is a count of days, so dates can be compared and subtracted. A day past the end of
// its month runs on into the next: 30 February 2015 becomes 2 March.
Day dayOf(int year, int month, int day) {
    return std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                       std::chrono::day{static_cast<unsigned>(day)}};
}

std::chrono::year_month_day civil(Day day) { return std::chrono::year_month_day{day}; }

std::string iso(Day day) {
    const auto ymd = civil(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return text;
}

// The program's short date form, as settings and report references write dates.
std::string shortDate(Day day) {
    const auto ymd = civil(day);
    char text[16];
    std::snprintf(text, sizeof text, "%02u.%02u.%04d", static_cast<unsigned>(ymd.day()),
                  static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
    return text;
}

// A month as the attendance table writes it: "MM.yyyy".
std::string monthText(Day day) {
    const auto ymd = civil(day);
    char text[16];
    std::snprintf(text, sizeof text, "%02u.%04d", static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
    return text;
}

const char* firstName(Random& random, bool male) { return male ? random.pick(kMaleNames) : random.pick(kFemaleNames); }

// Both ends can be drawn, hence the + 1: from 1 to 28 September the difference is 27 and the
// offset 0 to 27.
Day randomDay(Random& random, Day from, Day to) {
    return from + std::chrono::days{random.below((to - from).count() + 1)};
}

// Kept as text because leading zeros count: a six-digit card number may start with 0.
std::string digits(Random& random, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>('0' + random.below(10));
    return out;
}

// Births registered outside the home county get another county's code.
std::string randomCode(Random& random, Day birth, bool male) {
    const auto ymd = civil(birth);
    // The second draw covers the home county too, so its share comes out slightly above 85%.
    const int county = random.chance(85) ? kHomeCounty : random.between(1, 46);
    return personalNumericCode(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                               static_cast<int>(static_cast<unsigned>(ymd.day())), male, county,
                               random.between(1, 999));
}

// Spreads total items over groups, each between low and high, at random.
std::vector<int> spread(Random& random, std::size_t groups, std::int64_t total, int low, int high) {
    // Each group starts at its minimum; what remains of the total is handed out one by one.
    std::vector<int> counts(groups, low);
    if (groups == 0) return counts;
    const auto n = static_cast<std::int64_t>(groups);
    // The clamp keeps left within the free room of the groups, without which the loop could run
    // for ever. For 25000 groups, a total of 40000 and 1 to 4 per group, 15000 are left to hand
    // out and 75000 would fit.
    for (std::int64_t left = std::clamp<std::int64_t>(total - low * n, 0, (high - low) * n); left > 0;) {
        int& c = counts[static_cast<std::size_t>(random.below(n))];
        // A full group costs a draw but does not lower left; another group is drawn instead.
        if (c < high) {
            ++c;
            --left;
        }
    }
    return counts;
}

// --- a school year as the clerks live it ----------------------------------------------
//
// Each school year runs from September to the next July. Most families file in September, the
// rest until mid-June. In each month from October on, in this order: an establishment decision
// (October to May) puts into payment every request still waiting; the attendance of the month
// just ended is entered for every child of a request in payment, suspending or resuming
// children; suspension decisions follow for most of the requests it suspended; the grant of the
// month just ended covers every request with money in payment; a few requests get a child added
// by a modification decision, and a few are terminated. Requests filed after the last
// establishment of the year are still waiting at its end; only they may lack a declared child
// or an income under the ceiling, which would have stopped an establishment.

// A month of the school year counted from its September: step 1 is October.
constexpr int kLastStep = 10;               // July: the grant of June
constexpr int kLastEstablishmentStep = 8;   // May
// These days set the order of events within a month: attendance must come before the suspensions
// that answer it and before the grant that pays by its result. They are labels of one switch, so
// no two may be equal, and they must exist in the shortest month.
constexpr int kEstablishmentDay = 3;
constexpr int kAttendanceDay = 5;
constexpr int kSuspensionDay = 9;
constexpr int kGrantDay = 12;
constexpr int kModificationDay = 20;
constexpr int kTerminationDay = 25;

// establish moves Waiting to InPayment; enterAttendance moves between InPayment and Suspended;
// terminate ends either of these for good. Suspended means that at least one child is suspended,
// while the others may still be paid.
enum class RequestState { Waiting, InPayment, Suspended, Terminated };

const char* statusText(RequestState state) {
    switch (state) {
    case RequestState::Waiting: return RequestStatus::FaraDispozitie;
    case RequestState::InPayment: return RequestStatus::Acordare;
    case RequestState::Suspended: return RequestStatus::Suspendare;
    case RequestState::Terminated: return RequestStatus::Incetare;
    }
    return "";
}

// A suspended request counts as open: it still gets attendance entries, can be paid for its other
// children and can be terminated.
bool open(RequestState state) { return state == RequestState::InPayment || state == RequestState::Suspended; }

// plannedRequest fills the first half, file and the events the second. Children and months are
// held as positions rather than pointers, since the vectors they refer to move their elements as
// they grow.
struct Request {
    // Drawn when the year is planned.
    int year = 0;
    Day filed;
    // One less than the number drawn when a child is held back for a later modification.
    int childrenAtFiling = 0;
    // Equal to the children on file, except for some requests that wait all year and declare one
    // more.
    int declared = 0;  // NRBENEF
    int members = 0;  // NRMEMBRI
    // The income of the whole family in lei, not per member.
    int income = 0;   // TVENIT
    int modificationStep = 0;  // a child added by modification in that month; 0: none
    int terminationStep = 0;   // terminated in that month; 0: never
    // In column order: requestRow appends these values as they stand, and addChild reads the
    // surname from the first.
    Row person;                // NUMES to BENEF
    // Given when it is filed, then kept up to date by every event.
    std::int64_t id = 0;
    // Starts again at 1 in each school year, unlike id.
    std::int64_t number = 0;  // NRC
    std::int64_t averageBani = 0;
    RequestState state = RequestState::Waiting;
    // True while a decision is still owed: from filing to the establishment, and again from an
    // attendance entry that suspends a child until suspend or terminate clears it.
    bool pending = true;  // DISPSUSP
    // The children on file that are not suspended, counted even before the establishment;
    // termination sets it to 0.
    int inPayment = 0;    // NRBENEFP
    // Whole lei, worked out at filing; suspensions leave it alone and a modification raises it.
    int aid = 0;          // TAJUTOR
    // Stays 0 until the establishment copies aid into it, then moves by one ticket value with each
    // child suspended, resumed or added.
    int aidInPayment = 0; // TAJUTORP
    std::vector<std::size_t> children;
    std::vector<std::size_t> months;  // its attendance rows
};

struct Child {
    std::int64_t id;
    // The position in requests_, one less than the request's id.
    std::size_t request;
    bool suspended = false;
    // Once set it stays set; enterAttendance passes it to gravityCode in the child's later months.
    bool hadCodeOne = false;
    std::string surname;
    std::string firstName;
    std::string code;
    std::string kindergarten;
};

struct Month {
    std::size_t child;
    // Holds the day of entry, such as 5 October 2015, of which monthRow writes only 10.2015.
    Day paidMonth;  // LUNA: the month after the one attended
    AttendanceFigures figures;
    int code;
};

// One row for each request a decision covers. An establishment or a grant covers many, so its rows
// share id, number and report.
struct Decision {
    std::int64_t id;
    std::size_t request;
    std::int64_t number;
    Day signedOn;
    const char* kind;
    Day start;
    // What is counted depends on the kind: declared children for an establishment, suspended ones
    // for a suspension, 1 for a modification, children in payment for a grant or a termination.
    // value is the matching sum in lei.
    int vouchers;
    int value;
    const char* reason;
    std::int64_t report;  // 0: no report reference
};

// A child as a decision's list or a snapshot kept it.
struct ListedChild {
    std::int64_t decision;
    std::size_t child;
    // The child's state when the decision was made; children_ holds the latest state, which may
    // differ.
    bool suspended;
};

// A position is enough here because an attendance row does not change once it is in months_.
// Requests do change, so their snapshots are kept as finished rows.
struct KeptMonth {
    std::int64_t decision;
    std::size_t month;
};

// --- writing --------------------------------------------------------------------------

// Large enough that the commit cost per row vanishes, small enough that one operation's
// journal and pending changes stay modest.
constexpr std::size_t kStepsPerOperation = 50000;

// Runs step for 0 to count - 1 in ascending order, in groups that are one operation each: 120000
// steps make groups of 50000, 50000 and 20000. A count of zero opens no operation.
void inOperations(Database& db, std::size_t count, const std::function<void(std::size_t)>& step) {
    for (std::size_t first = 0; first < count; first += kStepsPerOperation)
        db.atomically([&] {
            for (std::size_t i = first; i < std::min(count, first + kStepsPerOperation); ++i) step(i);
        });
}

// Rows in the table's own column order.
std::int64_t insertRows(Database& db, const std::string& table, std::size_t count,
                        const std::function<Row(std::size_t)>& rowAt) {
    std::string sql = "INSERT INTO " + table + " (";
    std::string marks;
    // The column names come from the schema, so rowAt must give its values in that order and
    // number. For columns A and B the text becomes (A, B) VALUES (?, ?).
    for (const auto& [column, type] : schema::definitionOf(table).columns) {
        // An empty marks means this is the first column, so this line has to come before marks
        // grows.
        sql += (marks.empty() ? "" : ", ") + column;
        marks += marks.empty() ? "?" : ", ?";
    }
    sql += ") VALUES (" + marks + ")";
    // A row is built just before it is inserted, so the rows of a large table are not held in
    // memory together.
    inOperations(db, count, [&](std::size_t i) { db.execute(sql, rowAt(i)); });
    return static_cast<std::int64_t>(count);
}

// At least 1, however small the scale: 25000 * 0.00001 rounds to 0 and becomes 1. writeSettings
// relies on there being a last request.
std::int64_t scaled(double base, double scale) { return std::max<std::int64_t>(1, std::llround(base * scale)); }

// A row of a decision's child list or of a snapshot: the decision's key before the live row.
Row prefixed(std::int64_t decision, Row row) {
    row.insert(row.begin(), Value::of(decision));
    return row;
}

// Meant for one call of run, then writeSettings and deletedFrom. It keeps references to the
// database and the progress callback, so both must outlive it.
class Generator {
public:
    Generator(Database& db, double scale, const GenerationProgress& progress)
        : db_(db), scale_(scale), progress_(progress) {}

    // The years come first because the live rows show the state after the last event. The log
    // comes after them, since it draws from the same random sequence and needs the number of
    // requests; the deletion needs the tables filled.
    void run() {
        timed("school years lived", [&] { return liveSchoolYears(); });
        timed("Cereri", [&] {
            return insertRows(db_, "Cereri", requests_.size(), [&](std::size_t i) { return requestRow(requests_[i]); });
        });
        timed("Benef", [&] {
            return insertRows(db_, "Benef", children_.size(), [&](std::size_t i) {
                const Child& c = children_[i];
                return childRow(c, c.suspended);
            });
        });
        timed("Absente", [&] {
            return insertRows(db_, "Absente", months_.size(), [&](std::size_t i) { return monthRow(i); });
        });
        timed("Dispozitii", [&] {
            return insertRows(db_, "Dispozitii", decisions_.size(), [&](std::size_t i) { return decisionRow(i); });
        });
        timed("DispBenef", [&] {
            return insertRows(db_, "DispBenef", listed_.size(), [&](std::size_t i) { return listedRow(listed_[i]); });
        });
        timed("CereriOld, BenefOld, AbsenteOld", [&] {
            return insertRows(db_, "CereriOld", keptRequests_.size(),
                              [&](std::size_t i) { return keptRequests_[i]; }) +
                   insertRows(db_, "BenefOld", keptChildren_.size(),
                              [&](std::size_t i) { return listedRow(keptChildren_[i]); }) +
                   insertRows(db_, "AbsenteOld", keptMonths_.size(), [&](std::size_t i) {
                       return prefixed(keptMonths_[i].decision, monthRow(keptMonths_[i].month));
                   });
        });
        timed("Log", [&] { return writeLog(); });
        timed("delete 1%", [&] { return deleteSome(); });
    }

    // Gives 0 for a table that deleteSome has not handled.
    std::int64_t deletedFrom(const std::string& table) const {
        const auto it = std::find_if(deleted_.begin(), deleted_.end(), [&](const auto& d) { return d.first == table; });
        return it == deleted_.end() ? 0 : it->second;
    }

    // The identifier counters and the settings the program keeps beside the tables, as they
    // stand after the last school year.
    void writeSettings(const Settings& settings) const {
        // Each counter is one past the last value used. The vectors still hold the rows that
        // deleteSome removed from the tables, so no deleted id is handed out again. For NRC that
        // is the last school year's numbering: 25000 requests make 5000 a year and a next number
        // of 5001.
        const std::pair<const char*, std::int64_t> nextIds[] = {
            {"IDCERERE", static_cast<std::int64_t>(requests_.size()) + 1},
            {"IDBENEF", static_cast<std::int64_t>(children_.size()) + 1},
            {"IDABS", static_cast<std::int64_t>(months_.size()) + 1},
            {"IDDISP", lastDecision_ + 1},
            {"IDLOG", logRows_ + 1},
            {"NRC", requests_.back().number + 1},
            {"RefNr", lastReport_ + 1},
        };
        for (const auto& [key, next] : nextIds) SetCounterText(settings, db_, key, QString::number(next));
        for (int year = kFirstSchoolYear; year < kFirstSchoolYear + kSchoolYears; ++year) {
            settings.WriteSettingNum(QString::number(year), "VALTICHET", scaledFromValue(kTicketValue));
            settings.WriteSettingNum(QString::number(year), "VENITMAX", scaledFromValue(kIncomeLimit));
        }
        const QString lastCommon = QString::fromStdString(shortDate(lastCommonDecision_));
        settings.WriteSetting("CONST", "DATADISPU", lastCommon);
        settings.WriteSetting("CONST", "REFDATA", lastCommon);
        // The folder has been in use with this version: its start-up upgrades nothing (an
        // earlier version's upgrade would put this year's thresholds into the selected year).
        settings.WriteSettingNum("CONST", "Versiune", kProgramVersion);
        settings.WriteSettingNum("UPGRADE", "DispSuspend", 1);
    }

private:
    // body returns its number of rows, which goes to the callback with the seconds it took. An
    // empty callback is skipped.
    void timed(const std::string& step, const std::function<std::int64_t()>& body) {
        const auto start = std::chrono::steady_clock::now();
        const std::int64_t rows = body();
        if (progress_)
            progress_(step, rows, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }

    // --- the plan of each request -------------------------------------------------------

    std::int64_t liveSchoolYears() {
        const auto count = static_cast<std::size_t>(scaled(25000, scale_));
        // No fewer children than requests, since each request needs at least one.
        const auto childCount = std::max<std::int64_t>(scaled(40000, scale_), static_cast<std::int64_t>(count));
        const std::vector<int> children = spread(random_, count, childCount, 1, 4);
        for (int yearIndex = 0; yearIndex < kSchoolYears; ++yearIndex) {
            std::vector<Request> plans;
            // Splits the requests evenly by whole-number division without losing any: 7 requests
            // fall 1, 1, 2, 1 and 2 to the five years, and a single one falls to the last.
            for (std::size_t i = yearIndex * count / kSchoolYears; i < (yearIndex + 1) * count / kSchoolYears; ++i)
                plans.push_back(plannedRequest(kFirstSchoolYear + yearIndex, children[i]));
            // Identifiers and numbers are taken as the requests are filed.
            std::stable_sort(plans.begin(), plans.end(),
                             [](const Request& a, const Request& b) { return a.filed < b.filed; });
            liveSchoolYear(kFirstSchoolYear + yearIndex, plans);
        }
        return static_cast<std::int64_t>(requests_.size());
    }

    // A day of the month `step` months after the school year's September.
    static Day stepDay(int year, int step, int day) {
        // Months are added on the calendar before the result becomes a day count, so the year
        // rolls over by itself: stepDay(2015, 8, 3) is 3 May 2016.
        return Day{std::chrono::year_month_day{std::chrono::year{year} / std::chrono::September /
                                               std::chrono::day{static_cast<unsigned>(day)}} +
                   std::chrono::months{step}};
    }

    // Draws what does not depend on later events, and keeps two promises that the events check by
    // throwing: a request that reaches an establishment is complete and entitled, and a planned
    // modification finds its request open.
    Request plannedRequest(int year, int children) {
        Request r;
        r.year = year;
        r.filed = random_.chance(70) ? randomDay(random_, dayOf(year, 9, 1), dayOf(year, 9, 28))
                                     : randomDay(random_, dayOf(year, 10, 1), dayOf(year + 1, 6, 15));
        // A request filed on the day of the last establishment does not wait: liveSchoolYear files
        // a day's requests before it runs that day's event.
        const bool waitsAllYear = r.filed > stepDay(year, kLastEstablishmentStep, kEstablishmentDay);
        const bool filedFirst = r.filed < dayOf(year, 10, 1);
        // One roll decides both fates, so they exclude each other: 0 to 11 can add a child later,
        // 88 to 99 can terminate the request.
        const int fate = static_cast<int>(random_.below(100));
        r.childrenAtFiling = children;
        // Filing in September matters: such a request is established on 3 October and so is open
        // by November, the earliest month for a modification.
        if (filedFirst && children > 1 && fate < 12) {
            // The held-back child arrives with the modification, so the request still ends with
            // the number of children drawn for it.
            r.childrenAtFiling = children - 1;
            r.modificationStep = random_.between(2, 8);  // November to May
        } else if (fate >= 88) {
            // From November to June. If the request is still waiting in that month, liveSchoolYear
            // passes over it.
            r.terminationStep = random_.between(2, kLastStep - 1);
        }
        // Only a request no establishment has looked at may still lack a child it declared.
        r.declared = r.childrenAtFiling + (waitsAllYear && random_.chance(20) ? 1 : 0);
        // One or two people and perhaps one more besides the declared children: 2 declared give 3
        // to 5 members.
        r.members = random_.between(1, 2) + r.declared + static_cast<int>(random_.below(2));
        const int ceiling = kIncomeLimit * r.members;
        // Above the limit the draw starts a whole leu per member over it: for 3 members the
        // ceiling is 852 and the lowest such income 855, an average of 285 against 284. Only
        // requests that wait all year may get this, because establish throws when the aid is 0.
        r.income = waitsAllYear && random_.chance(10) ? random_.between(ceiling + r.members, 2 * ceiling)
                                                      : random_.between(150, ceiling);
        const bool mother = random_.chance(85);
        const Day birth = randomDay(random_, dayOf(1970, 1, 1), dayOf(1995, 12, 31));
        const bool block = random_.chance(60);
        // A braced list is evaluated from left to right, so the draws happen in column order.
        // Without a block its four fields stay empty and use up no draws.
        r.person = Params{random_.pick(kSurnames),
                          firstName(random_, !mother),
                          randomCode(random_, birth, !mother),
                          random_.chance(90) ? "C.I." : "B.I.",
                          random_.pick(kIdSeries),
                          digits(random_, 6),
                          random_.pick(kStreets),
                          std::to_string(random_.between(1, 150)),
                          block ? "M" + std::to_string(random_.between(1, 40)) : "",
                          block ? std::string(1, static_cast<char>('A' + random_.below(4))) : "",
                          block ? std::to_string(random_.below(11)) : "",
                          block ? std::to_string(random_.between(1, 80)) : "",
                          "CLUJ-NAPOCA",
                          "CLUJ",
                          "07" + digits(random_, 8),
                          pickWeighted(random_, kOtherAids)};
        return r;
    }

    // --- the events of a school year ----------------------------------------------------

    void liveSchoolYear(int year, std::vector<Request>& plans) {
        // Events look only at requests from this position on, so those of earlier years stay as
        // their own July left them.
        const std::size_t first = requests_.size();
        std::size_t filed = 0;
        std::int64_t number = 0;
        for (Day day = dayOf(year, 9, 1); day <= dayOf(year + 1, 7, 31); day += std::chrono::days{1}) {
            // Needs plans sorted by filing day, as a plan dated before the current day would hold
            // up the ones behind it. Filing comes before the day's event, so a request filed on an
            // establishment day is covered by it.
            for (; filed < plans.size() && plans[filed].filed == day; ++filed) file(std::move(plans[filed]), ++number);
            const auto ymd = civil(day);
            // September is 0, October 1, January 12 + 1 - 9 = 4 and July 10.
            const int step = static_cast<int>((ymd.year() - std::chrono::year{year}).count() * 12) +
                             static_cast<int>(static_cast<unsigned>(ymd.month())) - 9;
            // Events add children, months and decisions but never requests, so the reference
            // passed to event stays valid while it runs.
            const auto inYear = [&](const std::function<void(Request&)>& event) {
                for (std::size_t r = first; r < requests_.size(); ++r) event(requests_[r]);
            };
            switch (static_cast<unsigned>(ymd.day())) {
            case kEstablishmentDay:
                if (step >= 1 && step <= kLastEstablishmentStep) establish(first, day);
                break;
            case kAttendanceDay:
                if (step >= 1) inYear([&](Request& r) { enterAttendance(r, day); });
                break;
            case kSuspensionDay:
                if (step >= 1)
                    inYear([&](Request& r) {
                        // A request that misses the 80% stays pending and is drawn again next
                        // month if it is still suspended.
                        if (r.state == RequestState::Suspended && r.pending && random_.chance(80)) suspend(r, day);
                    });
                break;
            case kGrantDay:
                if (step >= 1) grant(first, day);
                break;
            case kModificationDay:
                // Step 0 must be kept out: a modificationStep of 0 means none, and without this
                // test it would match every such request in September.
                if (step >= 1)
                    inYear([&](Request& r) {
                        if (r.modificationStep == step) addChildByModification(r, day);
                    });
                break;
            case kTerminationDay:
                if (step >= 1)
                    inYear([&](Request& r) {
                        // Requests that are still waiting have nothing in payment to end, so open
                        // leaves them out.
                        if (r.terminationStep == step && open(r.state)) terminate(r, day);
                    });
                break;
            }
        }
    }

    // The id is taken from the size before the request is stored, which makes it the position plus
    // one; indexOf reverses that.
    void file(Request r, std::int64_t number) {
        r.id = static_cast<std::int64_t>(requests_.size()) + 1;
        r.number = number;
        // The rule gets the declared children, not those on file, so a request that lacks a child
        // still has its aid worked out for the declared number.
        const IncomeResult income =
            applyIncomeRule(r.members, r.declared, r.income, kIncomeLimit * 100, kTicketValue * 100);
        r.averageBani = income.averageBani;
        r.aid = static_cast<int>(income.aidBani / 100);
        // r is empty after the move, so the children are added through the stored request.
        requests_.push_back(std::move(r));
        for (int c = 0; c < requests_.back().childrenAtFiling; ++c) addChild(requests_.size() - 1);
    }

    // Also used by addChildByModification. It updates the request's child list and inPayment but
    // not declared or the aid, which are the caller's business. For the school year 2015 the birth
    // falls in 2010 to 2012.
    void addChild(std::size_t request) {
        Request& r = requests_[request];
        // Children in kindergarten that year are three to six years old.
        const Day birth =
            randomDay(random_, dayOf(std::max(2010, r.year - 5), 1, 1), dayOf(std::min(2016, r.year - 3), 12, 31));
        const bool boy = random_.chance(50);
        const char* kind = random_.chance(80) ? "P.P." : "P.N.";
        // The two false values are suspended and hadCodeOne. Nine in ten children take the surname
        // of the person on the request, the others a drawn one, which may happen to be the same.
        children_.push_back({static_cast<std::int64_t>(children_.size()) + 1, request, false, false,
                             random_.chance(90) ? r.person[0].text : std::string(random_.pick(kSurnames)),
                             firstName(random_, boy), randomCode(random_, birth, boy),
                             std::string("GRĂDINIȚA CU ") + kind + " NR. " + std::to_string(random_.between(1, 60))});
        r.children.push_back(children_.size() - 1);
        ++r.inPayment;
    }

    std::size_t indexOf(const Request& r) const { return static_cast<std::size_t>(r.id - 1); }

    // A decision's key and its number in the calendar year it is signed in.
    std::pair<std::int64_t, std::int64_t> newDecision(Day day) {
        // The key runs on through all the years, while the number restarts each January: a year
        // not yet in the map starts at 0, so its first decision gets 1.
        auto& number = numberInYear_[static_cast<int>(civil(day).year())];
        return {++lastDecision_, ++number};
    }

    // Records the children as they are at this moment, so callers must change the request or its
    // children first if the list is to show it. With both flags false every child is listed.
    void list(std::int64_t decision, const Request& r, bool onlySuspended, bool onlyInPayment) {
        for (const std::size_t c : r.children) {
            const bool suspended = children_[c].suspended;
            if ((onlySuspended && !suspended) || (onlyInPayment && suspended)) continue;
            listed_.push_back({decision, c, suspended});
        }
    }

    // One decision covers all requests still waiting, so they share one id, one number and one
    // report number.
    void establish(std::size_t first, Day day) {
        std::vector<std::size_t> covered;
        for (std::size_t r = first; r < requests_.size(); ++r)
            if (requests_[r].state == RequestState::Waiting) covered.push_back(r);
        // Returns before newDecision and the report counter, so a month with nothing to establish
        // leaves no gap in the numbering.
        if (covered.empty()) return;
        const auto [id, number] = newDecision(day);
        const std::int64_t report = ++lastReport_;
        lastCommonDecision_ = day;
        for (const std::size_t k : covered) {
            Request& r = requests_[k];
            // Checks the promise of plannedRequest: an incomplete request, or one over the income
            // limit, is filed only after the last establishment of its year.
            if (r.inPayment != r.declared || r.aid == 0)
                throw std::logic_error("an incomplete request reached an establishment");
            decisions_.push_back(
                {id, k, number, day, DecisionKind::Stabilire, day, r.declared, r.aid, "", report});
            r.state = RequestState::InPayment;
            r.pending = false;
            r.aidInPayment = r.aid;
            list(id, r, false, false);
        }
    }

    // Out of 100 months, 85 are ordinary, 5 mostly medical absence, 6 have unexcused absences and
    // 4 have 4 to 6 excused ones. The absences never add up to more than the working days.
    AttendanceFigures drawnFigures() {
        AttendanceFigures f{random_.between(18, 22), 0, 0, 0};
        const int kind = static_cast<int>(random_.below(100));
        if (kind < 85) {
            f.excusedAbsences = random_.chance(60) ? 0 : random_.between(1, 3);
            f.medicalAbsences = random_.chance(80) ? 0 : random_.between(1, 5);
        } else if (kind < 90) {
            // More than half of the month: for 19 working days, 10 to 19 days of medical absence.
            f.medicalAbsences = random_.between(f.workingDays / 2 + 1, f.workingDays);
        } else if (kind < 96) {
            f.unexcusedAbsences = random_.between(1, 4);
            f.excusedAbsences = random_.chance(70) ? 0 : random_.between(1, 3);
        } else {
            f.excusedAbsences = random_.between(4, 6);
        }
        return f;
    }

    // The month just ended, for every child of a request in payment, with the moves an
    // attendance entry makes.
    void enterAttendance(Request& r, Day day) {
        if (!open(r.state)) return;
        for (const std::size_t c : r.children) {
            Child& child = children_[c];
            const AttendanceFigures figures = drawnFigures();
            // Has to come before hadCodeOne is updated below, so that the code depends on earlier
            // months and not on this one.
            const int code = gravityCode(figures, child.hadCodeOne);
            // The row's position has to be read before the row is added.
            r.months.push_back(months_.size());
            months_.push_back({c, day, figures, code});
            child.hadCodeOne = child.hadCodeOne || code == 1;
            if (gravitySuspends(code)) {
                // The amounts move only when the child's state changes; a second suspending month
                // in a row must not be subtracted again.
                if (!child.suspended) {
                    --r.inPayment;
                    r.aidInPayment -= kTicketValue;
                }
                child.suspended = true;
                r.state = RequestState::Suspended;
                // Set even if the child was already suspended, so a further suspending month makes
                // the request due for another decision.
                r.pending = true;
                continue;
            }
            if (child.suspended) {
                ++r.inPayment;
                r.aidInPayment += kTicketValue;
            }
            child.suspended = false;
            // The request returns to payment once none of its children is suspended. With two
            // suspended children the first to resume leaves it Suspended, and the second brings it
            // back.
            if (r.state == RequestState::Suspended &&
                std::none_of(r.children.begin(), r.children.end(), [&](std::size_t k) { return children_[k].suspended; }))
                r.state = RequestState::InPayment;
        }
    }

    // Covers all children suspended now, including those suspended in earlier months.
    void suspend(Request& r, Day day) {
        const auto [id, number] = newDecision(day);
        const auto suspended = static_cast<int>(std::count_if(
            r.children.begin(), r.children.end(), [&](std::size_t k) { return children_[k].suspended; }));
        // Two suspended children give 2 vouchers and 100 lei. The report number is the one the
        // next establishment or grant would take; it is quoted here without being used up.
        decisions_.push_back({id, indexOf(r), number, day, DecisionKind::Suspendare, day, suspended,
                              suspended * kTicketValue, kSuspensionReason, lastReport_ + 1});
        r.pending = false;
        list(id, r, true, false);
    }

    // The grant of the month before the decision's.
    void grant(std::size_t first, Day day) {
        std::vector<std::size_t> covered;
        // A suspended request is included as long as another of its children is still paid.
        for (std::size_t r = first; r < requests_.size(); ++r)
            if (open(requests_[r].state) && requests_[r].aidInPayment > 0) covered.push_back(r);
        if (covered.empty()) return;
        const auto [id, number] = newDecision(day);
        const std::int64_t report = ++lastReport_;
        lastCommonDecision_ = day;
        // Works on year and month, then takes the first day: a grant signed on 12 January 2016
        // starts on 1 December 2015.
        const Day grantedMonth{(civil(day).year() / civil(day).month() - std::chrono::months{1}) / 1};
        for (const std::size_t k : covered) {
            const Request& r = requests_[k];
            decisions_.push_back({id, k, number, day, DecisionKind::Acordare, grantedMonth, r.inPayment,
                                  r.aidInPayment, "", report});
            // Suspended children are left out, so the list matches the r.inPayment vouchers above.
            list(id, r, false, true);
        }
    }

    // The request, its children and their attendance are kept as they were before the child
    // came; the decision then lists every child.
    void addChildByModification(Request& r, Day day) {
        // Cannot happen with the plans drawn here: a modification goes only to requests filed in
        // September, and those have no termination planned.
        if (!open(r.state)) throw std::logic_error("a modification planned for a request not in payment");
        const auto [id, number] = newDecision(day);
        // The three snapshots have to be taken before addChild and the sums below change the
        // request.
        keptRequests_.push_back(prefixed(id, requestRow(r)));
        for (const std::size_t c : r.children) keptChildren_.push_back({id, c, children_[c].suspended});
        for (const std::size_t m : r.months) keptMonths_.push_back({id, m});
        // Counts just the added child, one voucher and one ticket value, although the list further
        // down names all of them.
        decisions_.push_back({id, indexOf(r), number, day, DecisionKind::Modificare, day, 1, kTicketValue, "", 0});
        // addChild raises inPayment itself; the declared number and both sums of aid are raised
        // here to keep in step with it.
        addChild(indexOf(r));
        ++r.declared;
        r.aid += kTicketValue;
        r.aidInPayment += kTicketValue;
        list(id, r, false, false);
    }

    // The decision is written first because it records what was in payment, which is then set to
    // zero. aid stays as it was, and the children keep their own suspended flags.
    void terminate(Request& r, Day day) {
        const auto [id, number] = newDecision(day);
        decisions_.push_back({id, indexOf(r), number, day, DecisionKind::Incetare, day, r.inPayment, r.aidInPayment,
                              kTerminationReason, lastReport_ + 1});
        r.state = RequestState::Terminated;
        r.pending = false;
        r.inPayment = 0;
        r.aidInPayment = 0;
        list(id, r, false, false);
    }

    // --- rows ---------------------------------------------------------------------------

    Row requestRow(const Request& r) const {
        // Serves both the live table and the snapshots, so the values must follow the schema's
        // column order. The average is held in bani and written in lei: 28433 becomes 284.33.
        Row row = Params{r.id,
                         r.year,
                         statusText(r.state),
                         r.number,
                         iso(r.filed),
                         kTicketValue,
                         r.members,
                         r.declared,
                         r.inPayment,
                         r.income,
                         static_cast<double>(r.averageBani) / 100.0,
                         r.aid,
                         r.aidInPayment,
                         r.pending ? kPendingDecision : kNoPendingDecision};
        row.insert(row.end(), r.person.begin(), r.person.end());
        return row;
    }

    // The state is passed in rather than read from the child, so that a decision's list can show
    // the one it recorded.
    Row childRow(const Child& c, bool suspended) const {
        return Params{requests_[c.request].id, c.id, suspended ? ChildStatus::Suspendat : ChildStatus::InPlata,
                      c.surname, c.firstName, c.code, c.kindergarten};
    }

    Row listedRow(const ListedChild& l) const { return prefixed(l.decision, childRow(children_[l.child], l.suspended)); }

    // Takes a position because the row's id is that position plus one.
    Row monthRow(std::size_t i) const {
        const Month& m = months_[i];
        const Child& c = children_[m.child];
        return Params{static_cast<std::int64_t>(i) + 1, requests_[c.request].id, c.id, monthText(m.paidMonth),
                      m.figures.workingDays, m.figures.unexcusedAbsences, m.figures.excusedAbsences,
                      m.figures.medicalAbsences, m.code};
    }

    // A row with report 12 signed on 3 October 2015 gets the reference 12/03.10.2015; a report of
    // 0, as in modifications, leaves a bare slash.
    Row decisionRow(std::size_t i) const {
        const Decision& d = decisions_[i];
        return Params{d.id,
                      requests_[d.request].id,
                      d.number,
                      iso(d.signedOn),
                      d.kind,
                      d.vouchers,
                      iso(d.start),
                      d.value,
                      d.reason,
                      d.report ? std::to_string(d.report) + "/" + shortDate(d.signedOn) : std::string("/")};
    }

    std::int64_t writeLog() {
        const auto count = static_cast<std::size_t>(scaled(20000, scale_));
        const Day first = dayOf(kFirstSchoolYear, 9, 1);
        const auto span = (dayOf(kFirstSchoolYear + kSchoolYears, 6, 30) - first).count();
        logRows_ = insertRows(db_, "Log", count, [&](std::size_t i) {
            const int hour = random_.between(8, 16);
            const int minute = random_.between(0, 59);
            const int second = random_.between(0, 59);
            char time[16];
            std::snprintf(time, sizeof time, "%02d:%02d:%02d", hour, minute, second);
            // Spreads the rows evenly and in date order over the 1764 days of the span: of 20000
            // rows, the one with i = 10000 falls 882 days after the first. The times are drawn
            // separately, so they do not ascend within a day.
            const auto day =
                first + std::chrono::days{static_cast<std::int64_t>(i) * span / static_cast<std::int64_t>(count)};
            return Params{
                static_cast<std::int64_t>(i + 1), iso(day), time,
                random_.pick(kLogActions) + std::to_string(random_.between(1, static_cast<int>(requests_.size()))),
                random_.pick(kUsers)};
        });
        return logRows_;
    }

    // Requests removed by hand take their children, attendance and decisions with them;
    // the log loses its own rows. Pack then has about 1% of every table to remove.
    std::int64_t deleteSome() {
        std::int64_t total = 0;
        // One operation covers the deletions from all the tables.
        db_.atomically([&] {
            for (const std::string& table : schema::tableList()) {
                const auto& columns = schema::definitionOf(table).columns;
                // Where a table has the request's key, rows are chosen by it, so whatever belongs
                // to a removed request goes too, whatever the order of the tables. Other tables go
                // by their first column.
                const bool perRequest =
                    std::any_of(columns.begin(), columns.end(), [](const auto& c) { return c.first == "IDCERERE"; });
                const std::string key = perRequest ? "IDCERERE" : columns.front().first;
                // Picks the keys 50, 150, 250 and so on: 250 of 25000 requests, and none if there
                // are fewer than 50.
                const std::int64_t n = db_.execute("DELETE FROM " + table + " WHERE " + key + " % 100 = 50");
                deleted_.emplace_back(table, n);
                total += n;
            }
        });
        return total;
    }

    Database& db_;
    double scale_;
    const GenerationProgress& progress_;
    // The start is fixed, so the sequence does not vary from run to run.
    Random random_{20170901};
    std::vector<Request> requests_;  // by IDCERERE
    std::vector<Child> children_;    // by IDBENEF
    std::vector<Month> months_;      // by IDABS
    // In signing order, one entry for each request covered, so a position here is not the
    // decision's id.
    std::vector<Decision> decisions_;
    std::vector<ListedChild> listed_;
    std::vector<Row> keptRequests_;
    std::vector<ListedChild> keptChildren_;
    std::vector<KeptMonth> keptMonths_;
    std::map<int, std::int64_t> numberInYear_;  // the last NRD of each calendar year
    std::int64_t lastDecision_ = 0;
    // Raised by establishments and grants alone; suspensions and terminations quote the next
    // number.
    std::int64_t lastReport_ = 0;
    // The day of the latest establishment or grant, which writeSettings stores.
    Day lastCommonDecision_;
    std::int64_t logRows_ = 0;
    std::vector<std::pair<std::string, std::int64_t>> deleted_;
};

}  // namespace

// Thirteen digits: sex and century, two each for year, month, day and county, three for the
// serial, then a control digit. The numbers must fit these widths, since the control digit is
// worked out from exactly twelve characters.
std::string personalNumericCode(int year, int month, int day, bool male, int county, int serial) {
    const int sex = year < 2000 ? (male ? 1 : 2) : (male ? 5 : 6);
    char text[32];
    std::snprintf(text, sizeof text, "%d%02d%02d%02d%02d%03d", sex, year % 100, month, day, county, serial);
    static constexpr char kKey[] = "279146358279";
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (text[i] - '0') * (kKey[i] - '0');
    // The products of digits and key are added up and divided by 11; a remainder of 10 would need
    // two digits, so it becomes 1. For 512050112000 the sum is 79 and the control digit 2.
    const int control = sum % 11 == 10 ? 1 : sum % 11;
    return std::string(text, 12) + static_cast<char>('0' + control);
}

std::vector<TableCount> generateFolder(const std::string& folder, double scale, const GenerationProgress& progress) {
    // Written as a negation so that NaN is refused as well; scale <= 0 would let it through.
    if (!(scale > 0)) throw std::invalid_argument("the scale must be a positive number");
    fs::create_directories(folder);
    Database db(folder);
    // Checked for all tables before any is created, so existing records are not mixed with
    // generated ones.
    for (const std::string& table : schema::tableList())
        if (db.hasTable(table)) throw std::runtime_error(folder + " already holds table " + table);
    schema::CreateTables(db);
    Generator generator(db, scale, progress);
    generator.run();
    const QString path = QString::fromStdString(folder);
    // Has to follow run, as the counters and dates are read from what the generator holds after
    // its last year.
    generator.writeSettings(Settings(path, path));
    std::vector<TableCount> counts;
    for (const std::string& table : schema::tableList()) {
        // Counts what is left after the deletion; the deleted rows come from the generator's own
        // tally.
        const auto live = db.query("SELECT COUNT(*) FROM " + table).rows.at(0).at(0).integer;
        counts.push_back({table, live, generator.deletedFrom(table)});
    }
    return counts;
}

// Looks at the folder's top level and skips subfolders, even one whose name ends in .dbf.
std::uintmax_t tableFilesSize(const std::string& folder) {
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Put into lower case before the comparison, so .DBF files count too.
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (entry.is_regular_file() && extension == ".dbf") total += entry.file_size();
    }
    return total;
}

ScratchFolder::ScratchFolder(const std::string& name) {
    std::string pattern = (fs::temp_directory_path() / (name + "-XXXXXX")).string();
    // mkdtemp creates the folder and writes its final name over the six X characters in place,
    // which is why pattern is a modifiable string and is copied to path_ only afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // With an error code remove_all reports a failed removal instead of throwing, which a
    // destructor must not do.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

// Subfolders are left out. copy_file without options throws if the target exists, so two sources
// must not share a file name.
void ScratchFolder::copyFilesOf(const std::string& source) const {
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(path_) / entry.path().filename());
}

void ScratchFolder::flushToDisk() const {
    // The folder itself is on the list because a new file's name is stored in the folder and needs
    // its own fsync.
    std::vector<fs::path> paths{path_};
    for (const auto& entry : fs::directory_iterator(path_)) paths.push_back(entry.path());
    for (const fs::path& p : paths) {
        // The leading :: is needed: a plain open would find the function on RequestState above
        // instead of the system call.
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        // An entry that cannot be opened is passed over, and the others are still flushed.
        if (fd < 0) continue;
        ::fsync(fd);
        ::close(fd);
    }
}

// The first argument wins, then the environment variable, then the fixed path. A variable that is
// set but empty counts as not set.
std::string largeFolderArgument(int argc, char** argv) {
    if (argc > 1) return argv[1];
    const char* fromEnvironment = std::getenv("ZARNIC_BENCH_DIR");
    return fromEnvironment && *fromEnvironment ? fromEnvironment : "/tmp/zarnic-bench";
}

// Between single quotes a POSIX shell takes every character literally except the quote itself, so
// that one closes the text, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
// Empty text becomes '', which is still an argument.
std::string shellQuote(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace zarnic::bench
