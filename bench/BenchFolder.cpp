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
#include <span>
#include <stdexcept>

#include "core/services/Schema.h"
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

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::int64_t below(std::int64_t n) { return static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(n)); }
    int between(int low, int high) { return low + static_cast<int>(below(high - low + 1)); }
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

const char* pickWeighted(Random& random, std::span<const Weighted> choices) {
    int total = 0;
    for (const Weighted& c : choices) total += c.weight;
    auto x = random.below(total);
    for (const Weighted& c : choices)
        if ((x -= c.weight) < 0) return c.value;
    return choices.back().value;
}

// --- what a municipality's records look like ------------------------------------------

constexpr int kFirstSchoolYear = 2015;
constexpr int kSchoolYears = 5;
constexpr int kHomeCounty = 12;  // Cluj
constexpr int kTicketValue = 50;
// The income limit per family member that gives the right to the allowance, in lei.
constexpr int kIncomeLimit = 284;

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
const char* const kLogActions[] = {"ADĂUGARE CERERE ", "MODIFICARE CERERE ", "ADĂUGARE BENEFICIAR ",
                                   "EMITERE DISPOZIȚIE ", "LISTARE ANEXA 2, CEREREA "};

const Weighted kRequestStatuses[] = {
    {"FARA DISPOZITIE", 8}, {"ACORDARE", 12}, {"IN PLATA", 50}, {"SUSPENDAT", 10}, {"INCETAT", 20},
};
const Weighted kChildStatuses[] = {{"IN PLATA", 92}, {"SUSPENDAT", 4}, {"INCETAT", 4}};
const Weighted kFollowingDecisions[] = {{"ACORDARE", 70}, {"MODIFICARE", 30}};

const char* reasonFor(const std::string& type) {
    if (type == "STABILIRE")
        return "STABILIREA DREPTULUI LA STIMULENT EDUCAȚIONAL ACORDAT SUB FORMĂ DE TICHETE SOCIALE";
    if (type == "ACORDARE") return "ACORDAREA STIMULENTULUI EDUCAȚIONAL PENTRU LUNA CURENTĂ";
    if (type == "MODIFICARE") return "MODIFICAREA NUMĂRULUI DE BENEFICIARI AI STIMULENTULUI";
    if (type == "SUSPENDARE") return "SUSPENDAREA STIMULENTULUI: ABSENȚE NEMOTIVATE PESTE LIMITA ADMISĂ";
    return "ÎNCETAREA DREPTULUI: COPILUL NU MAI FRECVENTEAZĂ GRĂDINIȚA";
}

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

// The month a record refers to, as the attendance table writes it: "MM.yyyy".
std::string monthText(int year, int month) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%04d", month, year);
    return text;
}

const char* firstName(Random& random, bool male) { return male ? random.pick(kMaleNames) : random.pick(kFemaleNames); }

Day randomDay(Random& random, Day from, Day to) {
    return from + std::chrono::days{random.below((to - from).count() + 1)};
}

std::string digits(Random& random, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>('0' + random.below(10));
    return out;
}

// Births registered outside the home county get another county's code.
std::string randomCode(Random& random, Day birth, bool male) {
    const auto ymd = civil(birth);
    const int county = random.chance(85) ? kHomeCounty : random.between(1, 46);
    return personalNumericCode(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                               static_cast<int>(static_cast<unsigned>(ymd.day())), male, county,
                               random.between(1, 999));
}

// Spreads total items over groups, each between low and high, at random.
std::vector<int> spread(Random& random, std::size_t groups, std::int64_t total, int low, int high) {
    std::vector<int> counts(groups, low);
    if (groups == 0) return counts;
    const auto n = static_cast<std::int64_t>(groups);
    for (std::int64_t left = std::clamp<std::int64_t>(total - low * n, 0, (high - low) * n); left > 0;) {
        int& c = counts[static_cast<std::size_t>(random.below(n))];
        if (c < high) {
            ++c;
            --left;
        }
    }
    return counts;
}

struct Request {
    std::int64_t id;
    int year;
    const char* status;
    Day filed;
    std::string surname;
    int children;
};

struct Child {
    std::int64_t id;
    std::size_t request;
};

struct Decision {
    std::size_t request;
    std::string type;
    Day signedOn;
};

// --- writing --------------------------------------------------------------------------

// Large enough that the commit cost per row vanishes, small enough that one operation's
// journal and pending changes stay modest.
constexpr std::size_t kStepsPerOperation = 50000;

void inOperations(Database& db, std::size_t count, const std::function<void(std::size_t)>& step) {
    for (std::size_t first = 0; first < count; first += kStepsPerOperation)
        db.atomically([&] {
            for (std::size_t i = first; i < std::min(count, first + kStepsPerOperation); ++i) step(i);
        });
}

void insertRows(Database& db, const std::string& table, const std::vector<std::string>& columns, std::size_t count,
                const std::function<Row(std::size_t)>& rowAt) {
    std::string sql = "INSERT INTO " + table + " (";
    std::string marks;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", " : "") + columns[i];
        marks += i ? ", ?" : "?";
    }
    sql += ") VALUES (" + marks + ")";
    inOperations(db, count, [&](std::size_t i) { db.execute(sql, rowAt(i)); });
}

std::int64_t scaled(double base, double scale) { return std::max<std::int64_t>(1, std::llround(base * scale)); }

class Generator {
public:
    Generator(Database& db, double scale, const GenerationProgress& progress)
        : db_(db), scale_(scale), progress_(progress) {}

    void run() {
        timed("Cereri", [&] { return writeRequests(); });
        timed("Benef", [&] { return writeChildren(); });
        timed("Absente", [&] { return writeAttendance(); });
        timed("Dispozitii", [&] { return writeDecisions(); });
        timed("DispBenef", [&] {
            return db_.execute(
                "INSERT INTO DispBenef SELECT D.IDDISP, B.* FROM Dispozitii D JOIN Benef B ON B.IDCERERE = D.IDCERERE");
        });
        timed("CereriOld, BenefOld, AbsenteOld", [&] { return writeSnapshots(); });
        timed("Log", [&] { return writeLog(); });
        timed("delete 1%", [&] { return deleteSome(); });
    }

    std::int64_t deletedFrom(const std::string& table) const {
        const auto it = std::find_if(deleted_.begin(), deleted_.end(), [&](const auto& d) { return d.first == table; });
        return it == deleted_.end() ? 0 : it->second;
    }

private:
    void timed(const std::string& step, const std::function<std::int64_t()>& body) {
        const auto start = std::chrono::steady_clock::now();
        const std::int64_t rows = body();
        if (progress_)
            progress_(step, rows, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }

    std::int64_t writeRequests() {
        const auto count = static_cast<std::size_t>(scaled(25000, scale_));
        const auto childCount = std::max<std::int64_t>(scaled(40000, scale_), static_cast<std::int64_t>(count));
        const std::vector<int> children = spread(random_, count, childCount, 1, 4);
        int numberInYear[kSchoolYears] = {};
        for (std::size_t i = 0; i < count; ++i) {
            // Identifiers grow with time: the requests of a year come after those of the year before.
            const int yearIndex = static_cast<int>(i * kSchoolYears / count);
            const int year = kFirstSchoolYear + yearIndex;
            requests_.push_back({static_cast<std::int64_t>(i + 1), year, pickWeighted(random_, kRequestStatuses),
                                 randomDay(random_, dayOf(year, 9, 1), dayOf(year, 12, 20)), random_.pick(kSurnames),
                                 children[i]});
            ++numberInYear[yearIndex];
            requestNumbers_.push_back(numberInYear[yearIndex]);
        }
        insertRows(db_, "Cereri",
                   {"IDCERERE", "ANSCOLAR", "STATUT",  "NRC",     "DATAC",    "VALTIC",   "NRMEMBRI", "NRBENEF",
                    "NRBENEFP", "TVENIT",   "VENITM",  "TAJUTOR", "TAJUTORP", "DISPSUSP", "NUMES",    "PRENUMES",
                    "CNPS",     "BITIP",    "BISERIA", "BINR",    "STRADAS",  "STRNRS",   "BLOCS",    "SCARAS",
                    "ETAJS",    "APTS",     "LOCS",    "JUDS",    "TELS",     "BENEF"},
                   count, [&](std::size_t i) { return requestRow(i); });
        return static_cast<std::int64_t>(count);
    }

    Row requestRow(std::size_t i) {
        const Request& r = requests_[i];
        const std::string status = r.status;
        // A few requests declare a child that was never entered: the completeness check
        // of an establishment decision exists to find them.
        const int declared = r.children + (random_.chance(3) ? 1 : 0);
        const int paid = status == "IN PLATA" ? r.children : 0;
        const int members = random_.between(1, 2) + r.children + static_cast<int>(random_.below(2));
        const int income = random_.between(150, kIncomeLimit * members);
        const double perMember = std::round(100.0 * income / members) / 100.0;
        const bool mother = random_.chance(85);
        const Day birth = randomDay(random_, dayOf(1970, 1, 1), dayOf(1995, 12, 31));
        const bool block = random_.chance(60);
        return Params{r.id,
                      r.year,
                      status,
                      requestNumbers_[i],
                      iso(r.filed),
                      kTicketValue,
                      members,
                      declared,
                      paid,
                      income,
                      perMember,
                      declared * kTicketValue,
                      paid * kTicketValue,
                      status == "SUSPENDAT" ? "D" : "N",
                      r.surname,
                      firstName(random_, !mother),
                      randomCode(random_, birth, !mother),
                      "CI",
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
                      "DA"};
    }

    std::int64_t writeChildren() {
        for (std::size_t r = 0; r < requests_.size(); ++r)
            for (int c = 0; c < requests_[r].children; ++c)
                children_.push_back({static_cast<std::int64_t>(children_.size() + 1), r});
        insertRows(db_, "Benef", {"IDCERERE", "IDBENEF", "STATUTB", "NUMEB", "PRENUMEB", "CNPB", "GRADINITA"},
                   children_.size(), [&](std::size_t i) { return childRow(children_[i]); });
        return static_cast<std::int64_t>(children_.size());
    }

    Row childRow(const Child& child) {
        const Request& r = requests_[child.request];
        const std::string requestStatus = r.status;
        const char* status = requestStatus == "INCETAT" || requestStatus == "SUSPENDAT"
                                 ? r.status
                                 : pickWeighted(random_, kChildStatuses);
        // Children in kindergarten that year are three to six years old.
        const Day birth =
            randomDay(random_, dayOf(std::max(2010, r.year - 5), 1, 1), dayOf(std::min(2016, r.year - 3), 12, 31));
        const bool boy = random_.chance(50);
        const char* kind = random_.chance(80) ? "P.P." : "P.N.";
        return Params{r.id,
                      child.id,
                      status,
                      random_.chance(90) ? r.surname : std::string(random_.pick(kSurnames)),
                      firstName(random_, boy),
                      randomCode(random_, birth, boy),
                      std::string("GRĂDINIȚA CU ") + kind + " NR. " + std::to_string(random_.between(1, 60))};
    }

    std::int64_t writeAttendance() {
        struct Slot {
            std::size_t child;
            int month;  // 0 = September of the school year
        };
        std::vector<Slot> slots;
        const std::vector<int> months = spread(random_, children_.size(), scaled(300000, scale_), 0, 10);
        for (std::size_t c = 0; c < children_.size(); ++c)
            for (int m = 0; m < months[c]; ++m) slots.push_back({c, m});
        insertRows(db_, "Absente",
                   {"IDABS", "IDCERERE", "IDBENEF", "LUNA", "ZILEACTIV", "ABSNEMOTIV", "ABSMOTIV", "ABSMED", "GRAV"},
                   slots.size(), [&](std::size_t i) {
                       const Child& child = children_[slots[i].child];
                       const Request& r = requests_[child.request];
                       const int month = 9 + slots[i].month;
                       return Params{static_cast<std::int64_t>(i + 1),
                                     r.id,
                                     child.id,
                                     monthText(r.year + (month > 12 ? 1 : 0), (month - 1) % 12 + 1),
                                     random_.between(15, 22),
                                     random_.chance(70) ? 0 : random_.between(1, 4),
                                     random_.chance(60) ? 0 : random_.between(1, 6),
                                     random_.chance(80) ? 0 : random_.between(1, 5),
                                     random_.chance(3) ? 1 : 0};
                   });
        return static_cast<std::int64_t>(slots.size());
    }

    std::int64_t writeDecisions() {
        // A request still waiting for its decision has none.
        std::vector<std::size_t> decided;
        for (std::size_t r = 0; r < requests_.size(); ++r)
            if (std::string(requests_[r].status) != "FARA DISPOZITIE") decided.push_back(r);
        const std::vector<int> perRequest = spread(random_, decided.size(), scaled(250000, scale_), 1, 24);
        for (std::size_t k = 0; k < decided.size(); ++k) {
            const Request& r = requests_[decided[k]];
            const std::string status = r.status;
            for (int j = 0; j < perRequest[k]; ++j) {
                std::string type = j == 0 ? "STABILIRE" : pickWeighted(random_, kFollowingDecisions);
                if (j > 0 && j == perRequest[k] - 1 && status == "SUSPENDAT") type = "SUSPENDARE";
                if (j > 0 && j == perRequest[k] - 1 && status == "INCETAT") type = "INCETARE";
                decisions_.push_back({decided[k], type, r.filed + std::chrono::days{7 + 12 * j + random_.below(5)}});
            }
        }
        int numberInYear[kSchoolYears] = {};
        insertRows(db_, "Dispozitii",
                   {"IDDISP", "IDCERERE", "NRD", "DATAD", "TIPD", "NRTIC", "STARTDATA", "VALOARE", "MOTIV", "REFERAT"},
                   decisions_.size(), [&](std::size_t i) {
                       const Decision& d = decisions_[i];
                       const Request& r = requests_[d.request];
                       const int number = ++numberInYear[r.year - kFirstSchoolYear];
                       const auto ymd = civil(d.signedOn);
                       const Day start{(ymd.year() / ymd.month() + std::chrono::months{1}) / 1};
                       const bool paying = d.type != "SUSPENDARE" && d.type != "INCETARE";
                       char referat[32];
                       std::snprintf(referat, sizeof referat, "REF. %d/%s", number, iso(d.signedOn).c_str());
                       return Params{static_cast<std::int64_t>(i + 1),
                                     r.id,
                                     number,
                                     iso(d.signedOn),
                                     d.type,
                                     r.children,
                                     iso(start),
                                     paying ? r.children * kTicketValue : 0,
                                     reasonFor(d.type),
                                     referat};
                   });
        return static_cast<std::int64_t>(decisions_.size());
    }

    // Each modification decision of a sample keeps the request, its children and their
    // attendance of that month as they were, the way the records window does.
    std::int64_t writeSnapshots() {
        std::vector<std::size_t> modifications;
        for (std::size_t i = 0; i < decisions_.size(); ++i)
            if (decisions_[i].type == "MODIFICARE") modifications.push_back(i);
        const auto every =
            std::max<std::size_t>(1, modifications.size() / static_cast<std::size_t>(scaled(5000, scale_)));
        std::int64_t rows = 0;
        inOperations(db_, modifications.size() / every, [&](std::size_t k) {
            const std::size_t i = modifications[k * every];
            const Decision& d = decisions_[i];
            const std::int64_t decision = static_cast<std::int64_t>(i + 1);
            const std::int64_t request = requests_[d.request].id;
            const auto ymd = civil(d.signedOn);
            rows += db_.execute("INSERT INTO CereriOld SELECT ?, * FROM Cereri WHERE IDCERERE = ?",
                                Params{decision, request});
            rows += db_.execute("INSERT INTO BenefOld SELECT ?, * FROM Benef WHERE IDCERERE = ?",
                                Params{decision, request});
            rows += db_.execute(
                "INSERT INTO AbsenteOld SELECT ?, * FROM Absente WHERE IDCERERE = ? AND LUNA = ?",
                Params{decision, request,
                       monthText(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())))});
        });
        return rows;
    }

    std::int64_t writeLog() {
        const auto count = static_cast<std::size_t>(scaled(20000, scale_));
        const Day first = dayOf(kFirstSchoolYear, 9, 1);
        const auto span = (dayOf(kFirstSchoolYear + kSchoolYears, 6, 30) - first).count();
        insertRows(db_, "Log", {"IDLOG", "DATAL", "ORA", "ACTIUNE", "UTILIZATOR"}, count, [&](std::size_t i) {
            const int hour = random_.between(8, 16);
            const int minute = random_.between(0, 59);
            const int second = random_.between(0, 59);
            char time[16];
            std::snprintf(time, sizeof time, "%02d:%02d:%02d", hour, minute, second);
            const auto day =
                first + std::chrono::days{static_cast<std::int64_t>(i) * span / static_cast<std::int64_t>(count)};
            return Params{
                static_cast<std::int64_t>(i + 1), iso(day), time,
                random_.pick(kLogActions) + std::to_string(random_.between(1, static_cast<int>(requests_.size()))),
                random_.pick(kUsers)};
        });
        return static_cast<std::int64_t>(count);
    }

    // Requests removed by hand take their children, attendance and decisions with them;
    // the log loses its own rows. Pack then has about 1% of every table to remove.
    std::int64_t deleteSome() {
        std::int64_t total = 0;
        db_.atomically([&] {
            for (const std::string& table : schema::tableList()) {
                const auto& columns = schema::definitionOf(table).columns;
                const bool perRequest =
                    std::any_of(columns.begin(), columns.end(), [](const auto& c) { return c.first == "IDCERERE"; });
                const std::string key = perRequest ? "IDCERERE" : columns.front().first;
                const std::int64_t n = db_.execute("DELETE FROM " + table + " WHERE " + key + " % 100 = 0");
                deleted_.emplace_back(table, n);
                total += n;
            }
        });
        return total;
    }

    Database& db_;
    double scale_;
    const GenerationProgress& progress_;
    Random random_{20170901};
    std::vector<Request> requests_;
    std::vector<int> requestNumbers_;
    std::vector<Child> children_;
    std::vector<Decision> decisions_;
    std::vector<std::pair<std::string, std::int64_t>> deleted_;
};

}  // namespace

std::string personalNumericCode(int year, int month, int day, bool male, int county, int serial) {
    const int sex = year < 2000 ? (male ? 1 : 2) : (male ? 5 : 6);
    char text[32];
    std::snprintf(text, sizeof text, "%d%02d%02d%02d%02d%03d", sex, year % 100, month, day, county, serial);
    static constexpr char kKey[] = "279146358279";
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (text[i] - '0') * (kKey[i] - '0');
    const int control = sum % 11 == 10 ? 1 : sum % 11;
    return std::string(text, 12) + static_cast<char>('0' + control);
}

std::vector<TableCount> generateFolder(const std::string& folder, double scale, const GenerationProgress& progress) {
    if (!(scale > 0)) throw std::invalid_argument("the scale must be a positive number");
    fs::create_directories(folder);
    Database db(folder);
    for (const std::string& table : schema::tableList())
        if (db.hasTable(table)) throw std::runtime_error(folder + " already holds table " + table);
    schema::CreateTables(db);
    Generator generator(db, scale, progress);
    generator.run();
    std::vector<TableCount> counts;
    for (const std::string& table : schema::tableList()) {
        const auto live = db.query("SELECT COUNT(*) FROM " + table).rows.at(0).at(0).integer;
        counts.push_back({table, live, generator.deletedFrom(table)});
    }
    return counts;
}

std::uintmax_t tableFilesSize(const std::string& folder) {
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (entry.is_regular_file() && extension == ".dbf") total += entry.file_size();
    }
    return total;
}

ScratchFolder::ScratchFolder(const std::string& name) {
    std::string pattern = (fs::temp_directory_path() / (name + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void ScratchFolder::copyFilesOf(const std::string& source) const {
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(path_) / entry.path().filename());
}

void ScratchFolder::flushToDisk() const {
    std::vector<fs::path> paths{path_};
    for (const auto& entry : fs::directory_iterator(path_)) paths.push_back(entry.path());
    for (const fs::path& p : paths) {
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::fsync(fd);
        ::close(fd);
    }
}

std::string largeFolderArgument(int argc, char** argv) {
    if (argc > 1) return argv[1];
    const char* fromEnvironment = std::getenv("ZARNIC_BENCH_DIR");
    return fromEnvironment && *fromEnvironment ? fromEnvironment : "/tmp/zarnic-bench";
}

std::string shellQuote(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace zarnic::bench
