// The version upgrade of a data folder, from the versions that matter.
#include <gtest/gtest.h>

#include <filesystem>

#include <QFile>

#include "core/services/Schema.h"
#include "core/services/Settings.h"
#include "core/startup/Upgrade.h"
#include "support/TestFolder.h"

using namespace zarnic;
using storage::Value;

namespace {

// Puts a fresh data folder at a chosen version, runs UpgradeData on it and checks which steps took
// effect. The fixture supplies the tables, a current school year and two requests. A test then
// writes Versiune, or leaves it unset as in a new folder, and reads back thresholds, request
// amounts, columns or template files. Versions are written as whole ten-thousandths, so 10040
// stands for 1.0040. The date is fixed because one of the thresholds is filed under a year taken
// from it.
const QDate kToday(2026, 12, 15);

class UpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.emplace(folder.path());
        schema::CreateTables(*db);
        settings.WriteSetting("CONST", "ANCURENT", "3");  // school year 2018 - 2019
        // The amounts follow from the counts: 2 x 120 = 240, and -1 x 120 = -120. Request 1 lies
        // in the current school year and has a negative count; request 2 lies a year earlier and
        // must come through unchanged.
        db->execute("INSERT INTO Cereri (IDCERERE, ANSCOLAR, NRBENEF, NRBENEFP, VALTIC, TAJUTOR, TAJUTORP) "
                    "VALUES (1, 2018, 2, -1, 120, 240, -120), (2, 2017, 2, 1, 120, 240, 120)");
    }
    // The values come in the order of the SELECT, which the expected vectors repeat. at(0) throws
    // if the request is gone, so a lost row fails the test.
    std::vector<Value> request(int id) {
        return db->query("SELECT VALTIC, TAJUTOR, TAJUTORP, NRBENEFP FROM Cereri WHERE IDCERERE = ?", {Value::of(id)})
            .rows.at(0);
    }
    QString programFolder() const { return QString::fromStdString(folder.path()); }
    // Thresholds are kept in a section named after the year; one that was not written reads as an
    // empty string.
    QString threshold(int section, const char* key) { return settings.ReadSetting(QString::number(section), key); }

    // Declared first because settings takes its path while being constructed, and because members
    // are destroyed in reverse, so the folder outlives both users of it.
    zarnic::testing::TestFolder folder;
    // Optional so that a test can close the database, change its files and open it again.
    std::optional<storage::Database> db;
    Settings settings{QString::fromStdString(folder.path()), QString::fromStdString(folder.path())};
};

}  // namespace

TEST_F(UpgradeTest, NewFolderRunsEveryStep) {
    UpgradeData(*db, settings, kToday, programFolder());
    EXPECT_EQ(settings.ReadSetting("CONST", "Versiune"), "1.0046");
    EXPECT_EQ(threshold(2018, "VENITMAX"), "660");
    EXPECT_EQ(threshold(2018, "VALTICHET"), "133");
    EXPECT_EQ(threshold(2025, "VENITMAX"), "530");  // the calendar year before today's
    EXPECT_EQ(threshold(2025, "VALTICHET"), "100");
    // Negative counts in payment reset first, then the school year recalculated at 133.
    EXPECT_EQ(request(1), (std::vector<Value>{Value::of(133), Value::of(266), Value::of(0), Value::of(0)}));
    EXPECT_EQ(request(2), (std::vector<Value>{Value::of(120), Value::of(240), Value::of(120), Value::of(1)}));
}

// At 1.0040 the reset of negative counts no longer runs, so request 1 keeps its -1 and the
// recalculation gives -1 x 133 = -133.
TEST_F(UpgradeTest, FromVersion10040OnlyTheLaterThresholdsAndTheRecalculation) {
    settings.WriteSettingNum("CONST", "Versiune", 10040);
    UpgradeData(*db, settings, kToday, programFolder());
    EXPECT_EQ(threshold(2018, "VENITMAX"), "660");
    EXPECT_EQ(threshold(2025, "VENITMAX"), "");
    EXPECT_EQ(request(1), (std::vector<Value>{Value::of(133), Value::of(266), Value::of(-133), Value::of(-1)}));
    EXPECT_EQ(settings.ReadSetting("CONST", "Versiune"), "1.0046");
}

TEST_F(UpgradeTest, ComparisonsAreStrict) {
    settings.WriteSettingNum("CONST", "Versiune", 10044);  // "below 1.0044" does not hold
    UpgradeData(*db, settings, kToday, programFolder());
    EXPECT_EQ(threshold(2018, "VENITMAX"), "");
    EXPECT_EQ(request(1), (std::vector<Value>{Value::of(120), Value::of(240), Value::of(-120), Value::of(-1)}));
}

TEST_F(UpgradeTest, CurrentVersionOnlyAddsAMissingReportColumn) {
    settings.WriteSettingNum("CONST", "Versiune", 10046);
    auto columns = schema::definitionOf("Dispozitii").columns;
    columns.pop_back();
    const std::string path = db->tablePath("Dispozitii");
    // The database is closed before its table file is removed, then reopened so that the table can
    // be created again without its last column.
    db.reset();
    std::filesystem::remove(path);
    db.emplace(folder.path());
    db->execute(schema::createStatement(schema::TableDefinition{"Dispozitii", columns}, "Dispozitii"));
    UpgradeData(*db, settings, kToday, programFolder());
    // The comparison covers the order too: the added column has to end up last, where the
    // definition has it.
    EXPECT_EQ(db->columnsOf("Dispozitii"), schema::definitionOf("Dispozitii").columns);
    EXPECT_EQ(threshold(2018, "VENITMAX"), "");
    EXPECT_EQ(request(1), (std::vector<Value>{Value::of(120), Value::of(240), Value::of(-120), Value::of(-1)}));
}

// Templates an upgrade replaces: the common decisions' models and the termination decision
// before 1.0035, the attendance annex before 1.0038; a later version's copies, edited by the
// user, stay.
TEST_F(UpgradeTest, TemplatesOfOlderVersionsAreReplaced) {
    struct Case {
        qint64 version;
        bool decisionsReplaced;
        bool annexReplaced;
    };
    const Case cases[] = {{10009, true, true},   {10034, true, true},   {10035, false, true},
                          {10037, false, true},  {10038, false, false}, {10046, false, false}};
    // A file that can't be opened gives empty bytes, which match neither the user's text nor a
    // template's signature, so a missing file fails in both branches.
    const auto bytes = [&](const QString& name) {
        QFile file(programFolder() + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Written again for each case, since the upgrade before it has moved the version on.
        settings.WriteSettingNum("CONST", "Versiune", c.version);
        const std::pair<const char*, bool> files[] = {{"DispIncetare.rtf", c.decisionsReplaced},
                                                      {"DispAcordare.xlsx", c.decisionsReplaced},
                                                      {"DispStabilire.xlsx", c.decisionsReplaced},
                                                      {"Anexa2.xlsx", c.annexReplaced},
                                                      {"Anexa4.xlsx", false}};
        for (const auto& [name, replaced] : files)
            zarnic::testing::writeFile((programFolder() + "/" + name).toStdString(), "edited by the user");
        UpgradeData(*db, settings, kToday, programFolder());
        for (const auto& [name, replaced] : files) {
            SCOPED_TRACE(name);
            const QByteArray now = bytes(name);
            EXPECT_EQ(now == "edited by the user", !replaced);
            if (replaced) {
                // An RTF document starts with {\rtf1 and an xlsx file is a ZIP archive, so the
                // signature shows that a real template took the place of the text.
                EXPECT_TRUE(now.startsWith(QString(name).endsWith(".rtf") ? "{\\rtf1" : "PK\3\4"));
            }
        }
    }
}
