// The common decision dialog: the options it offers, its checks in order, and what it remembers
// once confirmed.
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "support/DialogTestHelpers.h"
#include "ui/decisions/TAddDispUF.h"
#include "ui/kit/WindowPlacement.h"

using namespace zarnic;
using namespace zarnic::testing;

namespace {

// A fixed date early in October 2016: September is an earlier month for a grant, October and
// November are not.
const QDate kDecisionDate(2016, 10, 5);

// The caption that changes with the kind of decision chosen.
QString label1(QWidget* d) { return child<QLabel>(d, "Label1")->text(); }

// A grant numbered 5 of kDecisionDate for the paid month given: every check passes on an empty
// folder when the month is earlier.
void fillGrant(QWidget* d, const QDate& month) {
    typeInto(d, "NrD", "5");
    setDate(d, "DataD", kDecisionDate);
    setDate(d, "StartData", month);
}

}  // namespace

// Every test gets a new folder and dialog from init, opens the dialog through runWith and acts on
// it in a callback while it is open. Refusals come by two ways: a balloon at the field for what
// the fields alone show, and a TErori message for what clashes with decisions already in the
// folder. A test that expects a TErori message queues its answer before opening the dialog.
class CommonDecisionDialogTest : public QObject {
    Q_OBJECT

private:
    // Declared before the dialog, which is built on its session and erori, so it is also destroyed
    // after it.
    std::unique_ptr<DialogServices> services;
    std::unique_ptr<TAddDispUF> dialog;

    RecordsFolder& folder() { return services->folder; }

    // Returns whether the dialog was confirmed. stayedOpen, when given, tells whether the dialog
    // was still open after whileOpen had acted, which sets a refusal apart from a cancel.
    bool runWith(bool establishmentAllowed, const std::function<void(QDialog*)>& whileOpen,
                 bool* stayedOpen = nullptr) {
        return runDialog(dialog.get(), [&] { return dialog->RunDialog(establishmentAllowed); }, whileOpen, stayedOpen);
    }

    // Returns the key under which addDecisionRow files a decision. The name given here is the one
    // the refusal messages quote.
    qint64 requestOf(const QString& surname, const QString& firstName) {
        return folder().addRequest({.surname = surname, .firstName = firstName});
    }

private slots:
    // Dialogs are placed as the program places them: centred in the screen's area at every opening.
    void initTestCase() { WindowPlacement::placeEveryWindow(); }

    void init() {
        services = std::make_unique<DialogServices>(2015);
        dialog = std::make_unique<TAddDispUF>(services->session, services->erori);
    }

    // The reverse of init: the dialog goes before the services it was built on.
    void cleanup() {
        dialog.reset();
        services.reset();
    }

    // The same dialog is opened twice, so the second run also shows that the choice is set anew at
    // each opening and not left from the one before.
    void establishmentOfferedOnlyWhenAllowed() {
        runWith(false, [](QWidget* d) {
            QVERIFY(!child<QRadioButton>(d, "TipD0")->isEnabled());
            QVERIFY(child<QRadioButton>(d, "TipD1")->isChecked());
            QCOMPARE(label1(d), QString("pentru luna"));
        });
        runWith(true, [](QWidget* d) {
            QVERIFY(child<QRadioButton>(d, "TipD0")->isEnabled());
            QVERIFY(child<QRadioButton>(d, "TipD0")->isChecked());
            QCOMPARE(label1(d), QString("incepand cu data de"));
            // Clicked there and back, as the caption must follow the choice and not just the way
            // the dialog was opened.
            QTest::mouseClick(child<QRadioButton>(d, "TipD1"), Qt::LeftButton);
            QCOMPARE(label1(d), QString("pentru luna"));
            QTest::mouseClick(child<QRadioButton>(d, "TipD0"), Qt::LeftButton);
            QCOMPARE(label1(d), QString("incepand cu data de"));
        });
    }

    // Whatever kind is chosen, the dialog keeps its size and its buttons their places, and it
    // opens at the same place every time: a click meant for "&Adauga" never lands on "&Renunt".
    void keepsItsSizeAndPlaceWhateverTheKind() {
        // The frame covers the window's place and size. The buttons' rectangles are relative to
        // their parent, so both are needed to fix where a click lands.
        struct Shown {
            QRect frame;
            QRect memoBut;
            QRect closeBut;
            bool operator==(const Shown&) const = default;
        };
        QList<Shown> seen;
        const auto look = [&](QWidget* d) {
            QCoreApplication::processEvents();  // the layout takes in a changed caption
            seen << Shown{d->frameGeometry(), child<QPushButton>(d, "MemoBut")->geometry(),
                          child<QPushButton>(d, "CloseBut")->geometry()};
        };
        // The first opening gives two looks, one for each kind; the second opening, with the
        // establishment not allowed, gives the third.
        runWith(true, [&](QDialog* d) {
            // The frame is compared only once the window is really on screen.
            QVERIFY(QTest::qWaitForWindowExposed(d));
            look(d);
            QTest::mouseClick(child<QRadioButton>(d, "TipD1"), Qt::LeftButton);
            look(d);
        });
        runWith(false, [&](QDialog* d) {
            QVERIFY(QTest::qWaitForWindowExposed(d));
            look(d);
        });
        QCOMPARE(seen.size(), 3);
        for (const Shown& shown : seen) QVERIFY(shown == seen.first());
    }

    void proposedFields() {
        folder().settings().WriteSetting("INDEX", "RefNr", "41");
        folder().settings().WriteSetting("CONST", "REFDATA", "03.10.2016");
        runWith(false, [](QWidget* d) {
            const QDate today = QDate::currentDate();
            QCOMPARE(child<QLineEdit>(d, "NrD")->text(), QString("0"));
            QCOMPARE(child<QDateEdit>(d, "DataD")->date(), today);  // no decision date remembered yet
            // The first day of next month: on 15.12.2025 this is 01.12.2025 plus a month,
            // 01.01.2026. Going to day 1 before adding the month keeps the day the same for any
            // date.
            QCOMPARE(child<QDateEdit>(d, "StartData")->date(), QDate(today.year(), today.month(), 1).addMonths(1));
            QCOMPARE(child<QLineEdit>(d, "RefNr")->text(), QString("41"));
            QCOMPARE(child<QDateEdit>(d, "RefData")->date(), QDate(2016, 10, 3));
            QCOMPARE(d->focusWidget(), child<QWidget>(d, "NrD"));
        });
    }

    // An empty message marks a row that must be confirmed; otherwise the row names the balloon's
    // text and the field it points to.
    void fieldChecks_data() {
        QTest::addColumn<bool>("establishment");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        const QDate tomorrow = QDate::currentDate().addDays(1);
        const QString earlierMonth = "Luna pentru care se acorda tichete trebuie sa fie o luna anterioara!";
        QTest::newRow("no number") << false << "0" << kDecisionDate << QDate(2016, 9, 1)
                                   << "Nu ati scris numarul dispozitiei!" << "NrD";
        QTest::newRow("decision tomorrow") << false << "5" << tomorrow << QDate(2016, 9, 1)
                                           << "Data dispozitiei este din viitor!" << "DataD";
        QTest::newRow("grant for the decision's month") << false << "5" << kDecisionDate << QDate(2016, 10, 1)
                                                        << earlierMonth << "StartData";
        QTest::newRow("grant for a later month") << false << "5" << kDecisionDate << QDate(2016, 11, 1) << earlierMonth
                                                 << "StartData";
        // The same month number a year earlier is accepted, so the year counts too.
        QTest::newRow("grant for the month of the previous year")
            << false << "5" << kDecisionDate << QDate(2015, 10, 1) << QString() << QString();
        // The last day before the decision's month: the month decides, not the day within it.
        QTest::newRow("grant for the previous month")
            << false << "5" << kDecisionDate << QDate(2016, 9, 30) << QString() << QString();
        // The start date refused above for a grant is accepted for an establishment, which may
        // begin after its decision.
        QTest::newRow("establishment from the next month")
            << true << "5" << kDecisionDate << QDate(2016, 11, 1) << QString() << QString();
        // Today is the limit, not yet the future. addMonths(-1) stays in the previous month even
        // on a 31st, where it takes that month's last day.
        QTest::newRow("decision today") << false << "5" << QDate::currentDate()
                                        << QDate::currentDate().addMonths(-1) << QString() << QString();
    }

    void fieldChecks() {
        QFETCH(bool, establishment);
        QFETCH(QString, number);
        QFETCH(QDate, date);
        QFETCH(QDate, month);
        QFETCH(QString, message);
        QFETCH(QString, field);
        bool stayedOpen = false;
        const bool confirmed = runWith(
            establishment,
            [&](QWidget* d) {
                typeInto(d, "NrD", number);
                setDate(d, "DataD", date);
                setDate(d, "StartData", month);
                pressMemoBut(d);
            },
            &stayedOpen);
        const bool refused = !message.isEmpty();
        QCOMPARE(confirmed, !refused);
        // A refused dialog stays open for the field to be corrected; an accepted one closes.
        QCOMPARE(stayedOpen, refused);
        QCOMPARE(balloonText(), message);
        QCOMPARE(balloonField(), field);
        // These checks speak through the balloon alone and ask nothing through TErori.
        QVERIFY(TErori::takeCalls().isEmpty());
    }

    // The earlier decision is a Suspendare and the new one a grant: the numbers are shared by all
    // the kinds tried here, within one year.
    void numberUsedThisYearIsRefused() {
        folder().addDecisionRow(requestOf("POPA", "DAN"), DecisionKind::Suspendare, 5, QDate(2016, 3, 10));
        // Queued beforehand, as the message comes up while pressMemoBut runs inside the open
        // dialog.
        TErori::queueAnswer(MessageResult::OK);
        bool stayedOpen = false;
        const bool confirmed = runWith(
            false,
            [](QWidget* d) {
                fillGrant(d, QDate(2016, 9, 1));
                pressMemoBut(d);
            },
            &stayedOpen);
        QVERIFY(!confirmed);
        QVERIFY(stayedOpen);
        const QList<TErori::Call> expected = {{"Validare Dispozitie",
                                               "\rNumarul 5 mai exista anul acesta la cererea luiPOPA DAN !",
                                               MessageKind::Error, MessageButton::OK}};
        QCOMPARE(TErori::takeCalls(), expected);
    }

    // Only nine months lie between the two decisions, but 30.12.2015 belongs to another year, so
    // number 5 is free again.
    void numberOfThePreviousYearIsAccepted() {
        folder().addDecisionRow(requestOf("POPA", "DAN"), DecisionKind::Suspendare, 5, QDate(2015, 12, 30));
        QVERIFY(runWith(false, [](QWidget* d) {
            fillGrant(d, QDate(2016, 9, 1));
            pressMemoBut(d);
        }));
        QVERIFY(TErori::takeCalls().isEmpty());
    }

    // Number 8 differs from the grant's 5, so the number check passes and the order of dates is
    // what refuses: 06.10.2016 is later than 05.10.2016.
    void newerDecisionIsRefused() {
        folder().addDecisionRow(requestOf("IONESCU", "MARIA"), DecisionKind::Acordare, 8, kDecisionDate.addDays(1));
        TErori::queueAnswer(MessageResult::OK);
        QVERIFY(!runWith(false, [](QWidget* d) {
            fillGrant(d, QDate(2016, 9, 1));
            pressMemoBut(d);
        }));
        const QList<TErori::Call> expected = {
            {"Validare Dispozitie",
             "\rNu se respecta ordinea introducerii Dispozitiilor!\rExista Dispozitia 8 / 06.10.2016 - IONESCU MARIA "
             "mai noua!",
             MessageKind::Error, MessageButton::OK}};
        QCOMPARE(TErori::takeCalls(), expected);
    }

    // The limit of the order check: an equal date passes, only a later one refuses.
    void decisionOfTheSameDayIsNoNewer() {
        folder().addDecisionRow(requestOf("IONESCU", "MARIA"), DecisionKind::Acordare, 8, kDecisionDate);
        QVERIFY(runWith(false, [](QWidget* d) {
            fillGrant(d, QDate(2016, 9, 1));
            pressMemoBut(d);
        }));
        QVERIFY(TErori::takeCalls().isEmpty());
    }

    void confirmedDecisionIsReadBackAndItsDateProposedNextTime() {
        QVERIFY(runWith(true, [](QWidget* d) {
            typeInto(d, "NrD", "17");
            setDate(d, "DataD", kDecisionDate);
            setDate(d, "StartData", QDate(2016, 10, 1));
            // The report number is tidied when read back: the quote becomes a space, the outer
            // spaces go and the letters turn to capitals, which gives "A 12".
            typeInto(d, "RefNr", " a\"12 ");
            setDate(d, "RefData", QDate(2016, 10, 4));
            pressMemoBut(d);
        }));
        QVERIFY(dialog->establishment());
        // The reference joins the report's number and date with a slash.
        QCOMPARE(dialog->data(), (DecisionData{17, kDecisionDate, QDate(2016, 10, 1), "A 12/04.10.2016"}));
        QCOMPARE(dialog->reportNumber(), QString("A 12"));
        QCOMPARE(dialog->reportDate(), QDate(2016, 10, 4));
        QCOMPARE(folder().settings().ReadSetting("CONST", "DATADISPU"), QString("05.10.2016"));

        // Cancelled: the remembered date stays.
        QVERIFY(!runWith(false, [](QWidget* d) {
            // The date remembered by the first run is now proposed instead of today's.
            QCOMPARE(child<QDateEdit>(d, "DataD")->date(), kDecisionDate);
            // Changed to another date, so that a cancel that saved it would show in the setting
            // below.
            setDate(d, "DataD", QDate(2016, 10, 2));
        }));
        QCOMPARE(folder().settings().ReadSetting("CONST", "DATADISPU"), QString("05.10.2016"));
    }

    // Without a number the report's date is left out as well, though its field still holds one.
    void emptyReportNumberGivesSlashAlone() {
        QVERIFY(runWith(false, [](QWidget* d) {
            fillGrant(d, QDate(2016, 9, 1));
            typeInto(d, "RefNr", "");
            pressMemoBut(d);
        }));
        QCOMPARE(dialog->data().reference, QString("/"));
    }

    void enterMovesToTheNextField() {
        runWith(false, [](QWidget* d) {
            child<QWidget>(d, "NrD")->setFocus();
            const char* const order[] = {"NrD", "DataD", "StartData", "RefNr"};
            // Three presses for four fields: each one must bring the focus to the next name in the
            // list.
            for (int i = 0; i + 1 < 4; ++i) {
                QTest::keyClick(d->focusWidget(), Qt::Key_Return);
                QCOMPARE(d->focusWidget()->objectName(), QString(order[i + 1]));
            }
            QVERIFY(d->isVisible());  // Enter confirms nothing
        });
    }

    void escapeCancels() {
        bool stayedOpen = true;
        // The fields are filled so that every check would pass: only Escape can be the reason why
        // nothing is confirmed.
        QVERIFY(!runWith(
            false,
            [](QWidget* d) {
                fillGrant(d, QDate(2016, 9, 1));
                QTest::keyClick(d, Qt::Key_Escape);
            },
            &stayedOpen));
        QVERIFY(!stayedOpen);
        // Nothing was remembered in this new folder, so the setting must still be empty after the
        // cancel.
        QVERIFY(folder().settings().ReadSetting("CONST", "DATADISPU").isEmpty());
    }
};

QTEST_MAIN(CommonDecisionDialogTest)
#include "CommonDecisionDialogTest.moc"
