// zarnic-cli password: a new administrator password for a data folder, given as two lines.
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>

#include "core/services/PasswordHash.h"
#include "core/services/Settings.h"
#include "support/TestFolder.h"

using zarnic::testing::CommandResult;
using zarnic::testing::runCommandCapturing;
using zarnic::testing::shellQuote;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;

namespace {

// A stored form an earlier program wrote, which this one cannot check.
const QString kEarlierForm = "5F4DCC3B5AA765D61D8327DEB882CF99";

// Runs the command-line program as a child process with its standard input taken from a file, then
// checks its exit status, both output streams and the password form left in Zarnic.set. The
// fixture starts from a data folder whose settings hold a form that cannot be checked, so a change
// to INIT/WIN shows as a difference from kEarlierForm. settings() builds a new Settings object for
// each access, so the tests do not lean on one that was open before the command ran. Accepted
// input must replace the form; refused input must leave it as it was.
class PasswordCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The command refuses a folder without Zarnic.set, so the file has to be there first.
        // LOCALIT is the value a test reads afterwards to see that the rest of the file survived.
        writeFile(data.file("Zarnic.set"), "[CONST]\r\nLOCALIT=BUZAU\r\n");
        settings().WriteSetting("INIT", "WIN", kEarlierForm);
    }
    zarnic::Settings settings() const { return zarnic::Settings(QString::fromStdString(data.path()), QString()); }
    QString storedForm() const { return settings().ReadSetting("INIT", "WIN"); }
    // The command with its standard input read from a file holding `input`.
    CommandResult setPassword(const std::string& folder, const std::string& input) {
        writeFile(scratch.file("input"), input);
        return runCommandCapturing(std::string(ZARNIC_CLI) + " password " + shellQuote(folder) + " < " +
                                   shellQuote(scratch.file("input")));
    }

    TestFolder data;
    // Holds the input file, so that the data folder gets nothing from the test beyond its
    // settings.
    TestFolder scratch;
};

}  // namespace

TEST_F(PasswordCliTest, TwoEqualLinesSetAPasswordTheProgramAccepts) {
    struct Case {
        const char* name;
        std::string input;
        QString password;
    };
    const Case cases[] = {
        {"lines", "Sec ret1\nSec ret1\n", "Sec ret1"},
        {"lines of a Windows file", "Sec ret1\r\nSec ret1\r\n", "Sec ret1"},
        {"no end after the second", "Sec ret1\nSec ret1", "Sec ret1"},
        {"Romanian letters", "\xC8\x99oarec\xC4\x83\n\xC8\x99oarec\xC4\x83\n", QString::fromUtf8("\xC8\x99oarec\xC4\x83")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the uncheckable form back. Three of the cases set the same password, so the form
        // stored by the case before would otherwise pass the checks even if this run stored
        // nothing.
        settings().WriteSetting("INIT", "WIN", kEarlierForm);
        const CommandResult r = setPassword(data.path(), c.input);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Parola a fost schimbata cu succes!\n");
        EXPECT_EQ(r.err, "");
        const QString stored = storedForm();
        EXPECT_TRUE(zarnic::isCheckableStoredForm(stored)) << stored.toStdString();
        EXPECT_TRUE(zarnic::passwordMatches(c.password, stored));
        // A space at the end is part of a password: a check that trimmed its argument would fail
        // here.
        EXPECT_FALSE(zarnic::passwordMatches(c.password + " ", stored));
        EXPECT_EQ(settings().ReadSetting("CONST", "LOCALIT"), "BUZAU");  // the rest of the file stays
    }
}

TEST_F(PasswordCliTest, RefusedInputChangesNothing) {
    // A folder that exists but has no Zarnic.set, unlike data.file("nowhere"), which does not
    // exist at all.
    const TestFolder noSettings;
    struct Case {
        const char* name;
        std::string folder;
        std::string input;
        const char* says;
    };
    const Case cases[] = {
        {"different lines", data.path(), "Sec ret1\nSec ret2\n", "Nu ati scris parola noua la fel de doua ori"},
        {"empty lines", data.path(), "\n\n", "Parola noua nu poate fi goala"},
        {"one line only", data.path(), "Sec ret1\n", "intrarea s-a terminat"},
        {"no input", data.path(), "", "intrarea s-a terminat"},
        {"no such folder", data.file("nowhere"), "Sec ret1\nSec ret1\n", "dosarul de date nu exista"},
        {"not a data folder", noSettings.path(), "Sec ret1\nSec ret1\n", "Zarnic.set: lipseste"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandResult r = setPassword(c.folder, c.input);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Read from the data folder in the last two cases too, where the command was pointed
        // elsewhere.
        EXPECT_EQ(storedForm(), kEarlierForm);
    }
    // A refusal must not make the folder or the settings file whose absence it reports.
    EXPECT_FALSE(std::filesystem::exists(data.file("nowhere")));
    EXPECT_FALSE(std::filesystem::exists(noSettings.file("Zarnic.set")));
}
