// zarnic-bench-backup: backups of a large data folder and their restore, from the click to the
// end (working copy under the folder's lock, index flags, archive; unpack, checks, the swap of
// the folders), timed against tar czf / tar xzf of the same folder in the same run:
//   - the first backup, its entry cache empty (every file compressed), also against
//     tar cf - | pigz -9 -p N on the processors the process may use, when pigz is installed;
//   - the evening backup after a day's work: the change log, requests, children and attendance
//     changed, decisions and snapshots not, the cache holding the previous archive's entries;
//   - the restore of that archive.
// The day's archive is checked to have the bytes of a fresh compression of the same folder.
// Each side runs in a child process, so that its peak memory (maximum resident set) and
// processor time are its own.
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
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "BenchFolder.h"
#include "core/backup/ArchiveEntryCache.h"
#include "core/backup/DataBackup.h"
#include "platform/MachineInfo.h"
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

bool onPath(const std::string& program) { return shell("command -v " + program + " >/dev/null 2>&1"); }

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A day at the office, different each time: log rows, requests and children edited, children
// and a month's attendance added. Decisions and snapshots stay as they were.
void workADay(const std::string& data, int day) {
    using zarnic::storage::Value;
    zarnic::storage::Database db(data);
    const auto number = [](std::int64_t n) { return Value::of(n); };
    const std::int64_t first = 90'000'000 + std::int64_t{day} * 1000;
    db.atomically([&] {
        for (int i = 0; i < 40; ++i)
            db.execute("INSERT INTO Log (IDLOG, DATAL, ORA, ACTIUNE, UTILIZATOR) "
                       "VALUES (?, '2026-12-14', '16:30:00', ?, 'BIROU - clerk')",
                       {number(first + i), Value::of("Modificare cerere " + std::to_string(first + i))});
        for (int i = 0; i < 30; ++i) {
            db.execute("UPDATE Cereri SET TELS = ? WHERE IDCERERE = ?",
                       {Value::of("07" + std::to_string(first + i)), number(1 + (day * 31 + i * 97) % 20000)});
            db.execute("UPDATE Benef SET GRADINITA = ? WHERE IDBENEF = ?",
                       {Value::of("GRADINITA NR. " + std::to_string(day % 50 + i)),
                        number(1 + (day * 37 + i * 89) % 30000)});
        }
        for (int i = 0; i < 10; ++i)
            db.execute("INSERT INTO Benef (IDCERERE, IDBENEF, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA) "
                       "VALUES (?, ?, 'IN PLATA', 'POPESCU', 'ANA', '6200101123456', 'GRADINITA NR. 1')",
                       {number(1 + i), number(first + i)});
        for (int i = 0; i < 300; ++i)
            db.execute("INSERT INTO Absente (IDABS, IDCERERE, IDBENEF, LUNA, ZILEACTIV, ABSNEMOTIV, ABSMOTIV, ABSMED, "
                       "GRAV) VALUES (?, ?, ?, '12.2026', 20, ?, 0, 0, 0)",
                       {number(first + i), number(1 + i), number(1 + i), number(i % 5)});
    });
}

struct Sides {
    std::vector<double> seconds, cpuSeconds;
    long peakKiB = 0;
    void add(const Measure& m) {
        seconds.push_back(m.seconds);
        cpuSeconds.push_back(m.cpuSeconds);
        peakKiB = std::max(peakKiB, m.peakKiB);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::string source = zarnic::bench::largeFolderArgument(argc, argv);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (!fs::is_directory(source)) fail(source + " is no folder (make it with zarnic-bench-generate)");

    ScratchFolder scratch("zarnic-bench-backup");
    const std::string program = scratch.path() + "/program";
    const std::string data = program + "/Data";
    const std::string machine = scratch.path() + "/machine";
    const std::string cache = zarnic::archiveCacheFolder(QString::fromStdString(machine)).toStdString();
    fs::create_directories(data);
    fs::create_directories(machine);
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.is_regular_file() && entry.path().filename() != "Zarnic.lck")
            fs::copy_file(entry.path(), data + "/" + entry.path().filename().string());
    const std::string archive = scratch.path() + "/copie.zrn";
    const std::string tarball = scratch.path() + "/copie.tar.gz";
    const std::string pigzTarball = scratch.path() + "/copie-pigz.tar.gz";
    const std::string untarred = scratch.path() + "/untarred";
    const int processors = zarnic::platform::usableProcessors();
    const bool pigz = onPath("pigz");

    const auto backupInto = [&](const std::string& machineFolder, const std::string& target) {
        zarnic::storage::Database db(data);
        return zarnic::writeBackup(db, QString::fromStdString(machineFolder), QString::fromStdString(target)).outcome ==
               zarnic::BackupResult::Outcome::Written;
    };
    const auto backup = [&] { return backupInto(machine, archive); };
    const auto restore = [&] {
        zarnic::storage::Database db(data);
        const zarnic::RestoreResult result =
            zarnic::restoreBackup(db, QString::fromStdString(program), QString::fromStdString(archive));
        if (result.outcome != zarnic::RestoreResult::Outcome::Restored)
            std::fprintf(stderr, "%s\n", result.problem.toStdString().c_str());
        return result.outcome == zarnic::RestoreResult::Outcome::Restored;
    };
    const auto tarCreate = [&] { return shell("tar czf " + shellQuote(tarball) + " -C " + shellQuote(data) + " ."); };
    const auto pigzCreate = [&] {
        return shell("tar cf - -C " + shellQuote(data) + " . | pigz -9 -p " + std::to_string(processors) + " > " +
                     shellQuote(pigzTarball));
    };
    const auto tarExtract = [&] {
        fs::remove_all(untarred);
        fs::create_directories(untarred);
        return shell("tar xzf " + shellQuote(tarball) + " -C " + shellQuote(untarred));
    };
    // Whoever goes first leaves its pages in the cache for the others; taking turns evens it out.
    const auto inTurns = [](int run, const std::vector<std::pair<std::function<bool()>, Sides*>>& sides) {
        for (std::size_t i = 0; i < sides.size(); ++i) {
            const auto& [work, figures] = sides[(i + static_cast<std::size_t>(run)) % sides.size()];
            figures->add(inChild(work));
        }
    };

    std::printf("folder %s: %.1f MiB of tables; %d runs, the sides taking turns at going first; %d processors the "
                "process may use\n",
                source.c_str(), zarnic::bench::tableFilesSize(data) / (1024.0 * 1024.0), runs, processors);
    Sides firstOurs, firstTar, firstPigz, dayOurs, dayTar, restoreOurs, restoreTar;
    int day = 0;
    for (int r = 0; r < runs; ++r) {
        fs::remove_all(cache);
        workADay(data, ++day);
        std::vector<std::pair<std::function<bool()>, Sides*>> first = {{backup, &firstOurs}, {tarCreate, &firstTar}};
        if (pigz) first.emplace_back(pigzCreate, &firstPigz);
        inTurns(r, first);
        workADay(data, ++day);
        inTurns(r, {{backup, &dayOurs}, {tarCreate, &dayTar}});
        inTurns(r, {{restore, &restoreOurs}, {tarExtract, &restoreTar}});
    }

    // One more day's archive, from the cache the last one left, against a fresh compression of
    // the same folder with its cache empty.
    workADay(data, ++day);
    const std::string fresh = scratch.path() + "/fresh.zrn";
    if (!backup() || !backupInto(scratch.path() + "/machine-fresh", fresh)) fail("a checking backup failed");
    const bool same = readWhole(archive) == readWhole(fresh);

    std::printf("median of %d runs (wall; cpu = user + system of every core); peak memory is the largest maximum "
                "resident set of a run\n",
                runs);
    const auto row = [](const char* name, const Sides& ours, const char* peerName, const Sides& peer) {
        const double a = median(ours.seconds), b = median(peer.seconds);
        const double aCpu = median(ours.cpuSeconds), bCpu = median(peer.cpuSeconds);
        std::printf("%-13s ours %7.3f s, cpu %7.3f s, peak %6.1f MiB   %-14s %7.3f s, cpu %7.3f s, peak %6.1f MiB   "
                    "ours/peer %.2f, cpu %.2f\n",
                    name, a, aCpu, ours.peakKiB / 1024.0, peerName, b, bCpu, peer.peakKiB / 1024.0, a / b, aCpu / bCpu);
    };
    row("first backup", firstOurs, "tar czf", firstTar);
    const std::string pigzName = "pigz -9 -p " + std::to_string(processors);
    if (pigz) row("first backup", firstOurs, pigzName.c_str(), firstPigz);
    else std::printf("first backup  against %s: pigz is not installed\n", pigzName.c_str());
    row("day's backup", dayOurs, "tar czf", dayTar);
    row("restore", restoreOurs, "tar xzf", restoreTar);
    std::printf("archive %.1f MiB, tar.gz %.1f MiB; the day's archive (warm cache) %s the fresh compression's\n",
                fs::file_size(archive) / (1024.0 * 1024.0), fs::file_size(tarball) / (1024.0 * 1024.0),
                same ? "has the bytes of" : "DIFFERS FROM");
    return same ? 0 : 1;
}
