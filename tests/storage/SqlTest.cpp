// The SQL surface the program relies on, over real table files.
#include <gtest/gtest.h>

#include <filesystem>

#include "storage/Database.h"
#include "storage/DbfTable.h"
#include "storage/SqlStatements.h"
#include "support/TestFolder.h"

using zarnic::storage::Database;
using zarnic::storage::DbfTable;
using zarnic::storage::QueryResult;
using zarnic::storage::StorageError;
using zarnic::storage::Value;
using zarnic::testing::readFile;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;

namespace {

// Every test starts from the same two tables in a folder of its own: four requests in Cereri and
// six children in Benef, tied by IDCERERE. The ids, counts and sums the tests expect are worked
// out from these rows, so a changed or added row here changes expectations all through the file.
class SqlTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.emplace(folder.path());
        db->execute("CREATE TABLE Cereri (IDCERERE DECIMAL(10,0), ANSCOLAR DECIMAL(6,0), STATUT CHAR(16), DATAC DATE, "
                    "VENITM DECIMAL(10,2), NUMES CHAR(32), NRBENEF DECIMAL(6,0))");
        db->execute("CREATE TABLE Benef (IDCERERE DECIMAL(10,0), IDBENEF DECIMAL(10,0), NUMEB CHAR(32))");
        // An empty string in the date or amount column means no value: request 3 has no VENITM and
        // request 4 no DATAC.
        const char* requests[][6] = {
            {"1", "2015", "ACORDARE", "2015-09-01", "330.5", "POPESCU"},
            {"2", "2015", "IN PLATA", "2015-10-15", "120", "IONESCU"},
            {"3", "2016", "ACORDARE", "2016-09-20", "", "POPA"},
            {"4", "2016", "FARA DISPOZITIE", "", "600.25", "ANDREI"},
        };
        // The first character of an empty string is the terminating zero, so r[3][0] and r[4][0]
        // choose NULL for the missing values. Everything else is bound as text, numbers too, and
        // the DECIMAL columns must take it as numbers.
        for (const auto& r : requests)
            db->execute("INSERT INTO Cereri (IDCERERE, ANSCOLAR, STATUT, DATAC, VENITM, NUMES, NRBENEF) VALUES (?,?,?,?,?,?,0)",
                        {Value::of(r[0]), Value::of(r[1]), Value::of(r[2]), r[3][0] ? Value::of(r[3]) : Value::null(),
                         r[4][0] ? Value::of(r[4]) : Value::null(), Value::of(r[5])});
        // Requests 1, 2 and 3 get two, one and three children. Request 4 gets none, which the LEFT
        // JOIN test needs.
        const int children[][2] = {{1, 10}, {1, 11}, {2, 20}, {3, 30}, {3, 31}, {3, 32}};
        for (const auto& c : children)
            db->execute("INSERT INTO Benef (IDCERERE, IDBENEF, NUMEB) VALUES (?, ?, ?)",
                        {Value::of(c[0]), Value::of(c[1]), Value::of("COPIL " + std::to_string(c[1]))});
    }

    QueryResult q(const std::string& sql, const std::vector<Value>& params = {}) { return db->query(sql, params); }
    // Joins the first cell of each row with commas, so a whole result can be compared with one
    // string. No rows, and a single row holding NULL or empty text, all give "". An empty cell at
    // the front leaves no comma behind either, so a test that must tell these apart uses q()
    // instead.
    std::string column(const std::string& sql, const std::vector<Value>& params = {}) {
        std::string out;
        for (const auto& row : q(sql, params).rows) out += (out.empty() ? "" : ",") + row.at(0).toText();
        return out;
    }

    // Declared before db and so destroyed after it: the database is closed while its folder object
    // still exists.
    TestFolder folder;
    // Optional because the database is opened only in SetUp, and because a test may close it and
    // open it again on the same folder.
    std::optional<Database> db;
};

}  // namespace

TEST_F(SqlTest, TablesAreNamedByTheirFilesInAnyLetterCase) {
    EXPECT_EQ(column("SELECT COUNT(*) FROM cereri"), "4");
    EXPECT_EQ(column("SELECT COUNT(*) FROM CERERI"), "4");
    // The file keeps the letter case of the CREATE TABLE statement, which matters on file systems
    // that tell cases apart.
    EXPECT_TRUE(std::filesystem::exists(folder.file("Cereri.dbf")));
}

TEST_F(SqlTest, SelectForms) {
    const QueryResult all = q("SELECT * FROM Cereri WHERE IDCERERE = 1");
    EXPECT_EQ(all.columns, (std::vector<std::string>{"IDCERERE", "ANSCOLAR", "STATUT", "DATAC", "VENITM", "NUMES", "NRBENEF"}));
    // ASSERT rather than EXPECT: with no row, indexing rows[0] below would run past the end.
    ASSERT_EQ(all.rows.size(), 1u);
    EXPECT_EQ(all.rows[0][0], Value::of(1));
    EXPECT_EQ(all.rows[0][2], Value::of("ACORDARE"));  // padding blanks gone
    EXPECT_EQ(all.rows[0][3], Value::of("2015-09-01"));
    EXPECT_EQ(all.rows[0][4], Value::of(330.5));

    EXPECT_EQ(column("SELECT DISTINCT ANSCOLAR FROM Cereri ORDER BY ANSCOLAR"), "2015,2016");
    const QueryResult aliased = q("SELECT NUMES AS NUME, 0 AS ZERO, 'X' AS LIT FROM Cereri WHERE IDCERERE = 2");
    EXPECT_EQ(aliased.columns, (std::vector<std::string>{"NUME", "ZERO", "LIT"}));
    EXPECT_EQ(aliased.rows[0][1], Value::of(0));
    const QueryResult aggregates = q("SELECT COUNT(*), SUM(VENITM), MAX(IDCERERE), MAX(DATAC) FROM Cereri");
    EXPECT_EQ(aggregates.rows[0][0], Value::of(4));
    // 330.5 + 120 + 600.25; the blank amount of request 3 is NULL and SUM passes over it.
    EXPECT_EQ(aggregates.rows[0][1], Value::of(1050.75));
    EXPECT_EQ(aggregates.rows[0][2], Value::of(4));
    // Dates come back as year-month-day text, so the greatest text is also the latest date.
    EXPECT_EQ(aggregates.rows[0][3], Value::of("2016-09-20"));
    // An aggregate without GROUP BY gives one row even when nothing matches, here holding NULL,
    // which column() shows as "".
    EXPECT_EQ(column("SELECT MAX(IDCERERE) FROM Cereri WHERE ANSCOLAR = 1999"), "");  // NULL
}

TEST_F(SqlTest, BlankNumbersAndDatesAreNull) {
    EXPECT_EQ(column("SELECT IDCERERE FROM Cereri WHERE VENITM IS NULL"), "3");
    EXPECT_EQ(column("SELECT IDCERERE FROM Cereri WHERE DATAC IS NULL"), "4");
    // Only IDCERERE is given. The number left out reads back as NULL but the text as an empty
    // string, since a CHAR cell of blanks is an empty value.
    db->execute("INSERT INTO Benef (IDCERERE) VALUES (9)");
    EXPECT_EQ(q("SELECT NUMEB, IDBENEF FROM Benef WHERE IDCERERE = 9").rows.at(0),
              (std::vector<Value>{Value::of(""), Value::null()}));
}

TEST_F(SqlTest, Conditions) {
    struct Case {
        const char* where;
        std::vector<Value> params;
        const char* ids;
    };
    // With dates compared as text, '2015-10-15' comes before '2016', while '2016-09-20' starts
    // with it and is longer, so it comes after: DATAC <= '2016' keeps requests 1 and 2 only. For
    // the same reason 20150901, without dashes, equals no date. A NULL satisfies no comparison, so
    // request 4 never appears in the date cases, nor request 3 where VENITM is compared.
    const Case cases[] = {
        {"STATUT = ?", {Value::of("ACORDARE")}, "1,3"},
        {"STATUT <> 'ACORDARE'", {}, "2,4"},
        {"IDCERERE > 1 AND IDCERERE < 4", {}, "2,3"},
        {"IDCERERE >= 3 OR NUMES = 'POPESCU'", {}, "1,3,4"},
        {"(ANSCOLAR = 2015 OR ANSCOLAR = 2016) AND VENITM > 200", {}, "1,4"},
        {"DATAC >= ? AND DATAC < ?", {Value::of("2015-10-01"), Value::of("2016-10-01")}, "2,3"},
        // Dates compare as the text they are, whatever the literal looks like.
        {"DATAC <= '2016'", {}, "1,2"},
        {"DATAC < 2016", {}, "1,2"},
        {"20151231 >= DATAC", {}, "1,2"},
        {"DATAC < ?", {Value::of(2016)}, "1,2"},
        {"DATAC = 20150901", {}, ""},
        {"IDCERERE = ?", {Value::of("2")}, "2"},  // a typed number arrives as text
        {"IDCERERE = ?", {Value::of(2.0)}, "2"},
        {"IDCERERE = ?", {Value::of(2.5)}, ""},
        {"IDCERERE = ?", {Value::of("2x")}, ""},
        {"STATUT = ?", {Value::blob("ACORDARE")}, ""},  // a blob never equals a text
        {"ANSCOLAR = ? AND STATUT = ?", {Value::of(2016), Value::of("ACORDARE")}, "3"},
        {"NUMES = ?", {Value::of("POPESCU ")}, ""},  // stored padding is not part of the value
        {"NUMES LIKE 'POP%'", {}, "1,3"},
    };
    // The ORDER BY fixes the order of the ids, so that the joined string does not depend on how
    // the rows were found.
    for (const Case& c : cases)
        EXPECT_EQ(column(std::string("SELECT IDCERERE FROM Cereri WHERE ") + c.where + " ORDER BY IDCERERE", c.params), c.ids)
            << c.where;
}

TEST_F(SqlTest, JoinsGroupingAndOrdering) {
    EXPECT_EQ(column("SELECT B.IDBENEF FROM Benef B, Cereri C WHERE B.IDCERERE = C.IDCERERE AND C.ANSCOLAR = ? "
                     "ORDER BY B.IDBENEF DESC",
                     {Value::of(2016)}),
              "32,31,30");
    EXPECT_EQ(column("SELECT C.NUMES FROM Cereri C JOIN Benef B ON B.IDCERERE = C.IDCERERE WHERE B.IDBENEF = 20"), "IONESCU");
    // The LEFT JOIN keeps request 4 with a NULL IDBENEF, which COUNT(B.IDBENEF) counts as 0 where
    // COUNT(*) would say 1. The four groups count 2, 1, 3 and 0 children, and HAVING leaves the 3
    // and the 2, largest first.
    const QueryResult grouped = q(
        "SELECT C.ANSCOLAR, C.STATUT, COUNT(B.IDBENEF) AS N FROM Cereri C LEFT JOIN Benef B ON B.IDCERERE = C.IDCERERE "
        "GROUP BY C.ANSCOLAR, C.STATUT HAVING COUNT(B.IDBENEF) > 1 ORDER BY N DESC, C.ANSCOLAR");
    ASSERT_EQ(grouped.rows.size(), 2u);
    EXPECT_EQ(grouped.rows[0], (std::vector<Value>{Value::of(2016), Value::of("ACORDARE"), Value::of(3)}));
    EXPECT_EQ(grouped.rows[1], (std::vector<Value>{Value::of(2015), Value::of("ACORDARE"), Value::of(2)}));
    // One blank between the two texts shows that the padding of NUMES to 32 characters does not
    // reach the expression.
    EXPECT_EQ(column("SELECT NUMES || ' ' || STATUT FROM Cereri WHERE IDCERERE = 2"), "IONESCU IN PLATA");
}

TEST_F(SqlTest, SelfJoinAndCorrelatedLookupsAgreeWithAFullScan) {
    // Many rows share each of the seven keys, so a lookup that stopped at the first match, or lost
    // some duplicates, would give fewer pairs than the scan. The join yields 4 + 1 + 9 + 11094 +
    // 1764 = 12872 pairs.
    for (int i = 0; i < 300; ++i)
        db->execute("INSERT INTO Benef (IDCERERE, IDBENEF, NUMEB) VALUES (?, ?, 'X')", {Value::of(100 + i % 7), Value::of(1000 + i)});
    // The same join with and without the index (a +0 defeats it), row by row.
    const auto indexed = q("SELECT A.IDBENEF, B.IDBENEF FROM Benef A, Benef B WHERE A.IDCERERE = B.IDCERERE "
                           "ORDER BY 1, 2");
    const auto scanned = q("SELECT A.IDBENEF, B.IDBENEF FROM Benef A, Benef B WHERE A.IDCERERE + 0 = B.IDCERERE + 0 "
                           "ORDER BY 1, 2");
    EXPECT_EQ(indexed.rows, scanned.rows);
    // Requests 1, 2, 3 hold 2, 1 and 3 children; 100..105 hold 43 each and 106 holds 42.
    EXPECT_EQ(indexed.rows.size(), 2u * 2 + 1 + 3 * 3 + 6 * 43 * 43 + 42 * 42);
}

TEST_F(SqlTest, InsertUpdateDelete) {
    // execute returns the number of rows changed: requests 1 and 2 are those of 2015.
    EXPECT_EQ(db->execute("UPDATE Cereri SET NRBENEF = NRBENEF + 1, VENITM = VENITM * 2 WHERE ANSCOLAR = 2015"), 2);
    EXPECT_EQ(column("SELECT NRBENEF FROM Cereri ORDER BY IDCERERE"), "1,1,0,0");
    EXPECT_EQ(column("SELECT VENITM FROM Cereri WHERE IDCERERE = 1"), "661");
    // Requests 3 and 4 become children 300 and 400, under their own IDCERERE, which the lookups
    // below count on.
    db->execute("INSERT INTO Benef (IDCERERE, IDBENEF, NUMEB) SELECT IDCERERE, IDCERERE * 100, NUMES FROM Cereri WHERE ANSCOLAR = ?",
                {Value::of(2016)});
    EXPECT_EQ(column("SELECT NUMEB FROM Benef WHERE IDBENEF >= 300 ORDER BY IDBENEF"), "POPA,ANDREI");
    // An index built before the change sees the changed rows.
    EXPECT_EQ(column("SELECT IDBENEF FROM Benef WHERE IDCERERE = 3 ORDER BY IDBENEF"), "30,31,32,300");
    // This changes the looked-up column itself: child 30 must disappear under key 3 and appear
    // under key 4.
    db->execute("UPDATE Benef SET IDCERERE = 4 WHERE IDBENEF = 30");
    EXPECT_EQ(column("SELECT IDBENEF FROM Benef WHERE IDCERERE = 3 ORDER BY IDBENEF"), "31,32,300");
    EXPECT_EQ(column("SELECT IDBENEF FROM Benef WHERE IDCERERE = 4 ORDER BY IDBENEF"), "30,400");
    // Columns an UPDATE does not set keep their values, indexed or not.
    EXPECT_EQ(db->execute("UPDATE Benef SET NUMEB = 'X' WHERE IDCERERE = 1"), 2);
    EXPECT_EQ(column("SELECT IDBENEF || NUMEB FROM Benef WHERE IDCERERE = 1 ORDER BY IDBENEF"), "10X,11X");
    // Children 31, 32 and 300 go; 30 was moved to request 4 above and stays.
    EXPECT_EQ(db->execute("DELETE FROM Benef WHERE IDCERERE = ?", {Value::of(3)}), 3);
    EXPECT_EQ(column("SELECT COUNT(*) FROM Benef"), "5");
    // Deleted rows stay in the file, marked, until the table is packed.
    const DbfTable onDisk = DbfTable::load(folder.file("Benef.dbf"));
    // Six rows from SetUp and two from the INSERT ... SELECT; the deletion has not shortened the
    // file.
    EXPECT_EQ(onDisk.rowCount(), 8u);
    int marked = 0;
    for (std::size_t r = 0; r < onDisk.rowCount(); ++r) marked += onDisk.isDeleted(r) ? 1 : 0;
    EXPECT_EQ(marked, 3);
    EXPECT_TRUE(db->packTable("Benef"));
    EXPECT_EQ(DbfTable::load(folder.file("Benef.dbf")).rowCount(), 5u);
    // Packing moves rows: child 400 was the eighth record and is now the fifth. A lookup still
    // using the old positions would miss it or read another row.
    EXPECT_EQ(column("SELECT IDBENEF FROM Benef WHERE IDCERERE = 4 ORDER BY IDBENEF"), "30,400");
}

TEST_F(SqlTest, TextIsCutToTheColumnAndNumbersThatDoNotFitAreRefused) {
    db->execute("INSERT INTO Benef (IDCERERE, NUMEB) VALUES (50, ?)", {Value::of(std::string(40, 'A'))});
    EXPECT_EQ(column("SELECT NUMEB FROM Benef WHERE IDCERERE = 50"), std::string(32, 'A'));
    // The file's bytes are kept to show that the refused UPDATE writes nothing at all, not even
    // the rows before the one that fails.
    const std::string before = readFile(folder.file("Cereri.dbf"));
    try {
        // NRBENEF is DECIMAL(6,0) and 1000000 needs seven digits. Unlike text, a number is not
        // cut, since that would store a different number.
        db->execute("UPDATE Cereri SET NRBENEF = NRBENEF + 1000000");
        FAIL() << "an overflowing number was stored";
    } catch (const StorageError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("NRBENEF"), std::string::npos) << message;
        EXPECT_NE(message.find("UPDATE Cereri"), std::string::npos) << message;
    }
    EXPECT_EQ(readFile(folder.file("Cereri.dbf")), before);
    // The open connection must also still see the old values, not just the file.
    EXPECT_EQ(column("SELECT MAX(NRBENEF) FROM Cereri"), "0");
}

TEST_F(SqlTest, CreateTableInAnotherFolderAndAttach) {
    TestFolder work;
    const std::string path = work.file("Susp1.dbf");
    // The path is quoted to pass as one name. Afterwards the table goes by its file name without
    // folder or extension, Susp1.
    db->execute("CREATE TABLE \"" + path + "\" (IDBENEF DECIMAL(10,0), NUMEB CHAR(65))");
    db->execute("INSERT INTO Susp1 (IDBENEF, NUMEB) SELECT IDBENEF, NUMEB FROM Benef WHERE IDCERERE = 1");
    EXPECT_EQ(DbfTable::load(path).rowCount(), 2u);
    EXPECT_EQ(DbfTable::load(path).fields()[1].sqlType(), "CHAR(65)");
    // A second connection on the first folder does not find Susp1 by itself, because the file lies
    // in the other folder; attachTable adds it by its path.
    Database other(folder.path());
    EXPECT_FALSE(other.hasTable("Susp1"));
    other.attachTable(path);
    EXPECT_EQ(other.query("SELECT COUNT(*) FROM Susp1").rows[0][0], Value::of(2));
    EXPECT_THROW(db->execute("CREATE TABLE Benef (X CHAR(1))"), StorageError);
}

TEST_F(SqlTest, AlterTableAddsAColumnAndKeepsTheRows) {
    // Child 11 is the second record, hence isDeleted(1) at the end. Adding a column changes the
    // length of every record, and the deletion marks must survive that as well as the values.
    db->execute("DELETE FROM Benef WHERE IDBENEF = 11");
    db->execute("ALTER TABLE Benef ADD REFERAT CHAR(25)");
    EXPECT_EQ(db->columnsOf("Benef").back(), (std::pair<std::string, std::string>{"REFERAT", "CHAR(25)"}));
    EXPECT_EQ(column("SELECT IDBENEF FROM Benef ORDER BY IDBENEF"), "10,20,30,31,32");
    db->execute("UPDATE Benef SET REFERAT = ? WHERE IDBENEF = 10", {Value::of("12/01.09.2015")});
    EXPECT_EQ(column("SELECT REFERAT FROM Benef WHERE IDBENEF = 10"), "12/01.09.2015");
    const DbfTable onDisk = DbfTable::load(folder.file("Benef.dbf"));
    EXPECT_EQ(onDisk.fields().size(), 4u);
    EXPECT_EQ(onDisk.rowCount(), 6u);  // the deleted row is kept, still marked
    EXPECT_TRUE(onDisk.isDeleted(1));
}

TEST_F(SqlTest, ErrorsNameTheStatement) {
    struct Case {
        const char* sql;
        std::vector<Value> params;
        const char* mentions;
    };
    // The cases share one database, so each refusal must also leave it as it was: after the
    // refused DROP, the later cases still name Cereri.
    const Case cases[] = {
        {"SELECT * FROM Nowhere", {}, "no such table: Nowhere"},
        {"SELECT NOPE FROM Cereri", {}, "no such column"},
        {"SELECT * FROM Cereri WHERE IDCERERE = ?", {}, "takes 1 values, 0 given"},
        {"DROP TABLE Cereri", {}, "not supported"},
        {"BEGIN", {}, "not supported"},
        {"SELECT 1; SELECT 2", {}, "one statement at a time"},
        {"CREATE TABLE T2 (A TEXT)", {}, "is not CHAR(n)"},
        {"ALTER TABLE Cereri DROP NUMES", {}, "only ADD"},
        {"INSERT INTO Cereri (DATAC) VALUES ('31.12.2015')", {}, "not a date"},
    };
    for (const Case& c : cases) {
        try {
            db->execute(c.sql, c.params);
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test.
            ADD_FAILURE() << c.sql << " ran";
        } catch (const StorageError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
            EXPECT_NE(message.find(c.sql), std::string::npos) << message;
        }
    }
}

TEST_F(SqlTest, DamagedTableIsReportedByNameAndTheOthersStillWork) {
    // Four bytes are too few for the 32-byte start of a dBASE header.
    writeFile(folder.file("Broken.dbf"), std::string("\x03\x7e\x01\x01", 4));
    // Opening the folder must not throw over one bad file. The error waits for a statement that
    // names the table, and then speaks of damage rather than of a missing table.
    Database reopened(folder.path());
    EXPECT_FALSE(reopened.hasTable("Broken"));
    try {
        reopened.query("SELECT * FROM Broken");
        FAIL();
    } catch (const StorageError& e) {
        EXPECT_NE(std::string(e.what()).find("Broken.dbf: damaged table"), std::string::npos) << e.what();
    }
    EXPECT_EQ(reopened.query("SELECT COUNT(*) FROM Cereri").rows[0][0], Value::of(4));
}

TEST_F(SqlTest, FileChangedByAnotherWriterIsReadAgain) {
    // Makes the connection read Benef before the file changes; without it the last query would be
    // a first reading and prove nothing.
    EXPECT_EQ(column("SELECT COUNT(*) FROM Benef"), "6");
    // A DbfTable loaded apart from db plays the other writer. Its new image is one record longer,
    // so the change shows in the file's size too.
    DbfTable t = DbfTable::load(folder.file("Benef.dbf"));
    t.appendRecord(t.encodeRecord({Value::of(7), Value::of(70), Value::of("STRAIN")}));
    writeFile(folder.file("Benef.dbf"), t.fileImage());
    EXPECT_EQ(column("SELECT NUMEB FROM Benef WHERE IDBENEF = 70"), "STRAIN");
}

// A table is read where its file lies: a program that ignores the folder's lock and cuts the file
// short between two statements must leave a shorter table, or a damaged one, never a read past
// the file's new end.
TEST_F(SqlTest, ATableCutShortByAnotherProgramBetweenStatementsIsReadAgain) {
    // One transaction for all the rows, instead of a commit for each of the 3000.
    db->atomically([&] {
        for (int i = 0; i < 3000; ++i)
            db->execute("INSERT INTO Benef (IDCERERE, IDBENEF, NUMEB) VALUES (5, ?, 'LUNG')", {Value::of(1000 + i)});
    });
    const std::string path = folder.file("Benef.dbf");
    const std::string whole = readFile(path);
    const DbfTable table = DbfTable::load(path);
    // The cuts are computed from the table's own lengths, so they fall where intended. 100 records
    // are the six children of SetUp and the first 94 'LUNG' rows; half a record after them must
    // not count as a row.
    const std::size_t header = static_cast<std::size_t>(table.headerLength());
    const std::size_t record = static_cast<std::size_t>(table.recordLength());
    struct Case {
        const char* what;
        std::size_t size;
        const char* rows;  // nullptr: the statement fails, naming the damaged table
    };
    const Case cases[] = {
        {"at a record's end", header + 100 * record, "100"},
        {"inside a record", header + 100 * record + record / 2, "100"},
        {"inside the header", 20, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path, whole);
        // Has the connection take in the restored file first, so that the cut happens under a
        // table it already knows.
        ASSERT_EQ(column("SELECT COUNT(*) FROM Benef WHERE NUMEB = 'LUNG'"), "3000");
        std::filesystem::resize_file(path, c.size);  // in place, as an editor saving over it would
        if (!c.rows) {
            try {
                q("SELECT COUNT(*) FROM Benef");
                ADD_FAILURE() << "a table cut inside its header was read";
            } catch (const StorageError& e) {
                EXPECT_NE(std::string(e.what()).find("Benef.dbf: damaged table"), std::string::npos) << e.what();
            }
            // The checks below need a table that can still be read.
            continue;
        }
        EXPECT_EQ(column("SELECT COUNT(*) FROM Benef"), c.rows);
        // 3999 was the last row inserted (1000 + 2999) and lies beyond the cut, so a lookup that
        // kept its old position would read past the end of the file.
        EXPECT_EQ(column("SELECT NUMEB FROM Benef WHERE IDBENEF = 3999"), "");
        try {
            // Cutting the file leaves its header as it was, still counting the lost rows. Reading
            // makes do with the 100 that are there, but writing is refused.
            db->execute("UPDATE Benef SET NUMEB = 'X'");
            ADD_FAILURE() << "a table whose header disagrees with its file was written";
        } catch (const StorageError& e) {
            EXPECT_NE(std::string(e.what()).find("the file holds 100"), std::string::npos) << e.what();
        }
    }
}

// The index reads number cells straight from their bytes: every way a writer may spell a number
// must give the key its value gives, or a lookup would miss rows a scan finds.
TEST_F(SqlTest, LookupsFindANumberHoweverItsCellSpellsIt) {
    db->execute("CREATE TABLE Nums (N DECIMAL(20,2))");
    // Each spelling is exactly 20 characters, the width of the cell, so putting it in place moves
    // no other byte. The last one is blank, a NULL that no lookup may count.
    const char* spellings[] = {"               12.00", "                  12", "00000000000000000012",
                               "              12.000", "              +12.00", "   12.00            ",
                               "               12.50", "             12.5   ", "               -0.00",
                               "                0.00", "                  -0", "  123456789012345.00",
                               " 1234567890123456.00", "                 -12", "              -12.00",
                               "                    "};
    // Placeholder rows, one for each spelling. The cells are then overwritten in the file's bytes,
    // because an INSERT would write the number in the program's own spelling.
    db->atomically([&] {
        for (std::size_t i = 0; i < std::size(spellings); ++i) db->execute("INSERT INTO Nums VALUES (1)");
    });
    const std::string path = folder.file("Nums.dbf");
    std::string image = readFile(path);
    const DbfTable table = DbfTable::load(path);
    // The + 1 steps over the deletion mark that begins each record.
    for (std::size_t r = 0; r < std::size(spellings); ++r)
        image.replace(table.recordOffset(r) + 1, 20, spellings[r]);
    writeFile(path, image);
    db.reset();  // a file of the same size written within the same tick of the clock looks unchanged
    db.emplace(folder.path());

    struct Lookup {
        Value value;
        const char* rows;
    };
    // Six cells spell 12, two 12.5, three zero (with either sign) and two -12. The 16-digit value
    // is below 2 to the 53rd, so a double holds it exactly.
    const Lookup lookups[] = {{Value::of(12), "6"},  {Value::of(12.0), "6"},
                              {Value::of(12.5), "2"}, {Value::of(0), "3"},
                              {Value::of(-12), "2"},  {Value::of(static_cast<std::int64_t>(123456789012345)), "1"},
                              {Value::of(1234567890123456.0), "1"}};
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(l.value.toText());
        EXPECT_EQ(column("SELECT COUNT(*) FROM Nums WHERE N = ?", {l.value}), l.rows);
        EXPECT_EQ(column("SELECT COUNT(*) FROM Nums WHERE N + 0 = ?", {l.value}), l.rows);  // a scan
    }
}

TEST_F(SqlTest, AQueryRunAgainFromItsOwnRowsDoesNotDisturbThem) {
    const std::string sql = "SELECT IDCERERE FROM Cereri ORDER BY IDCERERE";
    std::string outer;
    // The inner query has the same text as the one still giving rows. If both ran on one shared
    // prepared statement, the inner run would restart or end the outer one, and outer would not be
    // "1234".
    db->forEachRow(sql, {}, nullptr, [&](const std::vector<Value>& row) {
        outer += row[0].toText();
        EXPECT_EQ(column(sql), "1,2,3,4");
    });
    EXPECT_EQ(outer, "1234");
}

TEST(SplitStatementsTest, SplitsAtSemicolonsOutsideQuotesAndComments) {
    const auto parts = zarnic::storage::splitStatements(
        "INSERT INTO T VALUES ('a;b');\n-- a comment; still comment\nUPDATE T SET X = \"q;\" /* ; */ ;  ;\nSELECT 1");
    // The semicolons in the quotes and in both comments split nothing, and the empty statement
    // between the two semicolons before SELECT is dropped.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_NE(parts[0].find("'a;b'"), std::string::npos);
    EXPECT_NE(parts[1].find("\"q;\""), std::string::npos);
    EXPECT_NE(parts[2].find("SELECT 1"), std::string::npos);
}
