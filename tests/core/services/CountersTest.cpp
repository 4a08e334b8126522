#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/services/Counters.h"
#include "core/services/Schema.h"
#include "support/TestFolder.h"

using zarnic::NextId;
using zarnic::PeekId;
using zarnic::Settings;
using zarnic::storage::Database;
using zarnic::storage::Value;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;

namespace {

class CountersTest : public ::testing::Test {
protected:
    TestFolder folder;
    Settings settings{QString::fromStdString(folder.path()), QString::fromStdString(folder.path())};
    Database db{folder.path()};

    void SetUp() override { zarnic::schema::CreateTables(db); }
    // ReadSettingNum returns ten-thousandths: the text 2 in the file reads as 20000.
    qint64 stored(const char* key) const { return settings.ReadSettingNum("INDEX", key); }
};

// The counter holds the key to give next, so the first take answers 1 and stores 2. NextIdNumber
// draws from the same counter and returns a number instead of text.
TEST_F(CountersTest, NextIdOnAMissingKeyHandsOutOneAndLeavesTwo) {
    EXPECT_EQ(NextId(settings, db, "IDCERERE"), "1");
    EXPECT_EQ(stored("IDCERERE"), 20000);
    EXPECT_EQ(NextId(settings, db, "IDCERERE"), "2");
    EXPECT_EQ(zarnic::NextIdNumber(settings, db, "IDCERERE"), 3);
    EXPECT_EQ(stored("IDCERERE"), 40000);
}

TEST_F(CountersTest, ZeroCountsAsOne) {
    // A zero and a text that is not a number both count as 1, so the first take leaves 2.
    writeFile(folder.file("Zarnic.set"), "[INDEX]\r\nIDBENEF=0\r\nIDABS=abc\r\n");
    EXPECT_EQ(PeekId(settings, "IDBENEF"), "1");
    EXPECT_EQ(NextId(settings, db, "IDBENEF"), "1");
    EXPECT_EQ(NextId(settings, db, "IDABS"), "1");
    EXPECT_EQ(settings.ReadSetting("INDEX", "IDABS"), "2");
}

TEST_F(CountersTest, PeekIdTakesNothing) {
    EXPECT_EQ(PeekId(settings, "RefNr"), "1");
    // Peeking answers 1 without storing it: the key stays unset and the settings file is not even
    // created.
    EXPECT_EQ(settings.ReadSetting("INDEX", "RefNr"), "");
    EXPECT_FALSE(std::filesystem::exists(folder.file("Zarnic.set")));
    zarnic::SetCounter(settings, db, "RefNr", 150000);
    EXPECT_EQ(PeekId(settings, "RefNr"), "15");
    EXPECT_EQ(PeekId(settings, "RefNr"), "15");
    EXPECT_EQ(NextId(settings, db, "RefNr"), "15");
}

TEST_F(CountersTest, SetCounterTextStoresTheText) {
    zarnic::SetCounterText(settings, db, "NRC", "42");
    EXPECT_EQ(settings.ReadSetting("INDEX", "NRC"), "42");
    EXPECT_EQ(NextId(settings, db, "NRC"), "42");
    EXPECT_EQ(PeekId(settings, "NRC"), "43");
}

TEST_F(CountersTest, TakenInsideTheCallersOperation) {
    db.atomically([&] {
        const qint64 id = zarnic::NextIdNumber(settings, db, "IDCERERE");
        db.execute("INSERT INTO Cereri (IDCERERE) VALUES (?)", {Value::of(static_cast<std::int64_t>(id))});
    });
    EXPECT_EQ(db.query("SELECT IDCERERE FROM Cereri").rows.at(0).at(0), Value::of(1));
    EXPECT_EQ(PeekId(settings, "IDCERERE"), "2");
}

// One settings-file write an operation: its counters are written together as it commits, and
// not at all when it fails.
TEST_F(CountersTest, AnOperationsCountersReachTheFileTogetherAsItCommits) {
    db.atomically([&] {
        EXPECT_EQ(zarnic::NextIdNumber(settings, db, "IDLOG"), 1);
        EXPECT_EQ(zarnic::NextIdNumber(settings, db, "IDABS"), 1);
        // The second take of IDLOG sees the first, still pending, though the file does not exist
        // yet.
        EXPECT_EQ(zarnic::NextIdNumber(settings, db, "IDLOG"), 2);
        EXPECT_FALSE(std::filesystem::exists(folder.file("Zarnic.set")));
    });
    EXPECT_EQ(stored("IDLOG"), 30000);
    EXPECT_EQ(stored("IDABS"), 20000);
    EXPECT_THROW(db.atomically([&] {
        // The unknown table makes the operation fail after it took 3; the take is dropped with it,
        // and 3 is given out again below.
        zarnic::NextIdNumber(settings, db, "IDLOG");
        db.execute("SELECT * FROM Nowhere");
    }),
                 zarnic::storage::StorageError);
    EXPECT_EQ(stored("IDLOG"), 30000);
    EXPECT_EQ(zarnic::NextIdNumber(settings, db, "IDLOG"), 3);
}

TEST_F(CountersTest, ResetOnEmptyTablesSetsMissingCountersToOneAndLeavesTheOthers) {
    // The tables are empty, yet 50 and 300 are kept: the reset does not lower a counter to fit its
    // table.
    writeFile(folder.file("Zarnic.set"), "[INDEX]\r\nIDCERERE=50\r\nIDLOG=300\r\nNRC=12\r\n");
    zarnic::ResetIdCounters(settings, db);
    for (const char* key : {"IDBENEF", "IDABS", "IDDISP"}) EXPECT_EQ(stored(key), 10000) << key;
    EXPECT_EQ(stored("IDCERERE"), 500000);
    EXPECT_EQ(stored("IDLOG"), 3000000);
    EXPECT_EQ(stored("NRC"), 120000);
}

// Each key is looked for in every table that carries it: a removed child's attendance, a
// modification's copies and a decision's child list keep keys whose live row is gone.
TEST_F(CountersTest, ResetLooksForEachKeyInEveryTableThatCarriesIt) {
    // One insert, the counter it bears on and the value expected next, one above the key inserted.
    struct Case {
        const char* name;
        const char* insert;
        const char* key;
        const char* next;
    };
    const Case cases[] = {
        {"live request", "INSERT INTO Cereri (IDCERERE) VALUES (7)", "IDCERERE", "8"},
        {"request kept only in a copy", "INSERT INTO CereriOld (IDDISP, IDCERERE) VALUES (2, 9)", "IDCERERE", "10"},
        {"request named by a decision", "INSERT INTO Dispozitii (IDDISP, IDCERERE) VALUES (2, 11)", "IDCERERE", "12"},
        {"removed child's attendance", "INSERT INTO Absente (IDABS, IDCERERE, IDBENEF) VALUES (1, 1, 12)", "IDBENEF",
         "13"},
        {"child kept only in a copy", "INSERT INTO BenefOld (IDDISP, IDCERERE, IDBENEF) VALUES (3, 1, 14)", "IDBENEF",
         "15"},
        {"child listed by a decision", "INSERT INTO DispBenef (IDDISP, IDCERERE, IDBENEF) VALUES (3, 1, 16)", "IDBENEF",
         "17"},
        {"attendance kept only in a copy", "INSERT INTO AbsenteOld (IDDISP, IDABS) VALUES (4, 21)", "IDABS", "22"},
        {"decision of a copy", "INSERT INTO CereriOld (IDDISP, IDCERERE) VALUES (31, 1)", "IDDISP", "32"},
        {"decision of a child list", "INSERT INTO DispBenef (IDDISP, IDBENEF) VALUES (33, 1)", "IDDISP", "34"},
        {"decision of an attendance copy", "INSERT INTO AbsenteOld (IDDISP, IDABS) VALUES (35, 1)", "IDDISP", "36"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so keys inserted by earlier cases cannot raise the result.
        TestFolder own;
        Settings ownSettings(QString::fromStdString(own.path()), QString::fromStdString(own.path()));
        Database ownDb(own.path());
        zarnic::schema::CreateTables(ownDb);
        ownDb.execute(c.insert);
        // The writer has the tables in memory; a program starting now reads their files.
        Database starting(own.path());
        for (Database* reader : {&ownDb, &starting}) {
            // Emptying the file drops both the counter and the value kept in CHEI, so the second
            // reader has to find the key by itself.
            writeFile(own.file("Zarnic.set"), "");
            zarnic::ResetIdCounters(ownSettings, *reader);
            EXPECT_EQ(PeekId(ownSettings, c.key), c.next);
        }
    }
}

// With 9 deleted, the largest decision key left is 5, which would give 6; the counter at 10 stays.
// IDCERERE goes from 2 to 8, one above the 7 in the table.
TEST_F(CountersTest, ResetNeverMovesACounterBack) {
    db.atomically([&] {
        db.execute("INSERT INTO Cereri (IDCERERE) VALUES (7)");
        db.execute("INSERT INTO Dispozitii (IDDISP) VALUES (5)");
        db.execute("INSERT INTO Dispozitii (IDDISP) VALUES (9)");
        db.execute("DELETE FROM Dispozitii WHERE IDDISP = 9");
    });
    writeFile(folder.file("Zarnic.set"), "[INDEX]\r\nIDCERERE=2\r\nIDDISP=10\r\n");
    zarnic::ResetIdCounters(settings, db);
    EXPECT_EQ(PeekId(settings, "IDCERERE"), "8");  // a counter behind its tables catches up
    EXPECT_EQ(PeekId(settings, "IDABS"), "1");
    EXPECT_EQ(PeekId(settings, "IDDISP"), "10");  // the deleted highest identifier is not handed out again
}

// What the reset reads of a table is kept with the table's mark: a table nobody changed since
// is not read again (a kept value is believed), a change of any writer has it read again, and
// what the daily pack found on its way through the table is kept the same way.
TEST_F(CountersTest, ResetReadsATableAgainOnlyOnceItChanged) {
    db.execute("INSERT INTO Cereri (IDCERERE) VALUES (7)");
    // The smaller key comes last, so the answer 8 shows that the largest key is used and not the
    // latest.
    db.execute("INSERT INTO Cereri (IDCERERE) VALUES (3)");
    // The reset does not lower a counter, so it is put back to 1 first; the peeked value is then
    // the largest key found plus one.
    const auto resetFromOne = [&] {
        settings.WriteSetting("INDEX", "IDCERERE", "1");
        zarnic::ResetIdCounters(settings, db);
        return PeekId(settings, "IDCERERE");
    };
    EXPECT_EQ(resetFromOne(), "8");
    const QString kept = settings.ReadSetting("CHEI", "Cereri");
    ASSERT_TRUE(kept.contains("|IDCERERE=7")) << kept.toStdString();
    // Replaces the kept number and leaves the table's mark in front of it alone. A reset that
    // trusts the entry then answers with the invented number plus one; a reset that reads the
    // table answers from the real keys.
    const auto believe = [&](const QString& value) {
        QString text = settings.ReadSetting("CHEI", "Cereri");
        text.replace(QRegularExpression("IDCERERE=\\d*"), "IDCERERE=" + value);
        settings.WriteSetting("CHEI", "Cereri", text);
    };
    believe("40");
    EXPECT_EQ(resetFromOne(), "41");  // not read: the kept value stands

    // A separate Database object on the same folder stands for the other program. Its insert
    // outdates the mark, so the 40 is dropped and 9 is found.
    Database(folder.path()).execute("INSERT INTO Cereri (IDCERERE) VALUES (9)");
    EXPECT_EQ(resetFromOne(), "10");  // another program's commit moved the mark

    // The daily pack reads the table and finds its largest keys on the way.
    db.execute("DELETE FROM Cereri WHERE IDCERERE = 3");
    // The delete has changed the table since the last reset. The pack reports the largest keys of
    // the named columns, and KeepLargestKeys stores them with the table's present mark.
    const std::vector<Database::PackRequest> requests{{"Cereri", "", zarnic::IdKeyColumns("Cereri")}};
    const std::vector<Database::PackOutcome> outcomes = db.packTables(requests);
    ASSERT_TRUE(outcomes.at(0).packed) << outcomes.at(0).failure;
    zarnic::KeepLargestKeys(settings, requests, outcomes);
    const QString found = settings.ReadSetting("CHEI", "Cereri");
    EXPECT_TRUE(found.startsWith(QString::fromStdString(db.tableMark("Cereri")) + "|")) << found.toStdString();
    EXPECT_TRUE(found.endsWith("|IDCERERE=9")) << found.toStdString();
    believe("60");
    EXPECT_EQ(resetFromOne(), "61");  // what the pack found stands: not read again

    // A file another program rewrote, without our stamps: its size or time moved.
    const std::string path = db.tablePath("Cereri");
    const auto time = std::filesystem::last_write_time(path);
    // The content is unchanged; a modification time two seconds later is enough to discard the 60
    // and read 9 again.
    std::filesystem::last_write_time(path, time + std::chrono::seconds(2));
    EXPECT_EQ(resetFromOne(), "10");
}

// --- several programs on one data folder --------------------------------------------------

class AcrossProcessesTest : public ::testing::Test {
protected:
    TestFolder folder;

    // Starts the workers together and returns what each printed.
    std::vector<QString> runTogether(const std::vector<QStringList>& arguments) {
        std::vector<std::unique_ptr<QProcess>> workers;
        for (const QStringList& args : arguments) {
            workers.push_back(std::make_unique<QProcess>());
            workers.back()->start(COUNTER_WORKER, args);
        }
        std::vector<QString> outputs;
        for (auto& worker : workers) {
            EXPECT_TRUE(worker->waitForFinished(120000));
            EXPECT_EQ(worker->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(worker->exitCode(), 0) << worker->readAllStandardError().toStdString();
            // Lines as printed, without the \r a Windows program's text output adds.
            outputs.push_back(QString::fromLocal8Bit(worker->readAllStandardOutput()).remove('\r'));
        }
        return outputs;
    }
};

TEST_F(AcrossProcessesTest, TwoProgramsNeverTakeTheSameIdentifier) {
    // Both workers take 150 keys: the 300 must be distinct and, checked below, run from 1 to 300
    // without a gap, leaving 301 in the file.
    constexpr int kEach = 150;
    const QString data = QString::fromStdString(folder.path());
    const QStringList args = {"next", data, "IDCERERE", QString::number(kEach)};
    const auto outputs = runTogether({args, args});
    QSet<QString> seen;
    int taken = 0;
    for (const QString& output : outputs) {
        const QStringList ids = output.split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(ids.size(), kEach);
        for (const QString& id : ids) {
            EXPECT_FALSE(seen.contains(id)) << "identifier handed out twice: " << id.toStdString();
            seen.insert(id);
            ++taken;
        }
    }
    EXPECT_EQ(taken, 2 * kEach);
    for (int id = 1; id <= 2 * kEach; ++id) EXPECT_TRUE(seen.contains(QString::number(id))) << id;
    EXPECT_EQ(Settings(data, data).ReadSetting("INDEX", "IDCERERE"), QString::number(2 * kEach + 1));
}

// Another workstation reading the shared settings file never makes a write of this one fail
// (a write replaces the file), nor does a write make its reading fail.
TEST_F(AcrossProcessesTest, ReadersAndAWriterNeverFailEachOther) {
    const QString data = QString::fromStdString(folder.path());
    Settings(data, data).WriteSetting("TEST", "R", "1");
    runTogether({{"write", data, "W", "150"}, {"read", data, "R", "3000"}, {"read", data, "W0", "3000"}});
    EXPECT_EQ(Settings(data, data).ReadSetting("TEST", "W149"), "149");
}

// Both workers write to the same settings file under different keys. If one put back an older copy
// of the file, keys of the other would be lost and read as empty text.
TEST_F(AcrossProcessesTest, SettingsWrittenAtOnceAreAllKept) {
    constexpr int kEach = 100;
    const QString data = QString::fromStdString(folder.path());
    runTogether({{"write", data, "A", QString::number(kEach)}, {"write", data, "B", QString::number(kEach)}});
    const Settings settings(data, data);
    for (int i = 0; i < kEach; ++i) {
        EXPECT_EQ(settings.ReadSetting("TEST", "A" + QString::number(i)), QString::number(i)) << "A" << i;
        EXPECT_EQ(settings.ReadSetting("TEST", "B" + QString::number(i)), QString::number(i)) << "B" << i;
    }
}

}  // namespace
