// Pack and the largest numbers of a column: both read a table file record by record, in
// blocks, without loading the table. The fixtures are wide enough to need several blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "storage/Database.h"
#include "storage/DbfTable.h"
#include "support/TestFolder.h"

using zarnic::storage::Database;
using zarnic::storage::DbfField;
using zarnic::storage::DbfTable;
using zarnic::storage::Value;
using zarnic::testing::errorText;
using zarnic::testing::readFile;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;
namespace fs = std::filesystem;

namespace {

// Table W: K DECIMAL(10,0), TEXT CHAR(200): 211-byte records, 4,969 of them to a 1 MiB block.
constexpr std::size_t kRecord = 211;
constexpr std::size_t kRowsPerBlock = (1u << 20) / kRecord;

// Writes W (or the named table) with the given number of rows (K = row number + 1) and the
// given rows deleted.
std::string writeTable(const TestFolder& folder, std::size_t rows, const std::set<std::size_t>& deleted,
                       const std::string& name = "W") {
    DbfTable t = DbfTable::create({DbfField::fromSql("K", "DECIMAL(10,0)"), DbfField::fromSql("TEXT", "CHAR(200)")},
                                  name);
    for (std::size_t r = 0; r < rows; ++r) {
        t.appendRecord(t.encodeRecord({Value::of(static_cast<std::int64_t>(r + 1)), Value::of("row " + std::to_string(r))}));
        if (deleted.count(r)) t.setDeleted(r, true);
    }
    const std::string image = t.fileImage();
    writeFile(folder.file(name + ".dbf"), image);
    return image;
}

// Files of the folder this process still has open although they were deleted or replaced.
std::vector<std::string> replacedFilesStillOpen(const TestFolder& folder) {
    std::vector<std::string> open;
#ifdef __linux__
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = fs::read_symlink(entry.path(), ec).string();
        if (!ec && target.rfind(folder.path(), 0) == 0 && target.find(" (deleted)") != std::string::npos)
            open.push_back(target);
    }
#endif
    return open;
}

}  // namespace

TEST(PackTest, RemovesTheDeletedRowsAndKeepsTheLiveRecordsAsTheyWere) {
    struct Case {
        const char* what;
        std::size_t rows;
        std::set<std::size_t> deleted;
    };
    const std::size_t rows = 2 * kRowsPerBlock + 100;
    const Case cases[] = {
        {"nothing deleted", rows, {}},
        {"the first row", rows, {0}},
        {"the last row", rows, {rows - 1}},
        {"at the ends of blocks", rows, {kRowsPerBlock - 1, kRowsPerBlock, 2 * kRowsPerBlock - 1, 2 * kRowsPerBlock}},
        {"a run across a block's end", rows, {kRowsPerBlock - 3, kRowsPerBlock - 2, kRowsPerBlock - 1, kRowsPerBlock,
                                              kRowsPerBlock + 1}},
        {"every row", 5, {0, 1, 2, 3, 4}},
        {"an empty table", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        const std::string before = writeTable(folder, c.rows, c.deleted);
        Database db(folder.path());
        const Value liveRows = Value::of(static_cast<std::int64_t>(c.rows - c.deleted.size()));
        EXPECT_EQ(db.query("SELECT COUNT(*) FROM W").rows.at(0).at(0), liveRows);  // the image is cached now

        const bool packed = db.packTable("W");
        EXPECT_EQ(packed, !c.deleted.empty());
        const std::string after = readFile(folder.file("W.dbf"));
        if (!packed) {
            EXPECT_EQ(after, before);
            continue;
        }
        const DbfTable original = DbfTable::parse(before, "before");
        const DbfTable result = DbfTable::parse(after, "after");
        EXPECT_TRUE(result.problems().empty());
        ASSERT_EQ(result.rowCount(), c.rows - c.deleted.size());
        EXPECT_EQ(after.size(), original.headerLength() + result.rowCount() * kRecord + 1);
        EXPECT_EQ(after.back(), '\x1A');
        const auto headerRest = [&](const std::string& file) { return file.substr(8, original.headerLength() - 8); };
        EXPECT_EQ(headerRest(after), headerRest(before));
        std::size_t kept = 0;
        for (std::size_t r = 0; r < c.rows; ++r) {
            if (c.deleted.count(r)) continue;
            ASSERT_EQ(result.record(kept), original.record(r)) << "row " << r;
            ++kept;
        }
        // The connection reads the packed file, not the image it had cached.
        EXPECT_EQ(db.query("SELECT COUNT(*) FROM W").rows.at(0).at(0), liveRows);
        EXPECT_EQ(db.execute("UPDATE W SET TEXT = 'changed' WHERE K = ?", {Value::of(static_cast<std::int64_t>(c.rows))}),
                  c.deleted.count(c.rows - 1) ? 0 : 1);
        EXPECT_FALSE(db.packTable("W"));
        EXPECT_FALSE(fs::exists(folder.file("W.dbf.zpk")));
    }
}

TEST(PackTest, ProgressRisesToTheWholeOfTheWork) {
    for (const bool anyDeleted : {false, true}) {
        SCOPED_TRACE(anyDeleted);
        TestFolder folder;
        writeTable(folder, 3 * kRowsPerBlock, anyDeleted ? std::set<std::size_t>{17} : std::set<std::size_t>{});
        Database db(folder.path());
        std::vector<double> heard;
        db.packTable("W", [&](double share) { heard.push_back(share); });
        ASSERT_GE(heard.size(), 3u);  // one report a block at least, then the end
        EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
        EXPECT_GT(heard.front(), 0.0);
        EXPECT_EQ(heard.back(), 1.0);
    }
}

// Pack copies live records byte for byte: it refuses only a table whose records it cannot
// find, and keeps a cell that cannot be read exactly as it was.
TEST(PackTest, DamagedTables) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* refusal;  // empty: packed
    };
    constexpr std::size_t kHeader = 32 + 2 * 32 + 1;
    const auto record = [&](std::size_t row) { return kHeader + row * kRecord; };
    const Case cases[] = {
        {"a record neither live nor deleted", [&](std::string& image) { image[record(2)] = 'x'; },
         "row 3: unknown deletion flag"},
        {"more records than counted", [](std::string& image) { image[4] = 3; }, "header counts 3 rows, the file holds 5"},
        {"bytes after the end mark", [](std::string& image) { image += "tail"; }, "5 bytes after the last record"},
        {"a header one byte shorter", [](std::string& image) { image[8] = static_cast<char>(kHeader - 1); },
         "2 bytes after the last record"},
        {"a number that cannot be read", [&](std::string& image) { image.replace(record(3) + 1, 10, "  12,5 abc"); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        std::string image = writeTable(folder, 5, {1});
        c.damage(image);
        writeFile(folder.file("W.dbf"), image);
        Database db(folder.path());
        if (*c.refusal) {
            const std::string why = errorText([&] { db.packTable("W"); });
            EXPECT_NE(why.find("W.dbf: damaged table"), std::string::npos) << why;
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
            EXPECT_EQ(readFile(folder.file("W.dbf")), image);
            EXPECT_FALSE(fs::exists(folder.file("W.dbf.zpk")));
            continue;
        }
        ASSERT_TRUE(db.packTable("W"));
        const std::string after = readFile(folder.file("W.dbf"));
        EXPECT_EQ(after.substr(kHeader + 2 * kRecord, kRecord), image.substr(record(3), kRecord));
    }
}

TEST(PackTest, LargestNumbersAreThoseOfTheLiveRows) {
    struct Case {
        const char* what;
        std::vector<const char*> statements;
        Value largestK;
        Value largestR;
    };
    const Case cases[] = {
        {"an empty table", {}, Value::null(), Value::null()},
        {"blank cells only", {"INSERT INTO T (C) VALUES ('x')"}, Value::null(), Value::null()},
        {"integers and decimals",
         {"INSERT INTO T VALUES (7, -2.5, 'a')", "INSERT INTO T VALUES (12, -0.25, 'b')", "INSERT INTO T VALUES (3, NULL, 'c')"},
         Value::of(12), Value::of(-0.25)},
        {"the largest row deleted",
         {"INSERT INTO T VALUES (7, 1.5, 'a')", "INSERT INTO T VALUES (99, 8.5, 'b')", "DELETE FROM T WHERE K = 99"},
         Value::of(7), Value::of(1.5)},
        {"negative numbers only", {"INSERT INTO T VALUES (-4, NULL, 'a')", "INSERT INTO T VALUES (-9, NULL, 'b')"},
         Value::of(-4), Value::null()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        {
            Database writer(folder.path());
            writer.execute("CREATE TABLE T (K DECIMAL(10,0), R DECIMAL(8,2), C CHAR(3))");
            for (const char* sql : c.statements) writer.execute(sql);
        }
        Database db(folder.path());
        // From the file, then from the image the query loaded: the same answer, and MAX's.
        const std::vector<Value> fromFile = db.largestNumbers("T", {"K", "R"});
        const auto max = db.query("SELECT MAX(K), MAX(R) FROM T").rows.at(0);
        EXPECT_EQ(db.largestNumbers("T", {"K", "R"}), fromFile);
        ASSERT_EQ(fromFile.size(), 2u);
        EXPECT_EQ(fromFile[0], c.largestK);
        EXPECT_EQ(fromFile[1], c.largestR);
        EXPECT_EQ(fromFile[0], max[0]);
        EXPECT_EQ(fromFile[1], max[1]);
    }
}

TEST(PackTest, LargestNumbersSeeTheRunningOperationAndOtherConnections) {
    TestFolder folder;
    writeTable(folder, kRowsPerBlock + 10, {});
    Database db(folder.path());
    const auto largestK = [&] { return db.largestNumbers("W", {"K"}).at(0); };
    EXPECT_EQ(largestK(), Value::of(static_cast<std::int64_t>(kRowsPerBlock + 10)));
    db.atomically([&] {
        db.execute("INSERT INTO W (K) VALUES (1000000)");
        EXPECT_EQ(largestK(), Value::of(1000000));
        db.execute("DELETE FROM W WHERE K = 1000000");
        EXPECT_EQ(largestK(), Value::of(static_cast<std::int64_t>(kRowsPerBlock + 10)));
    });
    Database(folder.path()).execute("INSERT INTO W (K) VALUES (2000000)");
    EXPECT_EQ(largestK(), Value::of(2000000));

    EXPECT_NE(errorText([&] { db.largestNumbers("W", {"TEXT"}); }).find("holds no numbers"), std::string::npos);
    EXPECT_NE(errorText([&] { db.largestNumbers("W", {"NONE"}); }).find("no such column: NONE"), std::string::npos);
    EXPECT_NE(errorText([&] { db.largestNumbers("Nowhere", {"K"}); }).find("no such table"), std::string::npos);
}

// A table the daily pack found without deleted rows is not read again while it is still that
// file; a commit of ours or another writer's change makes it read again.
TEST(PackTest, ATableUnchangedSinceItWasFoundCleanIsNotReadAgain) {
    TestFolder folder;
    writeTable(folder, 50, {3});
    const std::string path = folder.file("W.dbf");
    Database db(folder.path());
    const Database::PackOutcome first = db.packTable("W", "");
    EXPECT_TRUE(first.packed);
    ASSERT_FALSE(first.cleanMark.empty());
    EXPECT_EQ(db.packTable("W", first.cleanMark).cleanMark, first.cleanMark);  // nothing changed

    // Bytes no reader could take, in a file of the same size and time: not read, so not refused.
    const auto time = fs::last_write_time(path);
    const std::string sound = readFile(path);
    std::string unreadable = sound;
    unreadable[DbfTable::parse(sound, "W").recordOffset(0)] = '?';
    writeFile(path, unreadable);
    fs::last_write_time(path, time);
    const Database::PackOutcome skipped = db.packTable("W", first.cleanMark);
    EXPECT_FALSE(skipped.packed);
    EXPECT_EQ(skipped.cleanMark, first.cleanMark);
    // Once its time shows another writer, the same file is read and refused.
    fs::last_write_time(path, time + std::chrono::seconds(2));
    EXPECT_NE(errorText([&] { db.packTable("W", first.cleanMark); }).find("unknown deletion flag"), std::string::npos);
    writeFile(path, sound);
    fs::last_write_time(path, time);

    // A commit of ours changes the table's stamp: the row it deleted is packed.
    db.execute("DELETE FROM W WHERE K = 10");
    const Database::PackOutcome afterDelete = db.packTable("W", first.cleanMark);
    EXPECT_TRUE(afterDelete.packed);
    EXPECT_NE(afterDelete.cleanMark, first.cleanMark);
    EXPECT_EQ(db.query("SELECT COUNT(*) FROM W").rows.at(0).at(0), Value::of(std::int64_t{48}));
}

// Several tables packed together: each comes out as a pack of its own would leave it, the
// outcomes in the order asked, and a table that cannot be packed stops none of the others.
TEST(PackTest, TablesPackedTogetherEachAsAloneAndNoneStoppedByAnother) {
    TestFolder folder;
    const std::size_t rows = 3 * kRowsPerBlock;
    writeTable(folder, rows, {0, kRowsPerBlock, rows - 1}, "Big");
    writeTable(folder, 40, {}, "Clean");
    std::string damaged = writeTable(folder, 5, {1}, "Damaged");
    damaged[32 + 2 * 32 + 1 + 3 * kRecord] = 'x';
    writeFile(folder.file("Damaged.dbf"), damaged);
    writeTable(folder, 7, {0, 6}, "Small");
    const std::string clean = readFile(folder.file("Clean.dbf"));
    {
        Database db(folder.path());
        std::vector<double> heard;
        const std::vector<Database::PackOutcome> outcomes = db.packTables(
            {{"Big", "", {"K"}}, {"Clean", "", {"K"}}, {"Missing", ""}, {"Damaged", ""}, {"Small", "", {"NOSUCH"}}},
            [&](double share) { heard.push_back(share); });
        ASSERT_EQ(outcomes.size(), 5u);
        EXPECT_TRUE(outcomes[0].packed);
        EXPECT_FALSE(outcomes[1].packed);
        EXPECT_TRUE(outcomes[1].failure.empty());
        EXPECT_FALSE(outcomes[1].cleanMark.empty());
        EXPECT_NE(outcomes[2].failure.find("no such table: Missing"), std::string::npos) << outcomes[2].failure;
        EXPECT_NE(outcomes[3].failure.find("row 4: unknown deletion flag"), std::string::npos) << outcomes[3].failure;
        EXPECT_FALSE(outcomes[3].packed);
        EXPECT_TRUE(outcomes[4].packed);
        // The largest keys of the live rows, found on the way through the tables read.
        EXPECT_EQ(outcomes[0].largest, std::vector<Value>{Value::of(static_cast<std::int64_t>(rows - 1))});
        EXPECT_EQ(outcomes[1].largest, std::vector<Value>{Value::of(std::int64_t{40})});
        EXPECT_TRUE(outcomes[4].largest.empty());  // a column it lacks stops no pack
        for (const auto& outcome : {outcomes[0], outcomes[4]}) {
            EXPECT_TRUE(outcome.failure.empty()) << outcome.failure;
            EXPECT_FALSE(outcome.cleanMark.empty());
        }

        EXPECT_EQ(db.query("SELECT COUNT(*), MIN(K), MAX(K) FROM Big").rows.at(0),
                  (std::vector<Value>{Value::of(static_cast<std::int64_t>(rows - 3)), Value::of(std::int64_t{2}),
                                      Value::of(static_cast<std::int64_t>(rows - 1))}));
        EXPECT_EQ(DbfTable::load(folder.file("Big.dbf")).rowCount(), rows - 3);
        EXPECT_EQ(DbfTable::load(folder.file("Small.dbf")).rowCount(), 5u);
        EXPECT_EQ(readFile(folder.file("Clean.dbf")), clean);
        EXPECT_EQ(readFile(folder.file("Damaged.dbf")), damaged);
        for (const char* table : {"Big", "Clean", "Damaged", "Small"})
            EXPECT_FALSE(fs::exists(folder.file(std::string(table) + ".dbf.zpk"))) << table;

        // The bar hears the blocks of the large table as they go, never going back.
        EXPECT_GE(heard.size(), 3u);
        EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
        EXPECT_EQ(heard.back(), 1.0);

        // Asked again with the marks it gave, nothing is read: every table as it was.
        const std::vector<Database::PackOutcome> again =
            db.packTables({{"Big", outcomes[0].cleanMark}, {"Clean", outcomes[1].cleanMark}, {"Small", outcomes[4].cleanMark}});
        for (std::size_t i = 0; i < again.size(); ++i) {
            EXPECT_FALSE(again[i].packed);
            EXPECT_EQ(again[i].cleanMark, (std::vector<std::string>{outcomes[0].cleanMark, outcomes[1].cleanMark,
                                                                    outcomes[4].cleanMark})[i]);
        }
    }
    // The files the copies replaced are let go of by the time the connection is.
    EXPECT_EQ(replacedFilesStillOpen(folder), std::vector<std::string>{});
}

