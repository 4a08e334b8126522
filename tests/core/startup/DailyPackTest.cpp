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

    EXPECT_TRUE(PackOncePerDay(db, settings, today, {}, {}).empty());
    EXPECT_EQ(settings.ReadSettingNum("CONST", "LASTPACK"), dayNumber(today) * 10000);
    EXPECT_EQ(storage::DbfTable::load(db.tablePath("Cereri")).rowCount(), 2u);
    const auto mark = [&](const char* table) { return QString::fromStdString(db.tableMark(table)); };
    EXPECT_EQ(settings.ReadSetting("PACK", "Cereri"), mark("Cereri"));
    EXPECT_EQ(settings.ReadSetting("PACK", "Absente"), mark("Absente"));
    EXPECT_EQ(settings.ReadSetting("CHEI", "Cereri"), mark("Cereri") + "|IDCERERE=6");
    EXPECT_EQ(settings.ReadSetting("CHEI", "Absente"), mark("Absente") + "|IDABS=1|IDCERERE=4|IDBENEF=12");
    EXPECT_EQ(settings.ReadSetting("CHEI", "Benef"), mark("Benef") + "|IDCERERE=|IDBENEF=");
    EXPECT_EQ(settings.ReadSetting("CHEI", "Log"), mark("Log") + "|IDLOG=");

    ResetIdCounters(settings, db);
    EXPECT_EQ(PeekId(settings, "IDCERERE"), "7");
    EXPECT_EQ(PeekId(settings, "IDBENEF"), "13");
}

namespace {

// A folder of the program's tables, some of them with deleted rows, and its settings.
struct PackFolder {
    zarnic::testing::TestFolder folder;
    storage::Database db{folder.path()};
    Settings settings{QString::fromStdString(folder.path()), QString::fromStdString(folder.path())};
    const QDate today{2026, 12, 15};

    PackFolder() {
        schema::CreateTables(db);
        db.execute("INSERT INTO Cereri (IDCERERE) VALUES (4), (9)");
        db.execute("DELETE FROM Cereri WHERE IDCERERE = 9");
    }
    std::vector<UnpackedTable> packOn(const QDate& day, const QStringList& damaged = {}) {
        return PackOncePerDay(db, settings, day, damaged, {});
    }
    static QStringList names(const std::vector<UnpackedTable>& tables) {
        QStringList names;
        for (const UnpackedTable& t : tables) names << t.table;
        return names;
    }
};

}  // namespace

// Another computer holding the tables: the tables that may hold deleted rows are told the first
// time in the day, with why, and packed at a later start; once they are packed nothing is told.
TEST(DailyPackTest, TablesHeldByAnotherComputerAreToldOnceADay) {
    PackFolder f;
    const std::vector<UnpackedTable> first = [&] {
        storage::Database other(f.folder.path());  // every table open there
        const auto told = f.packOn(f.today);
        // Told again neither at the next start of the day nor of the same computer.
        EXPECT_TRUE(f.packOn(f.today).empty());
        return told;
    }();
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(PackFolder::names(first).contains("Cereri"));
    EXPECT_FALSE(first.front().why.isEmpty());
    EXPECT_FALSE(first.front().why.contains('\n'));  // the clerk's sentence alone
    // Left for the next start, which packs them now that nobody holds them, and tells nothing.
    EXPECT_EQ(f.settings.readInteger("CONST", "LASTPACK"), 0);
    EXPECT_TRUE(f.packOn(f.today).empty());
    EXPECT_EQ(f.settings.readInteger("CONST", "LASTPACK"), dayNumber(f.today));
    EXPECT_EQ(storage::DbfTable::load(f.db.tablePath("Cereri")).rowCount(), 1u);
}

TEST(DailyPackTest, HeldTablesAreToldAgainTheNextDay) {
    PackFolder f;
    storage::Database other(f.folder.path());
    EXPECT_FALSE(f.packOn(f.today).empty());
    EXPECT_TRUE(f.packOn(f.today).empty());
    EXPECT_FALSE(f.packOn(f.today.addDays(1)).empty());
}

// A table nobody changed since a pack left it without deleted rows needs no pack: holding it
// elsewhere is no reason to tell the clerk, nor to pack again at the next start.
TEST(DailyPackTest, HeldTablesThatNeedNoPackAreNotTold) {
    PackFolder f;
    EXPECT_TRUE(f.packOn(f.today.addDays(-1)).empty());
    storage::Database other(f.folder.path());
    EXPECT_TRUE(f.packOn(f.today).empty());
    EXPECT_EQ(f.settings.readInteger("CONST", "LASTPACK"), dayNumber(f.today));
}

// A damaged table is the damage check's to name; the pack leaves it alone and says nothing of it.
TEST(DailyPackTest, DamagedTablesAreLeftOut) {
    PackFolder f;
    const std::string cereri = f.db.tablePath("Cereri");
    const std::string bytes = zarnic::testing::readFile(cereri);
    const auto before = storage::DbfTable::load(cereri).rowCount();
    storage::Database other(f.folder.path());
    const QStringList told = PackFolder::names(f.packOn(f.today, {"Cereri"}));
    EXPECT_FALSE(told.contains("Cereri"));
    EXPECT_EQ(zarnic::testing::readFile(cereri), bytes);
    EXPECT_EQ(storage::DbfTable::load(cereri).rowCount(), before);
}
