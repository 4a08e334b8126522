// zarnic-bench-backup: a backup of a large data folder and its restore, from the click to the
// end (working copy under the folder's lock, index flags, archive; unpack, checks, the swap of
// the folders), timed against tar czf / tar xzf of the same folder in the same run. Each side
// runs in a child process, so that its peak memory (maximum resident set) and processor time
// are its own.
//
//   zarnic-bench-backup [FOLDER] [RUNS]   (the folder: ZARNIC_BENCH_DIR or /tmp/zarnic-bench)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "core/backup/DataBackup.h"
#include "storage/Database.h"

namespace {

namespace fs = std::filesystem;
using zarnic::bench::median;
using zarnic::bench::ScratchFolder;
using zarnic::bench::shellQuote;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "zarnic-bench-backup: %s\n", why.c_str());
    std::exit(1);
}

struct Measure {
    double seconds;
    double cpuSeconds;  // user and system, of the child and of the processes it waited for
    long peakKiB;
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// Runs work in a child process; its wall time, processor time and maximum resident set.
Measure inChild(const std::function<bool()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) fail("cannot fork");
    if (child == 0) _exit(work() ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("a measured side failed");
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace

int main(int argc, char** argv) {
    const std::string source = zarnic::bench::largeFolderArgument(argc, argv);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (!fs::is_directory(source)) fail(source + " is no folder (make it with zarnic-bench-generate)");

    ScratchFolder scratch("zarnic-bench-backup");
    const std::string program = scratch.path() + "/program";
    const std::string data = program + "/Data";
    const std::string machine = scratch.path() + "/machine";
    fs::create_directories(data);
    fs::create_directories(machine);
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.is_regular_file() && entry.path().filename() != "Zarnic.lck")
            fs::copy_file(entry.path(), data + "/" + entry.path().filename().string());
    const std::string archive = scratch.path() + "/copie.zrn";
    const std::string tarball = scratch.path() + "/copie.tar.gz";
    const std::string untarred = scratch.path() + "/untarred";

    const auto backup = [&] {
        zarnic::storage::Database db(data);
        return zarnic::writeBackup(db, QString::fromStdString(machine), QString::fromStdString(archive)).outcome ==
               zarnic::BackupResult::Outcome::Written;
    };
    const auto restore = [&] {
        zarnic::storage::Database db(data);
        const zarnic::RestoreResult result =
            zarnic::restoreBackup(db, QString::fromStdString(program), QString::fromStdString(archive));
        if (result.outcome != zarnic::RestoreResult::Outcome::Restored)
            std::fprintf(stderr, "%s\n", result.problem.toStdString().c_str());
        return result.outcome == zarnic::RestoreResult::Outcome::Restored;
    };
    const auto tarCreate = [&] { return shell("tar czf " + shellQuote(tarball) + " -C " + shellQuote(data) + " ."); };
    const auto tarExtract = [&] {
        fs::remove_all(untarred);
        fs::create_directories(untarred);
        return shell("tar xzf " + shellQuote(tarball) + " -C " + shellQuote(untarred));
    };

    std::printf("folder %s: %.1f MiB of tables; %d runs, the sides alternating who goes first\n", source.c_str(),
                zarnic::bench::tableFilesSize(data) / (1024.0 * 1024.0), runs);
    std::vector<double> ours[2], tars[2], oursCpu[2], tarsCpu[2];
    long oursPeak[2] = {0, 0}, tarPeak[2] = {0, 0};
    const std::function<bool()> ourSides[2] = {backup, restore};
    const std::function<bool()> tarSides[2] = {tarCreate, tarExtract};
    for (int r = 0; r < runs; ++r) {
        for (int side = 0; side < 2; ++side) {
            // Whoever goes second finds the other's pages in the cache; taking turns evens it out.
            const bool oursFirst = r % 2 == 0;
            Measure a{}, b{};
            if (oursFirst) a = inChild(ourSides[side]), b = inChild(tarSides[side]);
            else b = inChild(tarSides[side]), a = inChild(ourSides[side]);
            ours[side].push_back(a.seconds);
            tars[side].push_back(b.seconds);
            oursCpu[side].push_back(a.cpuSeconds);
            tarsCpu[side].push_back(b.cpuSeconds);
            oursPeak[side] = std::max(oursPeak[side], a.peakKiB);
            tarPeak[side] = std::max(tarPeak[side], b.peakKiB);
        }
    }
    const char* names[2] = {"backup", "restore"};
    const char* tarNames[2] = {"tar czf", "tar xzf"};
    std::printf("median of %d runs (wall; cpu = user + system of every core); peak memory is the largest maximum "
                "resident set of a run\n",
                runs);
    for (int side = 0; side < 2; ++side) {
        const double a = median(ours[side]);
        const double b = median(tars[side]);
        const double aCpu = median(oursCpu[side]);
        const double bCpu = median(tarsCpu[side]);
        std::printf("%-8s ours %7.3f s, cpu %7.3f s, peak %6.1f MiB   %s %7.3f s, cpu %7.3f s, peak %6.1f MiB   "
                    "ours/tar %.2f, cpu %.2f\n",
                    names[side], a, aCpu, oursPeak[side] / 1024.0, tarNames[side], b, bCpu, tarPeak[side] / 1024.0, a / b,
                    aCpu / bCpu);
    }
    std::printf("archive %.1f MiB, tar.gz %.1f MiB\n", fs::file_size(archive) / (1024.0 * 1024.0),
                fs::file_size(tarball) / (1024.0 * 1024.0));
    return 0;
}
