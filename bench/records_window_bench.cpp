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
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include "BenchFolder.h"
#include "NativeDatabase.h"
#include "ProcessMemory.h"
#include "storage/RomanianCollation.h"
#include "ui/kit/TContor.h"
#include "ui/kit/TErori.h"
#include "ui/records/RecordsWindowSet.h"

using namespace zarnic;
using Clock = std::chrono::steady_clock;

namespace {

using zarnic::bench::median;

constexpr int kRepetitions = 9;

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

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    Settings settings(work.path(), work.path());
    settings.WriteMachineSetting("CALESALVARI", work.path());
    storage::Database db(work.path().toStdString());
    Session session;
    session.state.dataFolder = session.state.localDataFolder = work.path();
    session.settings = &settings;
    session.db = &db;
    session.schoolYear = bench::kBenchSchoolYear;
    session.loadAuthority();
    TErori erori;
    TContor contor;
    RecordsWindowSet windows(session, erori, contor);
    TEvidente& evidente = windows.evidente;
    auto* search = evidente.findChild<QLineEdit*>("NumeS");
    auto* requests = evidente.findChild<QTableView*>("CereriGrid");

    std::vector<double> openMs, firstKeyMs, secondKeyMs, moveMs;
    QString shownCount, afterFirstKey, afterSecondKey;
    double firstOpenMs = 0;
    long firstOpenRssKiB = 0, lastOpenRssKiB = 0;
    for (int i = 0; i <= kRepetitions; ++i) {
        const auto start = Clock::now();
        QTimer::singleShot(0, &evidente, [&] {
            QApplication::processEvents();
            const double opened = millisecondsSince(start);
            if (i == 0) {
                firstOpenMs = opened;
                firstOpenRssKiB = bench::residentKiB();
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
            evidente.reject();
        });
        evidente.OpenRecords();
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
    std::printf("  first open in this process %8.2f ms; resident with the window open: first %.1f MiB, last %.1f MiB;"
                " the %zu tables %.1f MiB; ratio %.2f / %.2f\n",
                firstOpenMs, firstOpenRssKiB / 1024.0, lastOpenRssKiB / 1024.0, kTables.size(),
                tableBytes / 1048576.0, firstOpenRssKiB * 1024.0 / tableBytes, lastOpenRssKiB * 1024.0 / tableBytes);
    return 0;
}
