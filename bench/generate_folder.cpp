// zarnic-bench-generate DIR [--scale S]: writes a large municipality's data folder for the
// benchmarks (scale 1: 25,000 requests, about a million rows).
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "BenchFolder.h"

namespace {

// Returns 2 for wrong arguments, which callers can tell apart from the 1 that main returns when
// generating fails.
int usage() {
    std::fprintf(stderr, "usage: zarnic-bench-generate DIR [--scale S]   (S > 0, default 1; 0.02 for a quick check)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    double scale = 1.0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A --scale without a value after it fails this test, and the next branch rejects anything
        // starting with two dashes, so it ends in usage().
        if (arg == "--scale" && i + 1 < argc) {
            try {
                scale = std::stod(argv[++i]);
            } catch (const std::exception&) {
                return usage();
            }
        } else if (folder.empty() && arg.rfind("--", 0) != 0) {
            // Only the first plain argument is taken; a second one finds the folder already set
            // and ends in usage().
            folder = arg;
        } else {
            return usage();
        }
    }
    // Written as a negation so that NaN, for which every comparison is false, is refused along
    // with zero and negative scales.
    if (folder.empty() || !(scale > 0)) return usage();
    try {
        const auto start = std::chrono::steady_clock::now();
        // The callback prints a line for each step reported, while the returned counts feed the
        // table below.
        const auto counts = zarnic::bench::generateFolder(
            folder, scale, [](const std::string& step, std::int64_t rows, double seconds) {
                std::printf("%-34s %9lld rows %8.2f s\n", step.c_str(), static_cast<long long>(rows), seconds);
            });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("\n%-12s %10s %9s\n", "table", "live", "deleted");
        long long live = 0;
        for (const auto& c : counts) {
            std::printf("%-12s %10lld %9lld\n", c.table.c_str(), static_cast<long long>(c.live),
                        static_cast<long long>(c.deleted));
            live += c.live;
        }
        std::printf("\n%lld live rows, %.1f MiB of .dbf files, written in %.2f s\n", live,
                    static_cast<double>(zarnic::bench::tableFilesSize(folder)) / (1024.0 * 1024.0), seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarnic-bench-generate: %s\n", e.what());
        return 1;
    }
    return 0;
}
