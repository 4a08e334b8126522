/*
 * Runs the schema functions against real table files, each test in a TestFolder of its own, so
 * that tests share no tables. Table creation is checked both through the Database object and
 * through the bytes on disk, since an unchanged file is the only proof that a second call or an
 * existing table caused no rewrite. The upgrade tests first build the older state by hand, a
 * decision table without its last column or a header with its index flag set, then call the schema
 * function and compare.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/services/Schema.h"
#include "storage/DbfTable.h"
#include "support/TestFolder.h"

using zarnic::storage::Database;
using zarnic::storage::DbfTable;
using zarnic::storage::Value;
using zarnic::testing::folderContents;
using zarnic::testing::readFile;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;
namespace schema = zarnic::schema;

TEST(SchemaTest, CreateTablesMakesEveryTableOfTheListWithItsColumns) {
    TestFolder folder;
    Database db(folder.path());
    schema::CreateTables(db);
    // The loop follows the schema's own list, so a table added there is checked here without an
    // edit. It cannot notice a wrong definition, because both sides come from definitionOf; the
    // literal checks after the loop pin a few names, types and counts independently.
    for (const std::string& name : schema::tableList()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(db.hasTable(name));
        EXPECT_EQ(db.columnsOf(name), schema::definitionOf(name).columns);
    }
    EXPECT_TRUE(std::filesystem::exists(folder.file("LOG.DBF")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("Cereri.dbf")));
    EXPECT_EQ(db.columnsOf("CereriOld").front().first, "IDDISP");
    // The copy table carries the columns of Cereri plus IDDISP in front, so a column added to
    // Cereri has to be added to CereriOld too.
    EXPECT_EQ(db.columnsOf("CereriOld").size(), db.columnsOf("Cereri").size() + 1);
    EXPECT_EQ(db.columnsOf("Cereri")[10], (std::pair<std::string, std::string>{"VENITM", "DECIMAL(10,2)"}));
    EXPECT_EQ(db.columnsOf("DispBenef").size(), 8u);
}

TEST(SchemaTest, ExistingTablesAreLeftAloneEvenWithAnotherStructure) {
    TestFolder folder;
    {
        // The inner block ends this Database before the file is read and a second one opens the
        // folder, so the later checks start from what is on disk.
        Database db(folder.path());
        db.execute("CREATE TABLE CERERI (IDCERERE DECIMAL(10,0))");
        db.execute("INSERT INTO Cereri VALUES (7)");
    }
    const std::string before = readFile(folder.file("CERERI.dbf"));
    Database db(folder.path());
    schema::CreateTables(db);
    EXPECT_EQ(readFile(folder.file("CERERI.dbf")), before);
    EXPECT_EQ(folderContents(folder.path()).count("Cereri.dbf"), 0u);  // by its exact name
    EXPECT_EQ(db.query("SELECT IDCERERE FROM Cereri").rows.at(0).at(0), Value::of(7));
    // CERERI fills the place of Cereri in the count. Had CreateTables missed it because of its
    // case, a second table would have raised the number above nine.
    EXPECT_EQ(db.tableNames().size(), 9u);
}

TEST(SchemaTest, ReportColumnIsAddedOnceToOldDecisionTables) {
    TestFolder folder;
    Database db(folder.path());
    auto columns = schema::definitionOf("Dispozitii").columns;
    // This relies on REFERAT being the last column of the definition. A column defined after it
    // would be the one removed here, and the table would no longer stand for the older structure.
    columns.pop_back();
    db.execute(schema::createStatement(schema::TableDefinition{"Dispozitii", columns}, "Dispozitii"));
    db.execute("INSERT INTO Dispozitii (IDDISP, TIPD) VALUES (1, 'ACORDARE')");
    schema::AddReferatColumnIfMissing(db);
    EXPECT_EQ(db.columnsOf("Dispozitii"), schema::definitionOf("Dispozitii").columns);
    // The row written before the upgrade keeps its values and reads an empty text in the new
    // column.
    EXPECT_EQ(db.query("SELECT TIPD, REFERAT FROM Dispozitii").rows.at(0),
              (std::vector<Value>{Value::of("ACORDARE"), Value::of("")}));
    const std::string after = readFile(folder.file("Dispozitii.dbf"));
    schema::AddReferatColumnIfMissing(db);
    EXPECT_EQ(readFile(folder.file("Dispozitii.dbf")), after);
}

TEST(SchemaTest, DetachIndexClearsTheFlagAndRemovesTheIndexFile) {
    TestFolder folder;
    std::string image = DbfTable::create({zarnic::storage::DbfField::fromSql("A", "CHAR(1)")}, "t").fileImage();
    // Byte 28 of a dBASE table header tells whether an .mdx index belongs to the table; 1 means
    // that it does.
    image[28] = 1;
    writeFile(folder.file("Cereri.dbf"), image);
    writeFile(folder.file("Cereri.mdx"), "index");
    schema::DetachIndex(folder.file("Cereri.dbf"));
    EXPECT_EQ(readFile(folder.file("Cereri.dbf"))[28], 0);
    // An equal size shows that clearing the flag cuts off and appends nothing.
    EXPECT_EQ(readFile(folder.file("Cereri.dbf")).size(), image.size());
    EXPECT_FALSE(std::filesystem::exists(folder.file("Cereri.mdx")));
    // Without an index file: the flag is cleared all the same.
    image[28] = 1;
    writeFile(folder.file("Benef.dbf"), image);
    schema::DetachIndex(folder.file("Benef.dbf"));
    EXPECT_EQ(readFile(folder.file("Benef.dbf"))[28], 0);
    // A file that cannot be opened: nothing changes, nothing is deleted.
    writeFile(folder.file("Gone.mdx"), "index");
    schema::DetachIndex(folder.file("Gone.dbf"));
    EXPECT_FALSE(std::filesystem::exists(folder.file("Gone.dbf")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("Gone.mdx")));
}
