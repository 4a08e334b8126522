/*
 * Tests the settings code from the bottom up: pure functions on INI text, then IniFile on disk,
 * then the conversion between decimal text and numbers scaled by 10000, and last Settings, which
 * joins them over two files. The text and number rules are tables of cases, while the file tests
 * work in folders of their own and compare exact bytes. Those bytes matter because a write has to
 * keep the lines, key spelling and line breaks it was not asked to change. Failures are expected
 * as SettingsError, whereas a missing file, section or key reads as empty text.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <filesystem>
#include <limits>

#include "core/services/IniFile.h"
#include "core/services/Settings.h"
#include "support/LinuxOnly.h"
#include "support/TestFolder.h"

using zarnic::IniFile;
using zarnic::iniValue;
using zarnic::scaledFromText;
using zarnic::Settings;
using zarnic::SettingsError;
using zarnic::textFromScaled;
using zarnic::withIniValue;
using zarnic::testing::readFile;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;

namespace {

// Folder paths and file names come as std::string and the settings classes take QString; the
// conversion reads the bytes as UTF-8.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// --- reading INI text ---------------------------------------------------------------------

struct ReadCase {
    // Printed when a case fails, since the generated test names carry only a number.
    const char* what;
    const char* text;
    const char* section;
    const char* key;
    const char* expected;
};

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, FindsTheValueAsTheProfileRoutinesDo) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(iniValue(c.text, c.section, c.key), QString(c.expected)) << c.what;
}

// Blanks are trimmed before quotes are looked at, and one matching pair is removed: K= "  x  "
// gives x with its two blanks on each side, and "'x'" gives 'x'. The first match wins at both
// levels, so L=3 under a second [a] is not found when [A] came first. Names are case number plus
// position, so a case inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadTest,
    ::testing::Values(
        ReadCase{"plain", "[CONST]\r\nLOCALIT=Cluj\r\n", "CONST", "LOCALIT", "Cluj"},
        ReadCase{"section and key in any case", "[Const]\r\nLocalit=Cluj\r\n", "CONST", "localit", "Cluj"},
        ReadCase{"blanks around names and value", "  [ CONST ]  \r\n  LOCALIT \t=  Cluj Napoca \t \r\n", "CONST",
                 "LOCALIT", "Cluj Napoca"},
        ReadCase{"blanks around the asked names", "[CONST]\r\nLOCALIT=Cluj\r\n", " CONST ", " LOCALIT ", "Cluj"},
        ReadCase{"line feeds only", "[A]\nK=1\n", "A", "K", "1"},
        ReadCase{"no line break at the end", "[A]\r\nK=1", "A", "K", "1"},
        ReadCase{"empty value", "[A]\r\nK=\r\n", "A", "K", ""},
        ReadCase{"value with equals and semicolon", "[A]\r\nK=a=b;c\r\n", "A", "K", "a=b;c"},
        ReadCase{"double quotes stripped, inner blanks kept", "[A]\r\nK= \"  x  \" \r\n", "A", "K", "  x  "},
        ReadCase{"single quotes stripped", "[A]\r\nK='x'\r\n", "A", "K", "x"},
        ReadCase{"only the outer quotes", "[A]\r\nK=\"'x'\"\r\n", "A", "K", "'x'"},
        ReadCase{"quotes that do not match stay", "[A]\r\nK=\"x'\r\n", "A", "K", "\"x'"},
        ReadCase{"a lone quote stays", "[A]\r\nK=\"\r\n", "A", "K", "\""},
        ReadCase{"missing key", "[A]\r\nK=1\r\n", "A", "L", ""},
        ReadCase{"missing section", "[A]\r\nK=1\r\n", "B", "K", ""},
        ReadCase{"key of another section", "[A]\r\nK=1\r\n[B]\r\nL=2\r\n", "A", "L", ""},
        ReadCase{"key before any section", "K=1\r\n[A]\r\n", "A", "K", ""},
        ReadCase{"commented key", "[A]\r\n;K=1\r\n", "A", "K", ""},
        ReadCase{"first occurrence of a key", "[A]\r\nK=1\r\nk=2\r\n", "A", "K", "1"},
        ReadCase{"only the first section of a name", "[A]\r\nK=1\r\n[a]\r\nK=2\r\nL=3\r\n", "A", "L", ""},
        ReadCase{"section without closing bracket", "[A\r\nK=1\r\n", "A", "K", "1"},
        ReadCase{"line without equals is no key", "[A]\r\nK\r\nK=1\r\n", "A", "K", "1"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// --- writing INI text ---------------------------------------------------------------------

struct WriteCase {
    const char* what;
    // The whole file text before the write; after holds the whole text expected, so a change to an
    // unrelated line fails the case too.
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

class IniWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, ChangesOnlyTheKeysLine) {
    const WriteCase& c = GetParam();
    EXPECT_EQ(withIniValue(c.before, c.section, c.key, c.value), QString(c.after)) << c.what;
}

// The line of an existing key is rebuilt without its blanks but with its own spelling: " localit =
// old " becomes "localit=New". A new key goes after the last non-blank line of its section. Line
// breaks follow the text, \n for a file that uses it and \r\n for an empty one. A break inside a
// value becomes one blank, so "x\r\n[INIT]\nWIN=" stays on a single line and cannot open a
// section.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteTest,
    ::testing::Values(
        WriteCase{"new file", "", "CONST", "LOCALIT", "Cluj", "[CONST]\r\nLOCALIT=Cluj\r\n"},
        WriteCase{"replaced in place, other lines and the key's spelling kept",
                  "; head\r\n[CONST]\r\n localit = old \r\nJUDET=3\r\n\r\n[VAR]\r\nDATAC=1\r\n", "Const", "LOCALIT",
                  "New", "; head\r\n[CONST]\r\nlocalit=New\r\nJUDET=3\r\n\r\n[VAR]\r\nDATAC=1\r\n"},
        WriteCase{"added at the end of its section, before the blank line", "[CONST]\r\nA=1\r\n\r\n[VAR]\r\nB=2\r\n",
                  "const", "C", "3", "[CONST]\r\nA=1\r\nC=3\r\n\r\n[VAR]\r\nB=2\r\n"},
        WriteCase{"added after comments and unknown keys of its section", "[A]\r\nX=1\r\n;note\r\n[B]\r\n", "A", "Y",
                  "2", "[A]\r\nX=1\r\n;note\r\nY=2\r\n[B]\r\n"},
        WriteCase{"added to an empty section", "[A]\r\n[B]\r\nX=1\r\n", "A", "Y", "2", "[A]\r\nY=2\r\n[B]\r\nX=1\r\n"},
        WriteCase{"missing section appended", "[A]\r\nX=1\r\n", "INDEX", "NRC", "5",
                  "[A]\r\nX=1\r\n[INDEX]\r\nNRC=5\r\n"},
        WriteCase{"last line without line break", "[A]\r\nX=1", "B", "K", "v", "[A]\r\nX=1\r\n[B]\r\nK=v\r\n"},
        WriteCase{"line feed file stays so", "[A]\nX=1\n", "A", "Y", "2", "[A]\nX=1\nY=2\n"},
        WriteCase{"commented twin left alone", "[A]\r\n;K=0\r\n", "A", "K", "1", "[A]\r\n;K=0\r\nK=1\r\n"},
        WriteCase{"first section of the name", "[A]\r\nX=1\r\n[a]\r\nK=2\r\n", "A", "K", "3",
                  "[A]\r\nX=1\r\nK=3\r\n[a]\r\nK=2\r\n"},
        WriteCase{"empty value", "", "A", "K", "", "[A]\r\nK=\r\n"},
        WriteCase{"line breaks cannot start new lines", "[A]\r\n", "A", "K",
                  "x\r\n[INIT]\nWIN=", "[A]\r\nK=x [INIT] WIN=\r\n"},
        WriteCase{"quotes that a reader would strip are kept by one more pair", "", "A", "K", "'x'",
                  "[A]\r\nK=\"'x'\"\r\n"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(IniTextTest, ValuesReadBackAsWrittenUpToOuterBlanks) {
    const char* values[] = {"Cluj", "", "a;b=c", "'x'", "\"x\"", "\"", "O'Neil", "  padded  ", "Târgu Mureş"};
    for (const char* value : values) {
        // Starting from an existing key sends each value through the replacing path, and the
        // lower-case names below make the reader find it regardless of case.
        const QString text = withIniValue("[A]\r\nK=old\r\n", "A", "K", value);
        // Outer blanks are the one accepted loss: "  padded  " comes back as "padded". Quoted
        // values must survive whole, so the writer has to protect 'x' from the reader's quote
        // stripping.
        EXPECT_EQ(iniValue(text, "a", "k"), QString(value).trimmed()) << value;
    }
}

// --- the file -----------------------------------------------------------------------------

class IniFileTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, and path and ini are built from
    // folder, so it has to stay first. Nothing here creates the settings file; a test that needs
    // one writes it.
    TestFolder folder;
    std::string path = folder.file("Zarnic.set");
    IniFile ini{q(path)};
};

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsNotCreated) {
    EXPECT_EQ(ini.read("CONST", "LOCALIT"), "");
    EXPECT_FALSE(QFile::exists(q(path)));
}

TEST_F(IniFileTest, FirstWriteCreatesTheFile) {
    IniFile fresh(q(folder.file("GMT.dII")));
    fresh.write("71", "SERVER", "\\\\srv\\date");
    EXPECT_EQ(readFile(folder.file("GMT.dII")), "[71]\r\nSERVER=\\\\srv\\date\r\n");
    // The lock file that accompanies a write must not remain once the write has returned.
    EXPECT_FALSE(QFile::exists(q(folder.file("GMT.dII.lock"))));
}

// The data folder on a share that dropped: the write fails and no folder comes back.
TEST_F(IniFileTest, AWriteIntoAFolderThatIsGoneFailsAndMakesNoFolder) {
    IniFile gone(q(folder.file("Data/Zarnic.set")));
    EXPECT_THROW(gone.write("CONST", "ANCURENT", "3"), SettingsError);
    EXPECT_FALSE(QFileInfo::exists(q(folder.file("Data"))));
}

TEST_F(IniFileTest, TextIsWindows1250OnDisk) {
    writeFile(path, "[CONST]\r\nLOCALIT=Bra\xBAov\r\n");  // 0xBA: s with cedilla
    EXPECT_EQ(ini.read("CONST", "LOCALIT"), QString::fromUtf8("Braşov"));
    // This write rewrites a file that already holds a non-ASCII value, so the check below covers
    // both the encoding of the new text and the survival of the old byte 0xBA.
    ini.write("CONST", "PRIMARE", QString::fromUtf8("Ştefan Râşcanu"));
    // The literal is split because a hex escape takes in all hex digits that follow: without the
    // break, the c and a of "canu" would become part of \xBA.
    EXPECT_EQ(readFile(path),
              "[CONST]\r\nLOCALIT=Bra\xBAov\r\nPRIMARE=\xAA"
              "tefan R\xE2\xBA"
              "canu\r\n");
    EXPECT_EQ(ini.read("CONST", "PRIMARE"), QString::fromUtf8("Ştefan Râşcanu"));
}

TEST_F(IniFileTest, FailedWriteThrowsNamingTheFileAndChangesNothing) {
    // A folder where the file should be: no program, not even root's, can write it.
    ASSERT_TRUE(QDir().mkpath(q(path)));
    // The exception is caught by hand because its text matters as well as its type: it has to name
    // the file, with the separators of the platform.
    try {
        ini.write("CONST", "LOCALIT", "Cluj");
        FAIL() << "the write should have failed";
    } catch (const SettingsError& e) {
        EXPECT_NE(std::string(e.what()).find(QDir::toNativeSeparators(q(path)).toStdString()), std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(QFileInfo(q(path)).isDir());
    // Something unreadable at the path is an error, unlike a missing file, which reads as empty.
    // Returning empty text here would make a fault look like an unset key.
    EXPECT_THROW(ini.read("CONST", "LOCALIT"), SettingsError);
}

// Another account with write access to a shared folder plants a link in place of the
// settings file: it is neither read nor written through.
TEST_F(IniFileTest, ALinkInPlaceOfTheFileIsNeverWrittenThrough) {
    ZARNIC_LINUX_ONLY("symbolic links");
    const TestFolder home;
    // The link's target lies in a second folder, so its unchanged content shows that the refused
    // write did not reach through the link.
    const std::string victim = home.file("victim");
    writeFile(victim, "[CONST]\r\nLOCALIT=Cluj\r\n");
    std::filesystem::create_symlink(victim, path);
    EXPECT_THROW(ini.write("CONST", "LOCALIT", "Arad"), SettingsError);
    EXPECT_THROW(ini.read("CONST", "LOCALIT"), SettingsError);
    EXPECT_EQ(readFile(victim), "[CONST]\r\nLOCALIT=Cluj\r\n");
}

TEST_F(IniFileTest, WriteWhereNoFolderCanBeMadeThrows) {
    // A plain file stands where the parent folder would have to be, so no folder of that name can
    // be made, whatever the rights of the account.
    writeFile(folder.file("plain"), "x");
    IniFile below(q(folder.file("plain/GMT.dII")));
    EXPECT_THROW(below.write("71", "SERVER", ""), SettingsError);
    EXPECT_EQ(readFile(folder.file("plain")), "x");
}

// --- scaled numbers -----------------------------------------------------------------------

struct ScaledCase {
    const char* text;
    // The value times 10000, which keeps four decimals in a whole number: 1.0046 is 10046.
    qint64 scaled;
};

class ScaledFromTextTest : public ::testing::TestWithParam<ScaledCase> {};

TEST_P(ScaledFromTextTest, ReadsTheValueTimesTenThousand) {
    EXPECT_EQ(scaledFromText(GetParam().text), GetParam().scaled) << GetParam().text;
}

// Rounding is decided on the scaled value: 2.5E-4 scales to 2.5, a tie, and goes to the even 2,
// while 0.000251 scales to 2.51 and gives 3. Ties are even for negative numbers too, -3.5 giving
// -4. The range is checked after rounding: 922337203685477.58075 scales to half above the largest
// qint64, rounds up past it and so reads as 0, as text that is no number does.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaledFromTextTest,
    ::testing::Values(
        ScaledCase{"1.0046", 10046}, ScaledCase{"557", 5570000}, ScaledCase{"46005", 460050000}, ScaledCase{"0", 0},
        ScaledCase{"-2.5", -25000}, ScaledCase{"+3", 30000}, ScaledCase{" 7 ", 70000}, ScaledCase{"00012.30", 123000},
        ScaledCase{".5", 5000}, ScaledCase{"5.", 50000}, ScaledCase{"1e3", 10000000}, ScaledCase{"2.5E-4", 2},
        // Beyond four decimals: to the nearest, ties to the even neighbour.
        ScaledCase{"0.00005", 0}, ScaledCase{"0.00015", 2}, ScaledCase{"0.00025", 2}, ScaledCase{"0.00035", 4},
        ScaledCase{"0.000251", 3}, ScaledCase{"0.00024999", 2}, ScaledCase{"-0.00025", -2}, ScaledCase{"-0.00035", -4},
        ScaledCase{"1.00465", 10046}, ScaledCase{"1.00475", 10048}, ScaledCase{"0.00000000001", 0},
        ScaledCase{"922337203685477.5807", std::numeric_limits<qint64>::max()},
        // Not numbers.
        ScaledCase{"abc", 0}, ScaledCase{"", 0}, ScaledCase{"1,5", 0}, ScaledCase{"1.2.3", 0}, ScaledCase{"12abc", 0},
        ScaledCase{"-", 0}, ScaledCase{".", 0}, ScaledCase{"1e", 0}, ScaledCase{"1 000", 0},
        ScaledCase{"99999999999999999999", 0}, ScaledCase{"1e400", 0}, ScaledCase{"922337203685477.58075", 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ScaledTextTest, WritesTheShortestPlainDecimal) {
    // Trailing zeros and an unneeded point are dropped, but the zero before the point stays: 5000
    // is "0.5". The smallest qint64 is listed because its positive counterpart does not fit the
    // type, so a conversion that simply negates the number and prints the digits would overflow.
    const std::pair<qint64, const char*> cases[] = {
        {5570000, "557"}, {10046, "1.0046"},       {460050000, "46005"},
        {0, "0"},         {5000, "0.5"},           {-5000, "-0.5"},
        {-25000, "-2.5"}, {1, "0.0001"},           {10000, "1"},
        {-10000, "-1"},   {12345678, "1234.5678"}, {std::numeric_limits<qint64>::min(), "-922337203685477.5808"},
    };
    for (const auto& [scaled, text] : cases) EXPECT_EQ(textFromScaled(scaled), QString(text)) << scaled;
}

TEST(ScaledTextTest, WrittenNumbersReadBackTheSame) {
    const qint64 values[] = {0, 1, -1, 9999, 10046, 5570000, -123456789, std::numeric_limits<qint64>::max()};
    // For example 9999 is written as "0.9999" and read back as 9999. Four decimals hold each
    // scaled value exactly, so no rounding takes part in this round trip.
    for (const qint64 v : values) EXPECT_EQ(scaledFromText(textFromScaled(v)), v) << v;
}

// --- the two settings files ---------------------------------------------------------------

class SettingsTest : public ::testing::Test {
protected:
    // Two separate folders, so a value that lands in the wrong one of the two files is noticed.
    TestFolder data;
    TestFolder machine;
    // The data folder is the first argument and the per-machine folder the second; both are text,
    // so the compiler would not notice a swap.
    Settings settings{q(data.path()), q(machine.path())};

    // Replaces the whole shared file without going through Settings, as another program would, and
    // so can also hold text that the writing functions would not produce.
    void sharedFileHolds(const std::string& text) { writeFile(data.file("Zarnic.set"), text); }
};

TEST_F(SettingsTest, FilesLiveInTheirFolders) {
    settings.WriteSetting("CONST", "LOCALIT", "Cluj");
    // Callers give no section for a per-machine key: it goes to section 71 of GMT.dII.
    settings.WriteMachineSetting("SERVER", "/srv/date");
    EXPECT_EQ(readFile(data.file("Zarnic.set")), "[CONST]\r\nLOCALIT=Cluj\r\n");
    EXPECT_EQ(readFile(machine.file("GMT.dII")), "[71]\r\nSERVER=/srv/date\r\n");
}

// The per-machine folder is made on its first write; the data folder never is.
TEST_F(SettingsTest, OnlyThePerMachineFolderIsMadeWhenMissing) {
    // Neither folder exists, and the per-machine one lacks two levels, first and run, both of
    // which the write has to make.
    const Settings fresh(q(data.file("gone")), q(machine.file("first/run")));
    fresh.WriteMachineSetting("SERVER", "/srv/date");
    EXPECT_EQ(readFile(machine.file("first/run/GMT.dII")), "[71]\r\nSERVER=/srv/date\r\n");
    EXPECT_THROW(fresh.WriteSetting("CONST", "LOCALIT", "Cluj"), SettingsError);
    EXPECT_FALSE(QFileInfo::exists(q(data.file("gone"))));
}

TEST_F(SettingsTest, NumbersReadBackScaledAndAreWrittenPlainly) {
    sharedFileHolds("[CONST]\r\nVersiune=1.0046\r\nJUDET=abc\r\n[2015]\r\nVENITMAX=557\r\n");
    EXPECT_EQ(settings.ReadSettingNum("CONST", "Versiune"), 10046);
    EXPECT_EQ(settings.ReadSettingNum("2015", "VENITMAX"), 5570000);
    EXPECT_EQ(settings.ReadSettingNum("CONST", "JUDET"), 0);
    EXPECT_EQ(settings.ReadSettingNum("CONST", "TIPLOC"), 0);
    // 1330000 is 133 scaled, and it must reach the file as "133", in the form a person would type.
    // The key is new, so it is added to [2015], whereas Versiune on the next line is replaced
    // where it stands.
    settings.WriteSettingNum("2015", "VALTICHET", 1330000);
    settings.WriteSettingNum("CONST", "Versiune", 10046);
    EXPECT_EQ(readFile(data.file("Zarnic.set")),
              "[CONST]\r\nVersiune=1.0046\r\nJUDET=abc\r\n[2015]\r\nVENITMAX=557\r\nVALTICHET=133\r\n");
}

TEST_F(SettingsTest, NothingIsCached) {
    EXPECT_EQ(settings.ReadSetting("CONST", "LOCALIT"), "");
    // The same Settings object reads before and after each outside change. A value kept in memory
    // would hide what other workstations write into the shared file.
    sharedFileHolds("[CONST]\r\nLOCALIT=Arad\r\n");
    EXPECT_EQ(settings.ReadSetting("CONST", "LOCALIT"), "Arad");
    sharedFileHolds("[CONST]\r\nLOCALIT=Deva\r\n");
    EXPECT_EQ(settings.ReadSetting("CONST", "LOCALIT"), "Deva");
}

TEST_F(SettingsTest, DefaultsOfTheKeysThatHaveOne) {
    // The default here is 1, not 0, so a missing key has to be told apart from a stored 0. The
    // checks below show that "0" stays 0, while "abc" counts as missing and gives 1.
    EXPECT_EQ(settings.readExcelFormat(), 1);
    EXPECT_EQ(settings.readInteger("CONST", "JUDET"), 0);
    EXPECT_EQ(settings.readInteger("CONST", "TIPLOC"), 0);
    EXPECT_EQ(settings.readIntegerText("CONST", "ANCURENT"), 0);
    EXPECT_EQ(settings.readIntegerText("CONST", zarnic::workingDaysKey(QDate(2026, 12, 1))), 0);
    EXPECT_EQ(settings.readDate("CONST", "REFDATA"), QDate::currentDate());

    sharedFileHolds("[CONST]\r\nTIPEXCEL=0\r\n");
    EXPECT_EQ(settings.readExcelFormat(), 0);
    sharedFileHolds("[CONST]\r\nTIPEXCEL=abc\r\n");
    EXPECT_EQ(settings.readExcelFormat(), 1);
}

TEST_F(SettingsTest, IntegersThroughTheScaledForm) {
    // The caller passes the plain number: 46005 is scaled to 460050000 on the way and written as
    // "46005" again, so the factor never shows in the file.
    settings.writeInteger("CONST", "LASTPACK", 46005);
    EXPECT_EQ(settings.ReadSetting("CONST", "LASTPACK"), "46005");
    EXPECT_EQ(settings.readInteger("CONST", "LASTPACK"), 46005);
    sharedFileHolds("[CONST]\r\nA=2.9\r\nB=-2.9\r\n");
    // 2.9 is held as 29000 and the fraction is dropped toward zero, giving 2; for -2.9 that means
    // -2 and not -3.
    EXPECT_EQ(settings.readInteger("CONST", "A"), 2);  // cut, not rounded
    EXPECT_EQ(settings.readInteger("CONST", "B"), -2);
}

TEST_F(SettingsTest, IntegersReadAsText) {
    // The key is Z, the month in two digits and the year in four. The day plays no part, so any
    // date of a month leads to the same entry.
    EXPECT_EQ(zarnic::workingDaysKey(QDate(2026, 12, 1)), "Z122026");
    EXPECT_EQ(zarnic::workingDaysKey(QDate(2015, 9, 30)), "Z092015");
    sharedFileHolds("[CONST]\r\nANCURENT=3\r\nZ122026=21\r\nZ012027=2.0\r\nZ022027=x\r\n");
    EXPECT_EQ(settings.readIntegerText("CONST", "ANCURENT"), 3);
    EXPECT_EQ(settings.readIntegerText("CONST", "Z122026"), 21);
    // This reader takes the text itself as a whole number, so "2.0" gives 0, where readInteger,
    // which goes through the scaled form, would give 2. The two are not interchangeable.
    EXPECT_EQ(settings.readIntegerText("CONST", "Z012027"), 0);
    EXPECT_EQ(settings.readIntegerText("CONST", "Z022027"), 0);
}

TEST_F(SettingsTest, DatesWithTodayForMissingOrInvalid) {
    settings.writeDate("CONST", "REFDATA", QDate(2015, 9, 5));
    // Dates are written with day and month padded to two digits, though the cases below show that
    // "5.9.2015" is read as well.
    EXPECT_EQ(settings.ReadSetting("CONST", "REFDATA"), "05.09.2015");
    EXPECT_EQ(settings.readDate("CONST", "REFDATA"), QDate(2015, 9, 5));
    // An impossible day does not roll over into the next month: 31.02.2015 gives today, not a date
    // in March. Year-first text is not recognised either and also ends as today.
    const std::pair<const char*, QDate> cases[] = {
        {"5.9.2015", QDate(2015, 9, 5)},      {"31.12.2026", QDate(2026, 12, 31)}, {"31.02.2015", QDate::currentDate()},
        {"2015-09-05", QDate::currentDate()}, {"abc", QDate::currentDate()},       {"", QDate::currentDate()},
    };
    for (const auto& [text, date] : cases) {
        settings.WriteSetting("CONST", "DATADISPU", text);
        EXPECT_EQ(settings.readDate("CONST", "DATADISPU"), date) << text;
    }
}

TEST_F(SettingsTest, MachineKeysInSection71InAnyCase) {
    settings.WriteMachineSetting("telefon_fax", "0712345678");
    settings.WriteMachineSetting("mail", "abc@exemplu.ro");
    EXPECT_EQ(settings.ReadMachineSetting("Telefon_fax"), "0712345678");
    EXPECT_EQ(settings.ReadMachineSetting("Mail"), "abc@exemplu.ro");
    // A third spelling of the key updates the existing line. The file must keep the spelling of
    // the first write and hold one mail line, not two.
    settings.WriteMachineSetting("MAIL", "def@exemplu.ro");
    EXPECT_EQ(readFile(machine.file("GMT.dII")), "[71]\r\ntelefon_fax=0712345678\r\nmail=def@exemplu.ro\r\n");
}

TEST_F(SettingsTest, MachineKeysStayOutOfTheSharedFile) {
    // The shared file has a section 71 of its own (VER); the two never mix.
    settings.WriteSettingNum("71", "VER", 10046);
    // The text is deliberately no number, so if the two files were mixed up, either of the reads
    // below would show it at once.
    settings.WriteMachineSetting("VER", "1.0046-local");
    EXPECT_EQ(settings.ReadMachineSetting("VER"), "1.0046-local");
    EXPECT_EQ(settings.ReadSetting("71", "VER"), "1.0046");
    EXPECT_EQ(settings.ReadSetting("71", "SERVER"), "");
    EXPECT_EQ(readFile(data.file("Zarnic.set")), "[71]\r\nVER=1.0046\r\n");
}

}  // namespace
