// Drop-down lists filled from a table and chosen by text.
#include <QComboBox>
#include <QtTest>

#include "core/services/Schema.h"
#include "support/TestFolder.h"
#include "ui/controls/ComboFill.h"

using namespace zarnic;

class ComboFillTest : public QObject {
    Q_OBJECT

private slots:
    // Five rows of request 1 come down to two items: the repeated GRADINITA 2 appears once, the
    // empty and all-space names are dropped, and GRADINITA 1 comes first although it was inserted
    // second.
    void fillsDistinctNonBlankValuesInOrder() {
        testing::TestFolder folder;
        storage::Database db(folder.path());
        schema::CreateTables(db);
        for (const char* kindergarten : {"GRADINITA 2", "GRADINITA 1", "", "GRADINITA 2", "   "})
            db.execute("INSERT INTO Benef (IDCERERE, GRADINITA) VALUES (1, ?)", {storage::Value::of(kindergarten)});
        db.execute("INSERT INTO Benef (IDCERERE, GRADINITA) VALUES (2, 'ALTA')");
        QComboBox combo;
        // An item present beforehand must survive the fill, stay in front and remain the current
        // one.
        combo.addItem("KEPT");
        FillDistinct(&combo, db, "Benef", "IDCERERE = 1", "GRADINITA");
        QStringList items;
        for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
        QCOMPARE(items, QStringList({"KEPT", "GRADINITA 1", "GRADINITA 2"}));
        QCOMPARE(combo.currentIndex(), 0);
        FillDistinct(&combo, db, "Benef", "  ", "GRADINITA");  // a blank condition takes every row
        // ALTA belongs to request 2, so it can appear only once the condition no longer restricts
        // the rows.
        QVERIFY(combo.findText("ALTA") >= 0);
    }

    void selectsByExactText() {
        QComboBox combo;
        combo.addItems({"COMUNA", "ORASUL", "MUNICIPIUL"});
        SelectComboText(&combo, "ORASUL");
        QCOMPARE(combo.currentIndex(), 1);
        // A mere prefix of ORASUL matches nothing, and the earlier choice is cleared to -1 rather
        // than kept.
        SelectComboText(&combo, "ORAS");
        QCOMPARE(combo.currentIndex(), -1);
    }
};

QTEST_MAIN(ComboFillTest)
#include "ComboFillTest.moc"
