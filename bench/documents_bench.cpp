// zarnic-bench-documents: filling RTF templates against copying the same template file, in
// the same run. Three fills: the suspension decision with 1,000 children, the user manual,
// and the manual's body repeated until the template is 50 times its size. Each reports the
// median time of RUNS fills and copies, and the growth of the process's peak memory during
// the fills: a filler that streams grows by the same few kilobytes whatever the template's
// size.
//
//   zarnic-bench-documents [RUNS]    (default 5)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/documents/EmbeddedFiles.h"
#include "core/documents/TRTFReplace.h"
#include "ProcessMemory.h"
#include "Timing.h"

namespace {

using zarnic::bench::medianMs;
using zarnic::bench::peakKiB;
using zarnic::bench::resetPeak;


// The manual with its body lines repeated until it is `factor` times its size.
void writeEnlarged(const QString& manual, const QString& target, int factor) {
    QFile in(manual);
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    const qsizetype body = bytes.indexOf("\\pard");
    const qsizetype end = bytes.lastIndexOf('}');
    QFile out(target);
    out.open(QIODevice::WriteOnly);
    out.write(bytes.left(body));
    for (int i = 0; i < factor; ++i) out.write(bytes.mid(body, end - body));
    out.write("}\n");
}

struct Fill {
    const char* name;
    QString model;
    int children;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir work;
    const QDir folder(work.path());
    zarnic::ExtractResource("DispSuspend", "MODEL", folder.filePath("DispSuspendare.rtf"));
    zarnic::ExtractResource("Manual", "MODEL", folder.filePath("Manual.rtf"));
    writeEnlarged(folder.filePath("Manual.rtf"), folder.filePath("Manual50.rtf"), 50);

    const Fill fills[] = {
        {"decision, 1,000 children", folder.filePath("DispSuspendare.rtf"), 1000},
        {"manual", folder.filePath("Manual.rtf"), 0},
        {"manual x50", folder.filePath("Manual50.rtf"), 0},
    };
    std::printf("%-26s %10s %10s %10s %8s %14s\n", "template", "size KiB", "fill ms", "copy ms", "ratio",
                "peak grow KiB");
    for (const Fill& f : fills) {
        const QString document = folder.filePath("document.rtf");
        const auto fill = [&] {
            zarnic::TRTFReplace filler;
            filler.RTFSursa = f.model;
            filler.RTFDest = document;
            filler.BeginDocument();
            for (const char* name : {"[JUDET]", "[LOCALIT]", "[NUMES]", "[PRENUMES]", "[CNPS]", "[NRD]", "[DATAD]"})
                filler.AddPair(name, "VALOARE DE PROBA");
            for (int c = 0; c < f.children; ++c)
                filler.AddPair("[COPIL]", "POPESCU ANA " + QString::number(c) + " - C.N.P. 6150101123456");
            filler.ProcessBody();
            filler.FinishDocument();
        };
        const auto copy = [&] {
            QFile::remove(folder.filePath("copy.rtf"));
            QFile::copy(f.model, folder.filePath("copy.rtf"));
        };
        fill();  // once before measuring, so that both sides find the file in the cache
        resetPeak();
        const long before = peakKiB();
        const double fillMs = medianMs(runs, fill);
        const long grown = peakKiB() - before;
        const double copyMs = medianMs(runs, copy);
        std::printf("%-26s %10lld %10.2f %10.2f %8.1f %14ld\n", f.name, QFile(f.model).size() / 1024, fillMs, copyMs,
                    fillMs / copyMs, grown);
    }
    return 0;
}
