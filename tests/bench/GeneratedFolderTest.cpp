// The benchmarks' large folder, written small: it must be a folder the program itself could
// have left behind, with every status the benchmarks filter on, and the same bytes every time.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "BenchFolder.h"
#include "core/records/RowValues.h"
#include "core/services/Counters.h"
#include "core/services/Settings.h"
#include "core/startup/Upgrade.h"
#include "storage/Database.h"
#include "support/FolderRules.h"
#include "support/TestFolder.h"

using namespace zarnic;
using zarnic::testing::TestFolder;

namespace {

constexpr double kScale = 0.02;

class GeneratedFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        parent_ = new TestFolder;
        counts_ = new std::vector<bench::TableCount>(bench::generateFolder(folder(), kScale));
    }
    static void TearDownTestSuite() {
        delete counts_;
        delete parent_;
    }
    static std::string folder() { return parent_->file("data"); }
    static qint64 number(storage::Database& db, const std::string& sql) {
        return integerOf(db.query(sql).rows.at(0).at(0));
    }

    static TestFolder* parent_;
    static std::vector<bench::TableCount>* counts_;
};

TestFolder* GeneratedFolder::parent_ = nullptr;
std::vector<bench::TableCount>* GeneratedFolder::counts_ = nullptr;

TEST_F(GeneratedFolder, HoldsTogetherAsTheProgramLeavesAFolder) {
    storage::Database db(folder());
    const auto broken = zarnic::testing::firstBrokenRule(db);
    EXPECT_FALSE(broken.has_value()) << *broken;
}

// The benchmarks look rows up by these values: a folder without them would time empty lists.
TEST_F(GeneratedFolder, HoldsEveryStatusAndEveryKindOfDecision) {
    storage::Database db(folder());
    const std::string where[] = {
        "Cereri WHERE STATUT = 'FARA DISPOZITIE'",
        "Cereri WHERE STATUT = 'ACORDARE'",
        "Cereri WHERE STATUT = 'SUSPENDARE'",
        "Cereri WHERE STATUT = 'INCETARE'",
        "Cereri WHERE DISPSUSP = 'X' AND STATUT = 'SUSPENDARE'",
        "Cereri WHERE STATUT = 'FARA DISPOZITIE' AND NRBENEF <> NRBENEFP",
        "Cereri WHERE STATUT = 'FARA DISPOZITIE' AND TAJUTOR = 0",
        "Benef WHERE STATUTB = 'SUSPENDAT'",
        "Absente WHERE GRAV = 1",
        "Absente WHERE GRAV = 4",
        "Dispozitii WHERE TIPD = 'STABILIRE'",
        "Dispozitii WHERE TIPD = 'ACORDARE'",
        "Dispozitii WHERE TIPD = 'SUSPENDARE'",
        "Dispozitii WHERE TIPD = 'INCETARE'",
        "Dispozitii WHERE TIPD = 'MODIFICARE'",
        "Cereri WHERE ANSCOLAR = " + std::to_string(bench::kBenchSchoolYear),
    };
    for (const std::string& rows : where) EXPECT_GT(number(db, "SELECT COUNT(*) FROM " + rows), 0) << rows;
}

TEST_F(GeneratedFolder, KeepsTheRequestsAndChildrenTheScaleAsksFor) {
    std::map<std::string, std::int64_t> written;
    for (const bench::TableCount& c : *counts_) written[c.table] = c.live + c.deleted;
    EXPECT_EQ(written["Cereri"], 500);
    EXPECT_EQ(written["Benef"], 800);
    EXPECT_EQ(written["Log"], 400);
    // Every table has rows for pack to remove, about 1% in all (a small table's share varies
    // with the few requests it happens to hold).
    std::int64_t deleted = 0, total = 0;
    for (const bench::TableCount& c : *counts_) {
        EXPECT_GT(c.live, 0) << c.table;
        EXPECT_GT(c.deleted, 0) << c.table;
        deleted += c.deleted;
        total += c.live + c.deleted;
    }
    EXPECT_GT(deleted * 200, total);
    EXPECT_LT(deleted * 50, total);
}

// Start-up re-aligns the counters with the tables; the folder's own must already be there.
TEST_F(GeneratedFolder, CountersStandWhereStartUpWouldPutThem) {
    TestFolder copy;
    for (const auto& entry : std::filesystem::directory_iterator(folder()))
        std::filesystem::copy_file(entry.path(), std::filesystem::path(copy.path()) / entry.path().filename());
    const QString path = QString::fromStdString(copy.path());
    const Settings settings(path, path);
    storage::Database db(copy.path());
    const QString keys[] = {"IDCERERE", "IDBENEF", "IDABS", "IDDISP"};
    std::vector<QString> written;
    for (const QString& key : keys) written.push_back(PeekId(settings, key));
    ResetIdCounters(settings, db);
    for (std::size_t k = 0; k < std::size(keys); ++k) {
        EXPECT_EQ(PeekId(settings, keys[k]), written[k]) << keys[k].toStdString();
        EXPECT_GT(written[k].toLongLong(), 1) << keys[k].toStdString();
    }
    // The change log's counter is never re-aligned: it must follow the log as written.
    EXPECT_EQ(PeekId(settings, "IDLOG").toLongLong(), number(db, "SELECT MAX(IDLOG) FROM Log") + 1);
}

// Opened by this program version, the folder is not upgraded: its thresholds and amounts stay.
TEST_F(GeneratedFolder, ThisVersionsStartUpgradesNothing) {
    TestFolder copy;
    for (const auto& entry : std::filesystem::directory_iterator(folder()))
        std::filesystem::copy_file(entry.path(), std::filesystem::path(copy.path()) / entry.path().filename());
    const QString path = QString::fromStdString(copy.path());
    Settings settings(path, path);
    storage::Database db(copy.path());
    const auto before = db.query("SELECT IDCERERE, VALTIC, TAJUTOR, TAJUTORP FROM Cereri ORDER BY IDCERERE").rows;
    std::vector<qint64> voucherValues;
    for (int year = 2015; year <= 2019; ++year) voucherValues.push_back(settings.ReadSettingNum(QString::number(year), "VALTICHET"));
    UpgradeData(db, settings, QDate(2016, 3, 1), QString::fromStdString(copy.file("program")));
    EXPECT_EQ(db.query("SELECT IDCERERE, VALTIC, TAJUTOR, TAJUTORP FROM Cereri ORDER BY IDCERERE").rows, before);
    for (int year = 2015; year <= 2019; ++year)
        EXPECT_EQ(settings.ReadSettingNum(QString::number(year), "VALTICHET"), voucherValues[static_cast<std::size_t>(year - 2015)]) << year;
}

TEST_F(GeneratedFolder, TheSameScaleWritesTheSameBytes) {
    TestFolder again;
    bench::generateFolder(again.file("data"), kScale);
    for (const auto& entry : std::filesystem::directory_iterator(again.file("data"))) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".lck") continue;  // who held the folder last
        EXPECT_TRUE(zarnic::testing::readFile(entry.path().string()) == zarnic::testing::readFile(folder() + "/" + name)) << name;
    }
}

}  // namespace
