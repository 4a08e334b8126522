// Start-up time: from starting the program's process to its main window on screen.
//
// Each start is a fresh process (this program started again in child mode), so dynamic
// loading and Qt's own start are counted, as a user would feel them. Measured side by side,
// round after round, so that every case meets the same load of the machine:
//   - an empty data folder, packed today;
//   - the plain start: the large municipality's folder, packed today;
//   - the first start of the day on that folder, its pack finding nothing deleted;
//   - the first start of the day on a fresh copy of that folder with ~1% of the rows of every
//     table deleted since (as a day's work leaves them), which its pack removes;
//   - `cp` of the nine table files into an empty folder, and the same copy flushed to the
//     disk (`cp` then `sync` of the copies), which is what a pack's copy has to be.
// The copies the pack starts work on are made and flushed before their start is timed.
//
//   zarnic-bench-startup [RUNS]     (ZARNIC_BENCH_DIR: the large folder, default /tmp/zarnic-bench)
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/ProgramWindows.h"
#include "core/services/Settings.h"
#include "platform/Desktop.h"
#include "storage/Database.h"
#include "Timing.h"

namespace {

using zarnic::bench::median;

// Child mode: one start of the program as it runs, up to its main window showing; prints
// "ready" then and ends at once.
class ReadyWhenShown : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            std::puts("ready");
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }
};

int startOnce(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // A start writes the updater beside the program; the benchmark starts neither it nor an update.
    zarnic::platform::recordStartedPrograms(true);
    zarnic::ProgramWindows windows(QString::fromLocal8Bit(argv[2]), {});
    ReadyWhenShown ready;
    windows.form3.installEventFilter(&ready);
    windows.form1.show();
    return app.exec();
}

// Until the child says its main window showed: the teardown of a process that ends at once,
// which a clerk never waits for, is not counted.
double timedStart(const QString& programFolder, const QString& configFolder) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", configFolder);
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {"--start", programFolder});
    QByteArray heard;
    while (!heard.contains("ready") && child.waitForReadyRead(-1)) heard += child.readAllStandardOutput();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    child.waitForFinished(-1);
    if (!heard.contains("ready")) {
        std::fprintf(stderr, "start failed: %s\n", child.readAllStandardError().constData());
        std::exit(1);
    }
    return ms;
}

double timedCommand(const QString& program, const QStringList& arguments) {
    QElapsedTimer clock;
    clock.start();
    const int status = QProcess::execute(program, arguments);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (status != 0) {
        std::fprintf(stderr, "%s failed (%d)\n", qPrintable(program), status);
        std::exit(1);
    }
    return ms;
}


// The daily pack last ran daysAgo days before today.
void markPacked(const QString& dataFolder, const QString& configFolder, qint64 daysAgo) {
    const qint64 day = QDate(1899, 12, 30).daysTo(QDate::currentDate()) - daysAgo;
    zarnic::Settings(dataFolder, configFolder + "/Zarnic").WriteSettingNum("CONST", "LASTPACK", day * 10000);
}

QStringList tableFiles(const QString& folder) {
    QStringList files;
    for (const QString& name : QDir(folder).entryList({"*.dbf", "*.DBF"}, QDir::Files)) files << QDir(folder).filePath(name);
    return files;
}

// A fresh copy of the folder's files, on the disk before anything is timed: left to the
// kernel's writeback, the copy would be paid for by whichever start came next.
void freshCopy(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name))) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(from));
            std::exit(1);
        }
    ::sync();
}

// Deletes one row in a hundred of every table.
void deleteOnePercent(const QString& dataFolder) {
    zarnic::storage::Database db(dataFolder.toStdString());
    for (const std::string& table : db.tableNames()) db.execute("DELETE FROM " + table + " WHERE rowid % 100 = 50");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--start") return startOnce(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString large = qEnvironmentVariable("ZARNIC_BENCH_DIR", "/tmp/zarnic-bench");
    const QStringList nineFiles = tableFiles(large);
    if (nineFiles.size() != 9) {
        std::fprintf(stderr, "%s does not hold the nine tables (run zarnic-bench-generate first)\n", qPrintable(large));
        return 1;
    }
    QTemporaryDir root;
    const QString config = root.filePath("config");

    const QString emptyProgram = root.filePath("empty");
    timedStart(emptyProgram, config);  // the first start creates the folder and packs it

    // The plain start and the start whose pack finds nothing: a folder packed once already.
    const QString packedProgram = root.filePath("packed");
    freshCopy(large, packedProgram + "/Data");
    markPacked(packedProgram + "/Data", config, 1);
    timedStart(packedProgram, config);
    ::sync();

    // The folder the packing starts begin with: the packed folder after a day's deletions.
    const QString deletedToday = root.filePath("deleted-today");
    freshCopy(packedProgram + "/Data", deletedToday);
    deleteOnePercent(deletedToday);
    ::sync();

    const QString packingProgram = root.filePath("packing");
    const QString copies = root.filePath("copies");
    std::vector<double> empty, plain, nothingDeleted, packing, copy, durableCopy;
    for (int i = 0; i < runs; ++i) {
        empty.push_back(timedStart(emptyProgram, config));
        plain.push_back(timedStart(packedProgram, config));
        markPacked(packedProgram + "/Data", config, 1);
        nothingDeleted.push_back(timedStart(packedProgram, config));

        freshCopy(deletedToday, packingProgram + "/Data");
        markPacked(packingProgram + "/Data", config, 1);
        packing.push_back(timedStart(packingProgram, config));
        ::sync();

        for (std::vector<double>* times : {&copy, &durableCopy}) {
            QDir(copies).removeRecursively();
            QDir().mkpath(copies);
            ::sync();
            double ms = timedCommand("cp", nineFiles + QStringList{copies});
            if (times == &durableCopy) ms += timedCommand("sync", tableFiles(copies));
            times->push_back(ms);
            ::sync();
        }
    }

    const double plainMs = median(plain);
    std::printf("medians over %d rounds, each case in every round\n", runs);
    std::printf("start, empty folder, packed today:                        %8.1f ms\n", median(empty));
    std::printf("plain start, large folder, packed today:                  %8.1f ms\n", plainMs);
    std::printf("first start of the day, its pack finding nothing deleted: %8.1f ms  %.2f x plain start\n",
                median(nothingDeleted), median(nothingDeleted) / plainMs);
    std::printf("first start of the day, packing ~1%% deleted rows:         %8.1f ms  %.2f x (cp + plain start)"
                "  %.2f x (cp + sync + plain start)\n",
                median(packing), median(packing) / (median(copy) + plainMs),
                median(packing) / (median(durableCopy) + plainMs));
    std::printf("cp of the nine table files:                               %8.1f ms\n", median(copy));
    std::printf("cp of the nine table files, then sync of the copies:      %8.1f ms\n", median(durableCopy));
    return 0;
}
