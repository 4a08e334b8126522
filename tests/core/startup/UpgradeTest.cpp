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

const QDate kToday(2026, 12, 15);

class UpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.emplace(folder.path());
        schema::CreateTables(*db);
        settings.WriteSetting("CONST", "ANCURENT", "3");  // school year 2018 - 2019
        db->execute("INSERT INTO Cereri (IDCERERE, ANSCOLAR, NRBENEF, NRBENEFP, VALTIC, TAJUTOR, TAJUTORP) "
                    "VALUES (1, 2018, 2, -1, 120, 240, -120), (2, 2017, 2, 1, 120, 240, 120)");
    }
    std::vector<Value> request(int id) {
        return db->query("SELECT VALTIC, TAJUTOR, TAJUTORP, NRBENEFP FROM Cereri WHERE IDCERERE = ?", {Value::of(id)})
            .rows.at(0);
    }
    QString programFolder() const { return QString::fromStdString(folder.path()); }
    QString threshold(int section, const char* key) { return settings.ReadSetting(QString::number(section), key); }

    zarnic::testing::TestFolder folder;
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
    db.reset();
    std::filesystem::remove(path);
    db.emplace(folder.path());
    db->execute(schema::createStatement(schema::TableDefinition{"Dispozitii", columns}, "Dispozitii"));
    UpgradeData(*db, settings, kToday, programFolder());
    EXPECT_EQ(db->columnsOf("Dispozitii"), schema::definitionOf("Dispozitii").columns);
    EXPECT_EQ(threshold(2018, "VENITMAX"), "");
    EXPECT_EQ(request(1), (std::vector<Value>{Value::of(120), Value::of(240), Value::of(-120), Value::of(-1)}));
}

// The termination template of versions before 1.0035 is replaced once by the program's own;
// a later version's copy, edited by the user, stays.
TEST_F(UpgradeTest, OldTerminationTemplateIsReplaced) {
    const QString termination = programFolder() + "/DispIncetare.rtf";
    for (const qint64 version : {qint64{10034}, qint64{10035}}) {
        SCOPED_TRACE(version);
        settings.WriteSettingNum("CONST", "Versiune", version);
        zarnic::testing::writeFile(termination.toStdString(), "{\\rtf1 edited by the user}");
        UpgradeData(*db, settings, kToday, programFolder());
        QFile file(termination);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().contains("edited by the user"), version >= 10035);
    }
}
