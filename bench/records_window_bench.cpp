// Times the records window on a large data folder: opening the window for a school year (its
// four lists read and shown), one keystroke of the search filter and one move to another request
// (the lists below follow it), each against native in-memory SQLite reading the same rows with
// the same statements.
//
// ZARNIC_BENCH_DIR names the folder (default /tmp/zarnic-bench, made by zarnic-bench-generate);
// the benchmark works on a copy of the four tables the window reads, in a temporary folder.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include "BenchFolder.h"
#include "NativeDatabase.h"
#include "ProcessMemory.h"
#include "storage/IndexStore.h"
#include "storage/RomanianCollation.h"
#include "ui/kit/TContor.h"
#include "ui/kit/TErori.h"
#include "ui/records/RecordsWindowSet.h"

using namespace zarnic;
using Clock = std::chrono::steady_clock;

namespace {

using zarnic::bench::median;

constexpr int kRepetitions = 9;
// The argument that makes the benchmark the first session of a folder (firstSessionOn).
constexpr const char* kFirstSession = "--first-session";

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}


// The tables the records window reads, and its lists in the order it opens them.
const std::vector<std::string> kTables = {"Cereri", "Benef", "Absente", "Dispozitii"};
const TEvidente::List kLists[] = {TEvidente::Decisions, TEvidente::Attendance, TEvidente::Children,
                                  TEvidente::Requests};

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// What the native reads hand over, so that the compiler keeps the reading.
volatile std::size_t textBytesRead = 0;

// Reads every row of the school year's four lists, each column as the program would take it.
double nativeListsMs(sqlite3* native, int schoolYear, long long* rowCount) {
    const auto start = Clock::now();
    long long rows = 0;
    std::size_t bytes = 0;
    for (TEvidente::List list : kLists) {
        sqlite3_stmt* statement = nullptr;
        check(sqlite3_prepare_v2(native, TEvidente::listStatement(list).c_str(), -1, &statement, nullptr), native,
              "prepare");
        sqlite3_bind_int(statement, 1, schoolYear);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                    bytes += std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, c))).size();
                else
                    bytes += static_cast<std::size_t>(sqlite3_column_double(statement, c) != 0);
            }
            ++rows;
        }
        sqlite3_finalize(statement);
    }
    const double ms = millisecondsSince(start);
    *rowCount = rows;
    textBytesRead = bytes;
    return ms;
}

// A session of the program on the work folder, its records window ready to open: the engine
// keeps its hash indexes in the work folder's "machine" folder, as the program keeps them in
// the per-machine folder.
struct WindowSession {
    explicit WindowSession(const QString& folder)
        : settings(folder, folder), db(folder.toStdString(), keepingIndexes(folder)), windows(session(folder), erori, contor) {}

    static storage::Database::Options keepingIndexes(const QString& folder) {
        storage::Database::Options options;
        options.indexFolder = storage::keptIndexesFolder((folder + "/machine").toStdString());
        return options;
    }
    Session& session(const QString& folder) {
        settings.WriteMachineSetting("CALESALVARI", folder);
        state.state.dataFolder = state.state.localDataFolder = folder;
        state.settings = &settings;
        state.db = &db;
        state.schoolYear = bench::kBenchSchoolYear;
        state.loadAuthority();
        return state;
    }

    Settings settings;
    storage::Database db;
    Session state;
    TErori erori;
    TContor contor;
    RecordsWindowSet windows;
};

// Opens the window once and closes it: the time to its four lists shown and painted, and the
// resident memory with it open.
void openOnce(TEvidente& evidente, const std::function<void(double openedMs)>& whileOpen) {
    const auto start = Clock::now();
    QTimer::singleShot(0, &evidente, [&] {
        QApplication::processEvents();
        whileOpen(millisecondsSince(start));
        evidente.reject();
    });
    evidente.OpenRecords();
}

// The first opening in a new session that finds no kept index, as a process of its own: it
// prints "<ms> <resident KiB>" and leaves the indexes it built kept for the next session.
int firstSessionOn(const QString& folder) {
    WindowSession first(folder);
    openOnce(first.windows.evidente, [](double ms) { std::printf("%.2f %ld\n", ms, bench::residentKiB()); });
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == kFirstSession) return firstSessionOn(QString::fromLocal8Bit(argv[2]));
    const QString source = qEnvironmentVariable("ZARNIC_BENCH_DIR", "/tmp/zarnic-bench");
    QTemporaryDir work;
    // A copy of the tables the window reads keeps the folder untouched.
    for (const std::string& table : kTables) {
        const QString name = QString::fromStdString(table) + ".dbf";
        if (!QFile::copy(source + "/" + name, work.path() + "/" + name)) {
            std::fprintf(stderr, "cannot copy %s/%s (run zarnic-bench-generate first)\n", qPrintable(source),
                         qPrintable(name));
            return 1;
        }
    }
    QProcess firstSession;
    firstSession.start(QCoreApplication::applicationFilePath(), {kFirstSession, work.path()});
    if (!firstSession.waitForFinished(120000) || firstSession.exitCode() != 0) {
        std::fprintf(stderr, "the first session failed: %s\n", firstSession.readAllStandardError().constData());
        return 1;
    }
    const QStringList firstFigures = QString::fromLocal8Bit(firstSession.readAllStandardOutput()).split(' ');
    const double firstSessionMs = firstFigures.value(0).toDouble();
    const double firstSessionRssKiB = firstFigures.value(1).toDouble();

    WindowSession next(work.path());
    storage::Database& db = next.db;
    TEvidente& evidente = next.windows.evidente;
    auto* search = evidente.findChild<QLineEdit*>("NumeS");
    auto* requests = evidente.findChild<QTableView*>("CereriGrid");

    std::vector<double> openMs, firstKeyMs, secondKeyMs, moveMs;
    QString shownCount, afterFirstKey, afterSecondKey;
    double firstOpenMs = 0;
    long firstOpenRssKiB = 0, lastOpenRssKiB = 0;
    long firstOpenFileKiB = 0;  // of it, pages of files: the tables' and the program's own
    for (int i = 0; i <= kRepetitions; ++i) {
        openOnce(evidente, [&](double opened) {
            if (i == 0) {
                firstOpenMs = opened;
                firstOpenRssKiB = bench::residentKiB();
                firstOpenFileKiB = bench::statusKiB("RssFile");
            }
            lastOpenRssKiB = bench::residentKiB();
            shownCount = evidente.findChild<QWidget*>("NrCereriL")->property("text").toString();
            // The first letter of the most common start of a surname in the generated folder.
            const auto typed = Clock::now();
            search->setText("P");
            QApplication::processEvents();
            const double firstKey = millisecondsSince(typed);
            afterFirstKey = evidente.findChild<QWidget*>("NrCereriL")->property("text").toString();
            const auto typedAgain = Clock::now();
            search->setText("PO");
            QApplication::processEvents();
            const double secondKey = millisecondsSince(typedAgain);
            afterSecondKey = evidente.findChild<QWidget*>("NrCereriL")->property("text").toString();
            // Down the filtered list, a request at a time: its children, attendance and
            // decisions follow each move.
            const auto moving = Clock::now();
            const int moves = std::min(20, requests->model()->rowCount() - 1);
            for (int row = 1; row <= moves; ++row) {
                requests->setCurrentIndex(requests->model()->index(row, 0));
                QApplication::processEvents();
            }
            const double move = moves > 0 ? millisecondsSince(moving) / moves : 0;
            if (i > 0) {  // the first round warms the caches
                openMs.push_back(opened);
                firstKeyMs.push_back(firstKey);
                secondKeyMs.push_back(secondKey);
                moveMs.push_back(move);
            }
        });
    }

    std::vector<double> nativeMs;
    long long nativeRows = 0;
    try {
        bench::NativeDatabase native;
        storage::installRomanianCollation(native.handle());  // the list statements sort COLLATE RO
        native.copyTables(db, kTables);
        for (int i = 0; i <= kRepetitions; ++i) {
            const double ms = nativeListsMs(native.handle(), bench::kBenchSchoolYear, &nativeRows);
            if (i > 0) nativeMs.push_back(ms);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "native: %s\n", e.what());
        return 1;
    }

    std::printf("records window, school year %d, %s requests shown, %lld rows in its four lists; median of %d\n",
                bench::kBenchSchoolYear, qPrintable(shownCount), nativeRows, kRepetitions);
    std::printf("  open window (read four lists, fill grids, show, paint)  %8.2f ms\n", median(openMs));
    std::printf("  native :memory: SELECT of the same rows                 %8.2f ms   ratio %.2f\n", median(nativeMs),
                median(openMs) / median(nativeMs));
    std::printf("  keystroke '' -> 'P'  (%s rows left)        %8.2f ms   ratio %.2f\n", qPrintable(afterFirstKey),
                median(firstKeyMs), median(firstKeyMs) / median(nativeMs));
    std::printf("  keystroke 'P' -> 'PO' (%s rows left)       %8.2f ms   ratio %.2f\n", qPrintable(afterSecondKey),
                median(secondKeyMs), median(secondKeyMs) / median(nativeMs));
    std::printf("  move to the next request (lists below follow) %8.2f ms\n", median(moveMs));
    qint64 tableBytes = 0;
    for (const std::string& table : kTables)
        tableBytes += QFile(work.path() + "/" + QString::fromStdString(table) + ".dbf").size();
    std::printf("  first open in a new session, no index kept  %8.2f ms; resident %.1f MiB\n", firstSessionMs,
                firstSessionRssKiB / 1024.0);
    std::printf("  first open in the next session, indexes kept %8.2f ms; resident with the window open: first %.1f "
                "MiB, last %.1f MiB; the %zu tables %.1f MiB; ratio %.2f / %.2f\n",
                firstOpenMs, firstOpenRssKiB / 1024.0, lastOpenRssKiB / 1024.0, kTables.size(),
                tableBytes / 1048576.0, firstOpenRssKiB * 1024.0 / tableBytes, lastOpenRssKiB * 1024.0 / tableBytes);
    std::printf("  of the first: pages of files (the tables read, the program and its libraries) %.1f MiB, the rest "
                "(the lists in memory, the windows) %.1f MiB\n",
                firstOpenFileKiB / 1024.0, (firstOpenRssKiB - firstOpenFileKiB) / 1024.0);
    return 0;
}
