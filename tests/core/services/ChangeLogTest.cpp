/*
 * Checks the change log on a fresh folder: what AddLog writes for one action, and which rows
 * TrimLog removes. AddLog takes its row key from the IDLOG counter in the settings file, so
 * settings and database share one folder. TrimLog acts from a thousand rows on and deletes those
 * whose key is more than a thousand below that of the row appended last. The trimming tests
 * therefore insert rows with chosen keys directly, without AddLog, and the order of insertion
 * decides the outcome.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

#include "core/services/ChangeLog.h"
#include "core/services/Counters.h"
#include "core/services/Schema.h"
#include "support/TestFolder.h"

using zarnic::AddLog;
using zarnic::Settings;
using zarnic::TrimLog;
using zarnic::storage::Database;
using zarnic::storage::Value;
using zarnic::testing::TestFolder;

namespace {

class ChangeLogTest : public ::testing::Test {
protected:
    TestFolder folder;
    Settings settings{QString::fromStdString(folder.path()), QString::fromStdString(folder.path())};
    Database db{folder.path()};

    void SetUp() override { zarnic::schema::CreateTables(db); }

    // Appends rows with these IDLOG values, in this order.
    void appendRows(const std::vector<std::int64_t>& ids) {
        db.atomically([&] {
            for (const std::int64_t id : ids)
                db.execute("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (?, 'x')", {Value::of(id)});
        });
    }
    static std::vector<std::int64_t> range(std::int64_t first, std::int64_t last) {
        std::vector<std::int64_t> ids;
        for (std::int64_t id = first; id <= last; ++id) ids.push_back(id);
        return ids;
    }
    // Letters in turn, so that a cut at either end would show.
    static QString pattern(int length) {
        QString text;
        for (int i = 0; i < length; ++i) text += QChar('A' + i % 26);
        return text;
    }
    // There is no ORDER BY: the tests compare with the order in which the rows were appended.
    std::vector<std::int64_t> remainingIds() {
        std::vector<std::int64_t> ids;
        for (const auto& row : db.query("SELECT IDLOG FROM Log").rows) ids.push_back(row.at(0).integer);
        return ids;
    }
};

TEST_F(ChangeLogTest, AddLogWritesOneRowWithTheNextIdentifier) {
    // Counters are set in ten-thousandths, so 410000 means 41: the row takes 41 and leaves 42 as
    // the next.
    zarnic::SetCounter(settings, db, "IDLOG", 410000);
    const QDateTime before = QDateTime::currentDateTime();
    AddLog(db, settings, "PC-BIROU - ana", "ADAUGARE CERERE NR. 12");
    const QDateTime after = QDateTime::currentDateTime();

    const auto result = db.query("SELECT IDLOG, DATAL, ORA, ACTIUNE, UTILIZATOR FROM Log");
    ASSERT_EQ(result.rows.size(), 1u);
    const auto& row = result.rows[0];
    EXPECT_EQ(row[0], Value::of(41));
    EXPECT_EQ(zarnic::PeekId(settings, "IDLOG"), "42");
    const QString ora = QString::fromStdString(row[2].text);
    ASSERT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(ora).hasMatch()) << row[2].text;
    const QDateTime written(QDate::fromString(QString::fromStdString(row[1].text), Qt::ISODate),
                            QTime::fromString(ora, "HH:mm:ss"));
    // ORA has no milliseconds, so before is cut back to its full second; a row written at
    // 10:00:00.700 reads back as 10:00:00.
    EXPECT_GE(written, before.addMSecs(-before.time().msec()));
    EXPECT_LE(written, after);
    EXPECT_EQ(row[3], Value::of("ADAUGARE CERERE NR. 12"));
    EXPECT_EQ(row[4], Value::of("PC-BIROU - ana"));
}

TEST_F(ChangeLogTest, AddLogCutsTheActionAndTheUser) {
    // Lengths on both sides of the limits, 120 for the action and 16 for the user, plus empty and
    // far longer texts.
    const std::pair<int, int> lengths[] = {{0, 0}, {119, 15}, {120, 16}, {121, 17}, {300, 40}};
    for (const auto& [actionLength, userLength] : lengths) {
        const QString action = pattern(actionLength);
        const QString user = pattern(userLength);
        AddLog(db, settings, user, action);
        const auto row =
            db.query("SELECT ACTIUNE, UTILIZATOR FROM Log WHERE IDLOG = (SELECT MAX(IDLOG) FROM Log)").rows.at(0);
        EXPECT_EQ(row[0].text, action.left(120).toStdString()) << actionLength;
        EXPECT_EQ(row[1].text, user.left(16).toStdString()) << userLength;
    }
    EXPECT_EQ(db.query("SELECT COUNT(*) FROM Log").rows.at(0).at(0), Value::of(5));
}

TEST_F(ChangeLogTest, AddLogKeepsRomanianLetters) {
    AddLog(db, settings, QString::fromUtf8("PC - Ştefan"), QString::fromUtf8("MODIFICARE BENEFICIAR ŢĂRAN"));
    const auto row = db.query("SELECT ACTIUNE, UTILIZATOR FROM Log").rows.at(0);
    EXPECT_EQ(row[0].text, "MODIFICARE BENEFICIAR ŢĂRAN");
    EXPECT_EQ(row[1].text, "PC - Ştefan");
}

TEST_F(ChangeLogTest, TrimLogLeavesFewerThanAThousandRowsAlone) {
    // 998 + 1 = 999 rows. Judged by key alone, the last one, 5000, would put 1 to 998 below a cut
    // at 4000.
    appendRows(range(1, 998));
    appendRows({5000});
    TrimLog(db);
    EXPECT_EQ(remainingIds().size(), 999u);
}

TEST_F(ChangeLogTest, TrimLogKeepsTheThousandBeforeTheLastRow) {
    // The thousandth row, key 1500, puts the cut at 500: 499 goes and 500 stays.
    appendRows(range(1, 999));
    appendRows({1500});
    TrimLog(db);
    std::vector<std::int64_t> expected = range(500, 999);
    expected.push_back(1500);
    EXPECT_EQ(remainingIds(), expected);
}

TEST_F(ChangeLogTest, TrimLogGoesByTheLastRowAppendedNotTheHighest) {
    appendRows(range(1, 1200));
    // The cut is 1100 - 1000 = 100; counted from the highest key, 1200, it would be 200. Key 1100
    // is now in the table twice and both rows stay.
    appendRows({1100});
    TrimLog(db);
    std::vector<std::int64_t> expected = range(100, 1200);
    expected.push_back(1100);
    EXPECT_EQ(remainingIds(), expected);
}

TEST_F(ChangeLogTest, TrimLogDeletesNothingBelowASmallLastRow) {
    // A thousand rows, but the cut at 1500 - 1000 = 500 lies below every key.
    appendRows(range(2000, 2998));
    appendRows({1500});
    TrimLog(db);
    EXPECT_EQ(remainingIds().size(), 1000u);
}

}  // namespace
