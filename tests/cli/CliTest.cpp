// zarnic-cli as administrators and scripts use it.
#include <gtest/gtest.h>

#include <filesystem>

#include "storage/DbfTable.h"
#include "support/TestFolder.h"

using zarnic::testing::readFile;
using zarnic::testing::CommandResult;
using zarnic::testing::runCommandCapturing;
using zarnic::testing::shellQuote;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;

namespace {

class CliTest : public ::testing::Test {
protected:
    CommandResult cli(const std::string& arguments) { return runCommandCapturing(std::string(ZARNIC_CLI) + " " + arguments); }
    std::string dir() const { return shellQuote(data.path()); }

    TestFolder data;
    TestFolder scratch;
};

}  // namespace

TEST_F(CliTest, InitCreatesTheTablesOnce) {
    ASSERT_EQ(cli("init " + dir()).status, 0);
    for (const char* file : {"Cereri.dbf", "Benef.dbf", "Absente.dbf", "Dispozitii.dbf", "DispBenef.dbf", "CereriOld.dbf",
                             "BenefOld.dbf", "AbsenteOld.dbf", "LOG.DBF"})
        EXPECT_TRUE(std::filesystem::exists(data.file(file))) << file;
    const std::string before = readFile(data.file("Cereri.dbf"));
    EXPECT_EQ(cli("init " + dir()).status, 0);
    EXPECT_EQ(readFile(data.file("Cereri.dbf")), before);
}

TEST_F(CliTest, SqlBindsValuesAndPrintsTabSeparatedRows) {
    ASSERT_EQ(cli("init " + dir()).status, 0);
    const CommandResult insert = cli("sql " + dir() + " 'INSERT INTO Cereri (IDCERERE, NUMES, DATAC) VALUES (?, ?, ?)' 5 \"O'Brien\" 2015-09-01");
    ASSERT_EQ(insert.status, 0) << insert.err;
    EXPECT_EQ(insert.out, "");
    cli("sql " + dir() + " 'INSERT INTO Cereri (IDCERERE, NUMES) VALUES (6, ?)' 'POP; DROP'");
    const CommandResult select = cli("sql " + dir() + " 'SELECT IDCERERE, NUMES, DATAC, VENITM FROM Cereri WHERE IDCERERE >= ? ORDER BY 1' 5");
    ASSERT_EQ(select.status, 0) << select.err;
    EXPECT_EQ(select.out,
              "IDCERERE\tNUMES\tDATAC\tVENITM\n"
              "5\tO'Brien\t2015-09-01\t\n"
              "6\tPOP; DROP\t\t\n");
}

TEST_F(CliTest, RunIsAllOrNothing) {
    ASSERT_EQ(cli("init " + dir()).status, 0);
    writeFile(scratch.file("good.sql"),
              "INSERT INTO Cereri (IDCERERE) VALUES (1);\n"
              "INSERT INTO Benef (IDCERERE, IDBENEF) VALUES (1, 10);\n"
              "UPDATE Cereri SET NRBENEF = 1 WHERE IDCERERE = 1;\n"
              "SELECT NRBENEF FROM Cereri;\n");
    const CommandResult good = cli("run " + dir() + " " + shellQuote(scratch.file("good.sql")));
    ASSERT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out, "NRBENEF\n1\n");

    const std::string cereri = readFile(data.file("Cereri.dbf"));
    const std::string benef = readFile(data.file("Benef.dbf"));
    writeFile(scratch.file("bad.sql"),
              "INSERT INTO Benef (IDCERERE, IDBENEF) VALUES (1, 11);\n"
              "UPDATE Cereri SET NRBENEF = NRBENEF + 1;\n"
              "UPDATE Cereri SET NRBENEF = 9999999;\n");
    const CommandResult bad = cli("run " + dir() + " " + shellQuote(scratch.file("bad.sql")));
    EXPECT_NE(bad.status, 0);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    EXPECT_NE(bad.err.find("NRBENEF = 9999999"), std::string::npos) << bad.err;
    EXPECT_EQ(readFile(data.file("Cereri.dbf")), cereri);
    EXPECT_EQ(readFile(data.file("Benef.dbf")), benef);
}

TEST_F(CliTest, PackAndCheck) {
    ASSERT_EQ(cli("init " + dir()).status, 0);
    cli("sql " + dir() + " 'INSERT INTO Benef (IDBENEF) VALUES (1)'");
    cli("sql " + dir() + " 'INSERT INTO Benef (IDBENEF) VALUES (2)'");
    cli("sql " + dir() + " 'DELETE FROM Benef WHERE IDBENEF = 1'");
    CommandResult check = cli("check " + dir());
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("Benef\t1 rows\t1 deleted\tok\n"), std::string::npos) << check.out;
    ASSERT_EQ(cli("pack " + dir()).status, 0);
    check = cli("check " + dir());
    EXPECT_NE(check.out.find("Benef\t1 rows\t0 deleted\tok\n"), std::string::npos) << check.out;

    // A record count beyond the file and a table whose header is cut short.
    std::string benef = readFile(data.file("Benef.dbf"));
    benef[4] = 40;
    writeFile(data.file("Benef.dbf"), benef);
    writeFile(data.file("Half.dbf"), benef.substr(0, 40));
    check = cli("check " + dir());
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("Benef\t1 rows\t0 deleted\theader counts 40 rows, the file holds 1"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("Half\t-\t-\t"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("Half.dbf: damaged table"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("Cereri\t0 rows\t0 deleted\tok"), std::string::npos) << check.out;
}

TEST_F(CliTest, ErrorsAreOneLineAndAFailingStatus) {
    struct Case {
        std::string arguments;
        const char* mentions;
    };
    const Case cases[] = {
        {"sql " + shellQuote(data.file("missing")) + " 'SELECT 1'", "does not exist"},
        {"sql " + dir() + " 'SELECT * FROM Cereri'", "no such table: Cereri"},
        {"run " + dir() + " " + shellQuote(scratch.file("none.sql")), "none.sql"},
        {"frobnicate " + dir(), "usage"},
    };
    for (const Case& c : cases) {
        const CommandResult r = cli(c.arguments);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        if (std::string(c.mentions) != "usage") {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
}
