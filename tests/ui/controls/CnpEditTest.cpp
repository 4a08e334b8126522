/*
 * Drives a TCNPEdit with simulated keys, clipboard, input-method and context-menu events, and
 * checks the text, caret, signals and properties that result. Each test works on the shared edit_,
 * which init makes anew and cleanup destroys, so no text, selection or event filter carries over.
 * Editing at the caret is table-driven: the _data slot lists starting texts and key sequences, and
 * the slot of the same name replays them. KeyWatcher is an event filter used to check what the
 * field holds at the moment a key press arrives.
 */
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "ui/controls/TCNPEdit.h"

using zarnic::TCNPEdit;

namespace {

// Stands for a dialog's key-down handler: notes the text each key press finds, and may eat a key.
class KeyWatcher : public QObject {
public:
    QStringList textsSeen;
    // Zero matches none of the keys sent here, so nothing is eaten until a test sets this.
    int keyToEat = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        // A filter runs before the widget's own handler, so this is the text without the current
        // key. The cast holds because the filter is installed on a TCNPEdit alone.
        textsSeen << static_cast<TCNPEdit*>(watched)->text();
        return static_cast<QKeyEvent*>(event)->key() == keyToEat;
    }
};

}  // namespace

class CnpEditTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function and around each row of a
    // data-driven one.
    void init() { edit_ = std::make_unique<TCNPEdit>(); }
    void cleanup() { edit_.reset(); }

    // The final 9 is the fourteenth digit and leaves the first thirteen as they were.
    void takesThirteenDigitsAndIgnoresAFourteenth() {
        QTest::keyClicks(edit_.get(), QStringLiteral("18001014012349"));
        QCOMPARE(edit_->text(), QStringLiteral("1800101401234"));
        QCOMPARE(edit_->maxLength(), 13);
    }

    // Of the typed characters only 1, 8 and 0 stay. The separate Shift+A covers a letter sent with
    // a modifier.
    void neverTakesALetterOrSign() {
        QTest::keyClicks(edit_.get(), QStringLiteral("1a8B -0.+/"));
        QTest::keyClick(edit_.get(), Qt::Key_A, Qt::ShiftModifier);
        QCOMPARE(edit_->text(), QStringLiteral("180"));
    }

    // Keypad keys arrive with KeypadModifier set, so a handler that takes only unmodified digits
    // would fail here.
    void countsKeypadDigits() {
        for (const Qt::Key key : {Qt::Key_2, Qt::Key_9, Qt::Key_0})
            QTest::keyClick(edit_.get(), key, Qt::KeypadModifier);
        QCOMPARE(edit_->text(), QStringLiteral("290"));
    }

    // Typing 5 after a single 0 gives 5, not 05.
    void replacesALoneZero() {
        edit_->setText(QStringLiteral("0"));
        QTest::keyClick(edit_.get(), Qt::Key_5);
        QCOMPARE(edit_->text(), QStringLiteral("5"));
    }

    void editsAtTheCaretAndTheSelection_data() {
        QTest::addColumn<QString>("text");
        // A negative entry is the key code negated: -Qt::Key_Right means Shift+Right, which
        // extends the selection.
        QTest::addColumn<QList<int>>("moves");  // keys pressed first, Shift held for the negative ones
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");

        const QList<int> home = {Qt::Key_Home}, end = {Qt::Key_End};
        // setText leaves the caret at the end, so on 12345 three steps left put it at 2, between 2
        // and 3.
        const QList<int> threeLeft = {Qt::Key_Left, Qt::Key_Left, Qt::Key_Left};
        // Home and Right put the caret at 1, then two Shift+Right select 23. Deleting that leaves
        // 145, and typing 9 over it gives 1945 with the caret at 2.
        const QList<int> selectTwoOfFive = {Qt::Key_Home, Qt::Key_Right, -Qt::Key_Right, -Qt::Key_Right};
        QTest::newRow("Backspace before the caret") << "12345" << threeLeft << int(Qt::Key_Backspace) << "1345" << 1;
        QTest::newRow("Backspace at the start") << "12345" << home << int(Qt::Key_Backspace) << "12345" << 0;
        QTest::newRow("Backspace of a selection") << "12345" << selectTwoOfFive << int(Qt::Key_Backspace) << "145" << 1;
        QTest::newRow("Delete after the caret") << "12345" << threeLeft << int(Qt::Key_Delete) << "1245" << 2;
        QTest::newRow("Delete at the end") << "12345" << end << int(Qt::Key_Delete) << "12345" << 5;
        QTest::newRow("Delete of a selection") << "12345" << selectTwoOfFive << int(Qt::Key_Delete) << "145" << 1;
        QTest::newRow("digit at the caret") << "12345" << threeLeft << int(Qt::Key_9) << "129345" << 3;
        QTest::newRow("digit over a selection") << "12345" << selectTwoOfFive << int(Qt::Key_9) << "1945" << 2;
        // The field already holds thirteen digits, but the selected text is replaced, so the new
        // digit must not be refused for length.
        QTest::newRow("digit over the whole code")
            << "1800101401234" << QList<int>{Qt::Key_End, -Qt::Key_Home} << int(Qt::Key_7) << "7" << 1;
        // With nothing selected there is no room: the digit is dropped and the caret stays at 13 -
        // 3 = 10.
        QTest::newRow("digit into a full code")
            << "1800101401234" << threeLeft << int(Qt::Key_7) << "1800101401234" << 10;
    }

    void editsAtTheCaretAndTheSelection() {
        QFETCH(QString, text);
        QFETCH(QList<int>, moves);
        QFETCH(int, key);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        edit_->setText(text);
        for (const int move : moves)
            QTest::keyClick(edit_.get(), Qt::Key(std::abs(move)), move < 0 ? Qt::ShiftModifier : Qt::NoModifier);
        QTest::keyClick(edit_.get(), Qt::Key(key));
        QCOMPARE(edit_->text(), expected);
        QCOMPARE(edit_->cursorPosition(), caret);
        // Holds for each row, including those that began with a selection.
        QVERIFY(!edit_->hasSelectedText());
    }

    void signalsEveryAcceptedKey() {
        QSignalSpy changes(edit_.get(), &QLineEdit::textChanged);
        QTest::keyClicks(edit_.get(), QStringLiteral("18a0"));
        QTest::keyClick(edit_.get(), Qt::Key_Backspace);
        QTest::keyClick(edit_.get(), Qt::Key_Delete);  // nothing after the caret
        // The digits 1, 8 and 0 and the Backspace make four changes. The refused letter and the
        // Delete at the end of the text emit nothing.
        QCOMPARE(changes.size(), 4);
        QCOMPARE(changes.last().first().toString(), QStringLiteral("18"));
    }

    void letsTheDialogSeeEachKeyFirst() {
        KeyWatcher dialog;
        edit_->installEventFilter(&dialog);
        QTest::keyClicks(edit_.get(), QStringLiteral("18"));
        // The first press finds an empty field and the second finds 1, so each key is seen before
        // it is applied.
        QCOMPARE(dialog.textsSeen, QStringList({QString(), QStringLiteral("1")}));
        dialog.keyToEat = Qt::Key_0;
        QTest::keyClick(edit_.get(), Qt::Key_0);
        QCOMPARE(edit_->text(), QStringLiteral("18"));
    }

    // Covers the ways text could enter without digit keys: both paste shortcuts, an input method's
    // committed string, and drag and drop.
    void refusesPasteAndInputMethodText() {
        QGuiApplication::clipboard()->setText(QStringLiteral("1800101401234"));
        QTest::keyClick(edit_.get(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(edit_.get(), Qt::Key_Insert, Qt::ShiftModifier);
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("abc"));
        QCoreApplication::sendEvent(edit_.get(), &composed);
        QCOMPARE(edit_->text(), QString());
        QVERIFY(!edit_->acceptDrops());
    }

    // Ctrl+A and Ctrl+C must get through although plain letters are refused, and copying must
    // leave the text in place.
    void copiesTheSelection() {
        edit_->setText(QStringLiteral("1800101"));
        QTest::keyClick(edit_.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit_.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1800101"));
        QCOMPARE(edit_->text(), QStringLiteral("1800101"));
    }

    void contextMenuOffersNoEditing() {
        edit_->show();
        edit_->setText(QStringLiteral("1800101"));
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), edit_->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(edit_.get(), &request);
        // The menu is still open when sendEvent returns, so it can be found as a child of the
        // field, and it has to be closed below.
        auto* menu = edit_->findChild<QMenu*>();
        QVERIFY(menu);
        QStringList entries;
        // Drops the shortcut shown after the tab and the mnemonic ampersand, leaving the bare
        // label to compare.
        for (const QAction* action : menu->actions())
            if (!action->isSeparator()) entries << action->text().section(u'\t', 0, 0).remove(u'&');
        QCOMPARE(entries, QStringList({QStringLiteral("Copy"), QStringLiteral("Select All")}));
        menu->close();
        // Showing the shortened menu must leave the field editable and input methods still off.
        QVERIFY(!edit_->isReadOnly());
        QVERIFY(!edit_->testAttribute(Qt::WA_InputMethodEnabled));
    }

    void readsTheCodeItHolds() {
        // Seven digits are enough for sex and birth date: 6 means a woman born in 2000-2099, and
        // 150712 is 12 July 2015. The code is still incomplete, so Corect stays false.
        QTest::keyClicks(edit_.get(), QStringLiteral("6150712"));
        QCOMPARE(edit_->property("NascutLa").toDate(), QDate(2015, 7, 12));
        QCOMPARE(edit_->property("Sex").toString(), QStringLiteral("feminin"));
        QCOMPARE(edit_->property("Corect").toBool(), false);

        edit_->clear();
        // Complete, but with the wrong control digit. The sum worked out below multiplies the
        // first twelve digits by the CNP weights 2 7 9 1 4 6 3 5 8 2 7 9, leaving out the zero
        // terms.
        QTest::keyClicks(edit_.get(), QStringLiteral("1800101400011"));
        QCOMPARE(edit_->property("Corect").toBool(), false);
        QTest::keyClick(edit_.get(), Qt::Key_Backspace);
        QTest::keyClick(edit_.get(), Qt::Key_6);  // 2 + 56 + 4 + 3 + 20 + 9 = 94, and 94 mod 11 = 6
        QCOMPARE(edit_->property("Corect").toBool(), true);
        QCOMPARE(edit_->property("Sex").toString(), QStringLiteral("masculin"));
    }

    void acceptsAnEmptyCodeOnlyWhenAsked() {
        QVERIFY(!edit_->Corect());
        // setProperty returns true only for a property declared with Q_PROPERTY, so this also
        // checks that AcceptGol is one.
        QVERIFY(edit_->setProperty("AcceptGol", true));
        QVERIFY(edit_->Corect());
        QVERIFY(edit_->NascutLa().isNull());
    }

private:
    std::unique_ptr<TCNPEdit> edit_;
};

// QTEST_MAIN supplies the application object that widgets need. The moc include follows because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(CnpEditTest)
#include "CnpEditTest.moc"
