// zarnic-cli as administrators and scripts use it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "storage/DbfTable.h"
#include "support/JournalFixture.h"
#include "support/LinuxOnly.h"
#include "support/EnvironmentVariable.h"
#include "support/TestFolder.h"

using zarnic::storage::DbfField;
using zarnic::storage::DbfTable;
using zarnic::storage::Value;
using zarnic::testing::folderContents;
using zarnic::testing::journalNaming;
using zarnic::testing::onAFillingDevice;
using zarnic::testing::readFile;
using zarnic::testing::CommandResult;
using zarnic::testing::EnvironmentVariable;
using zarnic::testing::runCommandCapturing;
using zarnic::testing::shellQuote;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;

namespace {

// Runs the zarnic-cli program as an administrator's shell would and judges it by exit status,
// captured output and the bytes it leaves on disk. Commands are separate processes, so what one
// hands to the next lies in files: the tables in the data folder and the indexes in the machine
// folder. The fixture builds the command lines and gives every test its own folders, so a test
// that needs the standard tables must run init first. Several tests damage files between two
// commands, or write whole tables made by oneNumberTable, to see what check, pack, init and sql
// then say.
class CliTest : public ::testing::Test {
protected:
    // The text goes through a shell, so callers quote whatever may hold spaces, quotes or
    // semicolons; folder paths and statements therefore pass through shellQuote.
    CommandResult cli(const std::string& arguments) { return runCommandCapturing(std::string(ZARNIC_CLI) + " " + arguments); }
    std::string dir() const { return shellQuote(data.path()); }
    // The statement comes last, so a caller binds its ? placeholders by appending the values, each
    // after a space.
    std::string sql(const std::string& statement) const { return "sql " + dir() + " " + shellQuote(statement); }

    TestFolder data;
    TestFolder scratch;
    // The per-machine folder of the commands this test runs, where sql and run keep indexes.
    TestFolder machine;
    // Must stay declared after machine: members are initialised in declaration order and the path
    // has to exist by now. Destruction runs in reverse, so the two variables go before the folder
    // they name. Linux programs look at XDG_CONFIG_HOME and Windows ones at LOCALAPPDATA, hence
    // both.
    const EnvironmentVariable config{"XDG_CONFIG_HOME", machine.path().c_str()};
    const EnvironmentVariable local{"LOCALAPPDATA", machine.path().c_str()};
};

// A one-row table of two columns, N N(8,2) holding raw and C CHAR(3); patch changes the
// header's bytes.
std::string oneNumberTable(const std::string& raw, const std::function<void(std::string&)>& patch = {}) {
    DbfTable t = DbfTable::create({DbfField::fromSql("N", "DECIMAL(8,2)"), DbfField::fromSql("C", "CHAR(3)")}, "fixture");
    // N is left null because its bytes are overwritten below; encodeRecord is thus not asked to
    // accept a value such as nan.
    t.appendRecord(t.encodeRecord({Value::null(), Value::of("abc")}));
    std::string image = t.fileImage();
    // The first record starts at headerLength() with its one-byte deletion mark, so N begins one
    // byte later. raw should be exactly 8 characters, the width of N: a longer one would run into
    // C, a shorter one would leave old bytes at the end of N.
    image.replace(static_cast<std::size_t>(t.headerLength()) + 1, raw.size(), raw);
    // Runs last, so a patch sees the finished image and can break the header without DbfTable
    // objecting; with no patch given the function is empty and is skipped.
    if (patch) patch(image);
    return image;
}

}  // namespace

TEST_F(CliTest, InitCreatesTheTablesOnce) {
    ASSERT_EQ(cli("init " + dir()).status, 0);
    for (const char* file : {"Cereri.dbf", "Benef.dbf", "Absente.dbf", "Dispozitii.dbf", "DispBenef.dbf", "CereriOld.dbf",
                             "BenefOld.dbf", "AbsenteOld.dbf", "LOG.DBF"})
        EXPECT_TRUE(std::filesystem::exists(data.file(file))) << file;
    // Bytes are compared, not just the file's presence, so a second init that rewrote the table
    // differently would be noticed.
    const std::string before = readFile(data.file("Cereri.dbf"));
    EXPECT_EQ(cli("init " + dir()).status, 0);
    EXPECT_EQ(readFile(data.file("Cereri.dbf")), before);
}

TEST_F(CliTest, SqlBindsValuesAndPrintsTabSeparatedRows) {
    ASSERT_EQ(cli("init " + dir()).status, 0);
    // The values fill the placeholders from left to right. The apostrophe in O'Brien would end an
    // SQL literal, so it arrives whole only if the value is bound and not pasted into the
    // statement.
    const CommandResult insert = cli(sql("INSERT INTO Cereri (IDCERERE, NUMES, DATAC) VALUES (?, ?, ?)") + " 5 " + shellQuote("O'Brien") + " 2015-09-01");
    ASSERT_EQ(insert.status, 0) << insert.err;
    EXPECT_EQ(insert.out, "");
    // The semicolon sits inside a bound value and must not split the statement in two.
    cli(sql("INSERT INTO Cereri (IDCERERE, NUMES) VALUES (6, ?)") + " " + shellQuote("POP; DROP"));
    const CommandResult select = cli(sql("SELECT IDCERERE, NUMES, DATAC, VENITM FROM Cereri WHERE IDCERERE >= ? ORDER BY 1") + " 5");
    ASSERT_EQ(select.status, 0) << select.err;
    // A null prints as nothing between its tabs: row 5 has no VENITM and ends in one tab, row 6
    // lacks DATAC as well and ends in two.
    EXPECT_EQ(select.out,
              "IDCERERE\tNUMES\tDATAC\tVENITM\n"
              "5\tO'Brien\t2015-09-01\t\n"
              "6\tPOP; DROP\t\t\n");
}

// The folder and the values as typed, Romanian letters included, on every system.
TEST_F(CliTest, RomanianLettersInTheFolderAndTheValues) {
    // Nothing creates this subfolder beforehand, so init has to make it under a name with a space
    // and letters outside ASCII.
    const std::string folder = shellQuote(data.path() + "/Asistență socială");
    ASSERT_EQ(cli("init " + folder).status, 0);
    ASSERT_EQ(cli("sql " + folder + " " + shellQuote("INSERT INTO Cereri (IDCERERE, NUMES) VALUES (1, ?)") + " " +
                  shellQuote("Ştefănescu Înălţat"))
                  .status,
              0);
    const CommandResult select = cli("sql " + folder + " " + shellQuote("SELECT NUMES FROM Cereri"));
    EXPECT_EQ(select.out, "NUMES\nŞtefănescu Înălţat\n") << select.err;
    // Looks the folder up by its real name. If the program garbled the name the same way in every
    // command, the select above would still succeed and only this line would fail.
    EXPECT_EQ(folderContents(data.path() + "/Asistență socială").count("Cereri.dbf"), 1u);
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
    // Of the four statements only the SELECT prints, and its 1 shows that it sees the UPDATE made
    // earlier in the same run.
    EXPECT_EQ(good.out, "NRBENEF\n1\n");

    const std::string cereri = readFile(data.file("Cereri.dbf"));
    const std::string benef = readFile(data.file("Benef.dbf"));
    // The first two statements are valid and change both tables; the third gives a number too wide
    // for NRBENEF. Its failure must therefore undo work already done in Benef and in Cereri.
    writeFile(scratch.file("bad.sql"),
              "INSERT INTO Benef (IDCERERE, IDBENEF) VALUES (1, 11);\n"
              "UPDATE Cereri SET NRBENEF = NRBENEF + 1;\n"
              "UPDATE Cereri SET NRBENEF = 9999999;\n");
    const CommandResult bad = cli("run " + dir() + " " + shellQuote(scratch.file("bad.sql")));
    EXPECT_NE(bad.status, 0);
    EXPECT_EQ(bad.out, "");
    // The message is a single line that quotes the failing statement, so a script's author can
    // tell which of the three it was.
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    EXPECT_NE(bad.err.find("NRBENEF = 9999999"), std::string::npos) << bad.err;
    EXPECT_EQ(readFile(data.file("Cereri.dbf")), cereri);
    EXPECT_EQ(readFile(data.file("Benef.dbf")), benef);
}

TEST_F(CliTest, StatementsKeepTheirIndexesForTheNextCommandWhichFindsTheRowsAddedSince) {
    ASSERT_EQ(cli("init " + dir()).status, 0);
    for (const char* child : {"10", "11", "12"})
        ASSERT_EQ(cli(sql("INSERT INTO Benef (IDCERERE, IDBENEF) VALUES (2, ?)") + " " + child).status, 0);
    // Three rows share IDCERERE 2, so the count is right only if the lookup finds every row with
    // that key and not just the first.
    const std::string lookup = sql("SELECT COUNT(*) FROM Benef WHERE IDCERERE = ?") + " 2";
    EXPECT_EQ(cli(lookup).out, "COUNT(*)\n3\n");
    EXPECT_FALSE(std::filesystem::is_empty(machine.path() + "/Zarnic/Indexes"));

    // Here the count comes before the insert in one run, so it still prints 3 while the run leaves
    // a fourth row behind.
    writeFile(scratch.file("add.sql"),
              "SELECT COUNT(*) FROM Benef WHERE IDCERERE = 2;\n"
              "INSERT INTO Benef (IDCERERE, IDBENEF) VALUES (2, 13);\n");
    const CommandResult add = cli("run " + dir() + " " + shellQuote(scratch.file("add.sql")));
    ASSERT_EQ(add.status, 0) << add.err;
    EXPECT_EQ(add.out, "COUNT(*)\n3\n");
    // An index kept from before the insert and used as it stood would answer 3.
    EXPECT_EQ(cli(lookup).out, "COUNT(*)\n4\n");
}

TEST_F(CliTest, PackAndCheck) {
    ASSERT_EQ(cli("init " + dir()).status, 0);
    cli(sql("INSERT INTO Benef (IDBENEF) VALUES (1)"));
    cli(sql("INSERT INTO Benef (IDBENEF) VALUES (2)"));
    cli(sql("DELETE FROM Benef WHERE IDBENEF = 1"));
    CommandResult check = cli("check " + dir());
    EXPECT_EQ(check.status, 0) << check.out;
    // DELETE only marks the row: of the two inserted, one counts as a row and one as deleted,
    // until pack drops the marked one.
    EXPECT_NE(check.out.find("Benef\t1 rows\t1 deleted\tok\n"), std::string::npos) << check.out;
    ASSERT_EQ(cli("pack " + dir()).status, 0);
    check = cli("check " + dir());
    EXPECT_NE(check.out.find("Benef\t1 rows\t0 deleted\tok\n"), std::string::npos) << check.out;

    // A record count beyond the file and a table whose header is cut short.
    std::string benef = readFile(data.file("Benef.dbf"));
    // Byte 4 of a dBase header is the lowest byte of the record count. The count was 1, so the
    // header now claims 40 rows while the file still holds one.
    benef[4] = 40;
    writeFile(data.file("Benef.dbf"), benef);
    // 40 bytes are the 32-byte fixed header and only 8 bytes of the first 32-byte field
    // description, so not even the columns can be read.
    writeFile(data.file("Half.dbf"), benef.substr(0, 40));
    check = cli("check " + dir());
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("Benef\t1 rows\t0 deleted\theader counts 40 rows, the file holds 1"), std::string::npos) << check.out;
    // Dashes stand in for the counts when the table cannot be opened; Benef above can be opened,
    // so it keeps its numbers beside the complaint.
    EXPECT_NE(check.out.find("Half\t-\t-\t"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("Half.dbf: damaged table"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("Cereri\t0 rows\t0 deleted\tok"), std::string::npos) << check.out;
}

TEST_F(CliTest, ErrorsAreOneLineAndAFailingStatus) {
    struct Case {
        std::string arguments;
        const char* mentions;
    };
    // No init is run here: the folder exists but is empty, which is why Cereri is reported as a
    // missing table and not as a missing folder.
    const Case cases[] = {
        {"sql " + shellQuote(data.file("missing")) + " " + shellQuote("SELECT 1"), "does not exist"},
        {sql("SELECT * FROM Cereri"), "no such table: Cereri"},
        {"run " + dir() + " " + shellQuote(scratch.file("none.sql")), "none.sql"},
        {"frobnicate " + dir(), "usage"},
    };
    for (const Case& c : cases) {
        const CommandResult r = cli(c.arguments);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        // The usage text is exempt from the one-line rule.
        if (std::string(c.mentions) != "usage") {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
}

// Everything the engine would refuse later, check finds now, on one clean line a table.
TEST_F(CliTest, CheckFindsWhatTheEngineWouldRefuse) {
    struct Case {
        const char* table;
        std::string image;
        const char* line;
    };
    // The patches rely on the dBase layout: a 32-byte header, then 32 bytes per field, so N is
    // described from byte 32 and C from byte 64. Writing 'N' at 64 renames C to N and gives the
    // same name twice. Byte 17 of a description is the number of decimals; 7 in a width of 8
    // leaves no digit before the point. The memcpy puts a carriage return inside the name, which
    // the report must show as a space.
    const Case cases[] = {
        {"Twice", oneNumberTable("    1.00", [](std::string& h) { h[64] = 'N'; }), "Twice\t-\t-\t"},
        {"Decimals", oneNumberTable("    1.00", [](std::string& h) { h[32 + 17] = 7; }),
         "Decimals\t1 rows\t0 deleted\tfield N N(8,7) has no room for its decimals"},
        {"NotANumber", oneNumberTable("     nan"), "NotANumber\t1 rows\t0 deleted\trow 1: column N holds '     nan'"},
        {"Infinite", oneNumberTable("    -inf"), "row 1: column N holds '    -inf'"},
        {"Huge", oneNumberTable("   1e300"), "row 1: column N holds '   1e300'"},
        {"Comma", oneNumberTable("  123,45"), "row 1: column N holds '  123,45'"},
        {"ReturnInName", oneNumberTable("   12A45", [](std::string& h) { std::memcpy(&h[32], "A\rB", 3); }),
         "row 1: column A B holds '   12A45'"},
        {"Sound", oneNumberTable("   12.50"), "Sound\t1 rows\t0 deleted\tok\n"},
    };
    // Without init the folder holds just these tables, so the line count below can be exact.
    for (const Case& c : cases) writeFile(data.file(std::string(c.table) + ".dbf"), c.image);
    const CommandResult check = cli("check " + dir());
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out.find('\r'), std::string::npos);
    // One line for each of the eight tables; a carriage return or line break copied from a damaged
    // name would upset this check or the one before it.
    EXPECT_EQ(std::count(check.out.begin(), check.out.end(), '\n'), std::size(cases)) << check.out;
    for (const Case& c : cases) EXPECT_NE(check.out.find(c.line), std::string::npos) << c.table << "\n" << check.out;
    EXPECT_NE(check.out.find("field N appears twice"), std::string::npos) << check.out;

    // And the engine does refuse them: a write fails on one clean line naming the damage.
    const CommandResult update = cli(sql("UPDATE ReturnInName SET C = 'x'"));
    EXPECT_EQ(update.status, 1);
    EXPECT_EQ(std::count(update.err.begin(), update.err.end(), '\n'), 1) << update.err;
    EXPECT_EQ(update.err.find('\r'), std::string::npos);
    EXPECT_NE(update.err.find("ReturnInName.dbf: damaged table (row 1: column A B holds"), std::string::npos) << update.err;
}

TEST_F(CliTest, CheckStillReportsAFolderWhoseJournalCannotBeRolledBack) {
    ASSERT_EQ(cli("init " + dir()).status, 0);
    // A directory in the place of a table makes the write fail whatever rights the user running
    // the test has.
    std::filesystem::create_directory(data.file("Stuck.dbf"));  // the rollback cannot write it
    writeFile(data.file("Zarnic.jnl"), journalNaming("Stuck.dbf", 4, "ABCD"));
    const CommandResult check = cli("check " + dir());
    EXPECT_EQ(check.status, 1);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // folder's own line comes first.
    EXPECT_EQ(check.out.rfind("(folder)\t-\t-\t", 0), 0u) << check.out;
    EXPECT_NE(check.out.find("cannot be rolled back"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("Cereri\t0 rows\t0 deleted\tok\n"), std::string::npos) << check.out;
    // A query is stricter than check: while the rollback is pending it refuses even an undamaged
    // table, because the data may be half changed.
    const CommandResult select = cli(sql("SELECT COUNT(*) FROM Cereri"));
    EXPECT_EQ(select.status, 1);
    EXPECT_NE(select.err.find("keep the journal"), std::string::npos) << select.err;
    // The journal has to outlive the failed attempts, since it holds what a later rollback needs.
    EXPECT_TRUE(std::filesystem::exists(data.file("Zarnic.jnl")));
}

TEST_F(CliTest, PackReportsTheTablesItCouldNotPackAndPacksTheOthers) {
    ASSERT_EQ(cli("init " + dir()).status, 0);
    for (const char* statement : {"INSERT INTO Benef (IDBENEF) VALUES (1)", "INSERT INTO Benef (IDBENEF) VALUES (2)",
                                  "DELETE FROM Benef WHERE IDBENEF = 1"})
        ASSERT_EQ(cli(sql(statement)).status, 0);
    // Three bytes are shorter than the 32-byte header, so this table fails on opening, while
    // Dispozitii below has a whole header and fails on its length.
    writeFile(data.file("Absente.dbf"), "\x03\x7e\x01");  // cannot even be opened as a table
    const std::string dispozitii = readFile(data.file("Dispozitii.dbf")) + "trailing bytes";
    writeFile(data.file("Dispozitii.dbf"), dispozitii);  // opened, but damaged

    const CommandResult pack = cli("pack " + dir());
    EXPECT_EQ(pack.status, 1);
    // Both failures share one line, which shows that pack went on after the first and reported at
    // the end.
    EXPECT_EQ(std::count(pack.err.begin(), pack.err.end(), '\n'), 1) << pack.err;
    EXPECT_NE(pack.err.find("Absente.dbf: damaged table"), std::string::npos) << pack.err;
    EXPECT_NE(pack.err.find("Dispozitii.dbf: damaged table"), std::string::npos) << pack.err;
    // A damaged table stays byte for byte as it was, so nothing that might be recovered from it is
    // lost.
    EXPECT_EQ(readFile(data.file("Dispozitii.dbf")), dispozitii);
    EXPECT_EQ(DbfTable::load(data.file("Benef.dbf")).rowCount(), 1u);  // packed all the same
}

TEST_F(CliTest, APackCutShortByAFillingDeviceLeavesNoScratchCopy) {
    ZARNIC_LINUX_ONLY("ulimit");
    ASSERT_EQ(cli("init " + dir()).status, 0);
    std::string script;
    // Enough rows that the file is well over the limit chosen below. Just one is deleted
    // afterwards, so the packed copy is almost as large as the original.
    for (int i = 0; i < 400; ++i) script += "INSERT INTO Benef (IDBENEF, NUMEB) VALUES (" + std::to_string(i) + ", 'COPIL');\n";
    writeFile(scratch.file("rows.sql"), script + "DELETE FROM Benef WHERE IDBENEF = 0;\n");
    ASSERT_EQ(cli("run " + dir() + " " + shellQuote(scratch.file("rows.sql"))).status, 0);
    const std::string before = readFile(data.file("Benef.dbf"));
    // Guards the arithmetic below: the file exceeds 8 blocks, so taking 4 away leaves a positive
    // limit.
    ASSERT_GT(before.size(), 8u * 512);

    // Counted in blocks of 512 bytes and rounded down. A file of 40000 bytes would give 78 - 4 =
    // 74 blocks, or 37888 bytes, so the copy starts well and fails near its end.
    const int blocks = static_cast<int>(before.size() / 512) - 4;
    const CommandResult pack =
        runCommandCapturing(onAFillingDevice(blocks, std::string(ZARNIC_CLI) + " pack " + dir()));
    EXPECT_EQ(pack.status, 1);
    EXPECT_NE(pack.err.find(std::strerror(EFBIG)), std::string::npos) << pack.err;
    EXPECT_FALSE(std::filesystem::exists(data.file("Benef.dbf.zpk")));
    EXPECT_EQ(readFile(data.file("Benef.dbf")), before);
    // Without the limit the same pack succeeds, so the failed attempt left nothing in the way: 400
    // rows less the deleted one make 399.
    ASSERT_EQ(cli("pack " + dir()).status, 0);
    EXPECT_EQ(DbfTable::load(data.file("Benef.dbf")).rowCount(), 399u);
}

// One table name is one file: a damaged table is never replaced by a new one beside it.
TEST_F(CliTest, InitBesideATableItCannotUseFailsAndCreatesNothing) {
    ASSERT_EQ(cli("init " + dir()).status, 0);
    const std::string log = readFile(data.file("LOG.DBF"));
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        const char* mentions;
    };
    const Case cases[] = {
        {"a damaged Log.dbf", {{"Log.dbf", "\x03\x7e\x01"}}, "Log.dbf: damaged table"},
#ifndef _WIN32  // a file system that tells the two names apart
        {"Log.dbf beside LOG.DBF", {{"Log.dbf", log}, {"LOG.DBF", log}}, "differ only by letter case"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // init made LOG.DBF, and it must go first so that the case's own files are the only ones
        // of that name. In a later pass it may already be missing, which remove accepts.
        std::filesystem::remove(data.file("LOG.DBF"));
        for (const auto& [name, bytes] : c.files) writeFile(data.file(name), bytes);
        const CommandResult init = cli("init " + dir());
        EXPECT_EQ(init.status, 1);
        EXPECT_NE(init.err.find(c.mentions), std::string::npos) << init.err;
        const CommandResult select = cli(sql("SELECT COUNT(*) FROM Log"));
        EXPECT_EQ(select.status, 1);
        EXPECT_NE(select.err.find(c.mentions), std::string::npos) << select.err;
        // The trouble stays with the one table; others in the folder still answer.
        EXPECT_EQ(cli(sql("SELECT COUNT(*) FROM Cereri")).out, "COUNT(*)\n0\n");
        for (const auto& [name, bytes] : c.files) EXPECT_EQ(readFile(data.file(name)), bytes);
        // Reads the names as stored, because on a file system that ignores case exists() would
        // find Log.dbf when asked for LOG.DBF. The first case expects 0, no new table beside the
        // damaged one; the second expects 1, the file it wrote itself.
        EXPECT_EQ(folderContents(data.path()).count("LOG.DBF"), c.files.count("LOG.DBF"));
        std::filesystem::remove(data.file("Log.dbf"));
    }
}

TEST_F(CliTest, AStatementWithATrailingCommentIsOneStatement) {
    // What follows the semicolon is a comment and must not count as a second statement. The query
    // names no table, so the folder needs no init.
    const CommandResult r = cli(sql("SELECT 1 AS ONE; -- note"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ONE\n1\n");
}
