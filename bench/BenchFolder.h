// The data folder of a large municipality, written through the storage engine itself, and
// the helpers the benchmark tools share around it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Timing.h"
#include "storage/Value.h"

namespace zarnic::bench {

// The school year the benchmarks look at; every scale gives it requests.
inline constexpr int kBenchSchoolYear = 2017;

struct TableCount {
    std::string table;
    std::int64_t live = 0;
    std::int64_t deleted = 0;  // marked deleted, left for pack to remove
};

// Writes the nine tables, and the settings file's counters, into a folder that holds none of
// them yet: five school years lived through the program's own moves, so that the statuses,
// counts, decisions and snapshots hold together as the program leaves them. At scale 1:
// 25,000 requests, 40,000 children, about 320,000 attendance rows, 240,000 decision rows,
// 355,000 decision-children rows, some snapshot and log rows; about 1% of the rows marked
// deleted. Every count follows the scale; a scale always gives the same bytes. Returns the
// rows of each table, in the order of the table list.
// Progress tells each step as it ends: what was written, how many rows, in how long.
using GenerationProgress = std::function<void(const std::string& step, std::int64_t rows, double seconds)>;
std::vector<TableCount> generateFolder(const std::string& folder, double scale,
                                       const GenerationProgress& progress = {});

// The large folder a benchmark tool reads: its first argument, else ZARNIC_BENCH_DIR, else
// /tmp/zarnic-bench.
std::string largeFolderArgument(int argc, char** argv);

// A text as one word of a POSIX shell's command line.
std::string shellQuote(const std::string& text);

// Total size of the .dbf files of a folder.
std::uintmax_t tableFilesSize(const std::string& folder);

// A fresh folder, NAME-XXXXXX in the system's temporary folder, removed with all it holds when
// the object goes. The benchmarks that write work in one, never in the folder they were given.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    // Copies the files of source in (a data folder has no subfolders worth taking).
    void copyFilesOf(const std::string& source) const;
    // Setup's own writes go to the disk now: left to the kernel's writeback, they would be
    // paid for by whichever timed commit happened to flush the same files.
    void flushToDisk() const;

private:
    std::string path_;
};

// A valid Romanian personal numeric code (CNP): S YY MM DD JJ NNN C.
std::string personalNumericCode(int year, int month, int day, bool male, int county, int serial);

inline storage::Value toValue(const storage::Value& v) { return v; }
template <typename T>
requires(!std::is_same_v<std::remove_cvref_t<T>, storage::Value>) storage::Value toValue(T&& v) {
    return storage::Value::of(std::forward<T>(v));
}

// Statement parameters from plain C++ values: Params{7, "ACORDARE", 2.5}. Written with
// braces, the values are computed left to right, so generated rows do not depend on the
// compiler's order of evaluating arguments.
struct Params : std::vector<storage::Value> {
    template <typename... T>
    Params(T&&... values) : std::vector<storage::Value>{toValue(std::forward<T>(values))...} {}
};

}  // namespace zarnic::bench
