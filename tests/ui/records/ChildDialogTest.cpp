// The child dialog: its saving checks in order, the duplicate code message, cancelling, the
// kindergarten suggestions, the typed capitals and Enter moving through the fields.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "support/DialogTestHelpers.h"
#include "ui/records/TAddBenefF.h"

using namespace zarnic;
using namespace zarnic::testing;

namespace {

// Given to both the services and RunDialog, so requests and dialog agree on the year; the
// duplicate message spells out 2015.
const int kSchoolYear = 2015;
// Twelve digits go in and the helper completes them with a matching control digit. The two codes
// differ, so a duplicate arises only where a test reuses one.
const QString kCodeMaria = validCnp("615070712345");
const QString kCodeAna = validCnp("515010112345");

// Every field holds a value that passes the checks.
void fillValid(QWidget* d) {
    // Typed in small letters on purpose, as the dialog turns them into capitals.
    typeInto(d, "NumeB", "popescu");
    typeInto(d, "PrenumeB", "ana");
    typeInto(d, "CNPB", kCodeAna);
    typeInto(d, "Gradinita", "gradinita 1");
}

// Each case spoils fields that fillValid has filled, so a case lists just its faults. The position
// in this list is the caseIndex of the data row.
const std::vector<SavingCheck>& checkCases() {
    static const std::vector<SavingCheck> cases = {
        {"blank surname", [](QWidget* d) { typeInto(d, "NumeB", "   "); }, "Nu ati scris Numele!", "NumeB"},
        {"blank first name", [](QWidget* d) { typeInto(d, "PrenumeB", "   "); }, "Nu ati scris Prenumele!",
         "PrenumeB"},
        {"wrong control digit",
         [](QWidget* d) { typeInto(d, "CNPB", withWrongControlDigit(kCodeAna)); },
         "C.N.P. incorect!", "CNPB"},
        {"short code", [](QWidget* d) { typeInto(d, "CNPB", kCodeAna.left(12)); }, "C.N.P. incorect!", "CNPB"},
        {"empty code", [](QWidget* d) { child<QLineEdit>(d, "CNPB")->clear(); }, "C.N.P. incorect!", "CNPB"},
        {"blank kindergarten", [](QWidget* d) { typeInto(d, "Gradinita", "  "); }, "Nu ati scris Gradinita!",
         "Gradinita"},
        // Several faults: the first check in order is the one shown.
        {"surname before first name",
         [](QWidget* d) {
             // Both names are blank, and the surname must be the one reported.
             typeInto(d, "NumeB", " ");
             typeInto(d, "PrenumeB", " ");
         },
         "Nu ati scris Numele!", "NumeB"},
        {"first name before code",
         [](QWidget* d) {
             typeInto(d, "PrenumeB", " ");
             // clear empties the field outright, without going through typed keys.
             child<QLineEdit>(d, "CNPB")->clear();
         },
         "Nu ati scris Prenumele!", "PrenumeB"},
        {"code before kindergarten",
         [](QWidget* d) {
             child<QLineEdit>(d, "CNPB")->clear();
             typeInto(d, "Gradinita", " ");
         },
         "C.N.P. incorect!", "CNPB"},
    };
    // The three paired cases chain together and fix the full order: surname, first name, code,
    // kindergarten.
    return cases;
}

}  // namespace

// Each test gets a new dialog with cleared fields. Tests either drive it through runWith or work
// on it unopened, since typing, setFields and ClearFields do not need it shown.
class ChildDialogTest : public QObject {
    Q_OBJECT

private:
    // Must outlive the dialog, which is built on its session and erori; hence the declaration
    // order.
    std::unique_ptr<DialogServices> services;
    std::unique_ptr<TAddBenefF> dialog;

    RecordsFolder& folder() { return services->folder; }
    // Child and mode are parameters because some tests edit an existing child instead of adding
    // one.
    bool runWith(qint64 childId, bool addMode, const std::function<void(QDialog*)>& whileOpen) {
        return runDialog(dialog.get(), [&] { return dialog->RunDialog(kSchoolYear, childId, addMode); }, whileOpen);
    }

    // A live request of the school year with a child holding kCodeMaria.
    qint64 addMaria(const QString& requestStatus = RequestStatus::Acordare) {
        // Number and applicant name reappear in the duplicate message, so changing them here
        // changes the text expected there.
        const qint64 request =
            folder().addRequest({.number = 12, .status = requestStatus, .surname = "DOBRE", .firstName = "ION"});
        // Returns the child's id, not the request's; the editing test needs it.
        return folder().addChild(request, ChildStatus::InPlata, "DOBRE", "MARIA", kCodeMaria);
    }

private slots:
    void init() {
        services = std::make_unique<DialogServices>(kSchoolYear);
        dialog = std::make_unique<TAddBenefF>(services->session, services->erori);
        // Gives the fields their starting values and loads the kindergarten suggestions from the
        // folder as it is now. Records added later by a test need another call to appear in the
        // list.
        dialog->ClearFields();
    }

    void cleanup() {
        // The dialog goes first, while the session it was given still exists.
        dialog.reset();
        services.reset();
    }

    void savingChecks_data() { addSavingCheckRows(checkCases()); }

    void savingChecks() {
        QFETCH(int, caseIndex);
        // fillValid supplies the acceptable starting point; without it, empty fields would trip
        // earlier checks than the one tested.
        expectSavingRefused(
            checkCases()[caseIndex], [&](const auto& whileOpen) { return runWith(TAddBenefF::kNewChild, true, whileOpen); },
            fillValid);
    }

    void savedFieldsAreCleanedCapitals() {
        const bool saved = runWith(TAddBenefF::kNewChild, true, [&](QWidget* d) {
            // Outer spaces go and the rest becomes capitals, giving POP.
            typeInto(d, "NumeB", "  pop  ");
            // The quote turns into a space and the run of three spaces shrinks to one, giving A NA
            // MARIA.
            typeInto(d, "PrenumeB", "a\"na   maria ");  // one-letter parts are enough for a child
            typeInto(d, "CNPB", kCodeAna);
            typeInto(d, "Gradinita", " gradinita   nr. 2");
            pressMemoBut(d);
        });
        QVERIFY(saved);
        // Compares all four values at once, read after the dialog has closed.
        QCOMPARE(dialog->fields(), (ChildFields{"POP", "A NA MARIA", kCodeAna, "GRADINITA NR. 2"}));
    }

    void duplicateCodeIsRefusedWithItsOwner() {
        addMaria();
        // Queued before the dialog opens, because the message is raised while the save button is
        // being pressed inside the run.
        TErori::queueAnswer(MessageResult::OK);
        const bool saved = runWith(TAddBenefF::kNewChild, true, [&](QWidget* d) {
            fillValid(d);
            // Replaces the code typed by fillValid, leaving the duplicate as the one fault.
            typeInto(d, "CNPB", kCodeMaria);
            pressMemoBut(d);
            // After the message is answered the dialog stays open, so the code can be corrected.
            QVERIFY(d->isVisible());
        });
        QVERIFY(!saved);
        // Compares the complete list of calls, so a second message would fail too. The text names
        // the owner set up by addMaria: request 12 of DOBRE ION, child DOBRE MARIA.
        QCOMPARE(TErori::takeCalls(),
                 QList<TErori::Call>({{"Memorare Beneficiar",
                                       "\rAcest C.N.P. mai exista in anul scolar 2015,\rla Cererea nr.12 - DOBRE ION, "
                                       "copil DOBRE MARIA!",
                                       MessageKind::Error, MessageButton::OK}}));
    }

    void codeOfTheEditedChildOrOfATerminatedRequestIsAccepted() {
        const qint64 maria = addMaria();
        // The stored values are put in before the run, so saving presents Maria's own code
        // unchanged.
        dialog->setFields(*ReadChildFields(folder().db(), maria));
        // Passing her id in edit mode lets the duplicate check leave out her own record.
        QVERIFY(runWith(maria, false, [&](QWidget* d) { pressMemoBut(d); }));

        // The statement has no WHERE and changes every request, here the single one from addMaria.
        // Her child record stays, so the status of the request alone frees the code.
        folder().db().execute("UPDATE Cereri SET STATUT = 'INCETARE'");
        // Removes the values left from editing before a new child is entered.
        dialog->ClearFields();
        QVERIFY(runWith(TAddBenefF::kNewChild, true, [&](QWidget* d) {
            fillValid(d);
            typeInto(d, "CNPB", kCodeMaria);
            pressMemoBut(d);
        }));
        // Covers both runs, since the calls were not taken in between.
        QVERIFY(TErori::takeCalls().isEmpty());
    }

    void cancelReturnsFalse_data() { addCancelRows(); }

    void cancelReturnsFalse() {
        QFETCH(bool, escape);
        const bool saved = runWith(TAddBenefF::kNewChild, true, [&](QWidget* d) {
            fillValid(d);
            cancel(d, escape, "NumeB");
            // Checked before the run ends, so the closing comes from the cancelling itself.
            QVERIFY(!d->isVisible());
        });
        QVERIFY(!saved);
    }

    void kindergartenSuggestionsStartWithTheFirstAlphabetically() {
        // An older school year is included so that ZAMBET occurs in two years and must still be
        // listed once.
        const qint64 oldRequest = folder().addRequest({.schoolYear = 2014});
        folder().addChild(oldRequest, ChildStatus::InPlata, "A", "A", kCodeAna, "ZAMBET");
        const qint64 request = folder().addRequest({});
        folder().addChild(request, ChildStatus::InPlata, "B", "B", kCodeAna, "ALBINUTA");
        // A child without a kindergarten must not add an empty suggestion.
        folder().addChild(request, ChildStatus::InPlata, "C", "C", kCodeAna, "");
        folder().addChild(request, ChildStatus::InPlata, "D", "D", kCodeAna, "ZAMBET");

        // OTHER is no child's kindergarten, so it must vanish from both the text and the list when
        // the fields are cleared.
        dialog->setFields({"X", "Y", kCodeAna, "OTHER"});
        dialog->ClearFields();

        auto* list = child<QComboBox>(dialog.get(), "Gradinita");
        // Four children yield two entries: the blank is skipped and the repeated ZAMBET counts
        // once.
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(0), QString("ALBINUTA"));
        QCOMPARE(list->itemText(1), QString("ZAMBET"));
        QCOMPARE(list->currentText(), QString("ALBINUTA"));
        // Clearing leaves the kindergarten on the first suggestion and not blank, unlike the other
        // three fields.
        QCOMPARE(dialog->fields(), (ChildFields{"", "", "", "ALBINUTA"}));
    }

    void showsTheRequestAndTheMode() {
        QCOMPARE(dialog->windowTitle(), QString("Beneficiar"));
        // Set before opening, and the run must keep both texts.
        dialog->setRequest("12 / 14.09.2015", "DOBRE ION");
        runWith(TAddBenefF::kNewChild, true, [&](QWidget* d) {
            QCOMPARE(child<QLabel>(d, "Header")->text(), QString("Adaugare Beneficiar"));
            QCOMPARE(fieldText(d, "Cerere"), QString("12 / 14.09.2015"));
            QCOMPARE(fieldText(d, "Solicitant"), QString("DOBRE ION"));
            QVERIFY(child<QLineEdit>(d, "Cerere")->isReadOnly());
            QVERIFY(child<QLineEdit>(d, "Solicitant")->isReadOnly());
            QCOMPARE(d->focusWidget(), child<QWidget>(d, "NumeB"));
        });
        // This test adds no child, so 5 is just an id; the false mode is what selects the editing
        // header.
        runWith(5, false, [&](QWidget* d) {
            QCOMPARE(child<QLabel>(d, "Header")->text(), QString("Modificare Beneficiar"));
        });
    }

    void typedTextBecomesCapitalsWithinItsLimit() {
        // 7 + 40 = 47 letters are typed and 32 remain, the 7 of the name and 25 of the filler.
        typeInto(dialog.get(), "NumeB", "popescu" + QString(40, 'x'));
        QCOMPARE(fieldText(dialog.get(), "NumeB"), "POPESCU" + QString(25, 'X'));
        // The limit is longer here: 8 + 32 = 40 letters remain of the 48 typed.
        typeInto(dialog.get(), "Gradinita", "albinuta" + QString(40, 'y'));
        QCOMPARE(child<QComboBox>(dialog.get(), "Gradinita")->currentText(), "ALBINUTA" + QString(32, 'Y'));
    }

    void enterMovesToTheNextField() {
        runWith(TAddBenefF::kNewChild, true, [&](QWidget* d) {
            d->activateWindow();
            // Application focus exists only in an active window, and the key presses below depend
            // on it.
            QVERIFY(QTest::qWaitForWindowActive(d));
            const char* order[] = {"NumeB", "PrenumeB", "CNPB", "Gradinita"};
            child<QWidget>(d, order[0])->setFocus();
            // Starts at 1 because the first field was focused by hand; each Return must reach the
            // next name in the list.
            for (int i = 1; i < 4; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QWidget* focused = QApplication::focusWidget();
                // An editable list may pass the focus on to its own line edit.
                QWidget* expected = child<QWidget>(d, order[i]);
                QVERIFY(focused == expected || focused->parentWidget() == expected);
            }
            // Enter in the kindergarten list goes on to the buttons and saves nothing.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
            // The loop pressed Return and this step the keypad Enter, so both keys are covered.
            QCOMPARE(QApplication::focusWidget(), child<QWidget>(d, "MemoBut"));
            QVERIFY(d->isVisible());
        });
    }
};

// Creates the QApplication that the widgets need before the tests run.
QTEST_MAIN(ChildDialogTest)
#include "ChildDialogTest.moc"
