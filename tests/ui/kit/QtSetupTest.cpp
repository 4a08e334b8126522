// What the programs set on Qt at start, as a clerk meets it: Qt's own texts in Romanian in
// context menus, the file and folder choices and standard buttons; password boxes showing
// "*"; tooltips and balloon hints on white.
#include <QApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <memory>

#include "ui/kit/BalloonHint.h"
#include "ui/kit/FileChoice.h"
#include "ui/kit/FolderChoice.h"
#include "ui/kit/QtSetup.h"

using namespace zarnic;

namespace {

// The menu's entries as shown, without their shortcuts.
QStringList entries(const QMenu* menu) {
    // Qt puts a shortcut after a tab in an action's text, so "&Copiaza", a tab and "Ctrl+C" yield
    // "&Copiaza". The ampersand stays, which means the mnemonics are compared too.
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text().section('\t', 0, 0);
    return texts;
}

// Runs `open`, which shows a window of the kind T and waits for it (a modal dialog or a pop-up
// menu), hands that window to `inspect` and closes it.
template <typename T>
void inspectWhileShown(const std::function<void()>& open, const std::function<void(T*)>& inspect) {
    // `open` blocks in an event loop of its own, so nothing after it can look at the window. The
    // timer fires inside that loop and does the looking from there.
    bool inspected = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* shown = QApplication::activePopupWidget();
        // A pop-up menu comes before a modal dialog, because a menu may be open on top of one.
        if (!shown) shown = QApplication::activeModalWidget();
        auto* window = qobject_cast<T*>(shown);
        // A tick before the window is up, or with a window of another kind, does nothing.
        // `inspected` keeps a later tick from examining the same window again while it is closing.
        if (!window || inspected) return;
        inspected = true;
        // A failed QCOMPARE in `inspect` returns from that lambda alone, so the window is still
        // closed below and `open` can return.
        inspect(window);
        window->close();
    });
    poll.start();
    open();
    // Without this, an `open` that returned without showing a T would pass with none of its checks
    // run.
    QVERIFY(inspected);
}

// Undo, redo, cut, copy, paste, delete, select all, in the order of Qt's standard text menu. The
// comparisons are on whole lists, so an entry added, missing or moved fails as well as one left
// untranslated.
const QStringList textBoxMenu{"&Anuleaza actiunea", "&Reface", "&Decupeaza", "&Copiaza",
                              "&Lipeste",           "Sterge",  "Selecteaza tot"};

}  // namespace

// Each test builds real Qt widgets and reads back the texts or colours they show. They rely on the
// one setup call made on the shared application in initTestCase, which QtTest runs before the
// other slots. What opens in a blocking loop goes through inspectWhileShown; the rest is built and
// read directly.
class QtSetupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpQt(*qApp); }

    void textBoxesOfferTheirMenuInRomanian_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("line edit") << 0;
        QTest::newRow("plain text (the updater's list of changes)") << 1;
    }
    void textBoxesOfferTheirMenuInRomanian() {
        QFETCH(int, kind);
        // The menu is a child of its box and is also owned here. Declared after the box, it is
        // destroyed before it; in the other order the box would delete the menu first and the
        // pointer would delete it again.
        std::unique_ptr<QWidget> box;
        std::unique_ptr<QMenu> menu;
        if (kind == 0) {
            auto* line = new QLineEdit("Popescu");
            box.reset(line);
            menu.reset(line->createStandardContextMenu());
        } else {
            auto* text = new QPlainTextEdit("Versiunea 1.0046");
            box.reset(text);
            menu.reset(text->createStandardContextMenu());
        }
        QCOMPARE(entries(menu.get()), textBoxMenu);
    }

    void spinAndDateBoxesOfferTheirMenuInRomanian_data() {
        QTest::addColumn<bool>("date");
        QTest::newRow("spin box") << false;
        QTest::newRow("date box") << true;
    }
    void spinAndDateBoxesOfferTheirMenuInRomanian() {
        QFETCH(bool, date);
        std::unique_ptr<QAbstractSpinBox> box;
        if (date)
            box = std::make_unique<QDateEdit>(QDate(2015, 9, 1));
        else
            box = std::make_unique<QSpinBox>();
        // The menu opens at a global position worked out from the box, so the box has to be on the
        // screen first.
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        inspectWhileShown<QMenu>(
            [&] {
                // Spin boxes have no call that returns their menu: they build it while handling
                // this event and run it until it closes. Sending the event therefore blocks, which
                // is what inspectWhileShown expects of `open`.
                QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
                QApplication::sendEvent(box.get(), &event);
            },
            [](QMenu* menu) {
                const QStringList spinEntries{"&Selecteaza tot", "&Mareste", "Mi&csoreaza"};
                // The first six entries are the line edit's. The seventh, "Selecteaza tot", is
                // replaced by the spin box's own with a mnemonic, and the two steps follow: 6 + 3
                // = 9 entries.
                QCOMPARE(entries(menu), textBoxMenu.mid(0, 6) + spinEntries);
            });
    }

    void fileAndFolderChoicesSpeakRomanian_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("accept");
        QTest::addColumn<QString>("nameLabel");
        // `choice` picks the call below: 0 asks for a folder, 1 for a file to write, 2 for a file
        // to open. The label of the name box differs between folders and files, so each row
        // carries its own.
        QTest::newRow("folder") << 0 << "&Alege"
                                << "Dosar:";
        QTest::newRow("file to write") << 1 << "&Salveaza"
                                       << "&Nume fisier:";
        QTest::newRow("file to open") << 2 << "&Deschide"
                                      << "&Nume fisier:";
    }
    void fileAndFolderChoicesSpeakRomanian() {
        QFETCH(int, choice);
        QFETCH(QString, accept);
        QFETCH(QString, nameLabel);
        inspectWhileShown<QFileDialog>(
            [choice] {
                // These calls return when their dialog closes, so the checks run from the poll
                // while one of them is waiting.
                if (choice == 0)
                    FolderChoice::ask(nullptr, "Cale salvari automate");
                else if (choice == 1)
                    FileChoice::save(nullptr, "Salvare", "Salvare Zarnic (*.zrn)", "zrn");
                else
                    FileChoice::open(nullptr, "Restaurare", "Salvare Zarnic (*.zrn)", "zrn");
            },
            [&](QFileDialog* dialog) {
                // The object names are the ones Qt uses inside its own widget dialog. A native
                // dialog of the platform has no such children, and findChild would return null
                // here.
                QCOMPARE(dialog->findChild<QLabel*>("lookInLabel")->text(), QString("Cauta in:"));
                QCOMPARE(dialog->findChild<QLabel*>("fileNameLabel")->text(), nameLabel);
                // The row with the file type is checked for files alone; the folder call passes no
                // filter.
                if (choice != 0)
                    QCOMPARE(dialog->findChild<QLabel*>("fileTypeLabel")->text(), QString("Fisiere de tipul:"));
                auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
                QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QString("Anuleaza"));
                const QList<QAbstractButton*> acceptButtons = buttons->buttons();
                // The accepting button is Open in some modes and Save in others, so it is looked
                // for by its text instead of by its standard role.
                QVERIFY(std::any_of(acceptButtons.begin(), acceptButtons.end(),
                                    [&](QAbstractButton* button) { return button->text() == accept; }));
                // These buttons carry icons, so their tooltips are where the language shows.
                const QList<std::pair<const char*, QString>> toolTips{
                    {"backButton", "Inapoi"},
                    {"forwardButton", "Inainte"},
                    {"toParentButton", "Dosarul parinte"},
                    {"newFolderButton", "Dosar nou"},
                    {"listModeButton", "Vizualizare lista"},
                    {"detailModeButton", "Vizualizare cu detalii"}};
                for (const auto& [name, toolTip] : toolTips)
                    QCOMPARE(dialog->findChild<QToolButton*>(name)->toolTip(), toolTip);
                // The headings are read from the model behind the detailed list, so the check does
                // not depend on which of the two views is visible. The whole list is compared:
                // four columns, in this order.
                QAbstractItemModel* files = dialog->findChild<QTreeView*>("treeView")->model();
                QStringList columns;
                for (int column = 0; column < files->columnCount(); ++column)
                    columns << files->headerData(column, Qt::Horizontal).toString();
                QCOMPARE(columns, QStringList({"Nume", "Marime", "Tip", "Data modificarii"}));
            });
    }

    void standardButtonsSpeakRomanian_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        // The enum values travel as int, a type the test table already knows, and are cast back in
        // the test.
        QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << "&Da";
        QTest::newRow("No") << int(QDialogButtonBox::No) << "&Nu";
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << "Anuleaza";
        QTest::newRow("Save") << int(QDialogButtonBox::Save) << "Salveaza";
        QTest::newRow("Open") << int(QDialogButtonBox::Open) << "Deschide";
        QTest::newRow("Close") << int(QDialogButtonBox::Close) << "Inchide";
        QTest::newRow("Yes to all") << int(QDialogButtonBox::YesToAll) << "Da la &toate";
    }
    void standardButtonsSpeakRomanian() {
        QFETCH(int, button);
        QFETCH(QString, text);
        // QDialogButtonBox and QMessageBox give their standard buttons the same values, so one
        // number serves for both. The texts are also separate from the file dialog's: "Salveaza"
        // here has no mnemonic, "&Salveaza" there has one.
        const auto standard = QDialogButtonBox::StandardButton(button);
        QDialogButtonBox box(standard);
        QCOMPARE(box.button(standard)->text(), text);
        QMessageBox message(QMessageBox::Question, "Confirmare", "Continuati?", QMessageBox::StandardButton(button));
        QCOMPARE(message.button(QMessageBox::StandardButton(button))->text(), text);
    }

    void messageBoxDetailsSpeakRomanian() {
        QMessageBox message(QMessageBox::Warning, "Eroare", "Fisierul nu poate fi scris.", QMessageBox::Ok);
        // Setting a detailed text is what adds the details button. It is not one of the standard
        // buttons asked for, so it has to be found among them by its text.
        message.setDetailedText("Acces interzis");
        const QList<QAbstractButton*> buttons = message.buttons();
        QVERIFY(std::any_of(buttons.begin(), buttons.end(),
                            [](QAbstractButton* button) { return button->text() == "Arata detaliile..."; }));
    }

    void passwordBoxesShowStars() {
        QLineEdit password;
        password.setEchoMode(QLineEdit::Password);
        password.setText("parola1");
        // displayText() gives what is painted, where text() would give the password itself: seven
        // characters typed, seven stars.
        QCOMPARE(password.displayText(), QString("*******"));
    }

    void tooltipsAreWhite() {
        QWidget window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QToolTip::showText(window.mapToGlobal(QPoint(20, 20)), "Modificare cale server.", &window);
        // The tooltip's widget class is private to Qt, so it can be recognised only by its class
        // name. Hidden ones are passed over, since one may remain from an earlier tip.
        const auto shownTip = [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->inherits("QTipLabel") && widget->isVisible()) return widget;
            return static_cast<QWidget*>(nullptr);
        };
        // The tip may not be up as soon as showText returns, so this retries until it is found or
        // the time runs out.
        QTRY_VERIFY(shownTip());
        QWidget* tip = shownTip();
        QCOMPARE(tip->palette().color(QPalette::ToolTipBase), QColor(Qt::white));
        // The palette alone does not prove what is drawn, so a painted pixel is read too: two in
        // from the corner, past a thin border and before the text.
        QCOMPARE(tip->grab().toImage().pixelColor(2, 2), QColor(Qt::white));
        // Otherwise the tip could linger over the window of the next test.
        QToolTip::hideText();
    }

    void balloonHintsAreWhite() {
        QWidget window;
        auto* box = new QLineEdit(&window);
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The one-letter text leaves the right end of its label empty, which gives the pixel check
        // below a spot without lettering.
        ShowProblem("x", box);
        BalloonHint* balloon = BalloonHint::current();
        QVERIFY(balloon);
        // Right of the short text, inside the body: nothing but the balloon's own colour.
        const QRect text = balloon->findChild<QLabel*>("BalloonText")->geometry();
        const QImage shown = balloon->grab().toImage();
        // QRect::right() is the last column inside the rectangle, so right() - 2 still falls
        // within the label.
        QCOMPARE(shown.pixelColor(text.right() - 2, text.center().y()), QColor(Qt::white));
        QCOMPARE(balloon->findChild<QLabel*>("BalloonText")->palette().color(QPalette::WindowText), QColor(Qt::black));
        // The balloon was raised for `box`, which dies with the window at the end of this
        // function, so it goes first.
        delete balloon;
    }
};

// QtTest runs the slots in the order they are declared. The .moc include below is needed because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(QtSetupTest)
#include "QtSetupTest.moc"
