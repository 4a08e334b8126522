// The once-a-day pack of the start: what it packs, and what it leaves for the next steps and
// the next day.
#include <gtest/gtest.h>

#include <QDate>

#include "core/services/Counters.h"
#include "core/services/Schema.h"
#include "core/services/Settings.h"
#include "core/startup/StartupSteps.h"
#include "storage/DbfTable.h"
#include "support/TestFolder.h"

using namespace zarnic;

namespace {

qint64 dayNumber(const QDate& date) { return QDate(1899, 12, 30).daysTo(date); }

}  // namespace

// The tables it reads leave their clean marks and their largest keys under the marks the pack
// leaves, so that neither the counters' step nor tomorrow's pack reads them again.
TEST(DailyPackTest, LeavesEachTablesMarksAndLargestKeys) {
    zarnic::testing::TestFolder folder;
    storage::Database db(folder.path());
    schema::CreateTables(db);
    db.execute("INSERT INTO Cereri (IDCERERE) VALUES (4), (9), (6)");
    db.execute("DELETE FROM Cereri WHERE IDCERERE = 9");
    db.execute("INSERT INTO Absente (IDABS, IDCERERE, IDBENEF) VALUES (1, 4, 12)");
    Settings settings(QString::fromStdString(folder.path()), QString::fromStdString(folder.path()));
    const QDate today(2026, 12, 15);
    settings.WriteSettingNum("CONST", "LASTPACK", dayNumber(today.addDays(-1)) * 10000);

    EXPECT_EQ(PackOncePerDay(db, settings, today, {}), QStringList{});
    EXPECT_EQ(settings.ReadSettingNum("CONST", "LASTPACK"), dayNumber(today) * 10000);
    EXPECT_EQ(storage::DbfTable::load(db.tablePath("Cereri")).rowCount(), 2u);
    const auto mark = [&](const char* table) { return QString::fromStdString(db.tableMark(table)); };
    EXPECT_EQ(settings.ReadSetting("PACK", "Cereri"), mark("Cereri"));
    EXPECT_EQ(settings.ReadSetting("PACK", "Absente"), mark("Absente"));
    EXPECT_EQ(settings.ReadSetting("CHEI", "Cereri"), mark("Cereri") + "|IDCERERE=6");
    EXPECT_EQ(settings.ReadSetting("CHEI", "Absente"), mark("Absente") + "|IDABS=1|IDCERERE=4|IDBENEF=12");
    EXPECT_EQ(settings.ReadSetting("CHEI", "Benef"), mark("Benef") + "|IDCERERE=|IDBENEF=");
    EXPECT_EQ(settings.ReadSetting("CHEI", "Log"), "");  // it carries none of the keys

    ResetIdCounters(settings, db);
    EXPECT_EQ(PeekId(settings, "IDCERERE"), "7");
    EXPECT_EQ(PeekId(settings, "IDBENEF"), "13");
}
