// The attendance dialog: its empty state, its saving checks in order, the month entered twice,
// cancelling, the working days it remembers for each month, and Enter moving through the fields.
#include <functional>

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "DialogTestHelpers.h"
#include "RecordsFixture.h"
#include "records/AttendanceOperations.h"
#include "records/TAddAbsenteF.h"
#include "startup/BalloonHint.h"
#include "startup/TErori.h"

using namespace zarnic;
using zarnic::testing::child;
using zarnic::testing::RecordsFolder;
using zarnic::testing::typeInto;

namespace {

// Drives the real attendance dialog through its widgets and checks what it shows, accepts, refuses
// and remembers. The file's helpers type figures, set the month and read the balloon that explains
// a refusal. A test hands runWith a function to carry out while the dialog is open, then looks at
// the returned result, the balloon, the figures or the settings. Every test starts from a new
// records folder with one child, so nothing remembered by one test reaches the next. The last
// month is the reference because a month that has not ended is refused.
const QDate kLastMonth = QDate::currentDate().addMonths(-1);

QString text(QWidget* dialog, const char* name) { return child<QLineEdit>(dialog, name)->text(); }

// Gives an empty string when no balloon is showing, so a missing message fails as a plain
// comparison.
QString balloonText() {
    BalloonHint* balloon = BalloonHint::current();
    return balloon ? balloon->findChild<QLabel*>("BalloonText")->text() : QString();
}

// The object name of the widget the balloon points at, or an empty string without a balloon or a
// control.
QString balloonField() {
    BalloonHint* balloon = BalloonHint::current();
    return balloon && balloon->control() ? balloon->control()->objectName() : QString();
}

void pressMemoreaza(QWidget* d) { QTest::mouseClick(child<QPushButton>(d, "MemoBut"), Qt::LeftButton); }

void setMonth(QWidget* d, const QDate& month) { child<QDateEdit>(d, "Luna")->setDate(month); }

// Working days, unexcused, excused and medical absences, as typed.
void typeFigures(QWidget* d, const char* working, const char* unexcused, const char* excused, const char* medical) {
    typeInto(d, "ZileActiv", working);
    typeInto(d, "AbsNemotiv", unexcused);
    typeInto(d, "AbsMotiv", excused);
    typeInto(d, "AbsMed", medical);
}

// One refused save: fill acts on the open dialog, and message and field are the text and the
// target the balloon must then have.
struct Case {
    const char* name;
    std::function<void(QWidget*)> fill;
    QString message;
    QString field;
};

const QString kOverCalendar = "Absente mai multe decat zilele din calendar!";
const QString kOverWorkingDays = "Copilul a lipsit mai mult decat zile in luna!";

// The rows trace the order of the checks: month, absences against working days, unexcused,
// excused, medical, working days. To reach a later check, a row must pass the earlier ones. With
// 24 working days and 24 unexcused absences the sum is not over, so the calendar limit answers;
// with 10 working days, 4 + 4 + 3 = 11 is over. Rows that don't set the month stay on last month,
// which is accepted.
const std::vector<Case>& checkCases() {
    static const std::vector<Case> cases = {
        {"current month",
         [](QWidget* d) {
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
             // Three faults at once: the month has not ended, 24 absences exceed 5 working days,
             // and 24 is over the calendar limit. The month must be the one reported.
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
    return cases;
}

}  // namespace

// Qt Test calls init before and cleanup after each test function, and for each data row too, so
// the members are rebuilt every time.
class AttendanceDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RecordsFolder> folder;
    std::unique_ptr<TErori> erori;
    // Holds plain pointers into folder and erori, which therefore have to live as long as the
    // dialog that uses them.
    ProgramContext context;
    std::unique_ptr<TAddAbsenteF> dialog;
    // The child the next run is for; a test may change it between two runs.
    qint64 childId = -1;

    // Runs the dialog for a new record; `whileOpen` acts on it once it shows, and must close it.
    bool runWith(const std::function<void(QWidget*)>& whileOpen) {
        bool acted = false;
        // RunDialog blocks until the dialog closes, so the action is queued beforehand and is
        // carried out by the dialog's own event loop. The captured references stay valid because
        // this function is still waiting.
        QTimer::singleShot(0, dialog.get(), [&] {
            whileOpen(dialog.get());
            acted = true;
            // Closes a dialog left open by a refused save or by a failed QVERIFY, which returns
            // from the lambda alone; otherwise the run would never end.
            if (dialog->isVisible()) dialog->reject();
        });
        const bool saved = dialog->RunDialog(childId, TAddAbsenteF::kNewRecord);
        // If the action never ran, its checks didn't either, and the test would pass without
        // having tested anything.
        if (!acted) qFatal("the dialog never showed");
        return saved;
    }

    // Read through the key for the month, such as Z042016 for April 2016; empty if nothing was
    // remembered.
    QString rememberedDays(const QDate& month) {
        return folder->settings().ReadSetting("CONST", workingDaysKey(month));
    }

private slots:
    // The context is filled before the dialog is built from it, and the child needs a request to
    // belong to. The answers are cleared because TErori keeps them statically, beyond the life of
    // one object.
    void init() {
        folder = std::make_unique<RecordsFolder>();
        erori = std::make_unique<TErori>();
        TErori::clearAnswers();
        context.settings = &folder->settings();
        context.db = &folder->db();
        context.erori = erori.get();
        childId = folder->addChild(folder->addRequest({}));
        dialog = std::make_unique<TAddAbsenteF>(context);
        dialog->setChild("POPESCU ANA", "GRADINITA 1");
    }

    void cleanup() {
        // The balloon can outlast the closing of the dialog, and it refers to one of the dialog's
        // fields, so it goes first. Deleting null does nothing when none was shown.
        delete BalloonHint::current();
        dialog.reset();
        TErori::clearAnswers();
    }

    void opensOnLastMonthWithNoAbsences() {
        QCOMPARE(dialog->windowTitle(), QString("Absente"));
        runWith([&](QWidget* d) {
            QCOMPARE(child<QLabel>(d, "Header")->text(), QString("Adaugare Prezenta"));
            QCOMPARE(text(d, "NumeB"), QString("POPESCU ANA"));
            QCOMPARE(text(d, "Gradinita"), QString("GRADINITA 1"));
            QVERIFY(child<QLineEdit>(d, "NumeB")->isReadOnly());
            auto* month = child<QDateEdit>(d, "Luna");
            QCOMPARE(month->displayFormat(), QString("MM.yyyy"));
            QCOMPARE(month->text(), kLastMonth.toString("MM.yyyy"));
            for (const char* name : {"ZileActiv", "AbsNemotiv", "AbsMotiv", "AbsMed"})
                QCOMPARE(text(d, name), QString("0"));
            // The month is already filled in, so typing starts at the working days.
            QCOMPARE(d->focusWidget(), child<QWidget>(d, "ZileActiv"));
            QVERIFY(d->findChild<QGroupBox*>()->isVisible());
        });
    }

    void savingChecks_data() {
        QTest::addColumn<int>("caseIndex");
        // The row carries an index, since a Case is not a type registered for QFETCH; the row's
        // name identifies it in the results.
        for (int i = 0; i < int(checkCases().size()); ++i) QTest::newRow(checkCases()[i].name) << i;
    }

    void savingChecks() {
        QFETCH(int, caseIndex);
        const Case& c = checkCases()[caseIndex];
        const bool saved = runWith([&](QWidget* d) {
            c.fill(d);
            pressMemoreaza(d);
            // A refused save must leave the dialog open with the user's entries; runWith then
            // closes it, which gives the false result checked below.
            QVERIFY(d->isVisible());
        });
        QVERIFY(!saved);
        QCOMPARE(balloonText(), c.message);
        QCOMPARE(balloonField(), c.field);
    }

    // The absences add up to 20 + 2 + 1 = 23, equal to the working days, and 23 is the most days
    // accepted, as 24 is refused. Both limits are therefore inclusive.
    void previousMonthAtTheLimitsIsSaved() {
        const bool saved = runWith([&](QWidget* d) {
            typeFigures(d, "23", "20", "2", "1");
            pressMemoreaza(d);
        });
        QVERIFY(saved);
        // Month and year are compared without the day, which has no meaning in an attendance
        // month.
        QCOMPARE(dialog->month().month(), kLastMonth.month());
        QCOMPARE(dialog->month().year(), kLastMonth.year());
        const AttendanceFigures f = dialog->figures();
        QCOMPARE(f.workingDays, 23);
        QCOMPARE(f.unexcusedAbsences, 20);
        QCOMPARE(f.excusedAbsences, 2);
        QCOMPARE(f.medicalAbsences, 1);
    }

    void emptyFiguresAreSavedAsZero() {
        const bool saved = runWith([&](QWidget* d) {
            typeFigures(d, "20", "0", "0", "0");
            // Emptied directly, as a user would who deletes the zero; the save writes the zero
            // back into the field.
            child<QLineEdit>(d, "AbsMed")->setText("");
            pressMemoreaza(d);
        });
        QVERIFY(saved);
        QCOMPARE(text(dialog.get(), "AbsMed"), QString("0"));
    }

    void monthEnteredTwiceIsRefused() {
        // Recorded under the 20th while the dialog is set to the 1st, so the refusal has to
        // compare months and not whole dates.
        AddAttendance(folder->scope(), childId, QDate(2016, 4, 20), {20, 0, 0, 0});
        const bool saved = runWith([&](QWidget* d) {
            setMonth(d, QDate(2016, 4, 1));
            typeFigures(d, "20", "0", "0", "0");
            pressMemoreaza(d);
            QVERIFY(d->isVisible());
        });
        QVERIFY(!saved);
        QCOMPARE(balloonText(), QString("Ati mai introdus odata prezenta pe luna 04.2016!"));
        QCOMPARE(balloonField(), QString("Luna"));

        // The month before, and the same month of another child, are free.
        QVERIFY(runWith([&](QWidget* d) {
            setMonth(d, QDate(2016, 3, 1));
            pressMemoreaza(d);
        }));
        // The second child gets a request of its own, and runWith passes the new id from here on.
        childId = folder->addChild(folder->addRequest({}), ChildStatus::InPlata, "IONESCU", "DAN");
        QVERIFY(runWith([&](QWidget* d) {
            setMonth(d, QDate(2016, 4, 1));
            pressMemoreaza(d);
        }));
    }

    void cancelReturnsFalse_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("Renunt") << false;
    }

    void cancelReturnsFalse() {
        QFETCH(bool, escape);
        const bool saved = runWith([&](QWidget* d) {
            typeFigures(d, "20", "0", "0", "0");
            if (escape)
                QTest::keyClick(child<QLineEdit>(d, "AbsMed"), Qt::Key_Escape);
            else
                QTest::mouseClick(child<QPushButton>(d, "CloseBut"), Qt::LeftButton);
            QVERIFY(!d->isVisible());
        });
        QVERIFY(!saved);
    }

    void workingDaysAreRememberedEvenWhenCancelled() {
        // Nothing is pressed here, so runWith rejects the dialog; the 21 must be stored all the
        // same.
        QVERIFY(!runWith([&](QWidget* d) { typeInto(d, "ZileActiv", "21"); }));
        QCOMPARE(rememberedDays(kLastMonth), QString("21"));
        // The next child of the same month starts from them.
        runWith([&](QWidget* d) { QCOMPARE(text(d, "ZileActiv"), QString("21")); });

        // They are remembered for the month shown when the dialog closes.
        QVERIFY(!runWith([&](QWidget* d) {
            // The month changes before the days are typed, so 19 belongs to April 2016 and last
            // month must keep its 21.
            setMonth(d, QDate(2016, 4, 1));
            typeInto(d, "ZileActiv", "19");
            QTest::keyClick(child<QLineEdit>(d, "ZileActiv"), Qt::Key_Escape);
        }));
        QCOMPARE(folder->settings().ReadSetting("CONST", "Z042016"), QString("19"));
        QCOMPARE(rememberedDays(kLastMonth), QString("21"));

        // A saved month remembers them too.
        QVERIFY(runWith([&](QWidget* d) {
            typeInto(d, "ZileActiv", "18");
            pressMemoreaza(d);
        }));
        QCOMPARE(rememberedDays(kLastMonth), QString("18"));
    }

    void enterMovesToTheNextField() {
        runWith([&](QWidget* d) {
            d->activateWindow();
            // Without an active window there is no application-wide focus widget, and the key
            // presses would have no target.
            QVERIFY(QTest::qWaitForWindowActive(d));
            const char* order[] = {"Luna", "ZileActiv", "AbsNemotiv", "AbsMotiv", "AbsMed", "MemoBut"};
            child<QWidget>(d, order[0])->setFocus();
            // Five presses go from the month to the button. Enter is not pressed on the button
            // itself, so the dialog must still be open at the end.
            for (int i = 1; i < 6; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QCOMPARE(QApplication::focusWidget(), child<QWidget>(d, order[i]));
            }
            QVERIFY(d->isVisible());
        });
    }
};

// Supplies a main with the QApplication the widgets need. The moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(AttendanceDialogTest)
#include "AttendanceDialogTest.moc"
