// Start-up time: from starting the program's process to its main window on screen, for an
// empty data folder and for the large municipality's folder, with the daily pack already
// done that day; and the daily pack of the large folder on its own.
//
// Each start is a fresh process (this program started again in child mode), so dynamic
// loading and Qt's own start are counted, as a user would feel them.
//
//   zarnic-bench-startup [RUNS]     (ZARNIC_BENCH_DIR: the large folder, default /tmp/zarnic-bench)
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <QEvent>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/ProgramWindows.h"
#include "core/services/Settings.h"
#include "platform/Desktop.h"

namespace {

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

double timedStart(const QString& programFolder, const QString& configFolder) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", configFolder);
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {"--start", programFolder});
    child.waitForFinished(-1);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (!child.readAllStandardOutput().contains("ready")) {
        std::fprintf(stderr, "start failed: %s\n", child.readAllStandardError().constData());
        std::exit(1);
    }
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void markPackedToday(const QString& dataFolder, const QString& configFolder, qint64 daysAgo) {
    const qint64 day = QDate(1899, 12, 30).daysTo(QDate::currentDate()) - daysAgo;
    zarnic::Settings(dataFolder, configFolder + "/Zarnic").WriteSettingNum("CONST", "LASTPACK", day * 10000);
}

bool copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + "/" + name, to + "/" + name)) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--start") return startOnce(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString large = qEnvironmentVariable("ZARNIC_BENCH_DIR", "/tmp/zarnic-bench");
    QTemporaryDir root;
    const QString config = root.filePath("config");

    const QString emptyProgram = root.filePath("empty");
    timedStart(emptyProgram, config);  // the first start creates the folder and packs it
    std::vector<double> empty;
    for (int i = 0; i < runs; ++i) empty.push_back(timedStart(emptyProgram, config));

    const QString largeProgram = root.filePath("large");
    if (!copyFolder(large, largeProgram + "/Data")) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(large));
        return 1;
    }
    markPackedToday(largeProgram + "/Data", config, 1);
    const double pack = timedStart(largeProgram, config);  // packs: last packed yesterday
    std::vector<double> packedToday;
    for (int i = 0; i < runs; ++i) packedToday.push_back(timedStart(largeProgram, config));
    markPackedToday(largeProgram + "/Data", config, 1);
    const double packAgain = timedStart(largeProgram, config);  // nothing deleted since: pack finds no work

    std::printf("start to main window, empty folder, packed today:  median %8.1f ms over %d starts\n", median(empty), runs);
    std::printf("start to main window, large folder, packed today:  median %8.1f ms over %d starts\n", median(packedToday), runs);
    std::printf("start with the daily pack of the large folder:            %8.1f ms\n", pack);
    std::printf("start with a daily pack that finds nothing deleted:       %8.1f ms\n", packAgain);
    return 0;
}
