// The date fields typed straight through: digits walk from section to section by themselves,
// separators typed by the user work as well, a date that does not exist is never turned into
// another one, and Enter still moves on to the next field.
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "ui/controls/DateField.h"
#include "ui/controls/DialogParts.h"

using namespace zarnic;

namespace {

const QDate kHeld(2025, 6, 15);

// A dialog of a text field, a day-month-year date field, a month-year one and a last text
// field, with Enter moving on from each, as the record dialogs are made.
struct DateDialog {
    QDialog dialog;
    QLineEdit* before = new QLineEdit(&dialog);
    QDateEdit* day = makeDatePicker("Day", &dialog);
    DateField* month = new DateField(&dialog);
    QLineEdit* after = new QLineEdit(&dialog);

    DateDialog() {
        month->setDisplayFormat("MM.yyyy");
        auto* column = new QVBoxLayout(&dialog);
        for (QWidget* field : std::initializer_list<QWidget*>{before, day, month, after}) column->addWidget(field);
        moveFocusOnEnter({before, day, month});
        day->setDate(kHeld);
        month->setDate(kHeld);
    }

    QDateEdit* field(bool dayMonthYear) { return dayMonthYear ? day : month; }
};

QLineEdit* textOf(QDateEdit* field) { return field->findChild<QLineEdit*>(); }

}  // namespace

class DateFieldTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DateDialog> dialog_;

    // Shows the dialog and brings the focus into the field as the clerk does: Enter in the field
    // before it, or a click at the start of its text.
    void enter(QDateEdit* field, bool byClick) {
        dialog_->dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog_->dialog));
        dialog_->dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog_->dialog));
        if (byClick) {
            QTest::mouseClick(textOf(field), Qt::LeftButton, {}, QPoint(4, textOf(field)->height() / 2));
        } else {
            QWidget* previous = field == dialog_->day ? static_cast<QWidget*>(dialog_->before) : dialog_->day;
            previous->setFocus();
            QTRY_VERIFY(previous->hasFocus());
            QTest::keyClick(previous, Qt::Key_Return);
        }
        QVERIFY(field->hasFocus());
    }

    QWidget* nextAfter(QDateEdit* field) const {
        return field == dialog_->day ? static_cast<QWidget*>(dialog_->month) : dialog_->after;
    }

private slots:
    void init() { dialog_ = std::make_unique<DateDialog>(); }
    void cleanup() { dialog_.reset(); }

    // Keys typed into a field holding 15.06.2025, then Enter: the date the field takes, and the
    // focus gone on to the next field.
    void typedDateIsTaken_data() {
        QTest::addColumn<bool>("dayMonthYear");
        QTest::addColumn<bool>("byClick");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("taken");
        QTest::newRow("digits only") << true << false << "01112026" << QDate(2026, 11, 1);
        QTest::newRow("digits only, after a click") << true << true << "01112026" << QDate(2026, 11, 1);
        QTest::newRow("with separators") << true << false << "01.11.2026" << QDate(2026, 11, 1);
        QTest::newRow("single-digit day") << true << false << "1.11.2026" << QDate(2026, 11, 1);
        QTest::newRow("single-digit day and month") << true << true << "1.1.2026" << QDate(2026, 1, 1);
        QTest::newRow("other separators") << true << false << "7/3-2024" << QDate(2024, 3, 7);
        QTest::newRow("29 February typed before its leap year") << true << false << "29022024" << QDate(2024, 2, 29);
        QTest::newRow("a day that cannot take a second digit") << true << false << "5" << QDate(2025, 6, 5);
        QTest::newRow("day and month, the year kept") << true << false << "0511" << QDate(2025, 11, 5);
        QTest::newRow("day 32 refused at its second digit") << true << false << "320112026" << QDate(2026, 11, 30);
        QTest::newRow("month 13 refused at its second digit") << true << false << "0113.2026" << QDate(2026, 1, 1);
        QTest::newRow("a digit taken back") << true << false << "3\b10012026" << QDate(2026, 1, 10);
        QTest::newRow("month-year, digits only") << false << false << "112026" << QDate(2026, 11, 15);
        QTest::newRow("month-year, after a click") << false << true << "112026" << QDate(2026, 11, 15);
        QTest::newRow("month-year, with separator") << false << false << "11.2026" << QDate(2026, 11, 15);
        QTest::newRow("month-year, single-digit month") << false << false << "2.2026" << QDate(2026, 2, 15);
    }
    void typedDateIsTaken() {
        QFETCH(bool, dayMonthYear);
        QFETCH(bool, byClick);
        QFETCH(QString, keys);
        QFETCH(QDate, taken);
        QDateEdit* field = dialog_->field(dayMonthYear);
        enter(field, byClick);
        for (const QChar key : keys) {
            if (key == u'\b')
                QTest::keyClick(field, Qt::Key_Backspace);
            else
                QTest::keyClick(field, key.toLatin1());
        }
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->date(), taken);
        QCOMPARE(QApplication::focusWidget(), nextAfter(field));
        QCOMPARE(textOf(field)->text(), taken.toString(field->displayFormat()));
    }

    // A month field holds a day it does not show: a shorter month typed takes its last day
    // instead of refusing a date the clerk cannot see.
    void monthFieldTakesAShorterMonth() {
        dialog_->month->setDate(QDate(2025, 1, 31));
        enter(dialog_->month, false);
        QTest::keyClicks(dialog_->month, "022026");
        QTest::keyClick(dialog_->month, Qt::Key_Return);
        QCOMPARE(dialog_->month->date(), QDate(2026, 2, 28));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog_->after));
    }

    // The last section typed takes the date at once, before Enter.
    void fullDateIsTakenAsItsLastDigitIsTyped() {
        enter(dialog_->day, false);
        QSignalSpy changes(dialog_->day, &QDateEdit::dateChanged);
        QTest::keyClicks(dialog_->day, "0111202");
        QCOMPARE(dialog_->day->date(), kHeld);
        QTest::keyClicks(dialog_->day, "6");
        QCOMPARE(dialog_->day->date(), QDate(2026, 11, 1));
        QCOMPARE(changes.count(), 1);
    }

    // A date that does not exist stays in view as typed and holds the focus, with the section to
    // retype selected; the field keeps its date meanwhile.
    void dateThatDoesNotExistIsNotTaken_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("retyped");
        QTest::addColumn<QDate>("taken");
        QTest::newRow("31 February") << "31022026" << "31.02.2026" << "31" << "28" << QDate(2026, 2, 28);
        QTest::newRow("29 February of a common year") << "29022025" << "29.02.2025" << "29" << "28"
                                                      << QDate(2025, 2, 28);
        QTest::newRow("31 April with the year kept") << "3104" << "31.04.2025" << "31" << "30" << QDate(2025, 4, 30);
        QTest::newRow("a year of two digits") << "010126" << "01.01.0026" << "0026" << "2026" << QDate(2026, 1, 1);
    }
    void dateThatDoesNotExistIsNotTaken() {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QString, selected);
        QFETCH(QString, retyped);
        QFETCH(QDate, taken);
        QDateEdit* field = dialog_->day;
        enter(field, false);
        QTest::keyClicks(field, keys);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(field->hasFocus());
        QCOMPARE(field->date(), kHeld);
        QCOMPARE(textOf(field)->text(), shown);
        QCOMPARE(textOf(field)->selectedText(), selected);
        QTest::keyClick(field, Qt::Key_Tab);  // Tab does not leave it either
        QVERIFY(field->hasFocus());

        QTest::keyClicks(field, retyped);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->date(), taken);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog_->month));
    }

    // Left by a click elsewhere, a field showing a date that does not exist goes back to the
    // date it held, in view.
    void dateThatDoesNotExistGivesWayToTheHeldOneWhenLeft() {
        QDateEdit* field = dialog_->day;
        enter(field, false);
        QTest::keyClicks(field, "3102");
        QCOMPARE(textOf(field)->text(), QString("31.02.2025"));
        QTest::mouseClick(dialog_->after, Qt::LeftButton);
        QTRY_VERIFY(dialog_->after->hasFocus());
        QCOMPARE(field->date(), kHeld);
        QCOMPARE(textOf(field)->text(), QString("15.06.2025"));
    }

    // The arrow keys still step the section under the caret, once the typing has ended.
    void arrowKeysStepTheSection() {
        QDateEdit* field = dialog_->day;
        enter(field, false);
        QTest::keyClicks(field, "03");  // the day typed, the caret moved on to the month
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(field->date(), QDate(2025, 7, 3));
    }
};

QTEST_MAIN(DateFieldTest)
#include "DateFieldTest.moc"
