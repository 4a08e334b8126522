// Folders as the world leaves them: damaged tables, journals that name files outside the
// folder or cannot be applied, table files that cannot be opened, leftovers of a pack.
// Nothing that could not be read is ever written, and nothing outside the folder is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "storage/Database.h"
#include "storage/DbfTable.h"
#include "storage/FolderFiles.h"
#include "support/JournalFixture.h"
#include "support/LinuxOnly.h"
#include "support/TestFolder.h"

using zarnic::storage::Database;
using zarnic::storage::DbfTable;
using zarnic::storage::StorageError;
using zarnic::storage::Value;
using zarnic::testing::folderContents;
using zarnic::testing::journalNaming;
using zarnic::testing::errorText;
using zarnic::testing::readFile;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;
namespace fs = std::filesystem;

namespace {

// Table T: C CHAR(5), N DECIMAL(8,2), D DATE; two rows. Header 32 + 3 * 32 + 1 = 129 bytes,
// records 1 + 5 + 8 + 8 = 22 bytes.
constexpr std::size_t kHeader = 129;
constexpr std::size_t kRecord = 22;
// Offsets of cells within a record, counted from its deletion flag: N starts at 6, after the flag
// and the five characters of C, and D at 14.
constexpr std::size_t kCellN = 1 + 5;
constexpr std::size_t kCellD = 1 + 5 + 8;

// Row 0 is 'abc' and row 1 is 'def'; the tests pick a row by these values. The Database ends with
// the function, so the image can be edited afterwards.
void makeTable(const TestFolder& folder) {
    Database db(folder.path());
    db.execute("CREATE TABLE T (C CHAR(5), N DECIMAL(8,2), D DATE)");
    db.execute("INSERT INTO T VALUES ('abc', 1.5, '2020-01-01')");
    db.execute("INSERT INTO T VALUES ('def', 2.5, '2021-02-03')");
}


}  // namespace

// A damaged table is never made worse. Damage of the header or the layout refuses every write;
// an unreadable cell refuses every write of its record (and rewrites of the whole file), while
// rows may still be added and the other records changed, which leave the damaged bytes as
// they were.
TEST(DamagedFolderTest, WritesThatWouldTouchDamageAreRefusedAndChangeNothing) {
    // The value lies just past the two real rows, 0 and 1, so it cannot be mistaken for one of
    // them.
    constexpr std::size_t kLayout = 2;  // no one record: the header or the layout is damaged
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* mentions;
        std::size_t damagedRow;
    };
    // Builds a damage step that overwrites bytes in place, without the terminating null, so the
    // image keeps its length. For row 1 and column D it writes at 129 + 22 + 14 = 165. The text
    // must not be longer than the cell, or it would spill into the next one.
    const auto cell = [](std::size_t row, std::size_t at, const char* bytes) {
        return [=](std::string& image) { std::memcpy(&image[kHeader + row * kRecord + at], bytes, std::strlen(bytes)); };
    };
    // The layout cases edit header bytes. Offset 8 is the low byte of the header length: 130 makes
    // the first flag be read from the 'a' of 'abc', and 128 leaves one byte over at the end.
    // Offset 32 + 32 + 17 is the decimal count of N, whose eight characters cannot hold a digit, a
    // point and seven decimals.
    const Case cases[] = {
        {"decimal comma", cell(0, kCellN, "  123,45"), "column N holds '  123,45'", 0},
        {"letter in a number", cell(1, kCellN, "   12A45"), "column N", 1},
        {"not a number", cell(0, kCellN, "     nan"), "column N", 0},
        {"infinity", cell(0, kCellN, "     inf"), "column N", 0},
        {"exponent", cell(0, kCellN, "   1e300"), "column N", 0},
        {"month 13", cell(1, kCellD, "20231345"), "column D", 1},
        {"unknown deletion flag of the last row", cell(1, 0, "#"), "row 2: unknown deletion flag", kLayout},
        {"more records than counted",
         [](std::string& image) {
             // The two records are repeated ahead of the file's closing byte, which has to stay
             // last. The count is left at 2 while four records are present.
             image.insert(image.size() - 1, image.substr(kHeader, 2 * kRecord));
             image[4] = 2;
         },
         "header counts 2 rows, the file holds 4", kLayout},
        {"header one byte longer", [](std::string& image) { image[8] = static_cast<char>(kHeader + 1); },
         "deletion flag", kLayout},
        {"header one byte shorter", [](std::string& image) { image[8] = static_cast<char>(kHeader - 1); },
         "bytes after the last record", kLayout},
        {"no room for the decimals", [](std::string& image) { image[32 + 32 + 17] = 7; }, "no room for its decimals",
         kLayout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        makeTable(folder);
        std::string image = readFile(folder.file("T.dbf"));
        c.damage(image);
        writeFile(folder.file("T.dbf"), image);

        Database db(folder.path());
        EXPECT_NO_THROW(db.query("SELECT * FROM T"));  // read as well as it can be
        // The UPDATE and the DELETE have no condition, so they reach the damaged row whichever it
        // is; the ALTER has to rewrite every record.
        std::vector<std::string> refused = {"UPDATE T SET C = 'x'", "DELETE FROM T", "ALTER TABLE T ADD E CHAR(1)"};
        // With a damaged layout the place of a new record is itself in doubt, so adding a row is
        // refused as well.
        if (c.damagedRow == kLayout) refused.push_back("INSERT INTO T (C) VALUES ('y')");
        for (const std::string& sql : refused) {
            const std::string why = errorText([&] { db.execute(sql); });
            EXPECT_NE(why.find("T.dbf: damaged table"), std::string::npos) << sql << ": " << why;
            EXPECT_NE(why.find(c.mentions), std::string::npos) << sql << ": " << why;
        }
        // Compared after all the refused statements, so a partial write by any one of them would
        // show.
        EXPECT_EQ(readFile(folder.file("T.dbf")), image);
        if (c.damagedRow == kLayout) continue;

        // The row without damage, chosen by its C value so that the UPDATE below matches it alone.
        const std::string soundRow = c.damagedRow == 0 ? "def" : "abc";
        EXPECT_EQ(db.execute("INSERT INTO T (C) VALUES ('y')"), 1);
        EXPECT_EQ(db.execute("UPDATE T SET C = 'x' WHERE C = '" + soundRow + "'"), 1);
        const std::string after = readFile(folder.file("T.dbf"));
        // Growth by exactly one record, 22 bytes, shows that the insert appended and the update
        // worked in place. It is fatal because the substr calls below rely on the size.
        ASSERT_EQ(after.size(), image.size() + kRecord);
        const std::size_t damagedAt = kHeader + c.damagedRow * kRecord;
        EXPECT_EQ(after.substr(damagedAt, kRecord), image.substr(damagedAt, kRecord));
        // A second Database reads the folder from disk, so the two changed rows are not merely in
        // the memory of the first.
        EXPECT_EQ(Database(folder.path()).query("SELECT C FROM T WHERE C IN ('x', 'y') ORDER BY C").rows.size(), 2U);
    }
}

// A large table is read without looking at its cells, and a write looks at the records it
// changes, the last row's too: one that does not touch the damaged row goes through, one that
// does is refused naming the row and changes nothing.
TEST(DamagedFolderTest, ALargeTableIsCheckedRecordByRecordAsItIsWritten) {
    // 60000 records of 22 bytes make 1320000 bytes. The number must be even, as the rows are added
    // in pairs.
    constexpr std::size_t kRows = 60000;  // more than a megabyte of records
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged last row" : "sound");
        TestFolder folder;
        makeTable(folder);
        std::string image = readFile(folder.file("T.dbf"));
        const std::string rows = image.substr(kHeader, 2 * kRecord);
        image.resize(kHeader);
        for (std::size_t r = 0; r < kRows; r += 2) image += rows;
        image += '\x1A';
        // The row count is stored low byte first: 60000 is 0xEA60, so offsets 4, 5 and 6 get 0x60,
        // 0xEA and 0. Offset 7 is already 0 from the table of two rows.
        image[4] = static_cast<char>(kRows & 0xFF);
        image[5] = static_cast<char>((kRows >> 8) & 0xFF);
        image[6] = static_cast<char>((kRows >> 16) & 0xFF);
        // The last row has the odd index 59999, so it is a 'def' row. An update of the 'def' rows
        // therefore touches it, and one of the rows with N = 1.5 does not.
        if (damaged) std::memcpy(&image[kHeader + (kRows - 1) * kRecord + kCellN], "     nan", 8);
        writeFile(folder.file("T.dbf"), image);

        Database db(folder.path());
        EXPECT_EQ(db.query("SELECT COUNT(*) FROM T").rows.at(0).at(0), Value::of(static_cast<std::int64_t>(kRows)));
        if (damaged) {
            // Of the 30000 rows that match, one is damaged, and the whole statement fails. The
            // message counts rows from 1, so index 59999 is reported as row 60000.
            const std::string why = errorText([&] { db.execute("UPDATE T SET C = 'x' WHERE C = 'def'"); });
            EXPECT_NE(why.find("row " + std::to_string(kRows) + ": column N"), std::string::npos) << why;
            EXPECT_EQ(readFile(folder.file("T.dbf")), image);
        }
        // The condition reads N in the damaged row too; the unreadable value just does not match,
        // and the 30000 'abc' rows are changed.
        EXPECT_EQ(db.execute("UPDATE T SET C = 'x' WHERE N = 1.5"), static_cast<int>(kRows / 2));
        const std::size_t lastAt = kHeader + (kRows - 1) * kRecord;
        EXPECT_EQ(readFile(folder.file("T.dbf")).substr(lastAt, kRecord), image.substr(lastAt, kRecord));
    }
}

TEST(DamagedFolderTest, ColumnsOfTypesThisProgramDoesNotWriteAreKeptNeverWritten) {
    TestFolder folder;
    {
        // The inner scope ends this Database before the column's type is edited in the file; the
        // one opened below then reads the new type.
        Database db(folder.path());
        db.execute("CREATE TABLE T (MEMO CHAR(10), C CHAR(5))");
        db.execute("INSERT INTO T VALUES ('        17', 'abc')");
    }
    std::string image = readFile(folder.file("T.dbf"));
    // Offset 11 of a column's 32-byte description holds its type letter. The cell keeps its ten
    // characters, so the layout stays valid.
    image[32 + 11] = 'M';  // the first column is a memo column: a block number in the memo file
    writeFile(folder.file("T.dbf"), image);

    Database db(folder.path());
    for (const char* sql : {"UPDATE T SET MEMO = 'new text'", "INSERT INTO T (MEMO, C) VALUES ('text', 'x')"}) {
        const std::string why = errorText([&] { db.execute(sql); });
        EXPECT_NE(why.find("column MEMO is of type M"), std::string::npos) << sql << ": " << why;
        EXPECT_EQ(readFile(folder.file("T.dbf")), image) << sql;
    }
    // Changing the other columns keeps the memo cell's bytes; a new row gets it blank.
    EXPECT_EQ(db.execute("UPDATE T SET C = 'xyz'"), 1);
    db.execute("INSERT INTO T (C) VALUES ('new')");
    // Loaded straight from the file, so the raw bytes are checked rather than values converted by
    // a query.
    const DbfTable after = DbfTable::load(folder.file("T.dbf"));
    ASSERT_EQ(after.rowCount(), 2u);
    // The leading blanks count: trimming or reformatting the cell would change the block number's
    // stored form.
    EXPECT_EQ(after.rawField(0, 0), "        17");
    EXPECT_EQ(after.rawField(0, 1), "xyz  ");
    EXPECT_EQ(after.rawField(1, 0), "          ");
}

TEST(DamagedFolderTest, ATableFileThatCannotBeUsedFailsOnlyTheStatementsNamingIt) {
    ZARNIC_LINUX_ONLY("symbolic links");
    struct Case {
        const char* what;
        std::function<void(const TestFolder&)> make;
        const char* table;
        const char* mentions;
    };
    const Case cases[] = {
        {"a link that leads to itself",
         [](const TestFolder& f) { fs::create_symlink(f.file("Cereri.dbf"), f.file("Cereri.dbf")); }, "Cereri",
         "symbolic links"},
        {"a link that leads nowhere", [](const TestFolder& f) { fs::create_symlink(f.file("gone.dbf"), f.file("Cereri.dbf")); },
         "Cereri", "No such file"},
        {"one name in two letter cases",
         [](const TestFolder& f) {
             // Both copies can exist side by side only where file names are case-sensitive, one
             // reason this test is limited to Linux.
             fs::copy_file(f.file("T.dbf"), f.file("Log.dbf"));
             fs::copy_file(f.file("T.dbf"), f.file("LOG.DBF"));
         },
         "Log", "LOG.DBF and Log.dbf differ only by letter case"},
        {"a damaged header", [](const TestFolder& f) { writeFile(f.file("Log.dbf"), "\x03\x7e\x01"); }, "Log", "damaged table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        makeTable(folder);
        c.make(folder);
        Database db(folder.path());
        // The name counts as absent here although a file or link of that name is in the folder;
        // the reason is given when a statement names it.
        EXPECT_FALSE(db.hasTable(c.table));
        const std::string select = errorText([&] { db.query(std::string("SELECT * FROM ") + c.table); });
        EXPECT_NE(select.find(c.mentions), std::string::npos) << select;
        // Never a choice of another file of that name: creating the table is refused too.
        const std::string create = errorText([&] { db.execute(std::string("CREATE TABLE ") + c.table + " (X CHAR(1))"); });
        EXPECT_NE(create.find("already exists"), std::string::npos) << create;
        // The map is keyed by the name in lower case, so the lookup has to lower it first.
        EXPECT_EQ(db.unusableTables().count(zarnic::storage::lowerAscii(c.table)), 1u);
        EXPECT_EQ(db.query("SELECT COUNT(*) FROM T").rows.at(0).at(0), Value::of(2));
        // Writing must work too, not just reading: one unusable file may not block a commit to
        // another table. An exception here would fail the test.
        db.execute("INSERT INTO T (C) VALUES ('more')");
    }
}

TEST(DamagedFolderTest, ARelativeTablePathIsRelativeToTheDataFolder) {
    const TestFolder outer;
    // The data folder is a subfolder, so "../Work" still lands inside the test's own folder.
    const std::string data = outer.file("data");
    fs::create_directory(data);
    Database db(data);
    db.execute("CREATE TABLE \"../Work\" (X CHAR(1))");
    db.execute("CREATE TABLE \"sub/../Here\" (X CHAR(1))");
    EXPECT_TRUE(fs::exists(outer.file("Work.dbf")));
    EXPECT_TRUE(fs::exists(outer.file("data/Here.dbf")));
    // Where the table would be if the path were taken from the process's current directory.
    EXPECT_FALSE(fs::exists(fs::current_path() / ".." / "Work.dbf"));
    // Once created, the table answers to its bare name although its file is outside the data
    // folder.
    db.execute("INSERT INTO Work (X) VALUES ('a')");
    EXPECT_EQ(DbfTable::load(outer.file("Work.dbf")).rowCount(), 1u);
}

TEST(DamagedFolderTest, ATrailingCommentIsNotASecondStatement) {
    TestFolder folder;
    Database db(folder.path());
    // Empty statements after the semicolon are accepted as well, as the third text shows with a
    // comment and a second semicolon.
    for (const char* sql : {"SELECT 1; -- note", "SELECT 1 -- note", "SELECT 1; /* note */ ;", "SELECT 1;\n-- a\n-- b\n"})
        EXPECT_EQ(db.query(sql).rows.at(0).at(0), Value::of(1)) << sql;
    // Text that is no SQL at all gets the same message, so anything but comments and semicolons
    // after the first statement counts as a second one.
    for (const char* sql : {"SELECT 1; SELECT 2", "SELECT 1; -- note\nSELECT 2", "SELECT 1; garbage"})
        EXPECT_NE(errorText([&] { db.query(sql); }).find("one statement at a time"), std::string::npos) << sql;
}

// Whatever a journal's bytes say, it only ever puts back tables of its own folder.
TEST(DamagedFolderTest, AJournalNamingAnythingButATableOfItsFolderIsNeverApplied) {
    const std::string outsideBytes = "outside, untouched";
    const TestFolder outer;
    const std::string victim = outer.file("victim.dbf");
    // Climbs out of the data folder and down into the other one, which works because the path
    // assumes both test folders share a parent.
    const std::string viaParent = "../" + fs::path(outer.path()).filename().string() + "/victim.dbf";
    // Among these are the folder's own settings and lock files, which are no tables. The last name
    // is given its length, 7, because a plain literal would end at the null byte and become the
    // valid name T.dbf.
    const std::string names[] = {viaParent, victim, "sub/../" + viaParent, "..\\victim.dbf", "C:victim.dbf",
                                 "Zarnic.set", "Zarnic.lck", "", ".dbf", "T.dbf\n", std::string("T.dbf\0x", 7)};
    for (const std::string& stored : names) {
        // A size of -1 tells the rollback to remove the file, 4 to restore the four bytes of
        // "EVIL"; both must be refused.
        for (const std::int64_t size : {std::int64_t{-1}, std::int64_t{4}}) {
            SCOPED_TRACE(stored + " size " + std::to_string(size));
            const TestFolder data;
            writeFile(victim, outsideBytes);
            writeFile(data.file("Zarnic.set"), "[CONST]");
            const std::string journal = journalNaming(stored, size, "EVIL");
            writeFile(data.file("Zarnic.jnl"), journal);
            const auto before = folderContents(data.path());

            // Opening the folder is enough, as the rollback runs in the constructor.
            const std::string why = errorText([&] { Database db(data.path()); });
            EXPECT_NE(why.find("not a table of this folder"), std::string::npos) << why;
            EXPECT_NE(why.find("move it out of the folder"), std::string::npos) << why;
            // The stored name breaks neither the clerk's line nor the technical one.
            EXPECT_EQ(std::count(why.begin(), why.end(), '\n'), 1) << why;
            EXPECT_EQ(readFile(victim), outsideBytes);
            EXPECT_EQ(folderContents(outer.path()).size(), 1u);
            EXPECT_EQ(folderContents(data.path()).count("Zarnic.jnl"), 1u);
            auto after = folderContents(data.path());
            // The attempt to open may leave its lock file behind, which the earlier snapshot does
            // not have. Everything else, the journal included, must be the same.
            after.erase("Zarnic.lck");
            EXPECT_EQ(after, before);
        }
    }
}

// Another account with write access to a shared folder plants links to a file of ours: a
// journal naming one, and links in place of the lock file. Nothing is written through them.
TEST(DamagedFolderTest, LinksPlantedInTheFolderAreNeverWrittenThrough) {
    ZARNIC_LINUX_ONLY("symbolic links");
    const std::string victimBytes = "export PATH=/usr/bin\n";
    const TestFolder home;
    const std::string victim = home.file("victim");
    struct Case {
        const char* what;
        std::function<void(const TestFolder&)> plant;
        const char* mentions;
    };
    const Case cases[] = {
        {"a journal naming a link",
         [&](const TestFolder& f) {
             // Log2.dbf is a proper table name of this folder, so checking the name alone would
             // let it through; the link itself has to be noticed.
             fs::create_symlink(victim, f.file("Log2.dbf"));
             writeFile(f.file("Zarnic.jnl"), journalNaming("Log2.dbf", 4, "EVIL"));
         },
         "which is a link in this folder"},
        {"a journal removing what a link leads to",
         [&](const TestFolder& f) {
             fs::create_symlink(victim, f.file("Log2.dbf"));
             writeFile(f.file("Zarnic.jnl"), journalNaming("Log2.dbf", -1, ""));
         },
         "which is a link in this folder"},
        {"the lock file a link", [&](const TestFolder& f) { fs::create_symlink(victim, f.file("Zarnic.lck")); },
         "Zarnic.lck"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restored for each case, so damage done in one is not carried into the next.
        writeFile(victim, victimBytes);
        const TestFolder data;
        c.plant(data);
        const std::string why = errorText([&] { Database db(data.path()); });
        EXPECT_NE(why.find(c.mentions), std::string::npos) << why;
        EXPECT_EQ(readFile(victim), victimBytes);
    }
}

TEST(DamagedFolderTest, AJournalThatCannotBeRolledBackKeepsTheFolderClosedAndSaysWhatToDo) {
    TestFolder folder;
    makeTable(folder);
    // A directory under the table's name makes the write fail for every account, which file
    // permissions would not do for root.
    fs::create_directory(folder.file("A.dbf"));  // a file the rollback cannot write
    const std::string journal = journalNaming("A.dbf", 4, "ABCD");
    writeFile(folder.file("Zarnic.jnl"), journal);
    // The second attempt shows that the first neither used up the journal nor let the folder open
    // without it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string why = errorText([&] { Database db(folder.path()); });
        EXPECT_NE(why.find("Zarnic.jnl: an interrupted operation cannot be rolled back"), std::string::npos) << why;
        EXPECT_NE(why.find("A.dbf"), std::string::npos) << why;
        EXPECT_NE(why.find("keep the journal"), std::string::npos) << why;
        EXPECT_EQ(readFile(folder.file("Zarnic.jnl")), journal);
    }
    // Once the cause is gone, the next program rolls it back.
    fs::remove(folder.file("A.dbf"));
    // A.dbf does not exist at this point; the rollback creates it from the journal's four bytes
    // and then removes the journal.
    Database db(folder.path());
    EXPECT_FALSE(fs::exists(folder.file("Zarnic.jnl")));
    EXPECT_EQ(readFile(folder.file("A.dbf")), "ABCD");
}

TEST(DamagedFolderTest, AWorkTableOfAnotherFolderIsJournaledInItsOwnFolder) {
    TestFolder data;
    TestFolder work;
    makeTable(data);
    {
        Database db(data.path());
        db.execute("CREATE TABLE \"" + work.file("Work.dbf") + "\" (X CHAR(3))");
    }
    const std::string table = readFile(data.file("T.dbf"));
    const std::string workTable = readFile(work.file("Work.dbf"));
    Database::Options options;
    bool sawJournals = false;
    // The hook is called with the name of each commit step. Throwing from it stops the commit
    // there, which stands in for a failure in the middle.
    options.commitStep = [&](const std::string& step) {
        if (step == "journal") {
            sawJournals = true;
            EXPECT_TRUE(fs::exists(data.file("Zarnic.jnl")));
            EXPECT_TRUE(fs::exists(work.file("Zarnic.jnl")));
            // The data folder's journal may not mention the other folder, since a journal naming a
            // file elsewhere would be refused at the next opening.
            EXPECT_EQ(readFile(data.file("Zarnic.jnl")).find(work.path()), std::string::npos);
        }
        // By now both journals are written, so whatever has reached either table can be undone
        // from them.
        if (step == "table Work") throw StorageError("stopped for the test");
    };
    Database db(data.path(), options);
    db.attachTable(work.file("Work.dbf"));
    // Both inserts belong to one commit, so the failure at Work must also take back the row added
    // to T, in the other folder.
    EXPECT_THROW(db.atomically([&] {
        db.execute("INSERT INTO T (C) VALUES ('x')");
        db.execute("INSERT INTO Work (X) VALUES ('y')");
    }),
                 StorageError);
    // Guards the checks inside the hook: if the step were never reported, they would pass unseen.
    EXPECT_TRUE(sawJournals);
    EXPECT_EQ(readFile(data.file("T.dbf")), table);
    EXPECT_EQ(readFile(work.file("Work.dbf")), workTable);
    EXPECT_FALSE(fs::exists(data.file("Zarnic.jnl")));
    EXPECT_FALSE(fs::exists(work.file("Zarnic.jnl")));
}

TEST(DamagedFolderTest, ScratchCopiesLeftByAPackAreRemovedByTheNextProgram) {
    TestFolder folder;
    makeTable(folder);
    writeFile(folder.file("T.dbf.zpk"), readFile(folder.file("T.dbf")));
    // The ending is matched in any letter case, and the copy goes even though no table Old is in
    // the folder.
    writeFile(folder.file("Old.DBF.ZPK"), "left over");
    // Kept because .zpk does not follow .dbf here: the ending alone does not make a file a pack's
    // leftover.
    writeFile(folder.file("notes.zpk"), "not ours");
    Database db(folder.path());
    EXPECT_FALSE(fs::exists(folder.file("T.dbf.zpk")));
    EXPECT_FALSE(fs::exists(folder.file("Old.DBF.ZPK")));
    EXPECT_TRUE(fs::exists(folder.file("notes.zpk")));
}

TEST(DamagedFolderTest, ReadErrorsSayWhatHappened) {
    TestFolder folder;
    // On Linux a directory can be opened for reading and fails only at the first read, so the
    // error must be taken from the read as well as from the open.
    fs::create_directory(folder.file("Dir.dbf"));
    for (const auto& read : std::vector<std::function<void()>>{[&] { DbfTable::load(folder.file("Dir.dbf")); },
                                                             [&] { DbfTable::readFields(folder.file("Dir.dbf")); }}) {
        const std::string why = errorText(read);
        EXPECT_NE(why.find("Is a directory"), std::string::npos) << why;
        // A failed read also yields too few bytes, and must not be reported as a short, damaged
        // file.
        EXPECT_EQ(why.find("truncated"), std::string::npos) << why;
    }
}
