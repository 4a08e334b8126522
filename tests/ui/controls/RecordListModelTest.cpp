// A list of the records window: the values it read, narrowed to a parent's rows, and the width
// of a column's widest text.
#include <QFontMetrics>
#include <QtTest>

#include <algorithm>

#include "support/TestFolder.h"
#include "ui/controls/RecordListModel.h"

using namespace zarnic;
using storage::Value;

// Each test builds table T in a database of its own inside a TestFolder, lists it through listOf
// and compares what the model gives with values known beforehand. Folder, database and owner are
// declared in that order, so they go in reverse: the owner deletes the list first, and the folder
// is removed last.
class RecordListModelTest : public QObject {
    Q_OBJECT

    // A list of T's rows, narrowed by P, with a calculated field: the name doubled.
    static RecordListModel* listOf(storage::Database& db, QObject* parent) {
        // The pairs are the shown columns in order, so DAY is column 2. After them come the fields
        // read, the field that narrows the list and the calculated field, whose values the
        // function returns.
        auto* list = new RecordListModel(
            {{"NAME", "Nume"}, {"AMOUNT", "Suma"}, {"DAY", "Data"}, {"TWICE", "De doua ori"}},
            {"ID", "P", "NAME", "AMOUNT", "DAY"}, "P", {"TWICE"},
            [](const RecordListModel& l, const std::vector<QVariant>& row) {
                // The name is looked up through fieldIndex, so the calculation does not depend on
                // where NAME stands among the fields read.
                return std::vector<QVariant>{row.at(l.fieldIndex("NAME")).toString().repeated(2)};
            },
            parent);
        // The selected fields stand in the same order as the constructor's list. Sorting by P,
        // then ID keeps each parent's rows together and fixes the order in which the tests expect
        // the keys.
        list->load(db, "SELECT ID, P, NAME, AMOUNT, DAY FROM T ORDER BY P, ID", {});
        return list;
    }

private slots:
    void keepsEveryKindOfValueAndNarrowsToAParentsRows() {
        testing::TestFolder folder;
        storage::Database db(folder.path());
        db.execute("CREATE TABLE T (ID DECIMAL(6,0), P DECIMAL(6,0), NAME CHAR(20), AMOUNT DECIMAL(8,2), DAY DATE)");
        struct Row {
            int id, parent;
            const char* name;
            Value amount;
            Value day;
        };
        // The parents 10, 20 and 30 leave gaps, so a missing parent can be tried below, between
        // and above them. Amount 7 goes in as an integer and must come back from the decimal
        // column as a double.
        const Row rows[] = {
            {1, 10, "BĂLĂNESCU", Value::of(12.5), Value::of("2017-09-15")},
            {2, 10, "", Value::null(), Value::null()},
            {3, 20, "POP", Value::of(std::int64_t{7}), Value::of("2018-01-31")},
            {4, 30, "IONESCU ÎNCĂ", Value::of(0.25), Value::null()},
            {5, 30, "2017-13-40", Value::of(1.0), Value::null()},  // a text shaped like a date is still a text
        };
        for (const Row& r : rows)
            db.execute("INSERT INTO T VALUES (?, ?, ?, ?, ?)",
                       {Value::of(std::int64_t{r.id}), Value::of(std::int64_t{r.parent}), Value::of(r.name), r.amount, r.day});
        QObject owner;
        RecordListModel* list = listOf(db, &owner);
        QCOMPARE(list->rowCount(), 0);  // narrowed to no parent yet

        struct Narrowing {
            qint64 parent;
            std::vector<qint64> keys;
        };
        // 15 falls between two parents, 5 before the first and 99 after the last: each gives an
        // empty list.
        for (const Narrowing& n : {Narrowing{10, {1, 2}}, Narrowing{20, {3}}, Narrowing{30, {4, 5}}, Narrowing{15, {}},
                                   Narrowing{5, {}}, Narrowing{99, {}}}) {
            list->setParentKey(n.parent);
            std::vector<qint64> keys;
            for (int row = 0; row < list->rowCount(); ++row) keys.push_back(list->keyAt(row));
            QCOMPARE(keys, n.keys);
            // The row is counted within the narrowed list: key 4 is the fourth row loaded, but row
            // 0 of parent 30.
            for (std::size_t i = 0; i < n.keys.size(); ++i) QCOMPARE(list->rowOfKey(n.keys[i]), int(i));
        }
        QCOMPARE(list->rowOfKey(3), -1);  // not a row of parent 99

        list->setParentKey(10);
        QCOMPARE(list->value(0, "NAME").toString(), QString("BĂLĂNESCU"));
        QCOMPARE(list->value(0, "AMOUNT").typeId(), int(QMetaType::Double));
        QCOMPARE(list->value(0, "AMOUNT").toDouble(), 12.5);
        QCOMPARE(list->value(0, "DAY").toDate(), QDate(2017, 9, 15));
        // value() gives the date itself, while the display role gives it as day.month.year text.
        QCOMPARE(list->data(list->index(0, 2), Qt::DisplayRole).toString(), QString("15.09.2017"));
        QCOMPARE(list->value(0, "TWICE").toString(), QString("BĂLĂNESCUBĂLĂNESCU"));
        // A null is read as an invalid QVariant, for the number and the date alike.
        QVERIFY(!list->value(1, "AMOUNT").isValid());
        QVERIFY(!list->value(1, "DAY").isValid());
        QCOMPARE(list->data(list->index(1, 0), Qt::DisplayRole).toString(), QString());
        list->setParentKey(20);
        QCOMPARE(list->value(0, "ID").typeId(), int(QMetaType::LongLong));
        QCOMPARE(list->value(0, "AMOUNT").toDouble(), 7.0);
        QCOMPARE(list->value(0, "DAY").toDate(), QDate(2018, 1, 31));
        list->setParentKey(30);
        QCOMPARE(list->value(0, "NAME").toString(), QString("IONESCU ÎNCĂ"));
        QCOMPARE(list->value(1, "NAME").typeId(), int(QMetaType::QString));

        // After clear() even parent 10, which had two rows above, finds none.
        list->clear();
        list->setParentKey(10);
        QCOMPARE(list->rowCount(), 0);
    }

    // Width is measured in pixels, not letters, so a text with fewer letters can be the widest.
    // The list is never narrowed to a parent here: the widest text is sought among all rows
    // loaded, not among those in view.
    void theWidestTextIsTheWidestOfAllAndEnoughStopsAtEnough() {
        testing::TestFolder folder;
        storage::Database db(folder.path());
        db.execute("CREATE TABLE T (ID DECIMAL(6,0), P DECIMAL(6,0), NAME CHAR(20), AMOUNT DECIMAL(8,2), DAY DATE)");
        // Short texts of wide letters against long texts of narrow ones, repeats among them.
        const char* names[] = {"iiiiiiiiiiii", "WWWWWWW", "lllllllllllll", "MMMMMM", "WWWWWWW", "Înger", "ab", ""};
        int id = 0;
        for (const char* name : names)
            db.execute("INSERT INTO T (ID, P, NAME) VALUES (?, 1, ?)", {Value::of(std::int64_t{++id}), Value::of(name)});
        QObject owner;
        RecordListModel* list = listOf(db, &owner);
        const QFontMetrics metrics(QFont("DejaVu Sans", 10));
        int widest = 0;
        // The expected width comes from the same metrics, so the test holds whichever font the
        // system supplies.
        for (const char* name : names) widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(name)));
        QCOMPARE(list->widestText(0, metrics), widest);
        // With 1 as enough, the search may stop at the first text that wide, so only a lower bound
        // can be checked.
        QVERIFY(list->widestText(0, metrics, 1) >= 1);
        // No text reaches this limit, so every one counts and the result is exact.
        QCOMPARE(list->widestText(0, metrics, widest + 100), widest);
    }
};

QTEST_MAIN(RecordListModelTest)
#include "RecordListModelTest.moc"
