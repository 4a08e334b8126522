// zarnic-bench-reports: report-shaped statements (joins filtered on year, month, status and
// kindergarten, grouping with HAVING, the children of one decision, ordered lists) on a large
// data folder, against the sqlite3 shell on native SQLite files holding the same rows, one with
// no index added and one with an index on each key column, in the same run. See README.md for
// what each figure means.
//
//   zarnic-bench-reports [FOLDER] [RUNS]   (FOLDER: default ZARNIC_BENCH_DIR or /tmp/zarnic-bench,
//                                           made by zarnic-bench-generate; RUNS: default 5)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "NativeDatabase.h"
#include "storage/Database.h"

namespace {

namespace fs = std::filesystem;
using zarnic::storage::Database;
using zarnic::storage::Value;
using Clock = std::chrono::steady_clock;
using zarnic::bench::median;
using zarnic::bench::shellQuote;
namespace bench = zarnic::bench;

// Declared noreturn because callers carry on as if their check had held. The message goes to
// stderr, so the table on stdout stays free of it.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "zarnic-bench-reports: %s\n", why.c_str());
    std::exit(1);
}

// Builds an SQL text literal, doubling each apostrophe so that it cannot end the literal early:
// D'ARC becomes 'D''ARC'. The statements need literals because the same text is handed to command
// lines and a script, where no parameters are bound.
std::string sqlText(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Wall-clock milliseconds of a command line run to its end; its standard output goes to output.
double timedCommandMs(const std::string& command, const std::string& output) {
    const auto start = Clock::now();
    // The redirection is appended last, so a command may already carry its own input redirection,
    // as the one from shellWarmMs does. The time therefore includes starting the process and
    // writing its rows to the file.
    const int status = std::system((command + " > " + shellQuote(output)).c_str());
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (status != 0) fail("failed: " + command);
    return ms;
}

// Sorting lets two outputs be compared whatever order their rows came in, since a statement
// without ORDER BY promises none. Duplicate rows are kept and so must match in number. The first
// skip lines are dropped before sorting; a file that cannot be opened gives an empty list.
std::vector<std::string> sortedLines(const std::string& path, std::size_t skip) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (skip > 0) --skip;
        else lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The shell's own timer for the statement run `runs` times after a first run in the same
// process: the warm figure of the sqlite3 side.
std::vector<double> shellWarmMs(const std::string& nativeFile, const std::string& sql, int runs,
                                const std::string& scratch) {
    const std::string script = scratch + "/warm.sql";
    {
        // The inner block closes the script, and so flushes it, before the shell reads it.
        std::ofstream out(script);
        out << ".timer on\n";
        // The bound is inclusive to leave room for the first, unmeasured run: with runs at 5 the
        // script holds six copies.
        for (int i = 0; i <= runs; ++i) out << sql << ";\n";
    }
    const std::string output = scratch + "/warm.out";
    timedCommandMs("sqlite3 -batch " + shellQuote(nativeFile) + " < " + shellQuote(script), output);
    std::vector<double> ms;
    std::ifstream in(output);
    // The statement's rows and the timer's lines share this output, so only lines with the timer's
    // prefix count. The prefix is 15 characters long, and stod stops at the space after the
    // number: "Run Time: real 0.012 user ..." gives 12.0 ms.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Run Time: real ", 0) == 0) ms.push_back(std::stod(line.substr(15)) * 1000.0);
    // Checked before the erase below, which needs at least one element.
    if (ms.size() != static_cast<std::size_t>(runs) + 1) fail("the sqlite3 shell's timer gave no figures");
    ms.erase(ms.begin());
    return ms;
}

struct Statement {
    std::string name;
    std::string sql;
};

// The columns the statements join and filter on: what a native copy kept for reports would index.
const std::vector<std::string> kKeyColumns = {"IDCERERE", "IDBENEF", "IDDISP", "ANSCOLAR"};

// The figures of one side, cold and warm, in milliseconds; the engine's cold runs also without
// the indexes kept by the run before (first).
struct Side {
    std::string file;  // the native file; empty for the engine
    std::vector<double> cold, warm, first;
};

// Picks the heaviest parameters from the data itself and writes them into the text, so both sides
// run identical statements. On an empty result at() throws, which main reports through fail.
std::vector<Statement> statements(Database& db) {
    const int year = zarnic::bench::kBenchSchoolYear;
    const std::string y = std::to_string(year);
    // March belongs to the second calendar year of a school year: for 2017 this gives '03.2018',
    // quotes included.
    const std::string march = "'03." + std::to_string(year + 1) + "'";
    // The year's busiest kindergarten and the decision with the longest child list.
    const std::string kindergarten =
        db.query("SELECT B.GRADINITA FROM Benef B JOIN Cereri C ON C.IDCERERE = B.IDCERERE WHERE C.ANSCOLAR = ? "
                 "GROUP BY B.GRADINITA ORDER BY COUNT(*) DESC LIMIT 1",
                 {Value::of(year)})
            .rows.at(0).at(0).text;
    // Taken with toText because the id is written into the statement without quotes.
    const std::string decision =
        db.query("SELECT IDDISP FROM DispBenef GROUP BY IDDISP ORDER BY COUNT(*) DESC LIMIT 1").rows.at(0).at(0).toText();
    return {
        {"attendance of a month, year's requests, HAVING",
         "SELECT B.IDCERERE, COUNT(*) FROM Absente A JOIN Cereri B ON A.IDCERERE = B.IDCERERE WHERE B.ANSCOLAR = " + y +
             " AND A.LUNA = " + march + " GROUP BY B.IDCERERE HAVING COUNT(*) > 1"},
        {"decision children x decisions x requests: status, kind, year",
         "SELECT C.NRC, C.NUMES, B.NUMEB, D.NRD FROM DispBenef B JOIN Dispozitii D ON D.IDDISP = B.IDDISP AND "
         "D.IDCERERE = B.IDCERERE JOIN Cereri C ON C.IDCERERE = B.IDCERERE WHERE B.STATUTB = 'IN PLATA' AND "
         "D.TIPD = 'ACORDARE' AND C.ANSCOLAR = " + y},
        {"children of a kindergarten in payment, year, ordered",
         "SELECT C.NRC, B.NUMEB, B.PRENUMEB, B.CNPB FROM Benef B JOIN Cereri C ON C.IDCERERE = B.IDCERERE WHERE "
         "C.ANSCOLAR = " + y + " AND B.STATUTB = 'IN PLATA' AND B.GRADINITA = " + sqlText(kindergarten) +
             " ORDER BY B.NUMEB, B.PRENUMEB, B.CNPB"},
        {"children, requests and decisions of one decision",
         "SELECT C.NRC, C.NUMES, B.NUMEB, B.CNPB, D.NRD FROM DispBenef B JOIN Cereri C ON C.IDCERERE = B.IDCERERE "
         "JOIN Dispozitii D ON D.IDDISP = B.IDDISP AND D.IDCERERE = B.IDCERERE WHERE B.IDDISP = " + decision +
             " ORDER BY C.NRC, B.CNPB"},
        {"attendance list of a month with child and request, ordered",
         "SELECT C.NRC, B.NUMEB, B.PRENUMEB, A.ZILEACTIV, A.ABSNEMOTIV FROM Absente A JOIN Benef B ON B.IDBENEF = "
         "A.IDBENEF AND B.IDCERERE = A.IDCERERE JOIN Cereri C ON C.IDCERERE = A.IDCERERE WHERE A.LUNA = " + march +
             " ORDER BY C.NRC, B.NUMEB, B.PRENUMEB, A.IDABS"},
        {"requests of a year by status, HAVING",
         "SELECT STATUT, COUNT(*), SUM(TAJUTOR) FROM Cereri WHERE ANSCOLAR = " + y +
             " GROUP BY STATUT HAVING COUNT(*) > 10 ORDER BY 2 DESC"},
        {"decisions of a month by kind, year's requests",
         "SELECT D.TIPD, COUNT(*) FROM Dispozitii D JOIN Cereri C ON C.IDCERERE = D.IDCERERE WHERE C.ANSCOLAR = " + y +
             " AND D.DATAD >= '" + y + "-10-01' AND D.DATAD < '" + y + "-11-01' GROUP BY D.TIPD ORDER BY D.TIPD"},
    };
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = bench::largeFolderArgument(argc, argv);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (!fs::exists(fs::path(folder) / "Cereri.dbf")) fail(folder + " holds no data folder (run zarnic-bench-generate first)");
    const std::string cli = (fs::read_symlink("/proc/self/exe").parent_path() / "zarnic-cli").string();
    if (!fs::exists(cli)) fail(cli + " is missing (build zarnic-cli)");
    if (std::system("sqlite3 -version > /dev/null") != 0) fail("the sqlite3 shell is missing (scripts/setup.sh)");

    try {
        const zarnic::bench::ScratchFolder scratch("zarnic-bench-reports");
        // zarnic-cli keeps the indexes it builds in the per-machine folder: one of the scratch
        // folder's own (on Linux, XDG_CONFIG_HOME/Zarnic), emptied before each "first" run.
        const std::string machineHome = scratch.path() + "/config";
        const std::string keptIndexes = machineHome + "/Zarnic/Indexes";
        ::setenv("XDG_CONFIG_HOME", machineHome.c_str(), 1);
        Database db(folder);
        const std::vector<Statement> list = statements(db);
        const std::vector<std::string> tables = {"Cereri", "Benef", "Absente", "Dispozitii", "DispBenef"};
        const std::string plainFile = scratch.path() + "/native.sqlite";
        const std::string indexedFile = scratch.path() + "/native_indexed.sqlite";
        zarnic::bench::NativeDatabase::durableFile(plainFile)->copyTables(db, tables);
        zarnic::bench::NativeDatabase::durableFile(indexedFile)->copyTables(db, tables, kKeyColumns);
        scratch.flushToDisk();

        std::printf("report statements on %s: median of %d runs, milliseconds; cold = a fresh process each run "
                    "(zarnic-cli sql / sqlite3 shell on the native file), the engine finding the indexes the run "
                    "before kept; first = the same with no index kept; warm = the statement again in one process; "
                    "sqlite3 = no index, +idx = an index on each of IDCERERE, IDBENEF, IDDISP, ANSCOLAR; ratios are "
                    "engine / sqlite3\n",
                    folder.c_str(), runs);
        std::printf("%-62s %7s | %8s %6s | %8s %8s %8s %6s %6s | %8s %8s %8s %6s %6s\n", "statement", "rows",
                    "first", "f.idx", "cold eng", "sqlite3", "+idx", "ratio", "r.idx", "warm eng", "sqlite3", "+idx",
                    "ratio", "r.idx");
        for (const Statement& s : list) {
            const std::string engineOut = scratch.path() + "/engine.out";
            const std::string shellOut = scratch.path() + "/shell.out";
            Side engine;
            Side plain{plainFile, {}, {}, {}};
            Side indexed{indexedFile, {}, {}, {}};
            bool same = true;
            const std::string engineCommand = shellQuote(cli) + " sql " + shellQuote(folder) + " " + shellQuote(s.sql);
            for (int run = 0; run < runs; ++run) {
                fs::remove_all(keptIndexes);
                engine.first.push_back(timedCommandMs(engineCommand, engineOut));
                engine.cold.push_back(timedCommandMs(engineCommand, engineOut));
                const std::vector<std::string> engineRows = sortedLines(engineOut, 1);  // after the header line
                for (Side* shell : {&plain, &indexed}) {
                    shell->cold.push_back(timedCommandMs(
                        "sqlite3 -batch -tabs " + shellQuote(shell->file) + " " + shellQuote(s.sql), shellOut));
                    same = same && engineRows == sortedLines(shellOut, 0);
                }
            }

            std::size_t rows = 0;
            db.forEachRow(s.sql, {}, nullptr, [&](const std::vector<Value>&) { ++rows; });
            for (int run = 0; run < runs; ++run) {
                const auto start = Clock::now();
                db.forEachRow(s.sql, {}, nullptr, [](const std::vector<Value>&) {});
                engine.warm.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            for (Side* shell : {&plain, &indexed}) shell->warm = shellWarmMs(shell->file, s.sql, runs, scratch.path());
            const auto figures = [&](const std::vector<double> Side::*of) {
                const double e = median(engine.*of);
                const double p = median(plain.*of);
                const double i = median(indexed.*of);
                std::printf(" | %8.1f %8.1f %8.1f %6.2f %6.2f", e, p, i, e / p, e / i);
            };
            std::printf("%-62s %7zu | %8.1f %6.2f", s.name.c_str(), rows, median(engine.first),
                        median(engine.first) / median(indexed.cold));
            figures(&Side::cold);
            figures(&Side::warm);
            std::printf("%s\n", same ? "" : "   (DIFFERENT rows from sqlite3)");
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        fail(e.what());
    }
    return 0;
}
