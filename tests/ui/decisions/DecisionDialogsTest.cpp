// The individual decision dialog and the decision-data dialog: their empty state, their saving
// checks in order, the decision they hand back, and the keys that move between fields.
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "core/records/DomainRules.h"
#include "support/DialogTestHelpers.h"
#include "ui/decisions/TAddDispF.h"
#include "ui/decisions/TDispModF.h"

using namespace zarnic;
using namespace zarnic::testing;

namespace {

// The fields of the individual decision dialog hold values that pass every check.
void fillValid(QWidget* d) {
    // The number must be free in the current calendar year.
    // numberUsedInTheSameCalendarYearIsRefused gives another request's decision the same 5, so
    // changing the value here also means changing it there.
    typeInto(d, "NrD", "5");
    // Today is the last date the check lets through; tomorrow is already refused.
    setDate(d, "DataD", QDate::currentDate());
    typeInto(d, "Motiv", "ABSENTE NEMOTIVATE");
}

// Each case spoils fields that fillValid has made valid, then names the expected message and the
// field it belongs to. The list is static and returned by reference, so the row that
// addDispChecks_data creates and the caseIndex that addDispChecks reads refer to the same entry.
const std::vector<SavingCheck>& checkCases() {
    static const std::vector<SavingCheck> cases = {
        {"no number", [](QWidget* d) { typeInto(d, "NrD", "0"); }, "Nu ati scris numarul dispozitiei!", "NrD"},
        {"no number comes before a future date and no reason",
         [](QWidget* d) {
             // All three fields are wrong at once, so the message shows which check runs first:
             // the number, ahead of the date and the reason.
             typeInto(d, "NrD", "0");
             setDate(d, "DataD", QDate::currentDate().addDays(1));
             typeInto(d, "Motiv", "");
         },
         "Nu ati scris numarul dispozitiei!", "NrD"},
        {"date tomorrow", [](QWidget* d) { setDate(d, "DataD", QDate::currentDate().addDays(1)); },
         "Data dispozitiei este din viitor!", "DataD"},
        {"future date comes before no reason",
         [](QWidget* d) {
             // The number stays valid here, so the date and the reason compete and the date must
             // win. With the case above, this fixes the order number, date, reason.
             setDate(d, "DataD", QDate::currentDate().addDays(1));
             typeInto(d, "Motiv", "");
         },
         "Data dispozitiei este din viitor!", "DataD"},
        {"no reason", [](QWidget* d) { typeInto(d, "Motiv", ""); }, "Nu ati scris Motivul!", "Motiv"},
        {"reason of quotes and spaces", [](QWidget* d) { typeInto(d, "Motiv", "  \" \"  "); },
         "Nu ati scris Motivul!", "Motiv"},
    };
    return cases;
}

}  // namespace

// Every test, and every data row, gets its own services and its own two dialogs from init. A test
// prepares rows and settings in the folder, opens a dialog through runAddDisp or runDispMod with a
// callback that plays the user, and reads decision() or data() after it has closed.
class DecisionDialogsTest : public QObject {
    Q_OBJECT

private:
    // Declared ahead of the dialogs, which are built on its session and erori. Members are
    // destroyed in reverse order, so the dialogs go first even where cleanup has not run.
    std::unique_ptr<DialogServices> services;
    std::unique_ptr<TAddDispF> addDisp;
    std::unique_ptr<TDispModF> dispMod;

    RecordsFolder& folder() { return services->folder; }

    // Hands runDialog the call that opens the dialog and the callback to act on it meanwhile. The
    // tests get true after a confirmed MemoBut, and false when a check refused the values or the
    // user cancelled.
    bool runAddDisp(bool suspensionAllowed, const std::function<void(QDialog*)>& whileOpen) {
        return runDialog(addDisp.get(), [&] { return addDisp->RunDialog(suspensionAllowed); }, whileOpen);
    }
    // With `clear` true the dialog starts from proposed values; with false it shows what
    // setDecision was given beforehand.
    bool runDispMod(const QString& title, bool clear, const std::function<void(QDialog*)>& whileOpen) {
        return runDialog(dispMod.get(), [&] { return dispMod->RunDialog(title, clear); }, whileOpen);
    }

    // Returns the id of the new row, which addDecision needs to attach a decision to this request.
    qint64 addRequest(qint64 number, const QString& surname, const QString& firstName) {
        return folder().addRequest({.number = number, .surname = surname, .firstName = firstName});
    }
    // A suspension of the request, with the reason given.
    void addDecision(qint64 requestId, qint64 number, const QDate& decisionDate, const QString& reason = QString()) {
        // addDecisionRow takes no reason, so the row is inserted first and its MOTIV is written by
        // a second statement that finds it through the returned id.
        const qint64 id = folder().addDecisionRow(requestId, DecisionKind::Suspendare, number, decisionDate);
        folder().db().execute("UPDATE Dispozitii SET MOTIV = ? WHERE IDDISP = ?", {text(reason), whole(id)});
    }

    // Enter in `from` moves the focus to `to`.
    static void checkEnterMovesOn(QDialog* d, const char* from, const char* to) {
        // Qt gives a widget real keyboard focus only in an active window, so the caller has to
        // activate the dialog before this runs.
        QWidget* field = child<QWidget>(d, from);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(d, to));
    }

private slots:
    // Qt Test runs this before each test function and again for each data row, so counters,
    // settings and decisions written by one row cannot reach the next.
    void init() {
        services = std::make_unique<DialogServices>(2015);
        addDisp = std::make_unique<TAddDispF>(services->session, services->erori);
        dispMod = std::make_unique<TDispModF>(services->session);
    }

    // The dialogs are released before the services whose session they were given. Qt Test calls
    // this after a failed test too.
    void cleanup() {
        addDisp.reset();
        dispMod.reset();
        services.reset();
    }

    // ---- TAddDispF ----

    void addDispShowsTheRequestAndStartsEmpty() {
        // The four decisions carry three reasons, two of them equal, and one has none. The Motiv
        // list must offer each different reason once, in alphabetical order.
        const qint64 request = addRequest(1, "POPESCU", "ION");
        addDecision(request, 1, QDate(2016, 1, 5), "LA CERERE");
        addDecision(request, 2, QDate(2016, 2, 5), "ABSENTE");
        addDecision(request, 3, QDate(2016, 3, 5), "ABSENTE");
        // Without a reason: this row must not add an empty entry to the list.
        addDecision(request, 4, QDate(2016, 4, 5));
        // The counter is stored in larger units than the number shown: 130000 appears as 13 in the
        // dialog, and 40000 in the TDispModF tests appears as 4.
        SetCounter(folder().settings(), folder().db(), "RefNr", 130000);
        folder().settings().WriteSetting("CONST", "REFDATA", "05.10.2016");
        // Taken once, so that all the comparisons below use the same day.
        const QDate today = QDate::currentDate();

        addDisp->setRequest("7 / 14.09.2015", "POPESCU ION");
        runAddDisp(true, [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QString("Dispozitii"));
            QCOMPARE(child<QLabel>(d, "Header")->text(), QString("Adaugare Comunicare"));
            QCOMPARE(fieldText(d, "NrC"), QString("7 / 14.09.2015"));
            QCOMPARE(fieldText(d, "NumeS"), QString("POPESCU ION"));
            QVERIFY(child<QLineEdit>(d, "NrC")->isReadOnly());
            QVERIFY(child<QLineEdit>(d, "NumeS")->isReadOnly());
            QCOMPARE(fieldText(d, "NrD"), QString("0"));
            QCOMPARE(dateIn(d, "DataD"), today);
            // The proposed start is the first day of next month. From 14.09.2015 that is
            // 01.10.2015, and from any day in December it is 1 January, because addMonths carries
            // into the next year.
            QCOMPARE(dateIn(d, "StartData"), QDate(today.year(), today.month(), 1).addMonths(1));
            auto* reasons = child<QComboBox>(d, "Motiv");
            QCOMPARE(reasons->currentText(), QString());
            QCOMPARE(reasons->count(), 2);
            QCOMPARE(reasons->itemText(0), QString("ABSENTE"));
            QCOMPARE(reasons->itemText(1), QString("LA CERERE"));
            QCOMPARE(fieldText(d, "RefNr"), QString("13"));
            QCOMPARE(dateIn(d, "RefData"), QDate(2016, 10, 5));
            QCOMPARE(child<QDateEdit>(d, "DataD")->displayFormat(), QString("dd.MM.yyyy"));
            // Asks the dialog for its own focus child, which does not depend on the window being
            // active, unlike QApplication::focusWidget.
            QCOMPARE(d->focusWidget(), child<QWidget>(d, "NrD"));
        });

        // Without a report counter or a valid report date: 1 and today.
        folder().settings().WriteSetting("INDEX", "RefNr", "");
        // February has no 31st day, so the text has the right shape but gives no valid date, and
        // the dialog must fall back on today.
        folder().settings().WriteSetting("CONST", "REFDATA", "31.02.2016");
        // Called on the closed dialog: the proposals are read from the settings anew at each call,
        // so the values changed since the first run must show.
        addDisp->ClearFields();
        QCOMPARE(fieldText(addDisp.get(), "RefNr"), QString("1"));
        QCOMPARE(dateIn(addDisp.get(), "RefData"), today);
    }

    void suspensionOfferedOnlyWhenAllowed_data() {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("request suspended") << true;
        QTest::newRow("request in payment") << false;
    }

    // The one flag decides both whether TipD0 can be chosen and which button starts checked. With
    // false, TipD0 is disabled and TipD1 takes the check, so a type is selected in either case.
    void suspensionOfferedOnlyWhenAllowed() {
        QFETCH(bool, allowed);
        runAddDisp(allowed, [&](QDialog* d) {
            QCOMPARE(child<QRadioButton>(d, "TipD0")->text(), QString("SUSPENDARE"));
            QCOMPARE(child<QRadioButton>(d, "TipD1")->text(), QString("INCETARE"));
            QCOMPARE(child<QRadioButton>(d, "TipD0")->isEnabled(), allowed);
            QCOMPARE(child<QRadioButton>(d, "TipD0")->isChecked(), allowed);
            QVERIFY(child<QRadioButton>(d, "TipD1")->isEnabled());
            QCOMPARE(child<QRadioButton>(d, "TipD1")->isChecked(), !allowed);
            fillValid(d);
            press(d, "MemoBut");
        });
        // fillValid does not touch the type buttons, so this proves that the type preselected by
        // the flag is the one handed back.
        QCOMPARE(addDisp->decision().suspension, allowed);
    }

    // Makes the rows from the shared list; each row carries the caseIndex of its entry.
    void addDispChecks_data() { addSavingCheckRows(checkCases()); }

    void addDispChecks() {
        QFETCH(int, caseIndex);
        expectSavingRefused(
            checkCases()[caseIndex], [&](const auto& whileOpen) { return runAddDisp(true, whileOpen); }, fillValid);
    }

    // A number may be used once in a calendar year, counted over all requests and not per request:
    // the message names the other request's holder.
    void numberUsedInTheSameCalendarYearIsRefused() {
        const qint64 other = addRequest(3, "IONESCU", "MARIA");
        const QDate today = QDate::currentDate();
        // The first day of this year and, below, the last day of the previous one: one day apart,
        // yet number 5 is taken and number 6 is free.
        addDecision(other, 5, QDate(today.year(), 1, 1));
        addDecision(other, 6, QDate(today.year() - 1, 12, 31));

        // Must be queued before the dialog runs. With an answer waiting, the message returns at
        // once; otherwise it would open and wait for a click.
        TErori::queueAnswer(MessageResult::OK);
        QVERIFY(!runAddDisp(false, [&](QDialog* d) {
            fillValid(d);
            press(d, "MemoBut");
            QVERIFY(d->isVisible());
        }));
        // takeCalls also empties the record, so the isEmpty check at the end covers the second run
        // alone.
        QCOMPARE(TErori::takeCalls(),
                 QList<TErori::Call>({{"Validare Dispozitie",
                                       "\rNumarul 5 mai exista anul acesta la cererea lui IONESCU MARIA !",
                                       MessageKind::Error, MessageButton::OK}}));

        // The number used last year is free again.
        QVERIFY(runAddDisp(false, [&](QDialog* d) {
            fillValid(d);
            // Replaces the 5 typed by fillValid with the number that was used on 31 December of
            // last year.
            typeInto(d, "NrD", "6");
            press(d, "MemoBut");
        }));
        // A successful save asks and reports nothing through TErori.
        QVERIFY(TErori::takeCalls().isEmpty());
    }

    // The columns pair what is typed with what is handed back. The report number is put in
    // capitals and trimmed, so "a 12" gives "A 12/05.10.2016" and "  7 " gives "7/05.10.2016". In
    // the reason, quotes are dropped and the double space becomes one.
    void confirmedDecisionIsHandedBack_data() {
        QTest::addColumn<QString>("typedReport");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("storedReason");
        QTest::addColumn<QString>("reference");
        QTest::newRow("report number") << "a 12" << "ABSENTE NEMOTIVATE" << "ABSENTE NEMOTIVATE" << "A 12/05.10.2016";
        // Without a number the date is left out as well: RefData holds 05.10.2016 in this row too,
        // but the reference is a bare slash.
        QTest::newRow("no report number") << "" << "LA CERERE" << "LA CERERE" << "/";
        QTest::newRow("a reason typed in small letters") << "" << "absente nemotivate" << "ABSENTE NEMOTIVATE" << "/";
        QTest::newRow("quotes in the reason") << "  7 " << "CERERE \"SCRISA\" A  TITULARULUI"
                                              << "CERERE SCRISA A TITULARULUI" << "7/05.10.2016";
    }

    void confirmedDecisionIsHandedBack() {
        QFETCH(QString, typedReport);
        QFETCH(QString, reason);
        QFETCH(QString, storedReason);
        QFETCH(QString, reference);
        const QDate today = QDate::currentDate();
        QVERIFY(runAddDisp(false, [&](QDialog* d) {
            // Ten digits is the longest number the field accepts, so this also shows that the
            // largest size comes back whole.
            typeInto(d, "NrD", "1234567890");
            setDate(d, "DataD", today);  // today itself is not in the future
            setDate(d, "StartData", QDate(2016, 11, 1));
            typeInto(d, "Motiv", reason);
            typeInto(d, "RefNr", typedReport);
            setDate(d, "RefData", QDate(2016, 10, 5));
            press(d, "MemoBut");
        }));
        // Read after the dialog has closed; decision() keeps what was confirmed.
        const IndividualDecision decision = addDisp->decision();
        QCOMPARE(decision.suspension, false);
        QCOMPARE(decision.data.number, qint64(1234567890));
        QCOMPARE(decision.data.date, today);
        QCOMPARE(decision.data.startDate, QDate(2016, 11, 1));
        QCOMPARE(decision.data.reference, reference);
        QCOMPARE(decision.reason, storedReason);
    }

    // Input beyond a limit is cut while typing, not refused at saving: 170 letters leave 160 in
    // the reason, 17 leave 14 in the report number, and 12 digits leave 10 in the decision number.
    void reasonAndReportKeepTheirLimits() {
        runAddDisp(true, [&](QDialog* d) {
            typeInto(d, "Motiv", QString(170, 'M'));
            QCOMPARE(child<QComboBox>(d, "Motiv")->currentText().size(), 160);
            typeInto(d, "RefNr", "abcdefghijklmnopq");
            QCOMPARE(fieldText(d, "RefNr"), QString("ABCDEFGHIJKLMN"));
            typeInto(d, "NrD", "123456789012");
            QCOMPARE(fieldText(d, "NrD"), QString("1234567890"));
        });
    }

    void addDispCancels_data() { addCancelRows(); }

    // The fields are made valid first, so the false result can come only from cancelling and not
    // from a saving check. The `escape` column chooses how the dialog is cancelled.
    void addDispCancels() {
        QFETCH(bool, escape);
        QVERIFY(!runAddDisp(true, [&](QDialog* d) {
            fillValid(d);
            cancel(d, escape, "NrD");
            QVERIFY(!d->isVisible());
        }));
    }

    // Enter in each field of the first list moves to the field under it in the second; it
    // confirms nothing.
    void enterMovesToTheNextField_data() {
        // True runs TDispModF, false runs TAddDispF. The two lists are read by the same index, so
        // they must be equally long.
        QTest::addColumn<bool>("decisionData");
        QTest::addColumn<QStringList>("from");
        QTest::addColumn<QStringList>("to");
        QTest::newRow("TAddDispF") << false << QStringList({"NrD", "DataD", "StartData", "RefData"})
                                   << QStringList({"DataD", "StartData", "Motiv", "MemoBut"});
        // Differs from the row above in one step: from StartData this dialog goes on to RefNr,
        // where TAddDispF goes to Motiv.
        QTest::newRow("TDispModF") << true << QStringList({"NrD", "DataD", "StartData", "RefData"})
                                   << QStringList({"DataD", "StartData", "RefNr", "MemoBut"});
    }

    void enterMovesToTheNextField() {
        QFETCH(bool, decisionData);
        QFETCH(QStringList, from);
        QFETCH(QStringList, to);
        // Spelled out as std::function so that the same steps can be passed to either dialog's
        // runner.
        const std::function<void(QDialog*)> moveThrough = [&](QDialog* d) {
            d->activateWindow();
            // Activation comes from the window system and may take a while. Until then
            // QApplication::focusWidget would not name a field of this dialog.
            QVERIFY(QTest::qWaitForWindowActive(d));
            for (int i = 0; i < from.size(); ++i)
                checkEnterMovesOn(d, qPrintable(from[i]), qPrintable(to[i]));
            // The last Enter has brought the focus to MemoBut; a dialog that is still open shows
            // that Enter did not press it as well.
            QVERIFY(d->isVisible());
        };
        if (decisionData)
            runDispMod("Modificare Dispozitie", true, moveThrough);
        else
            runAddDisp(true, moveThrough);
    }

    // ---- TDispModF ----

    void dispModStartsEmptyWhenCleared() {
        SetCounter(folder().settings(), folder().db(), "RefNr", 40000);
        folder().settings().WriteSetting("CONST", "REFDATA", "01.09.2016");
        runDispMod("Dispozitie de modificare numar membri", true, [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QString("Dispozitie"));
            QCOMPARE(child<QLabel>(d, "TitluL")->text(), QString("Dispozitie de modificare numar membri"));
            QCOMPARE(fieldText(d, "NrD"), QString("0"));
            QCOMPARE(dateIn(d, "DataD"), QDate::currentDate());
            // Here the start date proposed is today, while TAddDispF proposes the first of next
            // month.
            QCOMPARE(dateIn(d, "StartData"), QDate::currentDate());
            QCOMPARE(fieldText(d, "RefNr"), QString("4"));
            QCOMPARE(dateIn(d, "RefData"), QDate(2016, 9, 1));
            QCOMPARE(d->focusWidget(), child<QWidget>(d, "NrD"));
        });
    }

    // The first run fails on the number although the date lies 30 days ahead; the second succeeds
    // with past dates. The reference is again trimmed, so " 9 " gives "9/01.02.2016".
    void dispModWantsANumberOnly() {
        QVERIFY(!runDispMod("Dispozitie de modificare numar membri", true, [&](QDialog* d) {
            setDate(d, "DataD", QDate::currentDate().addDays(30));  // no date check here
            press(d, "MemoBut");
            QVERIFY(d->isVisible());
        }));
        // This refusal is shown in a balloon tied to the field, so it is read with the balloon
        // helpers and not from TErori's calls.
        QCOMPARE(balloonText(), QString("Nu ati scris Numarul dispozitiei!"));
        QCOMPARE(balloonField(), QString("NrD"));

        QVERIFY(runDispMod("Dispozitie de modificare numar membri", true, [&](QDialog* d) {
            typeInto(d, "NrD", "1234567");  // six digits at most
            QCOMPARE(fieldText(d, "NrD"), QString("123456"));
            // Set directly, leading zeros included, and still within the six characters.
            // Confirming must turn it into the number 7123 and write that back into the field,
            // which is read after the press below.
            child<QLineEdit>(d, "NrD")->setText("007123");
            setDate(d, "DataD", QDate(2016, 2, 3));
            setDate(d, "StartData", QDate(2016, 3, 1));
            typeInto(d, "RefNr", " 9 ");
            setDate(d, "RefData", QDate(2016, 2, 1));
            press(d, "MemoBut");
            QCOMPARE(fieldText(d, "NrD"), QString("7123"));
        }));
        QCOMPARE(dispMod->data(), (DecisionData{7123, QDate(2016, 2, 3), QDate(2016, 3, 1), "9/01.02.2016"}));
    }

    // A correction shows the report reference the decision has, as far as its text holds one;
    // confirmed with the report fields untouched it hands that text back as it was, whatever else
    // changed.
    void dispModShowsTheStoredReport_data() {
        // Each row gives a stored text and how it is split into number and date. Where no full
        // date can be read from it, the date shown is the proposed one.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shownNumber");
        QTest::addColumn<QDate>("shownDate");
        // Has to match the REFDATA value that the test function writes.
        const QDate proposed(2016, 9, 1);  // CONST/REFDATA
        QTest::newRow("number and date") << "12/05.10.2016" << "12" << QDate(2016, 10, 5);
        QTest::newRow("no report number") << "/" << "" << proposed;
        QTest::newRow("empty, from an old row") << "" << "" << proposed;
        QTest::newRow("no slash") << "REF VECHE" << "REF VECHE" << proposed;
        // What follows the slash is a year and not a full date, so the number is still taken as 7
        // and the date falls back on 01.09.2016.
        QTest::newRow("no date after the slash") << "7/2016" << "7" << proposed;
        // The split is made at the last slash, so an earlier one stays part of the number.
        QTest::newRow("slash in the number") << "A/3/05.10.2016" << "A/3" << QDate(2016, 10, 5);
        // The field shows 14 of the 15 digits. Since the stored text is handed back unchanged, the
        // last digit is not lost on saving.
        QTest::newRow("longer than the field") << "123456789012345/05.10.2016" << "12345678901234"
                                               << QDate(2016, 10, 5);
    }

    void dispModShowsTheStoredReport() {
        QFETCH(QString, stored);
        QFETCH(QString, shownNumber);
        QFETCH(QDate, shownDate);
        SetCounter(folder().settings(), folder().db(), "RefNr", 40000);  // not proposed here
        folder().settings().WriteSetting("CONST", "REFDATA", "01.09.2016");
        // Must come before the dialog is opened with `clear` false, which shows these values
        // instead of proposals.
        dispMod->setDecision({12, QDate(2016, 1, 10), QDate(2016, 2, 1), stored});
        QVERIFY(runDispMod("Modificare Dispozitie", false, [&](QDialog* d) {
            QCOMPARE(child<QLabel>(d, "TitluL")->text(), QString("Modificare Dispozitie"));
            QCOMPARE(fieldText(d, "NrD"), QString("12"));
            QCOMPARE(dateIn(d, "DataD"), QDate(2016, 1, 10));
            QCOMPARE(dateIn(d, "StartData"), QDate(2016, 2, 1));
            QCOMPARE(fieldText(d, "RefNr"), shownNumber);
            QCOMPARE(dateIn(d, "RefData"), shownDate);
            // Number and date change while the report fields stay as shown. A reference rebuilt
            // from the fields would turn "7/2016" into "7/01.09.2016"; the comparison after the
            // run demands the stored text.
            typeInto(d, "NrD", "31");
            setDate(d, "DataD", QDate(2016, 1, 11));
            press(d, "MemoBut");
        }));
        QCOMPARE(dispMod->data(), (DecisionData{31, QDate(2016, 1, 11), QDate(2016, 2, 1), stored}));
    }

    // Once the user changes the report number or date, the reference is written anew from them.
    void dispModWritesAChangedReport_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typedNumber");  // null: the number left alone
        QTest::addColumn<QDate>("date");           // null: the date left alone
        QTest::addColumn<QString>("reference");
        QTest::newRow("new number") << "12/05.10.2016" << "13" << QDate() << "13/05.10.2016";
        QTest::newRow("new date") << "12/05.10.2016" << QString() << QDate(2016, 10, 6) << "12/06.10.2016";
        // An emptied number gives the bare slash; the date still standing in its field is dropped
        // with it.
        QTest::newRow("number emptied") << "12/05.10.2016" << "" << QDate() << "/";
        // The date field was not touched, yet its proposed 01.09.2016 goes into the reference,
        // because changing either part rewrites both.
        QTest::newRow("number given to an empty one") << "" << "4" << QDate() << "4/01.09.2016";
        QTest::newRow("date given to one without") << "REF VECHE" << QString() << QDate(2016, 10, 2)
                                                   << "REF VECHE/02.10.2016";
    }

    void dispModWritesAChangedReport() {
        QFETCH(QString, stored);
        QFETCH(QString, typedNumber);
        QFETCH(QDate, date);
        QFETCH(QString, reference);
        folder().settings().WriteSetting("CONST", "REFDATA", "01.09.2016");
        dispMod->setDecision({12, QDate(2016, 1, 10), QDate(2016, 2, 1), stored});
        QVERIFY(runDispMod("Modificare Dispozitie", false, [&](QDialog* d) {
            // The test is for null and not for empty: an empty typed text is a real input here,
            // the one that clears the number.
            if (!typedNumber.isNull()) typeInto(d, "RefNr", typedNumber);
            if (date.isValid()) setDate(d, "RefData", date);
            press(d, "MemoBut");
        }));
        QCOMPARE(dispMod->data().reference, reference);
    }

    // A modification decision's dialog is cleared: it proposes the next report and forgets the
    // reference of a decision corrected before.
    void clearedDispModForgetsTheStoredReport() {
        SetCounter(folder().settings(), folder().db(), "RefNr", 40000);
        folder().settings().WriteSetting("CONST", "REFDATA", "01.09.2016");
        // Gives the dialog an old reference to forget. Nothing but `clear` true in the next call
        // sets it aside.
        dispMod->setDecision({12, QDate(2016, 1, 10), QDate(2016, 2, 1), "12/05.10.2016"});
        QVERIFY(runDispMod("Dispozitie de modificare numar membri", true, [&](QDialog* d) {
            QCOMPARE(fieldText(d, "RefNr"), QString("4"));
            typeInto(d, "NrD", "3");
            press(d, "MemoBut");
        }));
        // Neither report field was touched, as in an unchanged correction, but here the reference
        // comes from the proposed values, 4 and 01.09.2016, and not from the stored text.
        QCOMPARE(dispMod->data().reference, QString("4/01.09.2016"));
    }

    // The dialog's date fields take dates typed straight through, with or without separators.
    void dispModTakesTypedDates() {
        QVERIFY(runDispMod("Dispozitie de modificare numar membri", true, [&](QDialog* d) {
            typeInto(d, "NrD", "3");
            // Eight digits without separators are read as day, month, year: 01112026 is 1 November
            // 2026. The complete date moves the focus on without Enter, as the next check shows.
            typeDate(d, "DataD", "01112026");
            QCOMPARE(QApplication::focusWidget(), child<QWidget>(d, "StartData"));
            // With separators, a day of one digit is enough.
            typeDate(d, "StartData", "1.12.2026");
            typeInto(d, "RefNr", "5");
            typeDate(d, "RefData", "31.10.2026");
            press(d, "MemoBut");
        }));
        QCOMPARE(dispMod->data(), (DecisionData{3, QDate(2026, 11, 1), QDate(2026, 12, 1), "5/31.10.2026"}));
    }

    // A valid number is typed first, so the dialog could have been confirmed and the false result
    // comes from Escape.
    void dispModCancelledReturnsFalse() {
        QVERIFY(!runDispMod("Modificare Dispozitie", true, [&](QDialog* d) {
            typeInto(d, "NrD", "3");
            QTest::keyClick(child<QWidget>(d, "NrD"), Qt::Key_Escape);
        }));
    }
};

// Supplies main with the QApplication that widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(DecisionDialogsTest)
#include "DecisionDialogsTest.moc"
