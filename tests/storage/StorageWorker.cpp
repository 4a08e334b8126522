// A writer in a process of its own, for the crash and concurrency tests.
//
//   storage_worker DIR prepare            tables A and B (50 rows, N = 0) and an empty C
//   storage_worker DIR loop               operations keeping "every N of A and B equals the
//                                         row count of C" until killed; prints "committed"
//                                         once the first of them has committed
//   storage_worker DIR die-at STEP        one such operation, ending the process abruptly at
//                                         the named commit step
//   storage_worker DIR insert FIRST COUNT COUNT one-row operations into C (N = FIRST, ...)
//   storage_worker DIR pack-die-at STEP   packs A, ending the process abruptly at the named step
//   storage_worker DIR hold               opens the folder, prints "holding", waits to be killed
//   storage_worker DIR take-turns COUNT   COUNT times: uses table T, tries to take it alone
//                                         (then marks the folder with T.owner for a moment,
//                                         and gives it back), else checks that nobody has it
//                                         alone while it still uses it; exits 3 when one did
#include <chrono>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "storage/Database.h"
#include "storage/FolderLock.h"
#include "support/ChildProcess.h"

using zarnic::storage::Database;
using zarnic::storage::FolderLock;
using zarnic::storage::Value;

namespace {

void consistentStep(Database& db) {
    db.atomically([&] {
        db.execute("UPDATE A SET N = N + 1");
        db.execute("INSERT INTO C (N, TAG) SELECT MAX(N), 'step' FROM A");
        db.execute("UPDATE B SET N = N + 1");
    });
}

// A connection whose process ends abruptly at the named step of a commit or a pack.
Database::Options dyingAt(const std::string& fatal) {
    Database::Options options;
    options.commitStep = [fatal](const std::string& step) {
        if (step == fatal) zarnic::testing::endThisProcessAbruptly();
    };
    return options;
}

// Two of these on one folder check that a program which could not take a table alone keeps
// using it: nobody else has it alone meanwhile, whatever the order of their lock changes.
int takeTurns(const std::string& folder, long count) {
    const std::filesystem::path owner = std::filesystem::path(folder) / "T.owner";
    FolderLock lock(folder);
    for (long i = 0; i < count; ++i) {
        lock.useTable("T");
        if (lock.tryUseTableExclusively("T")) {
            { std::ofstream mark(owner); }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::filesystem::remove(owner);
            lock.useTableShared("T");
        } else {
            for (int look = 0; look < 3; ++look) {
                if (std::filesystem::exists(owner)) return 3;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        lock.releaseTable("T");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string folder = argv[1];
    const std::string mode = argv[2];
    try {
        if (mode == "prepare") {
            Database db(folder);
            db.atomically([&] {
                for (const char* t : {"A", "B", "C"}) db.execute(std::string("CREATE TABLE ") + t + " (N DECIMAL(10,0), TAG CHAR(20))");
                for (int i = 0; i < 50; ++i) {
                    db.execute("INSERT INTO A (N, TAG) VALUES (0, ?)", {Value::of("row " + std::to_string(i))});
                    db.execute("INSERT INTO B (N, TAG) VALUES (0, ?)", {Value::of("row " + std::to_string(i))});
                }
            });
            return 0;
        }
        if (mode == "loop") {
            Database db(folder);
            consistentStep(db);
            std::cout << "committed" << std::endl;
            for (;;) consistentStep(db);
        }
        if (mode == "die-at" && argc == 4) {
            Database db(folder, dyingAt(argv[3]));
            consistentStep(db);
            return 0;
        }
        if (mode == "pack-die-at" && argc == 4) {
            Database db(folder, dyingAt(argv[3]));
            db.packTable("A");
            return 0;
        }
        if (mode == "hold") {
            Database db(folder);
            std::cout << "holding" << std::endl;
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        }
        if (mode == "take-turns" && argc == 4) return takeTurns(folder, std::atol(argv[3]));
        if (mode == "insert" && argc == 5) {
            Database db(folder);
            const long first = std::atol(argv[3]);
            const long count = std::atol(argv[4]);
            for (long i = 0; i < count; ++i)
                db.execute("INSERT INTO C (N, TAG) VALUES (?, 'insert')", {Value::of(static_cast<std::int64_t>(first + i))});
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 2;
}
