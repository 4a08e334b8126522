// The attendance dialog: its empty state, its saving checks in order, the month entered twice,
// cancelling, the working days it remembers for each month, and Enter moving through the fields.
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "core/records/AttendanceOperations.h"
#include "support/DialogTestHelpers.h"
#include "ui/records/TAddAbsenteF.h"

using namespace zarnic;
using namespace zarnic::testing;

namespace {

// Computed once, before main runs. addMonths clamps the day, so 31 March gives the last day of
// February and a month is not skipped.
const QDate kLastMonth = QDate::currentDate().addMonths(-1);

// The field shows month and year, so the day passed in matters to no test here.
void setMonth(QWidget* d, const QDate& month) { setDate(d, "Luna", month); }

// Working days, unexcused, excused and medical absences, as typed.
void typeFigures(QWidget* d, const char* working, const char* unexcused, const char* excused, const char* medical) {
    typeInto(d, "ZileActiv", working);
    typeInto(d, "AbsNemotiv", unexcused);
    typeInto(d, "AbsMotiv", excused);
    typeInto(d, "AbsMed", medical);
}

// Three checks share this text, so their cases differ by the field named with it.
const QString kOverCalendar = "Absente mai multe decat zilele din calendar!";
const QString kOverWorkingDays = "Copilul a lipsit mai mult decat zile in luna!";

// Built on the first call and kept, so the caseIndex of a data row stays valid when savingChecks
// looks it up in the same list.
const std::vector<SavingCheck>& checkCases() {
    // Figures are chosen so that one check trips. 4 + 4 + 3 = 11 absences exceed 10 working days
    // while each figure stays below 24. 24 absences over 24 working days pass the sum check and
    // reach the calendar check.
    static const std::vector<SavingCheck> cases = {
        {"current month",
         [](QWidget* d) {
             // The figures typed below are acceptable, so the refusal can come from the month
             // alone.
             setMonth(d, QDate::currentDate());
             typeFigures(d, "20", "0", "0", "0");
         },
         "Inca nu s-a terminat aceasta luna!", "Luna"},
        {"next month",
         [](QWidget* d) {
             setMonth(d, QDate::currentDate().addMonths(1));
             typeFigures(d, "20", "0", "0", "0");
         },
         "Inca nu s-a terminat aceasta luna!", "Luna"},
        {"absences over the working days", [](QWidget* d) { typeFigures(d, "10", "4", "4", "3"); }, kOverWorkingDays,
         "ZileActiv"},
        {"24 unexcused", [](QWidget* d) { typeFigures(d, "24", "24", "0", "0"); }, kOverCalendar, "AbsNemotiv"},
        {"24 excused", [](QWidget* d) { typeFigures(d, "24", "0", "24", "0"); }, kOverCalendar, "AbsMotiv"},
        {"24 medical", [](QWidget* d) { typeFigures(d, "24", "0", "0", "24"); }, kOverCalendar, "AbsMed"},
        {"24 working days", [](QWidget* d) { typeFigures(d, "24", "0", "0", "0"); },
         "Prea multe zile lucratoare intr-o luna!", "ZileActiv"},
        // Several faults: the first check in order is the one shown.
        {"month before the absences",
         [](QWidget* d) {
             // This entry also breaks the later rules: 24 absences exceed 5 working days and reach
             // the calendar limit, yet the month must be reported.
             setMonth(d, QDate::currentDate());
             typeFigures(d, "5", "24", "0", "0");
         },
         "Inca nu s-a terminat aceasta luna!", "Luna"},
        {"absences over the working days before 24", [](QWidget* d) { typeFigures(d, "20", "24", "0", "0"); },
         kOverWorkingDays, "ZileActiv"},
        {"unexcused before excused", [](QWidget* d) { typeFigures(d, "60", "24", "24", "0"); }, kOverCalendar,
         "AbsNemotiv"},
        {"medical before working days", [](QWidget* d) { typeFigures(d, "30", "0", "0", "24"); }, kOverCalendar,
         "AbsMed"},
    };
    // The last two cases raise the working days to get past the sum check: 24 + 24 = 48 fits in
    // 60, and 24 fits in 30. Both would also fail as working days, which is checked last.
    return cases;
}

}  // namespace

// Qt Test runs the private slots as tests, with init and cleanup around each one and around each
// data row. A test may open the same dialog several times through runWith, so what one run leaves
// behind is part of what is tested.
class AttendanceDialogTest : public QObject {
    Q_OBJECT

private:
    // Declared before the dialog, which is built on its session, so that default destruction also
    // removes the dialog first.
    std::unique_ptr<DialogServices> services;
    std::unique_ptr<TAddAbsenteF> dialog;
    // Read by runWith at the moment of opening; a test switches to another child by assigning it.
    qint64 childId = -1;

    RecordsFolder& folder() { return services->folder; }

    // Runs the dialog for a new record.
    bool runWith(const std::function<void(QDialog*)>& whileOpen) {
        // The result of RunDialog tells saved (true) from cancelled or refused (false), and the
        // tests assert on it.
        return runDialog(dialog.get(), [&] { return dialog->RunDialog(childId, TAddAbsenteF::kNewRecord); }, whileOpen);
    }

    // Reads the stored setting and not the field, so it shows what outlives a run.
    QString rememberedDays(const QDate& month) {
        return folder().settings().ReadSetting("CONST", workingDaysKey(month));
    }

private slots:
    // New services for each test keep attendance and remembered days from leaking into the next
    // one.
    void init() {
        services = std::make_unique<DialogServices>(2015);
        // A child belongs to a request, so the request is added first and its id passed on.
        childId = folder().addChild(folder().addRequest({}));
        dialog = std::make_unique<TAddAbsenteF>(services->session);
        dialog->setChild("POPESCU ANA", "GRADINITA 1");
    }

    void cleanup() {
        // The dialog goes before the services whose session it was given.
        dialog.reset();
        services.reset();
    }

    void opensOnLastMonthWithNoAbsences() {
        QCOMPARE(dialog->windowTitle(), QString("Absente"));
        // The result is ignored: nothing is saved here, and the checks look at the dialog just
        // after it opens.
        runWith([&](QWidget* d) {
            QCOMPARE(child<QLabel>(d, "Header")->text(), QString("Adaugare Prezenta"));
            QCOMPARE(fieldText(d, "NumeB"), QString("POPESCU ANA"));
            QCOMPARE(fieldText(d, "Gradinita"), QString("GRADINITA 1"));
            QVERIFY(child<QLineEdit>(d, "NumeB")->isReadOnly());
            auto* month = child<QDateEdit>(d, "Luna");
            QCOMPARE(month->displayFormat(), QString("MM.yyyy"));
            // Compared as text, because the day is not shown and is not part of the expectation.
            QCOMPARE(month->text(), kLastMonth.toString("MM.yyyy"));
            // The working days are 0 too, since no value has been remembered for this month yet.
            for (const char* name : {"ZileActiv", "AbsNemotiv", "AbsMotiv", "AbsMed"})
                QCOMPARE(fieldText(d, name), QString("0"));
            // The dialog's own focusWidget is used, which works even when the window is not
            // active.
            QCOMPARE(d->focusWidget(), child<QWidget>(d, "ZileActiv"));
            QVERIFY(d->findChild<QGroupBox*>()->isVisible());
        });
    }

    void savingChecks_data() { addSavingCheckRows(checkCases()); }

    void savingChecks() {
        QFETCH(int, caseIndex);
        // The dialog opens valid: each check fills in what spoils it.
        expectSavingRefused(
            checkCases()[caseIndex], [&](const auto& whileOpen) { return runWith(whileOpen); }, [](QWidget*) {});
    }

    void previousMonthAtTheLimitsIsSaved() {
        const bool saved = runWith([&](QWidget* d) {
            // 20 + 2 + 1 = 23 absences equal the 23 working days, and 23 is one below the refused
            // 24. Tightening either comparison by one would break this test.
            typeFigures(d, "23", "20", "2", "1");
            pressMemoBut(d);
        });
        QVERIFY(saved);
        // Month and year are compared separately, leaving the day free.
        QCOMPARE(dialog->month().month(), kLastMonth.month());
        QCOMPARE(dialog->month().year(), kLastMonth.year());
        // Read after the dialog has closed, so the figures must survive closing.
        const AttendanceFigures f = dialog->figures();
        QCOMPARE(f.workingDays, 23);
        QCOMPARE(f.unexcusedAbsences, 20);
        QCOMPARE(f.excusedAbsences, 2);
        QCOMPARE(f.medicalAbsences, 1);
    }

    void emptyFiguresAreSavedAsZero() {
        const bool saved = runWith([&](QWidget* d) {
            typeFigures(d, "20", "0", "0", "0");
            // Emptied directly after a 0 was typed, so the field is really blank when saving
            // starts.
            child<QLineEdit>(d, "AbsMed")->setText("");
            pressMemoBut(d);
        });
        QVERIFY(saved);
        // The field itself must read 0 again, beyond the save being accepted.
        QCOMPARE(fieldText(dialog.get(), "AbsMed"), QString("0"));
    }

    void monthEnteredTwiceIsRefused() {
        // Stored on 20 April while the dialog is set to 1 April: a duplicate is recognised by
        // month and year, not by the exact date.
        AddAttendance(folder().scope(), childId, QDate(2016, 4, 20), {20, 0, 0, 0});
        const bool saved = runWith([&](QWidget* d) {
            setMonth(d, QDate(2016, 4, 1));
            typeFigures(d, "20", "0", "0", "0");
            pressMemoBut(d);
            // A refused save leaves the dialog open for correction.
            QVERIFY(d->isVisible());
        });
        QVERIFY(!saved);
        QCOMPARE(balloonText(), QString("Ati mai introdus odata prezenta pe luna 04.2016!"));
        QCOMPARE(balloonField(), QString("Luna"));

        // The month before, and the same month of another child, are free.
        QVERIFY(runWith([&](QWidget* d) {
            setMonth(d, QDate(2016, 3, 1));
            pressMemoBut(d);
        }));
        // runWith picks up the new id, so the April record of the first child no longer counts.
        childId = folder().addChild(folder().addRequest({}), ChildStatus::InPlata, "IONESCU", "DAN");
        QVERIFY(runWith([&](QWidget* d) {
            setMonth(d, QDate(2016, 4, 1));
            pressMemoBut(d);
        }));
    }

    void cancelReturnsFalse_data() { addCancelRows(); }

    void cancelReturnsFalse() {
        QFETCH(bool, escape);
        const bool saved = runWith([&](QWidget* d) {
            typeFigures(d, "20", "0", "0", "0");
            cancel(d, escape, "AbsMed");
            // Checked inside the callback, so it is the cancelling that closed the dialog and not
            // the end of the run.
            QVERIFY(!d->isVisible());
        });
        QVERIFY(!saved);
    }

    void workingDaysAreRememberedEvenWhenCancelled() {
        // The callback neither saves nor cancels; ending the run is enough to store the days.
        QVERIFY(!runWith([&](QWidget* d) { typeInto(d, "ZileActiv", "21"); }));
        QCOMPARE(rememberedDays(kLastMonth), QString("21"));
        // The next child of the same month starts from them.
        runWith([&](QWidget* d) { QCOMPARE(fieldText(d, "ZileActiv"), QString("21")); });

        // They are remembered for the month shown when the dialog closes.
        QVERIFY(!runWith([&](QWidget* d) {
            // The month is changed before the days are typed, so 19 belongs to April 2016 and last
            // month keeps its 21.
            setMonth(d, QDate(2016, 4, 1));
            typeInto(d, "ZileActiv", "19");
            // The line edit does not use Escape, so the key travels up to the dialog and rejects
            // it.
            QTest::keyClick(child<QLineEdit>(d, "ZileActiv"), Qt::Key_Escape);
        }));
        // The key is spelled out to pin its stored form: Z, two month digits, four year digits, so
        // April 2016 gives Z042016.
        QCOMPARE(folder().settings().ReadSetting("CONST", "Z042016"), QString("19"));
        QCOMPARE(rememberedDays(kLastMonth), QString("21"));

        // A saved month remembers them too.
        QVERIFY(runWith([&](QWidget* d) {
            // No month is set, so this also relies on the dialog returning to last month after the
            // April run; 18 replaces 21 there.
            typeInto(d, "ZileActiv", "18");
            pressMemoBut(d);
        }));
        QCOMPARE(rememberedDays(kLastMonth), QString("18"));
    }

    // The month is typed straight through, its two digits and the year, or one digit and a point.
    void monthIsTypedStraightThrough_data() {
        QTest::addColumn<QString>("keys");
        // Two digits fill the month part, so the year follows without a separator.
        QTest::newRow("digits only") << "032016";
        // After one digit the month could still grow, as in 10 to 12, so the point ends it.
        QTest::newRow("single digit and a point") << "3.2016";
    }
    void monthIsTypedStraightThrough() {
        QFETCH(QString, keys);
        runWith([&](QWidget* d) {
            typeDate(d, "Luna", keys);
            const QDate month = dateIn(d, "Luna");
            QCOMPARE(month.month(), 3);
            QCOMPARE(month.year(), 2016);
            // Once the year is complete the focus must be on the working days, ready for the next
            // figure.
            QCOMPARE(QApplication::focusWidget(), child<QWidget>(d, "ZileActiv"));
        });
    }

    void enterMovesToTheNextField() {
        runWith([&](QWidget* d) {
            d->activateWindow();
            // QApplication::focusWidget is null while no window of the program is active, so the
            // key presses below need this wait.
            QVERIFY(QTest::qWaitForWindowActive(d));
            const char* order[] = {"Luna", "ZileActiv", "AbsNemotiv", "AbsMotiv", "AbsMed", "MemoBut"};
            child<QWidget>(d, order[0])->setFocus();
            for (int i = 1; i < 6; ++i) {
                // The key goes to whatever holds the focus, so a wrong jump fails at the step
                // where it happens.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QCOMPARE(QApplication::focusWidget(), child<QWidget>(d, order[i]));
            }
            // Return must move the focus without also triggering a default button, which would
            // close the dialog.
            QVERIFY(d->isVisible());
        });
    }
};

// Supplies main with a QApplication. The moc include after it is needed because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_MAIN(AttendanceDialogTest)
#include "AttendanceDialogTest.moc"
