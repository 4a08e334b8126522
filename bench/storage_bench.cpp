// zarnic-bench-storage: the storage engine against native SQLite, on the same rows and the
// same statement text. See README.md for what each figure means.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "NativeDatabase.h"
#include "core/services/Schema.h"
#include "storage/Database.h"

namespace {

using zarnic::bench::Params;
using zarnic::storage::Database;
using zarnic::storage::Value;
using Row = std::vector<Value>;
using RowSink = std::function<void(const Row&)>;
using Clock = std::chrono::steady_clock;

constexpr double kMiB = 1024.0 * 1024.0;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// --- the two sides ----------------------------------------------------------------------

// What a workload asks of a SQL engine. Both sides hand every row over as Values through
// the same kind of callback, so the figures compare what lies beneath the statements, not
// two row interfaces.
class Backend {
public:
    virtual ~Backend() = default;
    virtual void forEachRow(const std::string& sql, const Row& params, const RowSink& onRow) = 0;
    virtual void execute(const std::string& sql, const Row& params) = 0;
    virtual void atomically(const std::function<void()>& operation) = 0;
};

class EngineBackend final : public Backend {
public:
    explicit EngineBackend(Database& db) : db_(db) {}
    void forEachRow(const std::string& sql, const Row& params, const RowSink& onRow) override {
        db_.forEachRow(sql, params, nullptr, onRow);
    }
    void execute(const std::string& sql, const Row& params) override { db_.execute(sql, params); }
    void atomically(const std::function<void()>& operation) override { db_.atomically(operation); }

private:
    Database& db_;
};

class NativeBackend final : public Backend {
public:
    explicit NativeBackend(std::unique_ptr<zarnic::bench::NativeDatabase> native) : native_(std::move(native)) {}
    // Every table of the list, as the engine holds it. withIndexes adds an index on every
    // column the workloads look rows up by.
    void loadFrom(Database& engine, bool withIndexes) {
        native_->copyTables(engine, zarnic::schema::tableList(),
                            withIndexes ? std::vector<std::string>{"IDCERERE", "ANSCOLAR"} : std::vector<std::string>{});
    }
    void forEachRow(const std::string& sql, const Row& params, const RowSink& onRow) override {
        native_->forEachRow(sql, params, onRow);
    }
    void execute(const std::string& sql, const Row& params) override { native_->execute(sql, params); }
    void atomically(const std::function<void()>& operation) override { native_->atomically(operation); }

private:
    std::unique_ptr<zarnic::bench::NativeDatabase> native_;
};

// --- results ----------------------------------------------------------------------------

// Order-independent digest of a result (equal rows may come in any order when the sort
// keys tie). An integral real hashes as the integer: native NUMERIC columns keep 132.00
// as 132, where the engine hands back a real.
struct Digest {
    std::int64_t rows = 0;
    std::uint64_t sum = 0;

    static std::uint64_t mix(std::uint64_t h, std::uint64_t x) {
        h ^= x + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        return h;
    }
    static std::uint64_t hashOf(const Value& v) {
        switch (v.kind) {
            case Value::Kind::Null: return 0x6E756C6Cull;
            case Value::Kind::Integer: return static_cast<std::uint64_t>(v.integer);
            case Value::Kind::Real: {
                if (static_cast<double>(static_cast<std::int64_t>(v.real)) == v.real)
                    return static_cast<std::uint64_t>(static_cast<std::int64_t>(v.real));
                std::uint64_t bits = 0;
                std::memcpy(&bits, &v.real, sizeof bits);
                return bits;
            }
            case Value::Kind::Text:
            case Value::Kind::Blob: {
                std::uint64_t h = 1469598103934665603ull;
                for (const char c : v.text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
                return h;
            }
        }
        return 0;
    }
    void add(const Row& row) {
        std::uint64_t h = 0;
        for (const Value& v : row) h = mix(h, hashOf(v));
        sum += h * 0xBF58476D1CE4E5B9ull;
        ++rows;
    }
    bool operator==(const Digest&) const = default;
};

// --- the workloads ----------------------------------------------------------------------

struct Read {
    std::string name;
    std::string sql;
    Row params;
};

std::vector<Read> reads() {
    const int year = zarnic::bench::kBenchSchoolYear;
    return {
        {"BM_ListRequests", "SELECT * FROM Cereri WHERE ANSCOLAR=? ORDER BY NUMES, PRENUMES", Params{year}},
        {"BM_ListChildren", "SELECT B.* FROM Benef B JOIN Cereri C ON B.IDCERERE=C.IDCERERE WHERE C.ANSCOLAR=?",
         Params{year}},
        {"BM_ListAttendance",
         "SELECT A.* FROM Absente A JOIN Cereri C ON A.IDCERERE=C.IDCERERE WHERE C.ANSCOLAR=? ORDER BY A.IDBENEF, "
         "A.LUNA",
         Params{year}},
        {"BM_ListDecisions",
         "SELECT D.* FROM Dispozitii D JOIN Cereri C ON D.IDCERERE=C.IDCERERE WHERE C.ANSCOLAR=? ORDER BY D.IDDISP "
         "DESC",
         Params{year}},
        {"BM_ChildSearch",
         "SELECT B.IDBENEF, B.NUMEB, B.PRENUMEB, B.CNPB, B.STATUTB, C.NRC, C.NUMES, C.PRENUMES, C.STATUT FROM Benef B, "
         "Cereri C WHERE B.IDCERERE=C.IDCERERE AND C.ANSCOLAR=? ORDER BY B.NUMEB, B.PRENUMEB",
         Params{year}},
        {"BM_CompletenessCheck",
         "SELECT C.IDCERERE, C.NRBENEF, COUNT(B.IDBENEF) AS N FROM Cereri C LEFT JOIN Benef B ON B.IDCERERE=C.IDCERERE "
         "WHERE C.ANSCOLAR=? AND C.STATUT=? GROUP BY C.IDCERERE, C.NRBENEF HAVING COUNT(B.IDBENEF) <> C.NRBENEF",
         Params{year, "FARA DISPOZITIE"}},
    };
}

Digest digestOf(Backend& backend, const Read& read) {
    Digest digest;
    backend.forEachRow(read.sql, read.params, [&](const Row& row) { digest.add(row); });
    return digest;
}

struct NextIds {
    std::int64_t child = 0;
    std::int64_t decision = 0;
    std::int64_t log = 0;
};

std::int64_t nextId(Backend& backend, const std::string& column, const std::string& table) {
    std::int64_t last = 0;
    backend.forEachRow("SELECT MAX(" + column + ") FROM " + table, {},
                       [&](const Row& row) { last = row.at(0).integer; });
    return last + 1;
}

// Adding a child to a request in payment, as the records window does it: the request, its
// children and their attendance are kept as they were, the child goes in, the request's totals
// follow, a modification decision records the voucher added with the children as they now
// stand, and the log says who did it.
void recordsOperation(Backend& b, std::int64_t request, NextIds& next) {
    static const std::string childCode = zarnic::bench::personalNumericCode(2014, 5, 12, false, 12, 501);
    const std::int64_t child = next.child++;
    const std::int64_t decision = next.decision++;
    const std::int64_t log = next.log++;
    b.atomically([&] {
        b.execute("INSERT INTO CereriOld SELECT ?, * FROM Cereri WHERE IDCERERE=?", Params{decision, request});
        b.execute("INSERT INTO BenefOld SELECT ?, B.* FROM Benef B WHERE IDCERERE=?", Params{decision, request});
        b.execute("INSERT INTO AbsenteOld SELECT ?, A.* FROM Absente A WHERE IDCERERE=?", Params{decision, request});
        Row voucher;
        b.forEachRow("SELECT VALTIC FROM Cereri WHERE IDCERERE=?", Params{request}, [&](const Row& r) { voucher = r; });
        b.execute(
            "INSERT INTO Dispozitii (IDDISP, IDCERERE, NRD, DATAD, TIPD, NRTIC, STARTDATA, VALOARE, MOTIV, REFERAT) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            Params{decision, request, decision, "2018-01-15", "MODIFICARE", 1, "2018-01-15", voucher.at(0), "", "/"});
        b.execute(
            "INSERT INTO Benef (IDCERERE, IDBENEF, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA) VALUES (?, ?, ?, ?, ?, "
            "?, ?)",
            Params{request, child, "IN PLATA", "POPESCU", "ILINCA", childCode, "GRĂDINIȚA CU P.P. NR. 7"});
        b.execute(
            "UPDATE Cereri SET NRBENEF=NRBENEF+1, NRBENEFP=NRBENEFP+1, TAJUTOR=TAJUTOR+VALTIC, TAJUTORP=TAJUTORP+VALTIC "
            "WHERE IDCERERE=?",
            Params{request});
        b.execute("INSERT INTO DispBenef SELECT ?, B.* FROM Benef B WHERE B.IDCERERE=?", Params{decision, request});
        b.execute(
            "INSERT INTO Log (IDLOG, DATAL, ORA, ACTIUNE, UTILIZATOR) VALUES (?, ?, ?, ?, ?)",
            Params{log, "2018-01-15", "10:30:00", "MODIFICARE DISPOZIȚIE " + std::to_string(decision), "OPERATOR1"});
    });
}

// --- the process --------------------------------------------------------------------------

// Resident memory of the process: the second field of /proc/self/statm, in pages.
std::int64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Resident memory that body leaves held. Freed memory goes back to the system before
// each reading: before, or body would reuse it unseen; after, so that what body only
// used for a while (sorting, result rows) is not counted.
std::int64_t residentGrowth(const std::function<void()>& body) {
    malloc_trim(0);
    const std::int64_t before = residentBytes();
    body();
    malloc_trim(0);
    return residentBytes() - before;
}

// Fills the folder the benchmarks run on. They change it (the records operation writes, pack
// removes rows), so ZARNIC_BENCH_DIR is copied, never used in place; without it a folder is
// generated at scale 1.
void fillWorkFolder(const zarnic::bench::ScratchFolder& folder) {
    const auto start = Clock::now();
    if (const char* source = std::getenv("ZARNIC_BENCH_DIR"); source && *source) {
        folder.copyFilesOf(source);
        std::fprintf(stderr, "setup: copied %s to %s in %.2f s\n", source, folder.path().c_str(), secondsSince(start));
    } else {
        zarnic::bench::generateFolder(folder.path(), 1.0);
        std::fprintf(stderr, "setup: generated a scale-1 folder in %s in %.2f s\n", folder.path().c_str(),
                     secondsSince(start));
    }
    folder.flushToDisk();
}

// A statement one side rejects ends that benchmark with its message, not the whole run.
void guarded(benchmark::State& state, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

struct Variant {
    std::string name;
    Backend* backend;
    std::int64_t residentBytes;  // held once it has loaded its tables
};

class Suite {
public:
    explicit Suite(const std::string& folder) : folder_(folder), filesBytes_(zarnic::bench::tableFilesSize(folder)) {
        // Loading every table and running every read once is what the engine holds after
        // the records window has shown a year; it also warms every cache before timing.
        std::vector<Digest> expected;
        const std::int64_t engineBytes = residentGrowth([&] {
            const auto start = Clock::now();
            db_ = std::make_unique<Database>(folder);
            for (const std::string& table : zarnic::schema::tableList()) db_->query("SELECT COUNT(*) FROM " + table);
            std::fprintf(stderr, "setup: engine opened the folder and loaded every table in %.2f s\n",
                         secondsSince(start));
            engine_ = std::make_unique<EngineBackend>(*db_);
            for (const Read& read : reads_) expected.push_back(digestOf(*engine_, read));
        });
        variants_.push_back({"engine", engine_.get(), engineBytes});
        for (const bool indexed : {false, true}) {
            natives_.push_back(std::make_unique<NativeBackend>(std::make_unique<zarnic::bench::NativeDatabase>()));
            NativeBackend& native = *natives_.back();
            const auto start = Clock::now();
            const std::int64_t bytes = residentGrowth([&] { native.loadFrom(*db_, indexed); });
            const std::string name = indexed ? "native_indexed" : "native";
            std::fprintf(stderr, "setup: %s loaded in %.2f s\n", name.c_str(), secondsSince(start));
            variants_.push_back({name, &native, bytes});
        }
        // The writing workloads also run on a file that commits as durably as the engine does.
        writers_ = variants_;
        natives_.push_back(std::make_unique<NativeBackend>(
            zarnic::bench::NativeDatabase::durableFile(folder + "/native_durable.sqlite")));
        natives_.back()->loadFrom(*db_, true);
        writers_.push_back({"native_durable", natives_.back().get(), 0});
        for (std::size_t r = 0; r < reads_.size(); ++r) {
            std::string verdict = "all agree";
            for (const Variant& v : variants_)
                if (!(digestOf(*v.backend, reads_[r]) == expected[r])) verdict = "DIFFERENT RESULTS from " + v.name;
            std::fprintf(stderr, "check: %s: %lld rows, %s\n", reads_[r].name.c_str(),
                         static_cast<long long>(expected[r].rows), verdict.c_str());
        }
        db_->forEachRow("SELECT IDCERERE FROM Cereri WHERE ANSCOLAR=? AND STATUT=?",
                        Params{zarnic::bench::kBenchSchoolYear, "ACORDARE"}, nullptr,
                        [&](const Row& row) { requestsInPayment_.push_back(row.at(0).integer); });
        if (requestsInPayment_.empty())
            throw std::runtime_error("the folder has no request in payment for the benchmark year");
    }

    // Registration order is run order: the reads first, while all sides hold the same
    // rows, then the writes, and pack last, since it drops the engine's cached tables.
    void registerAll() {
        for (const Read& read : reads_)
            for (const Variant& v : variants_)
                benchmark::RegisterBenchmark(
                    (read.name + "/" + v.name).c_str(),
                    [&read, v](benchmark::State& state) { guarded(state, [&] { runRead(state, *v.backend, read); }); })
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
        for (const Variant& v : variants_)
            benchmark::RegisterBenchmark(("BM_Memory/" + v.name).c_str(), [this, v](benchmark::State& state) {
                reportMemory(state, v);
            })->Iterations(1);
        for (const Variant& v : writers_)
            benchmark::RegisterBenchmark(("BM_RecordsOperation/" + v.name).c_str(),
                                         [this, v](benchmark::State& state) {
                                             guarded(state, [&] { runRecordsOperations(state, *v.backend); });
                                         })
                ->Repetitions(5)
                ->ReportAggregatesOnly(true)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PackAllTables/engine",
                                     [this](benchmark::State& state) { guarded(state, [&] { runPack(state); }); })
            ->Iterations(3)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }

private:
    static void runRead(benchmark::State& state, Backend& backend, const Read& read) {
        Digest digest;
        for (auto _ : state) {
            digest = digestOf(backend, read);
            benchmark::DoNotOptimize(digest.sum);
        }
        state.counters["rows"] = static_cast<double>(digest.rows);
    }

    void reportMemory(benchmark::State& state, const Variant& v) const {
        for (auto _ : state) {
        }
        state.counters["rss_mib"] = static_cast<double>(v.residentBytes) / kMiB;
        state.counters["files_mib"] = static_cast<double>(filesBytes_) / kMiB;
        state.counters["rss_over_files"] = static_cast<double>(v.residentBytes) / static_cast<double>(filesBytes_);
    }

    void runRecordsOperations(benchmark::State& state, Backend& backend) {
        NextIds next{nextId(backend, "IDBENEF", "Benef"), nextId(backend, "IDDISP", "Dispozitii"),
                     nextId(backend, "IDLOG", "Log")};
        std::vector<double> seconds;
        std::size_t turn = 0;
        for (auto _ : state) {
            const auto start = Clock::now();
            recordsOperation(backend, requestsInPayment_[turn++ % requestsInPayment_.size()], next);
            seconds.push_back(secondsSince(start));
        }
        const auto middle = seconds.begin() + static_cast<std::ptrdiff_t>(seconds.size() / 2);
        std::nth_element(seconds.begin(), middle, seconds.end());
        state.counters["op_median_ms"] = *middle * 1000.0;
    }

    void runPack(benchmark::State& state) {
        std::int64_t removed = 0;
        for (auto _ : state) {
            state.PauseTiming();
            db_->atomically([&] {
                for (const std::string& table : zarnic::schema::tableList())
                    removed += db_->execute("DELETE FROM " + table + " WHERE rowid % 100 = 0");
            });
            state.ResumeTiming();
            std::vector<Database::PackRequest> requests;
            for (const std::string& table : zarnic::schema::tableList()) requests.push_back({table, {}});
            for (const Database::PackOutcome& outcome : db_->packTables(requests))
                if (!outcome.failure.empty()) state.SkipWithError(outcome.failure.c_str());
        }
        state.counters["rows_removed"] =
            benchmark::Counter(static_cast<double>(removed), benchmark::Counter::kAvgIterations);
        state.counters["files_mib"] = static_cast<double>(zarnic::bench::tableFilesSize(folder_)) / kMiB;
    }

    std::string folder_;
    std::uintmax_t filesBytes_;
    const std::vector<Read> reads_ = reads();
    std::unique_ptr<Database> db_;
    std::unique_ptr<EngineBackend> engine_;
    std::vector<std::unique_ptr<NativeBackend>> natives_;
    std::vector<Variant> variants_;  // what the reads and the memory figure compare
    std::vector<Variant> writers_;   // the same and native_durable, for the writing workloads
    std::vector<std::int64_t> requestsInPayment_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        const zarnic::bench::ScratchFolder folder("zarnic-bench-run");
        fillWorkFolder(folder);
        Suite suite(folder.path());
        suite.registerAll();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarnic-bench-storage: %s\n", e.what());
        return 1;
    }
    return 0;
}
