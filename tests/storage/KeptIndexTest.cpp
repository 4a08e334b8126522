// Hash indexes kept between sessions: a new connection finds the index a closed one built, and
// never trusts one kept for another state of the table.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "storage/Database.h"
#include "storage/DbfTable.h"
#include "storage/HashIndex.h"
#include "storage/IndexStore.h"
#include "support/TestFolder.h"

using zarnic::storage::Database;
using zarnic::storage::DbfField;
using zarnic::storage::DbfTable;
using zarnic::storage::HashIndex;
using zarnic::storage::IndexStore;
using zarnic::storage::keptIndexesFolder;
using zarnic::storage::Value;
using zarnic::testing::readFile;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;

namespace fs = std::filesystem;

namespace {

// Drives kept hash indexes through whole sessions: a connection opened with an index folder looks
// an ID up and closes, the table or the index file is then altered, and another session must count
// the same IDs correctly. Right counts alone would not show that a kept index was read, so one
// test plants an index that disagrees with the table and expects its wrong answer. The last test
// leaves the database out and checks the byte form of an index directly, whole and damaged. Table
// and indexes lie in separate temporary folders, so either can be wiped without the other.
constexpr int kRows = 2000;
// Row r gets ID r % 200, so ID 7 sits on rows 7, 207, ... 1807: the ten that the tests count.
constexpr int kKeys = 200;  // each ID on ten rows

// Public: the cases of a table act on the fixture.
class KeptIndexTest : public ::testing::Test {
public:
    void makeTable() {
        Database db(data.path());
        db.execute("CREATE TABLE T (ID DECIMAL(6,0), NAME CHAR(10))");
        // One operation around all 2000 inserts, rather than one for each row.
        db.atomically([&] {
            for (int r = 0; r < kRows; ++r)
                db.execute("INSERT INTO T VALUES (?, ?)", {Value::of(std::int64_t{r % kKeys}), Value::of("r" + std::to_string(r))});
        });
    }

    Database::Options keeping() const {
        Database::Options options;
        options.indexFolder = keptIndexesFolder(machine.path());
        return options;
    }
    std::string tablePath() const { return data.file("T.dbf"); }
    std::vector<std::string> keptFiles() const {
        std::vector<std::string> files;
        std::error_code ec;
        // With the error code passed in, a folder that does not exist yet gives an empty list
        // instead of an exception.
        for (const auto& entry : fs::directory_iterator(keptIndexesFolder(machine.path()), ec)) files.push_back(entry.path().string());
        return files;
    }
    // A session that looks ID 7 up (building or reading the index) and closes.
    std::int64_t sevensInASession() {
        // The connection is local, so it is closed by the time the caller has the count; callers
        // can go straight on to the kept files.
        Database db(data.path(), keeping());
        return db.query("SELECT COUNT(*) FROM T WHERE ID = 7").rows.at(0).at(0).integer;
    }

    TestFolder data;
    TestFolder machine;
};

TEST_F(KeptIndexTest, ALookupFindsEveryMatchWhateverHappenedBetweenSessions) {
    struct Between {
        const char* what;
        std::function<void(KeptIndexTest&)> act;
        // The count expected after the act: 10 where the table still has its own sevens, 11 where
        // one row was added or moved to 7.
        std::int64_t sevens;
    };
    const Between cases[] = {
        {"nothing", [](KeptIndexTest&) {}, 10},
        {"a connection that keeps no index moved a row to 7",
         [](KeptIndexTest& t) { Database(t.data.path()).execute("UPDATE T SET ID = 7 WHERE NAME = 'r8'"); }, 11},
        {"a session that keeps indexes added a 7 after looking 7 up",
         [](KeptIndexTest& t) {
             // The lookup comes first so that the index is already in use when the insert arrives;
             // the late row must still be found by the sessions that follow.
             Database db(t.data.path(), t.keeping());
             db.atomically([&] {
                 db.query("SELECT COUNT(*) FROM T WHERE ID = 7");
                 db.execute("INSERT INTO T VALUES (7, 'late')");
             });
         },
         11},
        {"another program rewrote a cell in place, the file's size kept",
         [](KeptIndexTest& t) {
             const auto written = fs::last_write_time(t.tablePath());
             std::string bytes = readFile(t.tablePath());
             const DbfTable table = DbfTable::parse(bytes, "T");
             // Row 8 holds ID 8. The 1 steps over the deletion flag that starts a record, and the
             // six characters written fill the DECIMAL(6,0) cell exactly, so nothing after it
             // shifts.
             const std::size_t cell = table.recordOffset(8) + 1 + table.fields()[0].offset;
             bytes.replace(cell, 6, "     7");
             writeFile(t.tablePath(), bytes);
             // Later than the commit that wrote the file, even where the clock ticks coarsely.
             fs::last_write_time(t.tablePath(), written + std::chrono::seconds(1));
         },
         11},
        {"the kept index's rows overwritten with zeros",
         [](KeptIndexTest& t) {
             for (const std::string& file : t.keptFiles()) {
                 std::string bytes = readFile(file);
                 // The row numbers take four bytes each, 8000 in all, and end eight bytes before
                 // the end of the file. The length stays the same, so size alone cannot give the
                 // damage away.
                 bytes.replace(bytes.size() - 8 - 4 * kRows, 4 * kRows, std::string(4 * kRows, '\0'));
                 writeFile(file, bytes);
             }
         },
         10},
        {"the kept index cut short",
         [](KeptIndexTest& t) {
             for (const std::string& file : t.keptFiles()) writeFile(file, readFile(file).substr(0, 100));
         },
         10},
    };
    for (const Between& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no kept index, so the first session has to build one and the
        // single file found afterwards is its own.
        fs::remove_all(keptIndexesFolder(machine.path()));
        makeTable();
        ASSERT_EQ(sevensInASession(), 10);
        ASSERT_EQ(keptFiles().size(), 1u);
        c.act(*this);
        EXPECT_EQ(sevensInASession(), c.sevens);
        // The session just above met the altered state; this one meets whatever that session left
        // behind, which must be as right as a fresh index.
        EXPECT_EQ(sevensInASession(), c.sevens) << "with the index kept by the session before";
        // The next case creates T again in the same folder, so the file has to go first.
        fs::remove(tablePath());
    }
}

TEST_F(KeptIndexTest, AnIndexIsKeptAgainWhenACommitChangedOnlyOtherColumns) {
    makeTable();
    ASSERT_EQ(sevensInASession(), 10);
    ASSERT_EQ(keptFiles().size(), 1u);
    // Copied before the second session, since the comparison below needs the old bytes after the
    // file has been replaced.
    const std::string keptBefore = readFile(keptFiles().front());
    {
        Database db(data.path(), keeping());
        db.atomically([&] {
            db.query("SELECT COUNT(*) FROM T WHERE ID = 7");
            db.execute("UPDATE T SET NAME = 'renamed' WHERE ID = 7");
        });
    }
    // Kept under the table's new mark, so that the next session reads it instead of building it.
    EXPECT_NE(readFile(keptFiles().front()), keptBefore);
    EXPECT_EQ(sevensInASession(), 10);
}

TEST_F(KeptIndexTest, LookupsUseTheIndexKeptForTheTableAsItIsAndNoOther) {
    // An index kept for this very file, made from other rows: lookups that use it miss the
    // rows it does not name, which shows it is read rather than built again.
    makeTable();
    std::string mark, path;
    {
        Database db(data.path());
        mark = db.tableMark("T");
        path = db.tablePath("T");  // as the engine names the file, which a kept index names too
    }
    DbfTable other = DbfTable::create({DbfField::fromSql("ID", "DECIMAL(6,0)"), DbfField::fromSql("NAME", "CHAR(10)")}, "other");
    // Only row 7 has ID 7 here, as it does in the real table, where nine more rows do too. A
    // lookup through this index therefore counts 1, and one through an index of the real rows 10.
    for (int r = 0; r < kRows; ++r) other.appendRecord(other.encodeRecord({Value::of(std::int64_t{r == 7 ? 7 : 1}), Value::of("x")}));
    const IndexStore store(keptIndexesFolder(machine.path()));
    store.save(path, mark, other, 0, HashIndex(other, 0));
    EXPECT_EQ(sevensInASession(), 1) << "row 7 alone, as the planted index says";

    // The new row has ID 1, so the sevens stay at ten and the count can change only because the
    // planted index is dropped.
    Database(data.path()).execute("INSERT INTO T VALUES (1, 'new')");
    EXPECT_EQ(sevensInASession(), 10) << "the table changed: the planted index no longer counts";
}

TEST(HashIndexBytesTest, AnIndexReadBackFindsWhatItFoundAndDamagedBytesAreRefused) {
    DbfTable table = DbfTable::create({DbfField::fromSql("ID", "DECIMAL(6,0)")}, "t");
    for (int r = 0; r < 100; ++r) table.appendRecord(table.encodeRecord({Value::of(std::int64_t{r % 10})}));
    HashIndex built(table, 0);
    // Row 99 held key 9. Moving it to 42 before the bytes are taken checks that a change noted
    // after building is written out too.
    built.noteChangedRow(99, HashIndex::keyOf(Value::of(std::int64_t{42})));
    const std::string bytes = built.toBytes();

    const auto readBack = HashIndex::fromBytes(bytes, table.rowCount());
    ASSERT_TRUE(readBack.has_value());
    EXPECT_EQ(readBack->distinctKeys(), built.distinctKeys());
    // A key on ten rows, the key that only the noted change brought in, and one that no row holds.
    for (const std::int64_t key : {std::int64_t{3}, std::int64_t{42}, std::int64_t{77}}) {
        std::vector<std::uint32_t> expected, found;
        built.candidates(*HashIndex::keyOf(Value::of(key)), expected);
        readBack->candidates(*HashIndex::keyOf(Value::of(key)), found);
        EXPECT_EQ(found, expected) << key;
    }

    struct Damage {
        const char* what;
        std::string bytes;
        std::size_t rowCount;
    };
    const Damage damages[] = {
        {"cut short", bytes.substr(0, bytes.size() - 1), table.rowCount()},
        {"a byte too many", bytes + '\0', table.rowCount()},
        {"rows the table does not have", bytes, 50},
        {"no header", bytes.substr(0, 16), table.rowCount()},
        {"a bucket count that is no power of two", std::string(1, '\x10') + bytes.substr(1), table.rowCount()},
    };
    for (const Damage& d : damages) EXPECT_FALSE(HashIndex::fromBytes(d.bytes, d.rowCount).has_value()) << d.what;
}

}  // namespace
