// All or nothing: failed operations, writers and packs killed at any moment, concurrent
// writers, and pack against a table another connection or process uses.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "storage/Database.h"
#include "support/ChildProcess.h"
#include "support/TestFolder.h"

using zarnic::storage::Database;
using zarnic::storage::StorageError;
using zarnic::storage::Value;
using zarnic::testing::ChildProcess;
using zarnic::testing::readFile;
using zarnic::testing::runCommand;
using zarnic::testing::shellQuote;
using zarnic::testing::TestFolder;

namespace {

// Builds a shell command line. The folder is quoted here but the arguments are not, so a caller
// must quote a step name that holds a blank, such as table A.
std::string worker(const TestFolder& folder, const std::string& arguments) {
    return std::string(ZARNIC_STORAGE_WORKER) + " " + shellQuote(folder.path()) + " " + arguments;
}

// For queries that give one integer. The at() calls throw when there is no row, which fails the
// test instead of reading past the end.
std::int64_t single(Database& db, const std::string& sql) {
    const auto result = db.query(sql);
    return result.rows.at(0).at(0).integer;
}

// The worker's invariant: every N of A and B equals the number of rows of C.
void expectConsistent(const TestFolder& folder, std::int64_t* steps = nullptr) {
    Database db(folder.path());
    const std::int64_t count = single(db, "SELECT COUNT(*) FROM C");
    EXPECT_EQ(single(db, "SELECT COUNT(*) FROM A WHERE N <> " + std::to_string(count)), 0);
    EXPECT_EQ(single(db, "SELECT COUNT(*) FROM B WHERE N <> " + std::to_string(count)), 0);
    EXPECT_EQ(single(db, "SELECT COUNT(*) FROM A"), 50);
    EXPECT_EQ(single(db, "SELECT COUNT(*) FROM B"), 50);
    // MAX over an empty table has no number to compare, so C is checked only once it has rows.
    if (count > 0) {
        EXPECT_EQ(single(db, "SELECT MAX(N) FROM C"), count);
    }
    // Comes last because it is the connection above that removes a leftover journal.
    EXPECT_FALSE(std::filesystem::exists(folder.file("Zarnic.jnl")));
    if (steps) *steps = count;
}

// The worker started on the folder, running beside the test.
std::unique_ptr<ChildProcess> startWorker(const TestFolder& folder, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), folder.path());
    return std::make_unique<ChildProcess>(ZARNIC_STORAGE_WORKER, arguments);
}

// Starts the worker and waits until it has printed the line it is expected to say first.
std::unique_ptr<ChildProcess> startWorkerAndHear(const TestFolder& folder, std::vector<std::string> arguments,
                                                 const std::string& line) {
    auto child = startWorker(folder, std::move(arguments));
    EXPECT_EQ(child->readLine(), line);
    return child;
}

// Each test starts from a folder prepared by the worker: A and B with 50 rows whose N is 0, and an
// empty C. If the preparation fails, the test body is not run.
class AtomicityTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(runCommand(worker(folder, "prepare")), 0); }
    TestFolder folder;
};

}  // namespace

// The first two statements succeed inside the operation and the third fails, so there is real work
// to undo. The files are compared byte for byte, which also catches a changed header.
TEST_F(AtomicityTest, FailedStatementLeavesEveryTableAsItWas) {
    const std::string beforeA = readFile(folder.file("A.dbf"));
    const std::string beforeC = readFile(folder.file("C.dbf"));
    Database db(folder.path());
    EXPECT_THROW(db.atomically([&] {
        db.execute("UPDATE A SET N = N + 1");
        db.execute("INSERT INTO C (N) VALUES (5)");
        db.execute("INSERT INTO C (N) VALUES (12345678901)");  // too wide for N(10,0)
    }),
                 StorageError);
    EXPECT_EQ(readFile(folder.file("A.dbf")), beforeA);
    EXPECT_EQ(readFile(folder.file("C.dbf")), beforeC);
    // The connection's own view is back to the files too.
    EXPECT_EQ(single(db, "SELECT MAX(N) FROM A"), 0);
    EXPECT_EQ(single(db, "SELECT COUNT(*) FROM C"), 0);
}

TEST_F(AtomicityTest, TableCreatedInFailedOperationDisappears) {
    Database db(folder.path());
    EXPECT_THROW(db.atomically([&] {
        db.execute("CREATE TABLE Extra (X CHAR(3))");
        db.execute("INSERT INTO Extra (X) VALUES ('abc')");
        // Names a table that does not exist, to make the operation fail after Extra has been
        // created and filled.
        db.execute("INSERT INTO Nowhere (X) VALUES (1)");
    }),
                 StorageError);
    EXPECT_FALSE(db.hasTable("Extra"));
    EXPECT_FALSE(std::filesystem::exists(folder.file("Extra.dbf")));
    db.execute("CREATE TABLE Extra (X CHAR(3))");  // the name is free again
    EXPECT_TRUE(std::filesystem::exists(folder.file("Extra.dbf")));
}

TEST_F(AtomicityTest, ColumnAddedInFailedOperationDisappears) {
    Database db(folder.path());
    EXPECT_THROW(db.atomically([&] {
        db.execute("ALTER TABLE A ADD EXTRA CHAR(4)");
        db.execute("UPDATE A SET EXTRA = 'x'");
        db.execute("SELECT * FROM Nowhere");
    }),
                 StorageError);
    // Two columns are what A had before. The new one has to be gone from both the column list and
    // the queries.
    EXPECT_EQ(db.columnsOf("A").size(), 2u);
    EXPECT_THROW(db.query("SELECT EXTRA FROM A"), StorageError);
    EXPECT_EQ(single(db, "SELECT COUNT(*) FROM A"), 50);
}

// A writer that dies at each step of its commit leaves either the state before or the state
// after its operation, never a mixture; the next connection finishes the story.
TEST_F(AtomicityTest, WriterDyingAtEachCommitStep) {
    struct Case {
        const char* step;
        std::int64_t expectedSteps;  // operations visible afterwards
    };
    const Case cases[] = {{"journal", 0}, {"table A", 0}, {"table C", 0}, {"table B", 0}, {"commit", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        TestFolder fresh;
        ASSERT_EQ(runCommand(std::string(ZARNIC_STORAGE_WORKER) + " " + shellQuote(fresh.path()) + " prepare"), 0);
        runCommand(std::string(ZARNIC_STORAGE_WORKER) + " " + shellQuote(fresh.path()) + " die-at " + shellQuote(c.step));
        // Looked at before expectConsistent, whose connection rolls the journal back and removes
        // it.
        EXPECT_EQ(std::filesystem::exists(fresh.file("Zarnic.jnl")), c.expectedSteps == 0);
        // Starts at -1 so that a count never filled in cannot pass for the expected 0.
        std::int64_t steps = -1;
        expectConsistent(fresh, &steps);
        EXPECT_EQ(steps, c.expectedSteps);
    }
}

// Each round the kill comes at a random moment after the writer said it committed, however
// slow the machine: the kills land in later operations, and what was committed stays.
TEST_F(AtomicityTest, WriterKilledAtRandomMoments) {
    std::mt19937 random(20261215);
    std::int64_t lastSteps = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        const auto writer = startWorkerAndHear(folder, {"loop"}, "committed");
        ASSERT_FALSE(HasFailure());
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random)));
        writer->kill();
        std::int64_t steps = 0;
        expectConsistent(folder, &steps);
        EXPECT_GT(steps, lastSteps);  // this round's first operation, and every earlier one, stay
        lastSteps = steps;
    }
}

TEST_F(AtomicityTest, ReaderNeverSeesHalfAnOperation) {
    const auto writer = startWorker(folder, {"loop"});
    Database db(folder.path());
    std::set<std::int64_t> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen.size() < 30 && std::chrono::steady_clock::now() < deadline) {
        const auto r = db.query("SELECT (SELECT MIN(N) FROM A), (SELECT MAX(N) FROM B), (SELECT COUNT(*) FROM C)");
        const auto& row = r.rows.at(0);
        ASSERT_EQ(row[0].integer, row[2].integer);
        ASSERT_EQ(row[1].integer, row[2].integer);
        seen.insert(row[2].integer);
    }
    writer->kill();
    EXPECT_GE(seen.size(), 30u);  // the reader did watch the writer at work
}

TEST_F(AtomicityTest, TwoProcessesInsertingIntoOneTableLoseNothing) {
    const auto first = startWorker(folder, {"insert", "1", "150"});
    const auto second = startWorker(folder, {"insert", "1001", "150"});
    ASSERT_EQ(first->wait(), 0);
    ASSERT_EQ(second->wait(), 0);
    Database db(folder.path());
    EXPECT_EQ(single(db, "SELECT COUNT(*) FROM C"), 300);
    EXPECT_EQ(single(db, "SELECT COUNT(DISTINCT N) FROM C"), 300);
    EXPECT_EQ(single(db, "SELECT SUM(N) FROM C"), (1 + 150) * 150 / 2 + (1001 + 1150) * 150 / 2);
}

// Taking a table alone is a lock change (shared to exclusive); a change that is refused
// keeps the shared lock, with no moment in which a second program could take the table alone.
TEST_F(AtomicityTest, ARefusedTakeOverKeepsTheTableInUse) {
    const auto first = startWorker(folder, {"take-turns", "400"});
    const auto second = startWorker(folder, {"take-turns", "400"});
    EXPECT_EQ(first->wait(), 0);
    EXPECT_EQ(second->wait(), 0);
}

// The first query fills the reader's cache. The later ones must notice that another connection has
// since changed the files.
TEST_F(AtomicityTest, ChangesOfAnotherConnectionAreSeen) {
    Database reader(folder.path());
    EXPECT_EQ(single(reader, "SELECT COUNT(*) FROM C"), 0);  // cached now
    {
        Database writer(folder.path());
        writer.execute("INSERT INTO C (N) VALUES (7)");
        writer.execute("UPDATE A SET TAG = 'changed' WHERE TAG = 'row 3'");
    }
    EXPECT_EQ(single(reader, "SELECT COUNT(*) FROM C"), 1);
    EXPECT_EQ(reader.query("SELECT TAG FROM A WHERE TAG = 'changed'").rows.size(), 1u);
}

// The reader is opened before the crash, so the rollback has to happen at its next query and not
// only when a connection opens.
TEST_F(AtomicityTest, JournalLeftByACrashIsRolledBackByTheNextReader) {
    Database reader(folder.path());
    EXPECT_EQ(single(reader, "SELECT MAX(N) FROM A"), 0);
    runCommand(worker(folder, "die-at " + shellQuote("table C")));
    ASSERT_TRUE(std::filesystem::exists(folder.file("Zarnic.jnl")));
    EXPECT_EQ(single(reader, "SELECT MAX(N) FROM A"), 0);
    EXPECT_EQ(single(reader, "SELECT COUNT(*) FROM C"), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.file("Zarnic.jnl")));
}

// An open connection is enough to block a pack, even though it has run no query. Once it goes out
// of scope, the same pack succeeds.
TEST_F(AtomicityTest, PackRefusedWhileAnotherConnectionUsesTheTable) {
    Database db(folder.path());
    db.execute("DELETE FROM A WHERE TAG = 'row 1'");
    {
        Database other(folder.path());
        try {
            db.packTable("A");
            FAIL() << "pack succeeded while another connection had the table";
        } catch (const StorageError& e) {
            EXPECT_NE(std::string(e.what()).find("in use by another program"), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(db.packTable("A"));
    EXPECT_EQ(single(db, "SELECT COUNT(*) FROM A"), 49);
    // The DBF layout: a 32-byte header, two 32-byte column entries and an end mark, then 49
    // records of 31 bytes and a closing byte, 1617 in all. The size proves that the deleted row
    // has left the file and is not just marked.
    EXPECT_EQ(std::filesystem::file_size(folder.file("A.dbf")), 32u * 3 + 1 + 49u * 31 + 1);
    EXPECT_FALSE(db.packTable("A"));  // nothing left to remove
}

TEST_F(AtomicityTest, PackRefusedWhileAnotherProcessUsesTheTable) {
    Database db(folder.path());
    db.execute("DELETE FROM A WHERE TAG = 'row 1'");
    const std::string before = readFile(folder.file("A.dbf"));
    const auto holder = startWorkerAndHear(folder, {"hold"}, "holding");
    try {
        db.packTable("A");
        ADD_FAILURE() << "pack succeeded while another process had the table";
    } catch (const StorageError& e) {
        EXPECT_NE(std::string(e.what()).find("in use by another program"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readFile(folder.file("A.dbf")), before);
    EXPECT_FALSE(std::filesystem::exists(folder.file("A.dbf.zpk")));
    holder->kill();
    EXPECT_TRUE(db.packTable("A"));
    EXPECT_EQ(single(db, "SELECT COUNT(*) FROM A"), 49);
}

// A pack that dies at any of its steps leaves the table as it was or packed, never part of
// either; the next connection removes the scratch copy and sees all the live rows.
TEST_F(AtomicityTest, PackDyingAtEachStep) {
    struct Case {
        const char* step;
        bool packed;
    };
    const Case cases[] = {{"pack writing A", false}, {"pack written A", false}, {"pack replaced A", true}};
    // Three of the 50 rows are deleted, so the packed file has 97 + 47 * 31 + 1 = 1555 bytes.
    constexpr std::uintmax_t kPackedSize = 32 * 3 + 1 + 47 * 31 + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        TestFolder fresh;
        ASSERT_EQ(runCommand(worker(fresh, "prepare")), 0);
        // The unnamed connection closes at the end of this statement; if it stayed open, the
        // worker's pack would be refused.
        Database(fresh.path()).execute("DELETE FROM A WHERE TAG IN ('row 0', 'row 7', 'row 49')");
        const std::string before = readFile(fresh.file("A.dbf"));
        EXPECT_NE(runCommand(worker(fresh, "pack-die-at " + shellQuote(c.step))), 0);
        // Has to be checked before the connection below is opened, because opening it removes the
        // scratch copy.
        EXPECT_EQ(std::filesystem::exists(fresh.file("A.dbf.zpk")), !c.packed);
        if (c.packed) EXPECT_EQ(std::filesystem::file_size(fresh.file("A.dbf")), kPackedSize);
        else EXPECT_EQ(readFile(fresh.file("A.dbf")), before);
        Database db(fresh.path());
        EXPECT_FALSE(std::filesystem::exists(fresh.file("A.dbf.zpk")));
        EXPECT_EQ(single(db, "SELECT COUNT(*) FROM A"), 47);
        // packTable returns true only if it removed rows, so it is false when the dead worker had
        // already replaced the table.
        EXPECT_EQ(db.packTable("A"), !c.packed);  // what was left to do
        EXPECT_EQ(std::filesystem::file_size(fresh.file("A.dbf")), kPackedSize);
    }
}

TEST_F(AtomicityTest, WriterWaitsForAnotherWriterThenTimesOut) {
    Database::Options quick;
    quick.lockTimeout = std::chrono::milliseconds(200);
    Database patient(folder.path(), quick);
    Database holder(folder.path());
    holder.atomically([&] {
        holder.execute("INSERT INTO C (N) VALUES (1)");
        try {
            patient.execute("INSERT INTO C (N) VALUES (2)");
            ADD_FAILURE() << "a second writer got in during an operation";
        } catch (const StorageError& e) {
            EXPECT_NE(std::string(e.what()).find("este folosit de alt calculator"), std::string::npos) << e.what();
        }
    });
    patient.execute("INSERT INTO C (N) VALUES (2)");
    EXPECT_EQ(single(patient, "SELECT COUNT(*) FROM C"), 2);
}
