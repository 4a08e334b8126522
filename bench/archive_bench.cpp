// zarnic-bench-archive: writing and unpacking a backup archive of a large data folder, timed
// against gzip -9 / gunzip on the same bytes in the same run. Both sides deflate at level 9
// one stream per file (gzip is given the files one by one and writes a member for each);
// ours compresses each file in chunks on every core, gzip on one, so the write's ratio shows
// what the cores bring, the unpack's the work around inflate.
//
//   zarnic-bench-archive [RUNS]    (default 3; the folder: ZARNIC_BENCH_DIR or /tmp/zarnic-bench)
#include <stdlib.h>

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/backup/BackupArchive.h"
#include "BenchFolder.h"

namespace {

using zarnic::bench::median;
using zarnic::bench::shellQuote;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr double kMiB = 1024.0 * 1024.0;

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "zarnic-bench-archive: %s\n", why.c_str());
    std::exit(1);
}

double timed(const std::function<void()>& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) fail("failed: " + command);
}


struct Times {
    std::vector<double> ourWrite, gzipWrite, ourUnpack, gunzip;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const char* configured = std::getenv("ZARNIC_BENCH_DIR");
    const QString folder = configured ? QString::fromLocal8Bit(configured) : QStringLiteral("/tmp/zarnic-bench");
    QString problem;
    const std::optional<QStringList> files = zarnic::IncarcaFisiere(folder, &problem);
    if (!files)
        fail(problem.toStdString() + " (make the folder with: build/bin/zarnic-bench-generate " + folder.toStdString() +
             ")");
    qint64 totalBytes = 0;
    std::string fileArguments;
    for (const QString& file : *files) {
        totalBytes += QFileInfo(file).size();
        fileArguments += " " + shellQuote(file.toStdString());
    }

    std::string scratch = (fs::temp_directory_path() / "zarnic-bench-archive-XXXXXX").string();
    if (!mkdtemp(scratch.data())) fail("cannot make a scratch folder");
    const std::string ourArchive = scratch + "/ours.zrn";
    const std::string gzipArchive = scratch + "/files.gz";
    const std::string ourOut = scratch + "/unpacked";
    const std::string gunzipOut = scratch + "/gunzipped";

    const auto ourWrite = [&] {
        const std::optional<QStringList> listed = zarnic::IncarcaFisiere(folder, &problem);
        if (!listed || !zarnic::CompressFiles(QString::fromStdString(ourArchive), *listed, nullptr, &problem))
            fail(problem.toStdString());
    };
    const auto gzipWrite = [&] { run("gzip -9 -c" + fileArguments + " > " + shellQuote(gzipArchive)); };
    const auto ourUnpack = [&] {
        fs::remove_all(ourOut);
        fs::create_directory(ourOut);
        QStringList problems;
        if (zarnic::DecompressFiles(QString::fromStdString(ourArchive), QString::fromStdString(ourOut), nullptr,
                                    QStringLiteral("Desfac baza de date..."), &problems))
            fail(problems.join("; ").toStdString());
    };
    const auto gunzip = [&] { run("gunzip -c " + shellQuote(gzipArchive) + " > " + shellQuote(gunzipOut)); };

    std::printf("folder %s: %lld files, %.1f MiB; %d runs, the sides alternating who goes first\n",
                folder.toLocal8Bit().constData(), static_cast<long long>(files->size()), totalBytes / kMiB, runs);
    Times times;
    for (int r = 0; r < runs; ++r) {
        // Whoever goes second finds the other's pages in the cache; taking turns evens it out.
        if (r % 2 == 0) {
            times.ourWrite.push_back(timed(ourWrite));
            times.gzipWrite.push_back(timed(gzipWrite));
            times.ourUnpack.push_back(timed(ourUnpack));
            times.gunzip.push_back(timed(gunzip));
        } else {
            times.gzipWrite.push_back(timed(gzipWrite));
            times.ourWrite.push_back(timed(ourWrite));
            times.gunzip.push_back(timed(gunzip));
            times.ourUnpack.push_back(timed(ourUnpack));
        }
    }

    // Both sides must have produced the same bytes, or the times mean nothing.
    std::string concatenated;
    for (const QString& file : *files) {
        const std::string original = readWhole(file.toStdString());
        if (readWhole(ourOut + "/" + QFileInfo(file).fileName().toStdString()) != original)
            fail("the unpacked " + file.toStdString() + " differs from the original");
        concatenated += original;
    }
    if (readWhole(gunzipOut) != concatenated) fail("gunzip gave other bytes than the files");

    const double ourSize = static_cast<double>(fs::file_size(ourArchive));
    const double gzipSize = static_cast<double>(fs::file_size(gzipArchive));
    const auto line = [&](const char* what, const std::vector<double>& ours, const std::vector<double>& theirs) {
        const double a = median(ours);
        const double b = median(theirs);
        std::printf("%-8s ours %7.3f s (%6.1f MiB/s)   gzip %7.3f s (%6.1f MiB/s)   ours/gzip %.3f\n", what, a,
                    totalBytes / kMiB / a, b, totalBytes / kMiB / b, a / b);
    };
    std::printf("median of %d runs, MiB/s of uncompressed bytes:\n", runs);
    line("write", times.ourWrite, times.gzipWrite);
    line("unpack", times.ourUnpack, times.gunzip);
    std::printf("size     ours %.0f bytes   gzip %.0f bytes   ours/gzip %.4f   (%.2f%% of the files)\n", ourSize,
                gzipSize, ourSize / gzipSize, 100.0 * ourSize / totalBytes);
    fs::remove_all(scratch);
    return 0;
}
