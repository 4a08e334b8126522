// The message dialog: which buttons it shows where, what each way of closing it returns, how
// each message kind looks, how it grows with its text, and the answer queue that lets tests
// answer it without a screen.
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>

#include "storage/Database.h"
#include "support/TestFolder.h"
#include "ui/kit/GradientPanel.h"
#include "ui/kit/TErori.h"

using namespace zarnic;

namespace {

using ButtonLefts = QList<QPair<QString, int>>;

// In the order the buttons stand from left to right; placesTheButtonsOfTheSet relies on it when it
// compares the visible names with the expected ones.
const QStringList allButtons = {"BE1", "BE2", "BE3", "BE4"};

// The daily pack's warning when another computer holds every table.
const QString nineTablesHeld = "\rTabelele Cereri, Benef, Absente, Dispozitii, DispBenef, CereriOld, BenefOld, AbsenteOld, "
                               "Log sunt folosite de alt calculator\rsi vor fi compactate la urmatoarea pornire.";

// What the engine says of a table whose header is cut short, in a folder of a long path, as
// the program shows it.
QString damagedTableMessage() {
    // Deleted with its files when the function returns; the message has been built as a string by
    // then.
    zarnic::testing::TestFolder folder;
    // The deep folder name is there for its length: the path ends up in the message and makes it
    // too long for the usual window.
    const std::string data = folder.file("Asistenta sociala - Primaria comunei/Tichete sociale gradinita/Date 2016");
    std::filesystem::create_directories(data);
    zarnic::testing::writeFile(data + "/Benef.dbf", "\x03\x7e\x01");
    // Covers both the opening and the query, so it does not matter which of the two notices the
    // damage.
    try {
        zarnic::storage::Database db(data);
        db.execute("SELECT COUNT(*) FROM Benef");
    } catch (const std::exception& e) {
        // The leading carriage return becomes an empty first line in the dialog, as in the other
        // messages here.
        return "\r" + failureText(e);
    }
    // Reached if the engine accepts the file. aLongTextIsShownWhole_data looks for the table's
    // name in the text, so this value makes it fail and is printed as the reason.
    return "(no error)";
}

// Closes the dialog whenever it appears, and remembers that it did.
class AppearanceWatch {
public:
    // The dialog is held by reference and must outlive the watch. Create the watch before the call
    // to Mesaj, so that its timer already runs when the dialog would open.
    explicit AppearanceWatch(TErori& dialog) {
        // With an interval of zero the timer fires whenever the event loop is idle, including the
        // loop an open dialog runs, so even a brief appearance is noticed.
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, &dialog] {
            if (dialog.isVisible()) {
                appeared_ = true;
                // Ends the dialog so that Mesaj returns and the test fails on its checks instead
                // of hanging. The value -1 is none of the expected results.
                dialog.done(-1);
            }
        });
        timer_.start();
    }
    bool appeared() const { return appeared_; }

private:
    QTimer timer_;
    bool appeared_ = false;
};

}  // namespace

// Lets Qt Test keep the list in a data column. It has to stand outside any namespace and before
// the first addColumn or QFETCH of this type.
Q_DECLARE_METATYPE(ButtonLefts)

class MessageDialogTest : public QObject {
    Q_OBJECT

    // One dialog for all cases, as the program keeps one: nothing may carry over between calls.
    std::unique_ptr<TErori> dialog_;

    // Finds the button by its object name, BE1 to BE4; the result is null if the name does not
    // exist.
    QPushButton* button(const QString& name) { return dialog_->findChild<QPushButton*>(name); }

    // Runs Mesaj; `whileShown` acts on the dialog once it is on screen and should close it.
    int runShown(int kind, int buttons, const std::function<void()>& whileShown, const QString& title = "Titlu",
                 const QString& text = "Text") {
        // Mesaj blocks until the dialog closes, so the action is queued first and runs from the
        // dialog's own event loop. With a queued answer Mesaj would return without showing
        // anything, so the queue must be empty here.
        QTimer::singleShot(0, dialog_.get(), [this, whileShown] {
            whileShown();
            if (dialog_->isVisible())
                dialog_->done(-1);  // a failed check must not leave the test waiting on the dialog
        });
        return dialog_->Mesaj(title, text, kind, buttons);
    }

    // Waits until the dialog has the keyboard, then types `key` into the focused control.
    void typeIntoFocus(Qt::Key key) {
        // Keys go to whichever control has the focus, and there is none until the window is
        // active; the check is repeated until it is or the time runs out.
        QTRY_VERIFY(dialog_->isActiveWindow());
        QTest::keyClick(QApplication::focusWidget(), key);
    }

private slots:
    // Paths reach the clerk with the system's separators; nothing else of the text changes.
    void pathsAreShownWithTheSystemsSeparators_data() {
        // The rows tell paths from other slashes. A drive letter or a leading double slash starts
        // a path; "x/y", the date after "nr.5" and the web address keep theirs.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("onWindows");
        QTest::newRow("a table") << "C:/Zarnic/Data/Cereri.dbf: damaged table"
                                 << "C:\\Zarnic\\Data\\Cereri.dbf: damaged table";
        // One text with both cases: the path is converted across the space in its folder name,
        // while the later "x/y" stays.
        QTest::newRow("inside a sentence") << "Fisierul de setari D:/Asistenta sociala/Zarnic.set nu poate fi scris: x/y"
                                           << "Fisierul de setari D:\\Asistenta sociala\\Zarnic.set nu poate fi scris: x/y";
        QTest::newRow("a share") << "//server/date/Data is held" << "\\\\server\\date\\Data is held";
        QTest::newRow("mixed") << "C:\\Zarnic/Data/LOG.DBF; then" << "C:\\Zarnic\\Data\\LOG.DBF; then";
        QTest::newRow("two lines") << "E:/Salvari_Date\nF:/Alte/Salvari" << "E:\\Salvari_Date\nF:\\Alte\\Salvari";
        QTest::newRow("a number and a date") << "Cererea nr.5/01.09.2015 a fost stearsa" << "Cererea nr.5/01.09.2015 a fost stearsa";
        QTest::newRow("an address") << "https://zarnic.invalid/dl/UpZarnic" << "https://zarnic.invalid/dl/UpZarnic";
    }
    void pathsAreShownWithTheSystemsSeparators() {
        QFETCH(QString, text);
        QFETCH(QString, onWindows);
#ifdef Q_OS_WIN
        QCOMPARE(withNativePaths(text), onWindows);
#else
        // Elsewhere the slash is already the system's separator, so the text must come back
        // unchanged and the onWindows column is not compared.
        QCOMPARE(withNativePaths(text), text);
#endif
    }

    // Runs once, before the first test, so one dialog passes through all the cases.
    void initTestCase() { dialog_ = std::make_unique<TErori>(); }
    // The queue is shared by all the tests. An answer left over from a failed one would keep the
    // next dialog from showing.
    void cleanup() { TErori::clearAnswers(); }

    // The set is a sum of flags: Da 1, Nu 2, OK 4, Renunt 8. Places follow the button names and
    // not the flag values, so in the set 12 Renunt stands left of OK.
    void placesTheButtonsOfTheSet_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<ButtonLefts>("expected");
        // Four buttons 72 wide start 83 apart, which leaves gaps of 11; the last ends at 259 + 72
        // = 331 in a window 339 wide.
        QTest::newRow("all four") << 15 << ButtonLefts{{"BE1", 10}, {"BE2", 93}, {"BE3", 176}, {"BE4", 259}};
        // A single button is centred: 134 to its left and 339 - 134 - 72 = 133 to its right.
        QTest::newRow("OK") << 4 << ButtonLefts{{"BE4", 134}};
        QTest::newRow("Da Nu") << 3 << ButtonLefts{{"BE1", 65}, {"BE2", 203}};
        QTest::newRow("Da Nu Renunt") << 11 << ButtonLefts{{"BE1", 30}, {"BE2", 133}, {"BE3", 236}};
        QTest::newRow("Renunt OK") << 12 << ButtonLefts{{"BE3", 65}, {"BE4", 203}};
        QTest::newRow("Da") << 1 << ButtonLefts{{"BE1", 134}};
        QTest::newRow("Nu") << 2 << ButtonLefts{{"BE2", 134}};
        QTest::newRow("Renunt") << 8 << ButtonLefts{{"BE3", 134}};
    }
    void placesTheButtonsOfTheSet() {
        QFETCH(int, buttons);
        QFETCH(ButtonLefts, expected);
        runShown(MessageKind::Information, buttons, [&] {
            QCOMPARE(dialog_->size(), QSize(339, 171));
            QStringList shown;
            // Collects the visible names as well, so a button that should be hidden fails the
            // comparison below, which a check of the expected ones alone would miss.
            for (const QString& name : allButtons)
                if (button(name)->isVisible())
                    shown << name;
            QStringList expectedNames;
            for (const auto& [name, left] : expected) {
                expectedNames << name;
                QPushButton* b = button(name);
                // mapTo gives the place within the whole dialog, whatever panel holds the button.
                // The top, 138, is 9 below the footer's top at 129.
                QCOMPARE(b->mapTo(dialog_.get(), QPoint(0, 0)), QPoint(left, 138));
                QCOMPARE(b->size(), QSize(72, 25));
            }
            QCOMPARE(shown, expectedNames);
        });
    }

    // The results do not follow the order of the buttons: Da gives 6, Nu 7, Renunt 2 and OK 1. The
    // ampersand in a caption marks its shortcut letter.
    void returnsTheResultOfThePressedButton_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("result");
        QTest::newRow("Da") << "BE1" << "&Da" << 6;
        QTest::newRow("Nu") << "BE2" << "&Nu" << 7;
        QTest::newRow("Renunt") << "BE3" << "&Renunt" << 2;
        QTest::newRow("OK") << "BE4" << "&OK" << 1;
    }
    void returnsTheResultOfThePressedButton() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, result);
        QCOMPARE(button(name)->text(), caption);
        // Uses the full set, 15, so that each of the four buttons is there to be clicked.
        QCOMPARE(runShown(MessageKind::Confirmation, 15, [&] { QTest::mouseClick(button(name), Qt::LeftButton); }),
                 result);
        QVERIFY(!dialog_->isVisible());
    }

    // The set 3 has no Renunt button, yet both ways of leaving the dialog must answer 2, the same
    // as pressing it.
    void escapeAndTheCloseBoxAnswerCancel() {
        QCOMPARE(runShown(MessageKind::Confirmation, 3, [&] { typeIntoFocus(Qt::Key_Escape); }), 2);
        QCOMPARE(runShown(MessageKind::Confirmation, 3, [&] { dialog_->close(); }), 2);
    }

    // The first button shown from the left has the focus at the start, and each Tab moves one to
    // the right. The set 13 shows Da, Renunt and OK, so two Tabs reach OK and Enter gives 1.
    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("result");
        QTest::newRow("Da of Da Nu") << 3 << 0 << 6;
        QTest::newRow("OK alone") << 4 << 0 << 1;
        // The focus goes by place: Renunt stands first in this set, so Enter cancels although OK
        // is there too.
        QTest::newRow("Renunt before OK") << 12 << 0 << 2;
        QTest::newRow("Nu first without Da") << 14 << 0 << 7;
        QTest::newRow("Nu after one Tab") << 3 << 1 << 7;
        QTest::newRow("OK after two Tabs") << 13 << 2 << 1;
    }
    void enterPressesTheFocusedButton() {
        QFETCH(int, buttons);
        QFETCH(int, tabs);
        QFETCH(int, result);
        const int answer = runShown(MessageKind::Confirmation, buttons, [&] {
            // Each Tab goes to the control focused at that moment, so the presses advance one
            // button at a time.
            for (int i = 0; i < tabs; ++i)
                typeIntoFocus(Qt::Key_Tab);
            typeIntoFocus(Qt::Key_Return);
        });
        QCOMPARE(answer, result);
    }

    void anEmptySetAnswersCancelWithoutShowing_data() {
        QTest::addColumn<int>("buttons");
        QTest::newRow("no flag") << 0;
        // Flags beyond the four known ones are ignored, so 48 counts as an empty set.
        QTest::newRow("only unknown flags") << 16 + 32;
    }
    void anEmptySetAnswersCancelWithoutShowing() {
        QFETCH(int, buttons);
        AppearanceWatch watch(*dialog_);
        QCOMPARE(dialog_->Mesaj("Titlu", "Text", MessageKind::Error, buttons), 2);
        // Gives the watch's timer a turn in case the dialog was left visible after Mesaj had
        // returned.
        QCoreApplication::processEvents();
        QVERIFY(!watch.appeared());
    }

    void showsTheLookOfTheKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QColor>("from");
        QTest::addColumn<QColor>("to");
        QTest::addColumn<bool>("beeps");
        // Shared by the error kind and by the numbers outside 0 to 3: an unknown kind must look,
        // and beep, like an error.
        const auto error = [](const char* row, int kind) {
            QTest::newRow(row) << kind << "Eroare" << int(QStyle::SP_MessageBoxCritical) << QColor(0xFFD5D5)
                               << QColor(0xFF0000) << true;
        };
        QTest::newRow("warning") << 0 << "Atentie !" << int(QStyle::SP_MessageBoxWarning) << QColor(0xB7B18A)
                                 << QColor(0x383623) << false;
        error("error", 1);
        QTest::newRow("information") << 2 << "Informatie" << int(QStyle::SP_MessageBoxInformation) << QColor(0xE1DEFA)
                                     << QColor(0x0000BB) << false;
        QTest::newRow("confirmation") << 3 << "Confirmare" << int(QStyle::SP_MessageBoxQuestion) << QColor(0x81A2D3)
                                      << QColor(0x365F9C) << false;
        error("kind 4", 4);
        error("kind 9", 9);
        error("negative kind", -1);
    }
    void showsTheLookOfTheKind() {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(QColor, from);
        QFETCH(QColor, to);
        QFETCH(bool, beeps);
        // The beep is checked in the look that belongs to the kind, since it leaves no trace on
        // the dialog that could be compared.
        QCOMPARE(messageKindLook(kind).beeps, beeps);
        runShown(kind, 4, [&] {
            QCOMPARE(dialog_->windowTitle(), caption);
            for (const char* panelName : {"HeaderPanel", "FooterPanel"}) {
                auto* panel = dialog_->findChild<GradientPanel*>(panelName);
                QVERIFY(panel);
                QCOMPARE(panel->fromColour(), from);
                QCOMPARE(panel->toColour(), to);
            }
            const QPixmap shown = dialog_->findChild<QLabel*>("KindIcon")->pixmap();
            QCOMPARE(shown.size(), QSize(32, 32));
            const QPixmap expected = dialog_->style()->standardIcon(QStyle::StandardPixmap(icon)).pixmap(32, 32);
            // Compared as images, whose equality goes by the pixels.
            QCOMPARE(shown.toImage(), expected.toImage());
            dialog_->close();
        });
    }

    // The "from" colour lies at the right edge and the "to" colour at the left, so the pale tone
    // 0xFFD5D5 is expected in the last column and full red in the first.
    void theHeaderPanelsAreGradientsFromRightToLeft() {
        runShown(MessageKind::Error, 4, [&] {
            const QImage header = dialog_->findChild<GradientPanel*>("HeaderPanel")->grab().toImage();
            QCOMPARE(header.size(), QSize(339, 49));
            QCOMPARE(QColor(header.pixel(header.width() - 1, 0)), QColor(0xFFD5D5));
            QCOMPARE(QColor(header.pixel(0, 0)), QColor(0xFF0000));
            // The footer fills the bottom of the usual window: 129 + 42 = 171, its whole height.
            QCOMPARE(dialog_->findChild<GradientPanel*>("FooterPanel")->geometry(), QRect(0, 129, 339, 42));
            dialog_->close();
        });
    }

    void showsTheTitleAndTheTextWithItsLineBreaks() {
        runShown(
            MessageKind::Information, 4,
            [&] {
                QCOMPARE(dialog_->findChild<QLabel*>("Label1")->text(), QString("Adaugare Beneficiar"));
                auto* text = dialog_->findChild<QLabel*>("EroText");
                // Both kinds of break in the text passed below become a single newline. The pair
                // \r\n must not turn into two, which would put an empty line before "Dispozitia".
                QCOMPARE(text->text(), QString("\nBeneficiarul a fost adaugat cu succes!\nListati\nDispozitia"));
                QCOMPARE(QRect(text->mapTo(dialog_.get(), QPoint(0, 0)), text->size()), QRect(8, 56, 321, 65));
                QVERIFY(text->wordWrap());
                dialog_->close();
            },
            "Adaugare Beneficiar", "\rBeneficiarul a fost adaugat cu succes!\rListati\r\nDispozitia");
    }

    // A text longer than the usual window holds widens and lengthens it, so that all of it shows
    // without scrolling, for every kind; the buttons stay spread over the wider footer.
    void aLongTextIsShownWhole_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // Built once and used for all the kinds; the text comes from a real engine failure, so its
        // length follows the path of the temporary folder.
        const QString damaged = damagedTableMessage();
        // Confirms that the text is the expected failure, with its technical part, before it is
        // used to test the layout; otherwise the whole text is printed.
        QVERIFY2(damaged.contains("Benef.dbf") && damaged.contains("Detalii tehnice:"), qPrintable(damaged));
        // Counts through the kinds, so their values must run without gaps from Warning to
        // Confirmation.
        for (int kind = MessageKind::Warning; kind <= MessageKind::Confirmation; ++kind) {
            QTest::addRow("nine tables held, kind %d", kind) << kind << nineTablesHeld;
            QTest::addRow("a damaged table, kind %d", kind) << kind << damaged;
        }
    }
    void aLongTextIsShownWhole() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        runShown(
            kind, MessageButton::Da | MessageButton::Nu,
            [&] {
                auto* label = dialog_->findChild<QLabel*>("EroText");
                auto* area = dialog_->findChild<QScrollArea*>("EroTextArea");
                // Growth in one direction is enough; which one depends on the text and the screen.
                QVERIFY(dialog_->width() > 339 || dialog_->height() > 171);
                QVERIFY(dialog_->rect().contains(area->geometry()));
                QVERIFY(!area->verticalScrollBar()->isVisible());
                QVERIFY(!area->horizontalScrollBar()->isVisible());
                // For a wrapped label the least width is that of its longest unbreakable piece,
                // such as a part of a path. A narrower label would cut it off.
                QVERIFY(label->width() >= label->minimumSizeHint().width());
                QVERIFY(label->sizeHint().width() <= area->viewport()->width());
                // heightForWidth is the height the text needs once wrapped at the present width;
                // it has to fit in the visible part of the area.
                QVERIFY(label->heightForWidth(label->width()) <= area->viewport()->height());
                // frameGeometry includes the title bar and borders, so the whole window must fit
                // and not just its contents.
                QVERIFY(dialog_->screen()->availableGeometry().contains(dialog_->frameGeometry()));
                auto* footer = dialog_->findChild<GradientPanel*>("FooterPanel");
                QCOMPARE(footer->geometry(), QRect(0, dialog_->height() - 42, dialog_->width(), 42));
                // The expected left edges are computed for the grown width, as button 1 of 2 and
                // button 2 of 2; the fixed numbers of the usual window do not apply here.
                QCOMPARE(button("BE1")->mapTo(dialog_.get(), QPoint(0, 0)).x(), messageButtonLeft(1, 2, dialog_->width()));
                QCOMPARE(button("BE2")->mapTo(dialog_.get(), QPoint(0, 0)).x(), messageButtonLeft(2, 2, dialog_->width()));
                QVERIFY(footer->rect().contains(button("BE2")->geometry()));
            },
            "Compactare tabele", text);
    }

    // After a long text, a short one has the usual window again.
    void aShortTextKeepsTheUsualSize() {
        // The empty action leaves the dialog open, so runShown closes it itself. What matters is
        // the larger size this call leaves behind for the next one to undo.
        runShown(MessageKind::Warning, MessageButton::OK, [] {}, "Compactare tabele", nineTablesHeld);
        runShown(
            MessageKind::Information, MessageButton::OK,
            [&] {
                QCOMPARE(dialog_->size(), QSize(339, 171));
                auto* area = dialog_->findChild<QScrollArea*>("EroTextArea");
                // The same rectangle that the text has in
                // showsTheTitleAndTheTextWithItsLineBreaks: the area must shrink back together
                // with the window.
                QCOMPARE(area->geometry(), QRect(8, 56, 321, 65));
                QCOMPARE(button("BE4")->mapTo(dialog_.get(), QPoint(0, 0)), QPoint(134, 138));
            },
            "Salvare date", "\rSalvare incheiata cu succes !");
    }

    // Beyond what the screen holds the text scrolls: the window stays on the screen and the
    // label keeps the whole text.
    void aTextTallerThanTheScreenScrolls() {
        QStringList lines;
        // Eighty lines are meant to exceed the height of the screen. They are joined with carriage
        // returns below, each of which starts a new line in the label.
        for (int i = 1; i <= 80; ++i) lines << QString("Randul %1 al unui mesaj foarte lung").arg(i);
        runShown(
            MessageKind::Error, MessageButton::OK,
            [&] {
                auto* label = dialog_->findChild<QLabel*>("EroText");
                auto* area = dialog_->findChild<QScrollArea*>("EroTextArea");
                QVERIFY(dialog_->screen()->availableGeometry().contains(dialog_->frameGeometry()));
                // Retried, because the scroll bar may appear only after the layout has settled.
                QTRY_VERIFY(area->verticalScrollBar()->isVisible());
                QVERIFY(area->verticalScrollBar()->maximum() > 0);
                // The label keeps the full height of its text and the area shows a part of it; a
                // label squeezed to the area would lose lines that no scrolling could reach.
                QVERIFY(label->height() >= label->heightForWidth(label->width()));
                QVERIFY(dialog_->rect().contains(area->geometry()));
            },
            "Eroare", lines.join("\r"));
    }

    // An engine error shows the clerk's sentence first, the technical line set apart after it;
    // any other failure shows its own text.
    void runShowingErrorsShowsTheClerksTextThenTheDetail() {
        // One answer for each of the two failures. The third call succeeds and shows nothing, so
        // it needs none.
        TErori::queueAnswer(MessageResult::OK);
        TErori::queueAnswer(MessageResult::OK);
        QVERIFY(!runShowingErrors(*dialog_, [] {
            // A StorageError carries two texts, the sentence for the clerk and the technical line.
            // In the message an empty line and "Detalii tehnice:" stand between them.
            throw zarnic::storage::StorageError("Tabela Cereri.dbf lipseste.", "/d/Cereri.dbf: the table file is missing");
        }));
        QVERIFY(!runShowingErrors(*dialog_, [] { throw std::runtime_error("Nu pot scrie."); }));
        // Work that throws nothing returns true and leaves no entry in the calls compared below.
        QVERIFY(runShowingErrors(*dialog_, [] {}));
        const QList<TErori::Call> expected = {
            {"Eroare", "\rTabela Cereri.dbf lipseste.\r\rDetalii tehnice:\r/d/Cereri.dbf: the table file is missing",
             MessageKind::Error, MessageButton::OK},
            {"Eroare", "\rNu pot scrie.", MessageKind::Error, MessageButton::OK}};
        QCOMPARE(TErori::takeCalls(), expected);
    }

    void queuedAnswersAreGivenInOrderWithoutShowing() {
        TErori::queueAnswer(MessageResult::No);
        TErori::queueAnswer(MessageResult::OK);
        AppearanceWatch watch(*dialog_);
        QCOMPARE(dialog_->Mesaj("Stergere", "\rStergeti?", MessageKind::Confirmation, 3), 7);
        // An empty set asks nothing, so it leaves the next answer for the next question.
        QCOMPARE(dialog_->Mesaj("Nimic", "", MessageKind::Error, 0), 2);
        // Gets OK, the second answer queued. Had the empty set used it up, the queue would be
        // empty here and the dialog would open.
        QCOMPARE(dialog_->Mesaj("Gata", "\rSalvat!", MessageKind::Information, 4), 1);
        QCoreApplication::processEvents();
        QVERIFY(!watch.appeared());

        // Two entries for three calls: the one with the empty set is not recorded either.
        const QList<TErori::Call> expected = {{"Stergere", "\rStergeti?", MessageKind::Confirmation, 3},
                                              {"Gata", "\rSalvat!", MessageKind::Information, 4}};
        QCOMPARE(TErori::takeCalls(), expected);
        QVERIFY(TErori::takeCalls().isEmpty());
    }

    void withTheQueueEmptyTheDialogShowsAgain() {
        TErori::queueAnswer(MessageResult::Yes);
        // Uses up the one queued answer, so the next call has to ask on the screen.
        QCOMPARE(dialog_->Mesaj("Intrebare", "Text", MessageKind::Confirmation, 3), 6);
        bool shown = false;
        const int answer = runShown(MessageKind::Confirmation, 3, [&] {
            // Remembered for a check after the call: the result 7 could also come from a queued
            // No.
            shown = dialog_->isVisible();
            QTest::mouseClick(button("BE2"), Qt::LeftButton);
        });
        QVERIFY(shown);
        QCOMPARE(answer, 7);
        // Counts the queued call alone; a message answered on the screen is not recorded.
        QCOMPARE(TErori::takeCalls().size(), 1);
    }
};

QTEST_MAIN(MessageDialogTest)
#include "MessageDialogTest.moc"
