// The request dialog: its saving checks in order, the live computation, the prefill, and requests
// added and edited through it and then saved by the request operations.
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "core/records/DomainRules.h"
#include "core/records/RequestOperations.h"
#include "core/services/Counters.h"
#include "support/DialogTestHelpers.h"
#include "ui/records/TAddCerereF.h"

using namespace zarnic;
using namespace zarnic::testing;

namespace {

// The school year the dialog works in.
const int kSchoolYear = QDate::currentDate().year() - 1;
// The twelve digits go through validCnp, and the result has to pass the dialog's control digit
// check, since fillValid types this code and expects the request to be saved. The wrong digit case
// is derived from it too.
const QString kCnpPopa = validCnp("180010112345");
// A second person's code, for a request that clashes with the one from fillValid by number alone.
const QString kCnpDobre = validCnp("285050512345");

}  // namespace

// Drives the real dialog through its widgets and checks both halves of saving: the dialog checks
// and collects the fields, then AddRequest or EditRequest stores what dialog->fields() returns. A
// run that ends in true has therefore stored nothing yet, and tests that look at the tables make
// the second call themselves. Most starting values come from makeDialog, and fillValid gives the
// base that the cases then change.
class RequestDialogTest : public QObject {
    Q_OBJECT

private:
    // Holds the session, folder and message object the dialog is built on, so it has to be created
    // before the dialog and released after it.
    std::unique_ptr<DialogServices> services;
    // Declared after services so that members destroyed in reverse order also release the dialog
    // first. It outlives each run, which lets a test read fields() once the dialog has closed.
    std::unique_ptr<TAddCerereF> dialog;

    // The reference comes from services, so it must not be kept past cleanup().
    RecordsFolder& folder() { return services->folder; }
    RequestScope scope() { return folder().scope(kSchoolYear); }

    // The authority's locality ARAD, the income limit 660 and the voucher value given, as saved
    // in the administration dialog.
    void useAdministration(double voucherValue) {
        // Works on a copy of the saved data and writes it back, so the fields not set here keep
        // their values.
        AuthorityData data = services->session.authority();
        data.locality = "ARAD";
        // The county is given by its position in countiesInOrder(), not by its name. Looking the
        // position up keeps it right if the list changes.
        data.countyIndex = static_cast<int>(countiesInOrder().indexOf("ARAD"));
        data.incomeLimit = 660.0;
        data.voucherValue = voucherValue;
        services->session.saveAuthority(data);
    }

    void makeDialog() {
        // The administration data goes in before the dialog is built and cleared, because the
        // empty state shows values from it, such as the locality and county ARAD. The voucher
        // value goes back to 50 on each call.
        useAdministration(50.0);
        dialog = std::make_unique<TAddCerereF>(services->session, services->erori);
        dialog->ClearFields();
    }

    // Every field holds a value that passes the checks.
    static void fillValid(QWidget* d) {
        // With these values the average is 1500 / 4 = 375, below the limit of 660, and the aid is
        // 2 children x 50 = 100. LocS and JudS are not typed: they keep what ClearFields or the
        // prefill put there.
        typeInto(d, "NrC", "57");
        setDate(d, "DataC", QDate::currentDate());
        // The code is typed before the names because a known code prefills them. The names typed
        // afterwards replace the prefilled ones.
        typeInto(d, "CNPS", kCnpPopa);
        typeInto(d, "NumeS", "popa");
        typeInto(d, "PrenumeS", "ana maria");
        typeInto(d, "BISeria", "ar");
        typeInto(d, "BINr", "123456");
        typeInto(d, "StradaS", "morilor");
        typeInto(d, "StrNrS", "12");
        typeInto(d, "NrMembri", "4");
        typeInto(d, "NrBenef", "2");
        typeInto(d, "TVenit", "1500");
    }

    // Gives the key to RunDialog and runs whileOpen while the dialog is up. The result is true
    // when the dialog closed by saving; a callback that never presses MemoBut gets false.
    bool runWith(qint64 key, const std::function<void(QDialog*)>& whileOpen) {
        return runDialog(dialog.get(), [&] { return dialog->RunDialog(key); }, whileOpen);
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // requests or counters left by another.
    void init() {
        services = std::make_unique<DialogServices>(kSchoolYear);
        makeDialog();
    }

    void cleanup() {
        // The dialog goes first because it was built on objects inside services.
        dialog.reset();
        services.reset();
    }

    void savingChecks_data() { addSavingCheckRows(checkCases()); }

    void savingChecks() {
        // The row carries an index instead of the case itself, and checkCases() returns the same
        // static list in both functions, so the index still points at the same case here.
        QFETCH(int, caseIndex);
        expectSavingRefused(
            checkCases()[caseIndex], [&](const auto& whileOpen) { return runWith(TAddCerereF::kNewRequest, whileOpen); },
            fillValid);
    }

    void borderValuesPass_data() {
        QTest::addColumn<int>("caseIndex");
        for (int i = 0; i < int(passCases().size()); ++i) QTest::newRow(passCases()[i].name) << i;
    }

    void borderValuesPass() {
        QFETCH(int, caseIndex);
        QVERIFY(runWith(TAddCerereF::kNewRequest, [&](QWidget* d) {
            // The valid values go in first and the case then overrides one or two of them; the
            // other way round fillValid would wipe the border value out.
            fillValid(d);
            passCases()[caseIndex].set(d);
            pressMemoBut(d);
        }));
    }

    // "  po  " is six characters long but cleans to the two letters PO, so it is refused. Testing
    // the length before trimming would let it through.
    void namesAreCleanedBeforeTheyAreTested() {
        runWith(TAddCerereF::kNewRequest, [&](QWidget* d) {
            fillValid(d);
            typeInto(d, "NumeS", "  po  ");
            pressMemoBut(d);
            // A failing check inside the callback returns from the callback, not from the test
            // function, so the lines after the run are still executed.
            QCOMPARE(fieldText(d, "NumeS"), QString("PO"));
        });
        QCOMPARE(balloonText(), QString("Nume lipsa sau incorect!"));
    }

    void liveComputation_data() {
        // The members, children and income are typed as text, and the average and aid are compared
        // as the text shown, so the number of decimals counts too.
        QTest::addColumn<double>("voucher");
        QTest::addColumn<QString>("members");
        QTest::addColumn<QString>("children");
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("average");
        QTest::addColumn<QString>("aid");
        QTest::newRow("eligible") << 50.0 << "4" << "2" << "2000" << "500.00" << "100";
        // 1980 / 3 is exactly 660, the income limit, and still brings aid: 2 x 50 = 100. The next
        // row has 1981 / 3 = 660.33 and gets none.
        QTest::newRow("average at the ceiling") << 50.0 << "3" << "2" << "1980" << "660.00" << "100";
        QTest::newRow("average a ban over") << 50.0 << "3" << "1" << "1981" << "660.33" << "0";
        // The average of 100 is far below the limit, yet the aid is 0 because no member is left
        // besides the children. Saving such a family is still allowed, as the border case with
        // three of each shows.
        QTest::newRow("as many members as children") << 50.0 << "3" << "3" << "300" << "100.00" << "0";
        // Zero members must give an average of 0.00 instead of a division by zero.
        QTest::newRow("no members") << 50.0 << "0" << "1" << "300" << "0.00" << "0";
        // Priced at the whole-lei voucher value the request keeps, as it is stored.
        QTest::newRow("voucher with a fraction") << 50.25 << "3" << "1" << "300" << "100.00" << "50";
    }

    void liveComputation() {
        QFETCH(double, voucher);
        QFETCH(QString, members);
        QFETCH(QString, children);
        QFETCH(QString, income);
        QFETCH(QString, average);
        QFETCH(QString, aid);
        // Saved before the typing, since the results are worked out as the fields change. The
        // dialog is never opened here: the computation follows the fields, not the saving.
        useAdministration(voucher);
        typeInto(dialog.get(), "NrMembri", members);
        typeInto(dialog.get(), "NrBenef", children);
        typeInto(dialog.get(), "TVenit", income);
        QCOMPARE(fieldText(dialog.get(), "VenitM"), average);
        QCOMPARE(fieldText(dialog.get(), "TAjutor"), aid);
    }

    void emptyStateAndTypedCapitals() {
        SetCounter(folder().settings(), folder().db(), "NRC", 120000);
        // The remembered date is stored as a count of days from 30 December 1899, so the test
        // converts the date the same way.
        folder().settings().writeInteger("VAR", "DATAC", QDate(1899, 12, 30).daysTo(QDate(2016, 3, 4)));
        // Built again because the number and date offered are put in when the dialog is cleared,
        // and init() did that before these settings were written.
        makeDialog();
        QCOMPARE(fieldText(dialog.get(), "NrC"), QString("12"));
        QCOMPARE(child<QDateEdit>(dialog.get(), "DataC")->date(), QDate(2016, 3, 4));
        QCOMPARE(child<QComboBox>(dialog.get(), "LocS")->currentText(), QString("ARAD"));
        QCOMPARE(child<QComboBox>(dialog.get(), "JudS")->currentText(), QString("ARAD"));
        QCOMPARE(child<QComboBox>(dialog.get(), "BITip")->currentText(), QString("C.I."));
        QCOMPARE(fieldText(dialog.get(), "NrMembri"), QString("0"));
        // The capitals appear while typing, with no saving involved.
        typeInto(dialog.get(), "NumeS", "popescu");
        QCOMPARE(fieldText(dialog.get(), "NumeS"), QString("POPESCU"));

        // A remembered date before 2016 is stale.
        folder().settings().writeInteger("VAR", "DATAC", QDate(1899, 12, 30).daysTo(QDate(2015, 12, 31)));
        // 31 December 2015 is the last day that counts as stale, so today is offered instead.
        makeDialog();
        QCOMPARE(child<QDateEdit>(dialog.get(), "DataC")->date(), QDate::currentDate());
    }

    void requestDateIsTypedStraightThrough() {
        runWith(TAddCerereF::kNewRequest, [&](QWidget* d) {
            // Eight digits without separators, read as day, month and year: 4 March 2016. After
            // the last digit the focus is expected on the next field, CNPS. Nothing is saved, so
            // it does not matter that this date lies before the school year.
            typeDate(d, "DataC", "04032016");
            QCOMPARE(dateIn(d, "DataC"), QDate(2016, 3, 4));
            QCOMPARE(QApplication::focusWidget(), child<QWidget>(d, "CNPS"));
        });
    }

    void enterMovesToTheNextField() {
        runWith(TAddCerereF::kNewRequest, [&](QWidget* d) {
            d->activateWindow();
            // Keyboard focus is given to a widget only in an active window, so without this wait
            // focusWidget() could be null and the test would depend on timing.
            QVERIFY(QTest::qWaitForWindowActive(d));
            QLineEdit* surname = child<QLineEdit>(d, "NumeS");
            surname->setFocus();
            QTest::keyClick(surname, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), child<QWidget>(d, "PrenumeS"));
            // Return normally triggers a QDialog's default button, so the dialog must also be
            // shown to be still open.
            QVERIFY(d->isVisible());
        });
    }

    void requestAddedThroughTheDialog() {
        const bool saved = runWith(TAddCerereF::kNewRequest, [&](QWidget* d) {
            fillValid(d);
            pressMemoBut(d);
        });
        QVERIFY(saved);
        // Stores the request with the voucher value given here; the returned id finds the row
        // again. The indexes of r below follow the order of the SELECT list.
        const qint64 id = AddRequest(scope(), dialog->fields(), 50);

        const auto rows = folder().rows("SELECT NRC, NUMES, PRENUMES, CNPS, STRADAS, LOCS, JUDS, NRMEMBRI, NRBENEF, "
                                        "TVENIT, VENITM, TAJUTOR, STATUT, DISPSUSP FROM Cereri WHERE IDCERERE = ?",
                                        {whole(id)});
        QCOMPARE(rows.size(), std::size_t(1));
        const auto& r = rows[0];
        QCOMPARE(r[0].integer, std::int64_t(57));
        QCOMPARE(r[1].text, std::string("POPA"));
        QCOMPARE(r[2].text, std::string("ANA MARIA"));
        QCOMPARE(QString::fromStdString(r[3].text), kCnpPopa);
        QCOMPARE(r[4].text, std::string("MORILOR"));
        QCOMPARE(r[5].text, std::string("ARAD"));
        QCOMPARE(r[6].text, std::string("ARAD"));
        QCOMPARE(r[7].integer, std::int64_t(4));
        QCOMPARE(r[8].integer, std::int64_t(2));
        QCOMPARE(r[9].integer, std::int64_t(1500));
        // 1500 / 4 = 375, and the aid on the next line is 2 x 50 = 100.
        QCOMPARE(r[10].real, 375.0);
        QCOMPARE(r[11].integer, std::int64_t(100));
        QCOMPARE(r[12].text, std::string("FARA DISPOZITIE"));
        QCOMPARE(r[13].text, std::string("X"));

        // The next request suggests the number after the one saved, and its date.
        dialog->ClearFields();
        // The counter stood at 1 before, so 58 shows that it follows the number actually saved, 57
        // + 1, and does not just step up by one.
        QCOMPARE(fieldText(dialog.get(), "NrC"), QString("58"));
        QCOMPARE(child<QDateEdit>(dialog.get(), "DataC")->date(), QDate::currentDate());
        // Streets already entered are suggested.
        QCOMPARE(child<QComboBox>(dialog.get(), "StradaS")->findText("MORILOR"), 0);
    }

    // A number is refused when its column cannot hold it, the average income computed from the
    // total among them: the dialog stays open on the field to correct.
    void numbersTheirColumnsCannotHoldAreRefused_data() {
        QTest::addColumn<QString>("members");
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("message");
        // The ending shared by the rows; each puts its own computed average in front, such as
        // 30000000 / 2 = 15000000.00.
        const QString largestAverage = " nu incape in tabela Cereri, coloana VENITM: cel mult 9999999.99! "
                                       "Corectati valorile introduse.";
        QTest::newRow("30000000 lei for 2 members") << "2" << "30000000" << "Venit mediu/membru 15000000.00" + largestAverage;
        QTest::newRow("an average a leu over") << "2" << "20000002" << "Venit mediu/membru 10000001.00" + largestAverage;
        // 9999999999 / 99 = 101010101. The total itself needs more than 32 bits, so a narrower
        // integer anywhere on the way would change the average in the message.
        QTest::newRow("the largest income for the most members")
            << "99" << "9999999999" << "Venit mediu/membru 101010101.00" + largestAverage;
    }

    void numbersTheirColumnsCannotHoldAreRefused() {
        QFETCH(QString, members);
        QFETCH(QString, income);
        QFETCH(QString, message);
        // The name is empty because the data row already has one. The message speaks of the
        // average, but the field to correct is TVenit, since the average is computed. With the two
        // children from fillValid, 2 members still pass the family check, so the size of the
        // average is what gets refused.
        const SavingCheck tooLarge{"", [&](QWidget* d) {
                                       typeInto(d, "NrMembri", members);
                                       typeInto(d, "TVenit", income);
                                   },
                                   message, "TVenit"};
        expectSavingRefused(
            tooLarge, [&](const auto& whileOpen) { return runWith(TAddCerereF::kNewRequest, whileOpen); }, fillValid);
    }

    void theLargestAverageItsColumnHoldsIsSaved() {
        QVERIFY(runWith(TAddCerereF::kNewRequest, [&](QWidget* d) {
            fillValid(d);
            typeInto(d, "NrMembri", "2");
            // 19999999 / 2 = 9999999.5, which fits under 9999999.99; one leu more would give
            // 10000000.00 and be refused.
            typeInto(d, "TVenit", "19999999");
            pressMemoBut(d);
        }));
        const qint64 id = AddRequest(scope(), dialog->fields(), 50);
        QCOMPARE(folder().rows("SELECT VENITM FROM Cereri WHERE IDCERERE = ?", {whole(id)}).at(0)[0].real, 9999999.5);
    }

    // The number counter moves with the request stored, not with the dialog closed.
    void aRequestTheTablesRefuseMovesNoCounter() {
        QVERIFY(runWith(TAddCerereF::kNewRequest, [&](QWidget* d) {
            fillValid(d);
            pressMemoBut(d);
        }));
        // Another workstation stores a request under the same number meanwhile.
        folder().addRequest(RequestRow{.number = 57, .schoolYear = kSchoolYear, .surname = "DOBRE"});
        // The dialog checked the number while it was still free, so the clash can show up only
        // when the request is stored, and AddRequest has to throw.
        QVERIFY_THROWS_EXCEPTION(std::exception, AddRequest(scope(), dialog->fields(), 50));
        QCOMPARE(PeekId(folder().settings(), "NRC"), QString("1"));
        // The single row left is the other workstation's; the refused request left none behind.
        QCOMPARE(folder().rows("SELECT NUMES FROM Cereri").size(), std::size_t(1));
    }

    void cancelledDialogMovesNoCounter() {
        // The fields are filled but MemoBut is never pressed, so the run ends without saving.
        QVERIFY(!runWith(TAddCerereF::kNewRequest, [&](QWidget* d) { fillValid(d); }));
        QCOMPARE(PeekId(folder().settings(), "NRC"), QString("1"));
    }

    void requestEditedThroughTheDialog() {
        // The average and aid are left unset, so the 100 seen in the dialog later must come from
        // its own computation, 2 x 50.
        RequestFields original;
        original.number = 5;
        original.date = QDate(kSchoolYear, 9, 15);
        original.cnp = kCnpPopa;
        original.surname = "POPA";
        original.firstName = "ANA";
        original.locality = "ARAD";
        original.county = "ARAD";
        original.members = 4;
        original.declaredChildren = 2;
        original.totalIncome = 1500;
        const qint64 id = AddRequest(scope(), original, 50);
        // Written directly so that the row has a NRBENEFP of 2 before the edit. The TAJUTORP
        // expected at the end is worked out from it: 2 x 60 = 120.
        folder().db().execute("UPDATE Cereri SET NRBENEFP = 2 WHERE IDCERERE = ?", {whole(id)});
        // Read after AddRequest, which may move the counter itself, so that the later comparison
        // covers the edit alone.
        const QString nextNumber = PeekId(folder().settings(), "NRC");

        dialog->FillRequestDialog(*ReadRequestFields(folder().db(), id), true);
        // Queued before the run because the warning comes up while the callback is still pressing
        // MemoBut.
        TErori::queueAnswer(MessageResult::OK);
        // Passing the id of a stored request in place of kNewRequest makes the run an edit, which
        // the header text confirms.
        const bool saved = runWith(id, [&](QWidget* d) {
            QCOMPARE(child<QLabel>(d, "Header")->text(), QString("Modificare Cerere"));
            QCOMPARE(fieldText(d, "TAjutor"), QString("100"));  // recomputed before showing
            typeInto(d, "NumeS", "ionescu");
            typeInto(d, "TVenit", "9000");  // over the ceiling: no aid any more
            pressMemoBut(d);
        });
        QVERIFY(saved);
        QCOMPARE(TErori::takeCalls(),
                 QList<TErori::Call>({{"Modificare cerere", "\rVa trebui sa dati Dispozitie de incetare!",
                                       MessageKind::Warning, MessageButton::OK}}));
        // 60 differs from the session's 50 on purpose of the check: VALTIC and TAJUTORP must
        // follow the value passed here.
        EditRequest(scope(), id, dialog->fields(), 60);
        // Editing moves no number counter.
        QCOMPARE(PeekId(folder().settings(), "NRC"), nextNumber);
        const auto r = folder().rows("SELECT NUMES, TVENIT, VENITM, TAJUTOR, TAJUTORP, VALTIC, NRC FROM Cereri").at(0);
        QCOMPARE(r[0].text, std::string("IONESCU"));
        QCOMPARE(r[1].integer, std::int64_t(9000));
        // 9000 / 4 = 2250 is over the limit of 660, so TAJUTOR is 0, while TAJUTORP keeps its own
        // count of 2 children and becomes 120.
        QCOMPARE(r[2].real, 2250.0);
        QCOMPARE(r[3].integer, std::int64_t(0));
        QCOMPARE(r[4].integer, std::int64_t(120));
        QCOMPARE(r[5].integer, std::int64_t(60));
        QCOMPARE(r[6].integer, std::int64_t(5));
    }

    void prefillFromTheMostRecentRequestWithTheCode() {
        // Stored under the previous school year, so the prefill has to search beyond the year the
        // dialog works in. The locality and county differ from the administration's ARAD, which
        // shows that they are copied over the starting values.
        RequestFields earlier;
        earlier.number = 3;
        earlier.date = QDate(kSchoolYear - 1, 9, 1);
        earlier.cnp = kCnpPopa;
        earlier.surname = "POPA";
        earlier.firstName = "ANA";
        earlier.street = "MORILOR";
        earlier.locality = "LIPOVA";
        earlier.county = "TIMIS";
        earlier.members = 5;
        earlier.declaredChildren = 2;
        earlier.totalIncome = 2000;
        earlier.averageIncome = 400;
        earlier.aid = 90;  // stored with last year's voucher value of 45
        AddRequest(folder().scope(kSchoolYear - 1), earlier, 45);

        QVERIFY(runWith(TAddCerereF::kNewRequest, [&](QWidget* d) {
            // Typed before the code, so a prefill that copied the number would replace the 7 with
            // 3.
            typeInto(d, "NrC", "7");
            // Completing the code is what sets off the prefill; no button is pressed.
            typeInto(d, "CNPS", kCnpPopa);
            QCOMPARE(fieldText(d, "NumeS"), QString("POPA"));
            QCOMPARE(child<QComboBox>(d, "StradaS")->currentText(), QString("MORILOR"));
            QCOMPARE(child<QComboBox>(d, "LocS")->currentText(), QString("LIPOVA"));
            QCOMPARE(child<QComboBox>(d, "JudS")->currentText(), QString("TIMIS"));
            QCOMPARE(fieldText(d, "NrMembri"), QString("5"));
            QCOMPARE(fieldText(d, "NrC"), QString("7"));  // number and date are not copied
            // The aid is the children at this year's voucher value of 50, not the stored 90.
            QCOMPARE(fieldText(d, "VenitM"), QString("400.00"));
            QCOMPARE(fieldText(d, "TAjutor"), QString("100"));
            pressMemoBut(d);
        }));
        // Saved as it was prefilled: the aid agrees with the voucher value the request gets.
        const qint64 request = AddRequest(scope(), dialog->fields(), 50);
        QCOMPARE(folder().counters(request).aid, qint64(100));
    }

    void duplicateNumberIsRefused() {
        RequestFields other;
        // The same number as in fillValid but another person's code, so the number is the one
        // thing that clashes.
        other.number = 57;
        other.cnp = kCnpDobre;
        other.surname = "DOBRE";
        other.firstName = "ION";
        AddRequest(scope(), other, 50);
        TErori::queueAnswer(MessageResult::OK);
        QVERIFY(!runWith(TAddCerereF::kNewRequest, [&](QWidget* d) {
            fillValid(d);
            pressMemoBut(d);
            // After the error is answered the dialog must stay open with the number still to be
            // corrected.
            QVERIFY(d->isVisible());
        }));
        QCOMPARE(TErori::takeCalls(),
                 QList<TErori::Call>({{"Memorare Cerere",
                                       "\rCererea nr.57/" + QString::number(kSchoolYear) + " mai exista la DOBRE ION!",
                                       MessageKind::Error, MessageButton::OK}}));
    }

    void duplicateCodeAsksBeforeSaving_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saved");
        // The answer decides the result: Da lets the run end in true, Nu leaves the request
        // unsaved and the run ends in false.
        QTest::newRow("Da") << MessageResult::Yes << true;
        QTest::newRow("Nu") << MessageResult::No << false;
    }

    void duplicateCodeAsksBeforeSaving() {
        QFETCH(int, answer);
        QFETCH(bool, saved);
        RequestFields other;
        // Any number other than fillValid's 57 would do; with 57 the duplicate number would be
        // refused as an error instead of asking this question.
        other.number = 9;
        other.cnp = kCnpPopa;
        other.surname = "POPA";
        // Differs from the first name typed in the dialog, so the ION in the message shows that it
        // names the stored request.
        other.firstName = "ION";
        other.locality = "ARAD";  // the prefill copies it when the code is typed
        AddRequest(scope(), other, 50);
        TErori::queueAnswer(answer);
        QCOMPARE(runWith(TAddCerereF::kNewRequest, [&](QWidget* d) {
                     fillValid(d);
                     pressMemoBut(d);
                 }),
                 saved);
        QCOMPARE(TErori::takeCalls(),
                 QList<TErori::Call>({{"Memorare Cerere",
                                       "\rAcest CNP mai exista la cererea nr.9/" + QString::number(kSchoolYear) +
                                           " - POPA ION!\rO memoram totusi?",
                                       MessageKind::Warning, MessageButton::Da | MessageButton::Nu}}));
    }

private:
    // A value at the edge of what a check lets through.
    struct BorderCase {
        // Becomes the name of the data row.
        const char* name;
        // Applied on top of the values from fillValid, so it sets just the fields the case is
        // about.
        std::function<void(QWidget*)> set;
    };

    static const std::vector<SavingCheck>& checkCases() {
        // Built on first use and kept until the program ends, so indexes and references to the
        // cases stay valid. The refused dates lie one day outside those in passCases(), which pins
        // each limit from both sides.
        static const std::vector<SavingCheck> cases = {
            {"no number", [](QWidget* d) { typeInto(d, "NrC", "0"); }, "Nu ati scris Numarul cererii!", "NrC"},
            {"four days ahead",
             [](QWidget* d) { setDate(d, "DataC", QDate::currentDate().addDays(4)); },
             "Data Cererii este incorecta!", "DataC"},
            {"before the school year",
             [](QWidget* d) { setDate(d, "DataC", QDate(kSchoolYear - 1, 12, 31)); },
             "Data Cererii este incorecta!", "DataC"},
            {"two-letter surname", [](QWidget* d) { typeInto(d, "NumeS", "PO"); }, "Nume lipsa sau incorect!",
             "NumeS"},
            {"blank first name", [](QWidget* d) { typeInto(d, "PrenumeS", "   "); }, "Prenume lipsa sau incorect!",
             "PrenumeS"},
            {"wrong control digit",
             [](QWidget* d) { typeInto(d, "CNPS", withWrongControlDigit(kCnpPopa)); },
             "C.N.P. incorect!", "CNPS"},
            {"empty code", [](QWidget* d) { child<QLineEdit>(d, "CNPS")->clear(); }, "C.N.P. incorect!", "CNPS"},
            {"no locality", [](QWidget* d) { typeInto(d, "LocS", "  "); }, "Lipseste Localitatea!", "LocS"},
            {"one member", [](QWidget* d) { typeInto(d, "NrMembri", "1"); }, "Numarul membrilor este incorect!",
             "NrMembri"},
            {"no children", [](QWidget* d) { typeInto(d, "NrBenef", "0"); },
             "Numarul Beneficiarilor este incorect!", "NrBenef"},
            {"fewer members than children",
             [](QWidget* d) {
                 // Two members are enough for the member count check, so it is the comparison with
                 // 3 children that brings up this message.
                 typeInto(d, "NrMembri", "2");
                 typeInto(d, "NrBenef", "3");
             },
             "Familia nu poate avea mai putini membri decat copii beneficiari!", "NrMembri"},
            // Several faults: the first check in order is the one shown.
            {"surname before code",
             [](QWidget* d) {
                 // Both fields are wrong, and the surname's message is expected, which fixes the
                 // order of the two checks.
                 typeInto(d, "NumeS", "X");
                 child<QLineEdit>(d, "CNPS")->clear();
             },
             "Nume lipsa sau incorect!", "NumeS"},
        };
        return cases;
    }

    static const std::vector<BorderCase>& passCases() {
        static const std::vector<BorderCase> cases = {
            {"three days ahead",
             [](QWidget* d) { setDate(d, "DataC", QDate::currentDate().addDays(3)); }},
            {"first day of the school year",
             [](QWidget* d) { setDate(d, "DataC", QDate(kSchoolYear, 1, 1)); }},
            {"three members three children",
             [](QWidget* d) {
                 typeInto(d, "NrMembri", "3");
                 typeInto(d, "NrBenef", "3");
             }},
        };
        return cases;
    }
};

// Creates the QApplication the widgets need and runs the slots. The .moc file is included below
// because the class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(RequestDialogTest)
#include "RequestDialogTest.moc"
