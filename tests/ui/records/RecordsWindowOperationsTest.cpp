// The records window's operations as the clerk meets them: the questions they ask before
// writing, the refusals that stop them with nothing written, where they leave the lists, the
// child search jump, and an operation that fails because another workstation changed the data.
#include <functional>
#include <memory>

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "core/records/DomainRules.h"
#include "core/services/Counters.h"
#include "support/RecordsFixture.h"
#include "support/RecordsWindows.h"
#include "ui/kit/TErori.h"

using namespace zarnic;
using namespace zarnic::testing;

namespace {

// Each test writes rows straight into a fresh data folder, opens the records window over them,
// presses one of its buttons and compares the messages shown, the rows selected and the rows
// stored. Nobody is there to answer, so the answers to message boxes are queued and the handling
// of a dialog is armed before the click that brings them up; the checks after the click find the
// operation finished. Several tests take everything() before and after, to prove that nothing was
// written. The date below is that of the establishment the sample requests start with, and other
// dates are placed around it.
const QDate kEstablished(2016, 9, 20);

}  // namespace

class RecordsWindowOperationsTest : public QObject {
    Q_OBJECT

private:
    // Holds the window and its data folder for one test or one data row: init() creates it and
    // cleanup() drops it. The helpers below dereference it, so they work only between the two.
    std::unique_ptr<RecordsWindows> windows;

    RecordsFolder& folder() { return windows->folder(); }
    TEvidente* evidente() { return &windows->evidente; }
    QTableView* grid(const char* name) { return child<QTableView>(evidente(), name); }
    // Clicking a disabled QPushButton does nothing, so the state is checked first and the button's
    // name is reported. A failed check returns from this helper only; the caller runs on, though
    // the test is already marked as failed.
    void click(const char* button) {
        QPushButton* b = child<QPushButton>(evidente(), button);
        QVERIFY2(b->isEnabled(), button);
        b->click();
    }
    // Selects the row of a grid whose cell in `column` shows `text`.
    void select(const char* gridName, int column, const QString& text) {
        // The call inside the check is what does the selecting; when it returns false, the test
        // fails with the text that was looked for.
        QVERIFY2(selectRowShowing(grid(gridName), column, text), qPrintable(text));
    }
    // Reads the given column of the current row, whichever cell of the row is current. With no
    // current row the result is an empty string, so a comparison fails instead of reading an
    // invalid index.
    QString current(const char* gridName, int column) {
        const QModelIndex index = grid(gridName)->currentIndex();
        return index.isValid() ? index.siblingAtColumn(column).data().toString() : QString();
    }
    // The messages shown since the last call, as title and text.
    QList<QPair<QString, QString>> messages() {
        QList<QPair<QString, QString>> shown;
        // takeCalls() hands over what was recorded and starts afresh, so a test that needs the
        // messages twice keeps the list. The kind and the buttons of a call are left out.
        for (const TErori::Call& call : TErori::takeCalls()) shown << qMakePair(call.title, call.text);
        return shown;
    }
    // Everything the data folder holds, to show that a refused operation wrote nothing.
    QString everything() {
        // Builds one line per row, such as "Benef|5|12" for values 5 and 12, so that two states
        // compare as one string. The log is included, so an operation that refused but left a log
        // entry would show. The settings are not, so a changed counter there goes unnoticed.
        QString all;
        for (const char* table : {"Cereri", "Benef", "Absente", "Dispozitii", "DispBenef", "CereriOld", "Log"})
            for (const auto& row : folder().rows(std::string("SELECT * FROM ") + table)) {
                all += table;
                for (const auto& value : row) all += "|" + textOf(value);
                all += "\n";
            }
        return all;
    }

    // A request "ACORDARE" of 2016 with two children in payment and its establishment.
    qint64 requestInPayment(qint64 number, const char* surname) {
        // The request fields not given here take the fixture's defaults. The two children and the
        // 266 of the decision agree at 133 for each child, the amount other tests here use for a
        // single one.
        const qint64 request = folder().addRequest({.number = number, .schoolYear = 2016, .surname = surname});
        // The codes suit the names: a CNP starts with 6 for a girl and 5 for a boy born from 2000
        // on, then gives year, month and day, here 2 February 2015. A test that calls this twice
        // has the same codes in both requests, which then differ by surname and number.
        folder().addChild(request, ChildStatus::InPlata, surname, "ANA", validCnp("615020212345"));
        folder().addChild(request, ChildStatus::InPlata, surname, "VLAD", validCnp("515010112345"));
        folder().addDecisionRow(request, DecisionKind::Stabilire, 1, kEstablished, 2, 266);
        return request;
    }

private slots:
    void init() {
        // The year must be the one the requests are stored under, otherwise the window would not
        // list them.
        windows = std::make_unique<RecordsWindows>(2016);
        // An answer left unused by an earlier test would be taken by the first question of this
        // one.
        TErori::clearAnswers();
    }
    void cleanup() { windows.reset(); }

    // A request without a decision that already has its declared children asks before a third.
    void addingAChildBeyondTheDeclaredAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<qint64>("inPayment");
        // The casts give each value the exact type its column was declared with, which QtTest
        // demands when a row is built.
        QTest::newRow("Nu adds nothing") << int(MessageResult::No) << qint64(2);
        QTest::newRow("Da adds the third") << int(MessageResult::Yes) << qint64(3);
    }
    void addingAChildBeyondTheDeclaredAsksFirst() {
        QFETCH(int, answer);
        QFETCH(qint64, inPayment);
        // The number of declared children is left to the fixture and is 2, as the counters confirm
        // further down. The two children added next therefore fill the request, and a third is one
        // too many.
        const qint64 request = folder().addRequest(
            {.number = 12, .schoolYear = 2016, .status = RequestStatus::FaraDispozitie, .pending = kPendingDecision});
        folder().addChild(request, ChildStatus::InPlata, "POPESCU", "ANA", validCnp("615020212345"));
        folder().addChild(request, ChildStatus::InPlata, "POPESCU", "VLAD", validCnp("515010112345"));
        windows->whileOpen([&] {
            actWhenShown(&windows->addBenef, [](QDialog* d) {
                QCOMPARE(fieldText(d, "NumeB"), QString("POPESCU"));
                // Typed in small letters and expected in the list as IOANA.
                typeInto(d, "PrenumeB", "ioana");
                typeInto(d, "CNPB", validCnp("621030312345"));
                typeInto(d, "Gradinita", "gradinita 2");
                pressMemoBut(d);
            });
            // Answers are used in the order they are queued: this one for the question, the OK for
            // the message that the child was added. In the "Nu" row the OK may be left over, and
            // init() clears it.
            TErori::queueAnswer(answer);
            TErori::queueAnswer(MessageResult::OK);
            click("AddBenefB");
            // Kept in a variable because the first and the last message are both checked, and a
            // second call would return an empty list.
            const auto shown = messages();
            QVERIFY(!shown.isEmpty());
            QCOMPARE(shown.first(), qMakePair(QString("Adaugare Beneficiar"),
                                              QString("\rAveti deja 2 beneficiari intodusi, asa cum este in Cerere!"
                                                      "\rDoriti neaparat sa mai introduceti unul?")));
            // With "Da" the children in payment go from 2 to 3 while the declared number stays 2;
            // with "Nu" both stay at 2.
            QCOMPARE(folder().counters(request).childrenInPayment, inPayment);
            QCOMPARE(folder().counters(request).declaredChildren, 2);
            if (answer == MessageResult::Yes) {
                QCOMPARE(shown.last(), qMakePair(QString("Adaugare Beneficiar"),
                                                 QString("\rBeneficiarul a fost adaugat cu succes!")));
                QCOMPARE(current("BenefGrid", 2), QString("IOANA"));  // the list lands on the new child
            }
        });
    }

    // Refusals of the window's operations: the message, and nothing written.
    void refusalsWriteNothing_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("only child of a request with a decision")
            << "DelbenefB" << "Stergere Beneficiar"
            << "\rNu puteti lasa cererea fara beneficiari!\rDati-i Dispozitie de incetare!";
        QTest::newRow("attendance other than the last")
            << "DelAbsB" << "Stergere Prezenta" << "\rNu puteti sterge decat ultima inregistrare!";
        QTest::newRow("decision other than the last")
            << "DelDispB" << "Stergere Dispozitie" << "\rNu puteti sterge decat ultima Dispozitie!";
    }
    void refusalsWriteNothing() {
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // One set of rows provokes all three refusals: a single child under a request with a
        // decision, two months of attendance and two decisions. Only the button differs between
        // the data rows.
        const qint64 request = folder().addRequest({.number = 12, .schoolYear = 2016, .declared = 1, .inPayment = 1});
        const qint64 child = folder().addChild(request, ChildStatus::InPlata, "POPESCU", "ANA");
        folder().addAttendanceRow(request, child, "10.2016", 0);
        folder().addAttendanceRow(request, child, "11.2016", 0);
        folder().addDecisionRow(request, DecisionKind::Stabilire, 1, kEstablished, 1, 133);
        // Dated 20 October 2016, which makes this the last decision and the establishment the
        // older one.
        folder().addDecisionRow(request, DecisionKind::Suspendare, 2, kEstablished.addDays(30));
        const QString before = everything();
        windows->whileOpen([&] {
            // The grid shows the month of attendance, one before the month stored, so the row
            // written as "10.2016" appears as "09.2016". It must be selected explicitly, because
            // the last month is the one that may be deleted.
            select("AbsGrid", 0, "09.2016");  // the older month
            select("DispGrid", 2, DecisionKind::Stabilire);  // the older decision
            TErori::queueAnswer(MessageResult::OK);
            // The bytes made by toLatin1() live until the end of this statement, which covers the
            // whole click.
            click(button.toLatin1().constData());
            // Comparing the whole list also proves that no second message followed.
            QCOMPARE(messages(), (QList<QPair<QString, QString>>{{title, text}}));
            QCOMPARE(everything(), before);
        });
    }

    // Cancelling the decision data of a modification leaves no decision and no child change.
    void cancelledModificationWritesNothing() {
        requestInPayment(12, "POPESCU");
        const QString before = everything();
        windows->whileOpen([&] {
            actWhenShown(&windows->dispMod, [](QDialog* d) { cancel(d, true, "NrD"); });
            // With a second child left on the request, deleting one is offered as a modification
            // decision instead of being refused. The "Yes" leads to the decision dialog, which is
            // then cancelled.
            TErori::queueAnswer(MessageResult::Yes);
            click("DelbenefB");
            QCOMPARE(messages(), (QList<QPair<QString, QString>>{
                                     {"Stergere Beneficiar",
                                      "\rDoriti sa stergeti Beneficiarul selectat printr-o Dispozitie de modificare?"}}));
            QCOMPARE(everything(), before);
        });
    }

    // "Modifica Dispozitie" shows the decision's report reference and, unless the report fields
    // are changed, writes it back as it was while the number is corrected.
    void correctingADecisionKeepsItsReport_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shownNumber");
        QTest::addColumn<QString>("typedNumber");  // null: the report number left alone
        QTest::addColumn<QString>("written");
        QTest::newRow("report kept") << "12/05.10.2016" << "12" << QString() << "12/05.10.2016";
        QTest::newRow("empty, from an old row") << "" << "" << QString() << "";
        // A text that is not a number, a slash and a date is shown whole in the number field and
        // has to come back unchanged.
        QTest::newRow("odd text of an old row") << "REF. 12 VECHI" << "REF. 12 VECHI" << QString() << "REF. 12 VECHI";
        // Only the part before the slash is replaced: 12 becomes 13 and the date 05.10.2016 stays.
        QTest::newRow("report number changed") << "12/05.10.2016" << "12" << "13" << "13/05.10.2016";
    }
    void correctingADecisionKeepsItsReport() {
        QFETCH(QString, stored);
        QFETCH(QString, shownNumber);
        QFETCH(QString, typedNumber);
        QFETCH(QString, written);
        const qint64 request = requestInPayment(12, "POPESCU");
        // Overwrites the report the fixture gave the decision. It is done before the window opens,
        // so the window reads the text under test.
        folder().db().execute("UPDATE Dispozitii SET REFERAT = ? WHERE IDCERERE = ?", {text(stored), whole(request)});
        windows->whileOpen([&] {
            select("DispGrid", 2, DecisionKind::Stabilire);
            actWhenShown(&windows->dispMod, [&](QDialog* d) {
                QCOMPARE(fieldText(d, "NrD"), QString("1"));
                QCOMPARE(fieldText(d, "RefNr"), shownNumber);
                typeInto(d, "NrD", "7");
                // Tests for null and not for empty, because an empty text would be a value to
                // type.
                if (!typedNumber.isNull()) typeInto(d, "RefNr", typedNumber);
                pressMemoBut(d);
            });
            click("EditDispB");
        });
        // Read from the table after the window has closed, so the check does not rest on what the
        // grid shows. The request has a single decision, so one row comes back.
        const auto decision = folder().row("SELECT NRD, REFERAT FROM Dispozitii WHERE IDCERERE = ?", {whole(request)});
        QCOMPARE(integerOf(decision.at(0)), 7);
        QCOMPARE(textOf(decision.at(1)), written);
    }

    // An individual decision dated before the request's last one is refused after the dialog.
    void individualDecisionOlderThanTheLastIsRefused() {
        requestInPayment(12, "POPESCU");
        const QString before = everything();
        windows->whileOpen([&] {
            actWhenShown(&windows->addDisp, [](QDialog* d) {
                typeInto(d, "NrD", "7");
                // 19 September 2016, one day before the establishment. The other fields are filled
                // in so that the date is what stops the operation.
                setDate(d, "DataD", kEstablished.addDays(-1));
                typeInto(d, "Motiv", "mutare");
                pressMemoBut(d);
            });
            TErori::queueAnswer(MessageResult::OK);
            click("AddDispB");
            QCOMPARE(messages(), (QList<QPair<QString, QString>>{
                                     {"Adaugare Dispozitie", "\rNu puteti da o Dispozitie mai veche decat ultima!"}}));
            QCOMPARE(everything(), before);
        });
    }

    // The establishment names the first incomplete request, selects it and writes no decision;
    // the report number was remembered all the same.
    void establishmentStopsAtAnIncompleteRequest() {
        requestInPayment(10, "ANTON");
        folder().addRequest({.number = 14, .schoolYear = 2016, .status = RequestStatus::FaraDispozitie,
                             .pending = kPendingDecision, .declared = 2, .inPayment = 1, .surname = "POPA"});
        // Stored after number 14 and still named first, so the order of insertion does not decide.
        // Its two children are both counted, unlike those of number 14, and the aid of 0 is what
        // brings up the message about income.
        folder().addRequest({.number = 13, .schoolYear = 2016, .status = RequestStatus::FaraDispozitie,
                             .pending = kPendingDecision, .declared = 2, .inPayment = 2, .aid = 0,
                             .surname = "MARIN"});
        windows->whileOpen([&] {
            actWhenShown(&windows->addDispU, [](QDialog* d) {
                typeInto(d, "NrD", "5");
                setDate(d, "DataD", QDate(2016, 10, 3));
                typeInto(d, "RefNr", "12");
                pressMemoBut(d);
            });
            TErori::queueAnswer(MessageResult::OK);
            click("AddDispCB");
            QCOMPARE(messages(), (QList<QPair<QString, QString>>{
                                     {"Verificare cereri Fara Dispozitie",
                                      "\rProblema la Cererea nr.13 - MARIN ION:\rVenitul mediu depasteste plafonul "
                                      "legal!"}}));
            // ANTON has the lowest number and heads the list, so the window has moved the
            // selection to the request it complained about.
            QCOMPARE(current("CereriGrid", 4), QString("MARIN"));
            // The one establishment is that of request 10, written by the fixture.
            QCOMPARE(folder().count("Dispozitii WHERE TIPD = 'STABILIRE'"), 1);
            // Report number 12 was typed, and the setting holds 13, ready for the next report.
            QCOMPARE(PeekId(folder().settings(), "RefNr"), QString("13"));
        });
    }

    // The grant stops at a suspended child without attendance for the month and selects it.
    void grantStopsAtASuspendedChildWithoutAttendance() {
        const qint64 request = requestInPayment(12, "POPESCU");
        // There is no WHERE because the folder holds one request. The counters are brought in line
        // with the change below: one child still in payment, with 133 in aid.
        folder().db().execute("UPDATE Cereri SET STATUT = 'SUSPENDARE', NRBENEFP = 1, TAJUTORP = 133");
        folder().db().execute("UPDATE Benef SET STATUTB = 'SUSPENDAT' WHERE PRENUMEB = 'VLAD'");
        const QString before = everything();
        windows->whileOpen([&] {
            // Starts from the other child, so that finding VLAD selected afterwards can only come
            // from the operation.
            select("BenefGrid", 2, "ANA");
            actWhenShown(&windows->addDispU, [](QDialog* d) {
                typeInto(d, "NrD", "5");
                setDate(d, "DataD", QDate(2016, 11, 3));
                setDate(d, "StartData", QDate(2016, 10, 1));
                pressMemoBut(d);
            });
            TErori::queueAnswer(MessageResult::OK);
            click("AddDispCB");
            QCOMPARE(messages(), (QList<QPair<QString, QString>>{
                                     {"Adaugare Dispozitie de Acordare",
                                      "La cererea nr.12 - titular POPESCU ION\rbeneficiar POPESCU VLAD - "
                                      "SUSPENDAT,\rNU ati trecut prezenta in aceasta luna!"}}));
            QCOMPARE(current("BenefGrid", 2), QString("VLAD"));
            QCOMPARE(folder().count("Dispozitii WHERE TIPD = 'ACORDARE'"), 0);
            QCOMPARE(folder().counters(request).status, QString(RequestStatus::Suspendare));
        });
        // Compared after the window has closed, so closing it is shown to write nothing either.
        QCOMPARE(everything(), before);
    }

    // A monthly grant after which another request of the year got a decision cannot be withdrawn;
    // the window names and selects that request.
    void commonDecisionWithALaterOneIsKept() {
        const qint64 first = requestInPayment(10, "ANTON");
        const qint64 second = requestInPayment(12, "POPESCU");
        const qint64 grant = folder().addDecisionRow(first, DecisionKind::Acordare, 3, QDate(2016, 11, 3), 2, 266);
        // Carries the id of the first row, which ties the two rows into one common decision with
        // the same number and date.
        folder().addDecisionRow(second, DecisionKind::Acordare, 3, QDate(2016, 11, 3), 2, 266, grant);
        // Belongs to the second request alone. The grant is still the last decision of ANTON, so
        // it is the look at the other requests that stops the deletion.
        folder().addDecisionRow(second, DecisionKind::Suspendare, 4, QDate(2016, 11, 9));
        windows->whileOpen([&] {
            QCOMPARE(current("CereriGrid", 4), QString("ANTON"));
            // The question is answered with "Yes" first; the OK is for the refusal that follows
            // it.
            TErori::queueAnswer(MessageResult::Yes);
            TErori::queueAnswer(MessageResult::OK);
            click("DelDispB");
            QCOMPARE(messages(),
                     (QList<QPair<QString, QString>>{
                         {"Stergere Dispozitie", "\rDoriti sa stergeti Dispozitia de ACORDARE selectata?"},
                         {"Stergere Dispozitie Comuna", "La cererea nr.12 - POPESCU ION mai exista o dispozitie data "
                                                        "ulterior!"}}));
            QCOMPARE(current("CereriGrid", 4), QString("POPESCU"));
            QCOMPARE(folder().count("Dispozitii WHERE TIPD = 'ACORDARE'"), 2);
        });
    }

    // A request another workstation removed while the window showed it: the operation fails with
    // nothing written, says why, and the lists are read again.
    void operationOnARequestRemovedMeanwhileIsReported() {
        const qint64 request = requestInPayment(12, "POPESCU");
        requestInPayment(14, "ZAHARIA");
        windows->whileOpen([&] {
            // Removes the request's own row and leaves its children and its decision, so the
            // window still shows a request that is gone from the table.
            folder().db().execute("DELETE FROM Cereri WHERE IDCERERE = ?", {whole(request)});
            actWhenShown(&windows->addDisp, [](QDialog* d) {
                typeInto(d, "NrD", "7");
                // Today is later than the establishment, so the refusal of an older decision
                // cannot come up in place of the error.
                setDate(d, "DataD", QDate::currentDate());
                typeInto(d, "Motiv", "mutare");
                pressMemoBut(d);
            });
            TErori::queueAnswer(MessageResult::OK);
            click("AddDispB");
            const auto shown = messages();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].first, QString("Eroare"));
            // Only the beginning is compared, since the reason that follows depends on the
            // failure.
            QVERIFY(shown[0].second.startsWith("\rOperatia nu a fost efectuata, nu s-a modificat nimic.\r"));
            // The establishments of the two requests; the new decision was not stored.
            QCOMPARE(folder().count("Dispozitii"), 2);
            QCOMPARE(grid("CereriGrid")->model()->rowCount(), 1);
            QCOMPARE(current("CereriGrid", 4), QString("ZAHARIA"));
        });
    }

    // The child search jumps to the chosen child's request, with the search fields emptied.
    void childSearchJumpsToTheRequest() {
        requestInPayment(10, "ANTON");
        requestInPayment(12, "POPESCU");
        windows->whileOpen([&] {
            // Hides POPESCU, so the jump can succeed only if the filter is emptied as well.
            typeInto(evidente(), "NumeS", "ANT");
            QCOMPARE(grid("CereriGrid")->model()->rowCount(), 1);
            actWhenShown(&windows->findCopil, [](QDialog* d) {
                typeInto(d, "NumeS", "POP");
                // Both requests have a child named VLAD; the surname typed above is what singles
                // one out.
                typeInto(d, "PrenumeB", "VLAD");
                press(d, "MemoBut");
            });
            click("CopilFindB");
            QCOMPARE(fieldText(evidente(), "NumeS"), QString());
            QCOMPARE(grid("CereriGrid")->model()->rowCount(), 2);
            QCOMPARE(current("CereriGrid", 4), QString("POPESCU"));
            // The search filter works again afterwards.
            typeInto(evidente(), "NumeS", "ANT");
            QCOMPARE(grid("CereriGrid")->model()->rowCount(), 1);
        });
    }
};

// Supplies main() with the application object that widgets need. The include after it is required
// because a class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(RecordsWindowOperationsTest)
#include "RecordsWindowOperationsTest.moc"
