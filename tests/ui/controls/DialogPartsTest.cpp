// Enter in the record dialogs: in a field it moves on to the next one and presses nothing; on a
// focused button it presses that button.
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "ui/controls/DialogParts.h"

using namespace zarnic;

namespace {

// A dialog of two fields and the "MemoBut" / "CloseBut" pair, counting its saves.
struct SmallDialog {
    // The fields and buttons below are created with this dialog as parent, so it is declared first
    // and must be constructed before them; it then owns them, and the raw pointers here need no
    // delete.
    QDialog dialog;
    QLineEdit* first = new QLineEdit(&dialog);
    QLineEdit* last = new QLineEdit(&dialog);
    DialogButtons buttons;
    int saves = 0;

    SmallDialog() {
        first->setObjectName("First");
        last->setObjectName("Last");
        // The list order is the walking order. Nothing names a target after the last field, yet
        // the test expects Enter there to reach the save button.
        moveFocusOnEnter({first, last});
        // Counting before accept() lets a test tell a save from a dialog that merely closed.
        buttons = makeDialogButtons(&dialog, "&Memoreaza", [this] {
            ++saves;
            dialog.accept();
        });
        auto* grid = new QGridLayout;
        addLabelledField(grid, "Primul", first, 0, 0);
        addLabelledField(grid, "Ultimul", last, 1, 0);
        layOutDialog(&dialog, makeDialogHeader("Proba", "Header", &dialog), grid, buttons.row);
    }
};

}  // namespace

class DialogPartsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SmallDialog> small_;

    // A widget has the focus only while its window is active, and activation is asynchronous, so
    // the window is exposed and activated first and the focus is then polled for.
    void showWithFocusOn(QWidget* widget) {
        small_->dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&small_->dialog));
        small_->dialog.activateWindow();
        widget->setFocus();
        QTRY_VERIFY(widget->hasFocus());
    }

private slots:
    void init() { small_ = std::make_unique<SmallDialog>(); }
    void cleanup() { small_.reset(); }

    // Return and keypad Enter are separate key codes, so each gets one step of the walk. A press
    // on the way would show as a save or as a closed dialog.
    void enterInTheFieldsWalksOnToTheSaveButtonAndPressesNothing() {
        showWithFocusOn(small_->first);
        QTest::keyClick(small_->first, Qt::Key_Return);
        QVERIFY(small_->last->hasFocus());
        QTest::keyClick(small_->last, Qt::Key_Enter);
        QVERIFY(small_->buttons.memoBut->hasFocus());
        QCOMPARE(small_->saves, 0);
        QVERIFY(small_->dialog.isVisible());
    }

    void enterOnAFocusedButtonPressesIt_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("result");
        QTest::newRow("Return on Memoreaza saves") << "MemoBut" << int(Qt::Key_Return) << 1 << int(QDialog::Accepted);
        QTest::newRow("keypad Enter on Memoreaza saves") << "MemoBut" << int(Qt::Key_Enter) << 1
                                                         << int(QDialog::Accepted);
        QTest::newRow("Return on Renunt cancels") << "CloseBut" << int(Qt::Key_Return) << 0 << int(QDialog::Rejected);
    }
    // The button is looked up by object name, so the names in the rows must match those
    // makeDialogButtons gives. Cancelling is told from saving by both the count and the result: 0
    // with Rejected against 1 with Accepted.
    void enterOnAFocusedButtonPressesIt() {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(int, saves);
        QFETCH(int, result);
        auto* focused = small_->dialog.findChild<QPushButton*>(button);
        showWithFocusOn(focused);
        QTest::keyClick(focused, Qt::Key(key));
        QCOMPARE(small_->saves, saves);
        QVERIFY(!small_->dialog.isVisible());
        QCOMPARE(small_->dialog.result(), result);
    }
};

QTEST_MAIN(DialogPartsTest)
#include "DialogPartsTest.moc"
