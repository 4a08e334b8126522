// The child dialog: its saving checks in order, the duplicate code message, cancelling, the
// kindergarten suggestions, the typed capitals and Enter moving through the fields.
#include <functional>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "DialogTestHelpers.h"
#include "RecordsFixture.h"
#include "records/TAddBenefF.h"
#include "startup/BalloonHint.h"
#include "startup/TErori.h"

using namespace zarnic;
using zarnic::testing::child;
using zarnic::testing::RecordsFolder;
using zarnic::testing::RequestRow;
using zarnic::testing::typeInto;
using zarnic::testing::validCnp;

namespace {

// Both codes go through validCnp, which adds the control digit. For 515010112345 the weighted sum
// is 169, and 169 % 11 = 4, so Ana's code is 5150101123454.
const int kSchoolYear = 2015;
const QString kCodeMaria = validCnp("615070712345");
const QString kCodeAna = validCnp("515010112345");

QString text(QWidget* dialog, const char* name) { return child<QLineEdit>(dialog, name)->text(); }

// Gives an empty string when no balloon is up, so a check that showed nothing fails as a readable
// text mismatch instead of a null dereference.
QString balloonText() {
    BalloonHint* balloon = BalloonHint::current();
    return balloon ? balloon->findChild<QLabel*>("BalloonText")->text() : QString();
}

// Names the control the balloon points at. For the kindergarten this is the combo box itself, not
// the line edit inside it.
QString balloonField() {
    BalloonHint* balloon = BalloonHint::current();
    return balloon && balloon->control() ? balloon->control()->objectName() : QString();
}

void pressMemoreaza(QWidget* d) { QTest::mouseClick(child<QPushButton>(d, "MemoBut"), Qt::LeftButton); }

// Every field holds a value that passes the checks.
void fillValid(QWidget* d) {
    // Names are typed in small letters on purpose, since the dialog turns them into capitals. The
    // tests start from this state and then damage or replace single fields.
    typeInto(d, "NumeB", "popescu");
    typeInto(d, "PrenumeB", "ana");
    typeInto(d, "CNPB", kCodeAna);
    typeInto(d, "Gradinita", "gradinita 1");
}

// One refused save: spoil runs after fillValid and damages one or more fields, and message and
// field are what the balloon must then show and point at.
struct Case {
    const char* name;
    std::function<void(QWidget*)> spoil;
    QString message;
    QString field;
};

// The list is built once and lives until the program ends, so savingChecks_data and savingChecks
// see the same order and can share a plain index. The last three cases fix the order of the
// checks: surname, first name, code, kindergarten.
const std::vector<Case>& checkCases() {
    static const std::vector<Case> cases = {
        {"blank surname", [](QWidget* d) { typeInto(d, "NumeB", "   "); }, "Nu ati scris Numele!", "NumeB"},
        {"blank first name", [](QWidget* d) { typeInto(d, "PrenumeB", "   "); }, "Nu ati scris Prenumele!",
         "PrenumeB"},
        {"wrong control digit",
         [](QWidget* d) {
             QString wrong = kCodeAna;
             // Moves the last digit on by one, with 9 wrapping to 0, so the code keeps its 13
             // digits and only the control digit is wrong: 5150101123454 becomes 5150101123455.
             wrong[12] = QChar('0' + (wrong[12].digitValue() + 1) % 10);
             typeInto(d, "CNPB", wrong);
         },
         "C.N.P. incorect!", "CNPB"},
        {"short code", [](QWidget* d) { typeInto(d, "CNPB", kCodeAna.left(12)); }, "C.N.P. incorect!", "CNPB"},
        {"empty code", [](QWidget* d) { child<QLineEdit>(d, "CNPB")->clear(); }, "C.N.P. incorect!", "CNPB"},
        {"blank kindergarten", [](QWidget* d) { typeInto(d, "Gradinita", "  "); }, "Nu ati scris Gradinita!",
         "Gradinita"},
        // Several faults: the first check in order is the one shown.
        {"surname before first name",
         [](QWidget* d) {
             typeInto(d, "NumeB", " ");
             typeInto(d, "PrenumeB", " ");
         },
         "Nu ati scris Numele!", "NumeB"},
        {"first name before code",
         [](QWidget* d) {
             typeInto(d, "PrenumeB", " ");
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
    return cases;
}

}  // namespace

// Each test gets a fresh data folder and a fresh dialog from init. Tests that need the dialog open
// go through runWith, which plays the user's part from inside the dialog's modal loop and hands
// back whether it was saved.
class ChildDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RecordsFolder> folder;
    std::unique_ptr<TErori> erori;
    ProgramContext context;
    std::unique_ptr<TAddBenefF> dialog;

    // Runs the dialog; `whileOpen` acts on it once it shows, and must close it.
    bool runWith(qint64 childId, bool addMode, const std::function<void(QWidget*)>& whileOpen) {
        bool acted = false;
        QTimer::singleShot(0, dialog.get(), [&] {
            whileOpen(dialog.get());
            acted = true;
            // A failed QVERIFY inside whileOpen returns only from that lambda. Without this reject
            // the dialog would then stay open and the test would hang.
            if (dialog->isVisible()) dialog->reject();
        });
        const bool saved = dialog->RunDialog(kSchoolYear, childId, addMode);
        // Ending the process here also matters because the timer's lambda refers to locals of this
        // call, which must not be used after it returns.
        if (!acted) qFatal("the dialog never showed");
        return saved;
    }

    // A live request of the school year with a child holding kCodeMaria.
    qint64 addMaria(const QString& requestStatus = RequestStatus::Acordare) {
        RequestRow r;
        r.number = 12;
        r.surname = "DOBRE";
        r.firstName = "ION";
        r.status = requestStatus;
        return folder->addChild(folder->addRequest(r), ChildStatus::InPlata, "DOBRE", "MARIA", kCodeMaria);
    }

private slots:
    // The order matters: the context needs the folder and the message object, and the dialog is
    // built from the filled context. Cleared answers keep one test's queue from reaching the next.
    void init() {
        folder = std::make_unique<RecordsFolder>();
        erori = std::make_unique<TErori>();
        TErori::clearAnswers();
        context.settings = &folder->settings();
        context.db = &folder->db();
        context.erori = erori.get();
        context.schoolYear = kSchoolYear;
        dialog = std::make_unique<TAddBenefF>(context);
        // Also fills the kindergarten list from the data folder, so a test that adds children
        // later has to call it again to see them.
        dialog->ClearFields();
    }

    // The balloon goes first because it refers to a control of the dialog. Deleting is harmless
    // when current() gives null.
    void cleanup() {
        delete BalloonHint::current();
        dialog.reset();
        TErori::clearAnswers();
    }

    void savingChecks_data() {
        QTest::addColumn<int>("caseIndex");
        // Only the index travels through the test table, so Case needs no registration as a Qt
        // meta type.
        for (int i = 0; i < int(checkCases().size()); ++i) QTest::newRow(checkCases()[i].name) << i;
    }

    void savingChecks() {
        QFETCH(int, caseIndex);
        const Case& c = checkCases()[caseIndex];
        const bool saved = runWith(TAddBenefF::kNewChild, true, [&](QWidget* d) {
            fillValid(d);
            c.spoil(d);
            pressMemoreaza(d);
            // A refused save must leave the dialog open. runWith then rejects it, which is why
            // saved is false below.
            QVERIFY(d->isVisible());
        });
        QVERIFY(!saved);
        // The balloon is read after the dialog has closed, so it must outlive the closing; cleanup
        // removes it.
        QCOMPARE(balloonText(), c.message);
        QCOMPARE(balloonField(), c.field);
        // These faults are reported by balloon alone; a message box would have left a recorded
        // call.
        QVERIFY(TErori::takeCalls().isEmpty());
    }

    // Outer blanks go, a double quote counts as a blank and runs of blanks shrink to one, so the
    // first name typed as a"na, three blanks and maria is stored as A NA MARIA.
    void savedFieldsAreCleanedCapitals() {
        const bool saved = runWith(TAddBenefF::kNewChild, true, [&](QWidget* d) {
            typeInto(d, "NumeB", "  pop  ");
            typeInto(d, "PrenumeB", "a\"na   maria ");  // one-letter parts are enough for a child
            typeInto(d, "CNPB", kCodeAna);
            typeInto(d, "Gradinita", " gradinita   nr. 2");
            pressMemoreaza(d);
        });
        QVERIFY(saved);
        QCOMPARE(dialog->fields(), (ChildFields{"POP", "A NA MARIA", kCodeAna, "GRADINITA NR. 2"}));
    }

    void duplicateCodeIsRefusedWithItsOwner() {
        addMaria();
        // Queued before the dialog opens, so that the error box raised by the save finds its
        // answer waiting.
        TErori::queueAnswer(MessageResult::OK);
        const bool saved = runWith(TAddBenefF::kNewChild, true, [&](QWidget* d) {
            fillValid(d);
            // typeInto selects the old text first, so Maria's code replaces Ana's and the
            // duplicate is the only fault left.
            typeInto(d, "CNPB", kCodeMaria);
            pressMemoreaza(d);
            QVERIFY(d->isVisible());
        });
        QVERIFY(!saved);
        QCOMPARE(TErori::takeCalls(),
                 QList<TErori::Call>({{"Memorare Beneficiar",
                                       "\rAcest C.N.P. mai exista in anul scolar 2015,\rla Cererea nr.12 - DOBRE ION, "
                                       "copil DOBRE MARIA!",
                                       MessageKind::Error, MessageButton::OK}}));
    }

    // Two exceptions to the duplicate rule: a child does not clash with its own row when edited,
    // and a code held only by a request with status INCETARE is free for a new child.
    void codeOfTheEditedChildOrOfATerminatedRequestIsAccepted() {
        const qint64 maria = addMaria();
        dialog->setFields(*ReadChildFields(folder->db(), maria));
        QVERIFY(runWith(maria, false, [&](QWidget* d) { pressMemoreaza(d); }));

        // The update has no WHERE because Maria's request is the only one in this folder.
        folder->db().execute("UPDATE Cereri SET STATUT = 'INCETARE'");
        dialog->ClearFields();
        QVERIFY(runWith(TAddBenefF::kNewChild, true, [&](QWidget* d) {
            fillValid(d);
            typeInto(d, "CNPB", kCodeMaria);
            pressMemoreaza(d);
        }));
        QVERIFY(TErori::takeCalls().isEmpty());
    }

    void cancelReturnsFalse_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("Renunt") << false;
    }

    void cancelReturnsFalse() {
        QFETCH(bool, escape);
        const bool saved = runWith(TAddBenefF::kNewChild, true, [&](QWidget* d) {
            fillValid(d);
            // The key goes to the surname field, not to the dialog, so this also shows that the
            // field lets Escape through.
            if (escape)
                QTest::keyClick(child<QLineEdit>(d, "NumeB"), Qt::Key_Escape);
            else
                QTest::mouseClick(child<QPushButton>(d, "CloseBut"), Qt::LeftButton);
            // Must be checked while still inside the lambda: runWith rejects a dialog that is left
            // open, so the false result alone would not prove that the key or button closed it.
            QVERIFY(!d->isVisible());
        });
        QVERIFY(!saved);
    }

    // ZAMBET is stored first and again in a later request, and one child has a blank kindergarten.
    // The list must hold two names, each once, in alphabetical order and without the blank.
    void kindergartenSuggestionsStartWithTheFirstAlphabetically() {
        RequestRow earlier;
        earlier.schoolYear = 2014;
        const qint64 oldRequest = folder->addRequest(earlier);
        folder->addChild(oldRequest, ChildStatus::InPlata, "A", "A", kCodeAna, "ZAMBET");
        const qint64 request = folder->addRequest({});
        folder->addChild(request, ChildStatus::InPlata, "B", "B", kCodeAna, "ALBINUTA");
        folder->addChild(request, ChildStatus::InPlata, "C", "C", kCodeAna, "");
        folder->addChild(request, ChildStatus::InPlata, "D", "D", kCodeAna, "ZAMBET");

        // OTHER belongs to no stored child, so it must be gone after ClearFields, which puts the
        // first suggestion in the field rather than leaving it empty.
        dialog->setFields({"X", "Y", kCodeAna, "OTHER"});
        dialog->ClearFields();

        auto* list = child<QComboBox>(dialog.get(), "Gradinita");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(0), QString("ALBINUTA"));
        QCOMPARE(list->itemText(1), QString("ZAMBET"));
        QCOMPARE(list->currentText(), QString("ALBINUTA"));
        QCOMPARE(dialog->fields(), (ChildFields{"", "", "", "ALBINUTA"}));
    }

    void showsTheRequestAndTheMode() {
        QCOMPARE(dialog->windowTitle(), QString("Beneficiar"));
        dialog->setRequest("12 / 14.09.2015", "DOBRE ION");
        runWith(TAddBenefF::kNewChild, true, [&](QWidget* d) {
            QCOMPARE(child<QLabel>(d, "Header")->text(), QString("Adaugare Beneficiar"));
            QCOMPARE(text(d, "Cerere"), QString("12 / 14.09.2015"));
            QCOMPARE(text(d, "Solicitant"), QString("DOBRE ION"));
            QVERIFY(child<QLineEdit>(d, "Cerere")->isReadOnly());
            QVERIFY(child<QLineEdit>(d, "Solicitant")->isReadOnly());
            // The dialog's own focusWidget is asked, which works even when the window is not the
            // active one.
            QCOMPARE(d->focusWidget(), child<QWidget>(d, "NumeB"));
        });
        // No child is stored in this test, so the header follows the mode given and not the data
        // behind the id.
        runWith(5, false, [&](QWidget* d) {
            QCOMPARE(child<QLabel>(d, "Header")->text(), QString("Modificare Beneficiar"));
        });
    }

    // The surname stops at 32 characters: 7 of popescu and 25 of the 40 typed after it. The
    // kindergarten stops at 40: 8 and 32.
    void typedTextBecomesCapitalsWithinItsLimit() {
        typeInto(dialog.get(), "NumeB", "popescu" + QString(40, 'x'));
        QCOMPARE(text(dialog.get(), "NumeB"), "POPESCU" + QString(25, 'X'));
        typeInto(dialog.get(), "Gradinita", "albinuta" + QString(40, 'y'));
        QCOMPARE(child<QComboBox>(dialog.get(), "Gradinita")->currentText(), "ALBINUTA" + QString(32, 'Y'));
    }

    void enterMovesToTheNextField() {
        runWith(TAddBenefF::kNewChild, true, [&](QWidget* d) {
            d->activateWindow();
            // QApplication::focusWidget is null unless a window of the program is active, and the
            // key clicks below go to that widget.
            QVERIFY(QTest::qWaitForWindowActive(d));
            const char* order[] = {"NumeB", "PrenumeB", "CNPB", "Gradinita"};
            child<QWidget>(d, order[0])->setFocus();
            for (int i = 1; i < 4; ++i) {
                // Return moves between the fields and the keypad's Enter is used for the last
                // step, so both keys are covered.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QWidget* focused = QApplication::focusWidget();
                // An editable list may pass the focus on to its own line edit.
                QWidget* expected = child<QWidget>(d, order[i]);
                QVERIFY(focused == expected || focused->parentWidget() == expected);
            }
            // Enter in the kindergarten list goes on to the buttons and saves nothing.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
            QCOMPARE(QApplication::focusWidget(), child<QWidget>(d, "MemoBut"));
            // In a dialog Enter often presses a default button; the dialog still being open shows
            // that reaching MemoBut did not press it.
            QVERIFY(d->isVisible());
        });
    }
};

QTEST_MAIN(ChildDialogTest)
#include "ChildDialogTest.moc"
