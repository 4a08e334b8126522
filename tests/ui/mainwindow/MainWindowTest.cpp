// The main window: the school-year selector, the administrator step, the menus, the closing
// questions and the change-log rows of a run.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

#include "core/backup/BackupArchive.h"
#include "core/documents/EmbeddedFiles.h"
#include "core/services/PasswordHash.h"
#include "platform/Desktop.h"
#include "core/services/Schema.h"
#include "core/services/Settings.h"
#include "storage/Database.h"
#include "support/DialogTestHelpers.h"
#include "support/LinuxOnly.h"
#include "ui/kit/BalloonHint.h"
#include "ui/kit/FileChoice.h"
#include "ui/kit/TContor.h"
#include "ui/kit/TErori.h"
#include "ui/mainwindow/TForm21.h"
#include "ui/mainwindow/TForm3.h"
#include "ui/mainwindow/TForm4.h"
#include "ui/mainwindow/TForm5.h"
#include "ui/reports/TSelAnx4F.h"
#include "ui/reports/TSelGradiF.h"

using namespace zarnic;

namespace {

// One run's services over a fresh data folder, and the windows the main window works with.
struct Run {
    // The members are built before this body runs, so the windows get a session whose folders,
    // settings and database are not set yet. The folders must exist before Settings and Database
    // are opened on them, and the tables must be created before a case logs or reads anything.
    explicit Run(const QString& root) {
        session.state.programFolder = root + "/program";
        session.state.machineFolder = root + "/machine";
        // Both data folders are the same path, which makes this a run that works locally. The
        // server rows of closingQuestions change only dataFolder, so that the two differ.
        session.state.dataFolder = session.state.localDataFolder = root + "/program/Data";
        // This text is what the log rows must carry in UTILIZATOR, as logActions shows it after
        // the bar: "Pornire program | PC1 - ana".
        session.state.userIdentity = "PC1 - ana";
        QDir().mkpath(session.state.dataFolder);
        QDir().mkpath(session.state.machineFolder);
        settings = std::make_unique<Settings>(session.state.dataFolder, session.state.machineFolder);
        db = std::make_unique<storage::Database>(session.state.dataFolder.toStdString());
        schema::CreateTables(*db);
        // The session gets plain pointers; the two unique_ptr members keep ownership and must
        // outlive every use through the session.
        session.settings = settings.get();
        session.db = db.get();
        // The manual's first showing has a test of its own.
        settings->WriteSetting("MANUAL", "Citit", "1");
    }

    // The order of the members matters. They are destroyed from the last to the first, so form3
    // goes before the windows it was given, those go before db and settings, and the session goes
    // last.
    Session session;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<storage::Database> db;
    TErori erori;
    TForm4 form4{session, erori};
    TForm5 form5;
    TContor contor;
    TForm21 form21{session, erori, contor};
    TSelGradiF selGradi{session, erori};
    TSelAnx4F selAnx4{session};
    TForm3 form3{session, erori, form4, form5, form21, {selGradi, selAnx4}};

    // Finds a button by its object name. An unknown name gives null, which the callers use without
    // a check, so a renamed button crashes the case instead of failing it with a message.
    QToolButton* button(const char* name) { return form3.findChild<QToolButton*>(name); }
    QComboBox* schoolYears() { return form3.findChild<QComboBox*>("AnScolarC"); }
    // Asks isHidden() and not isVisible(), because a child of a window that has not been shown is
    // not visible even when nobody hid it. That lets cases test the buttons without showing form3.
    bool workingButtonsShown() {
        return !button("MBut1")->isHidden() && !button("MBut2")->isHidden() && !button("MBut3")->isHidden();
    }
    // Passes the administrator step with no password set.
    void unlock() {
        // The answer has to be queued before the click, since the message comes up inside click().
        // Taking the calls afterwards drops the "Administrare" message, so a case counts only its
        // own messages and cleanup() finds none left over.
        TErori::queueAnswer(MessageResult::OK);
        button("MButAdm")->click();
        TErori::takeCalls();
    }
};

// Reduces recorded messages to their titles, in the order they came, so a case can check which
// messages appeared before it looks at the text of one.
QStringList titles(const QList<TErori::Call>& calls) {
    QStringList result;
    for (const TErori::Call& call : calls) result << call.title;
    return result;
}

// Answers the password dialog as soon as it shows: types `typed` and presses Enter, or, for a
// null text, closes it with Escape.
void answerPasswordDialog(TForm5& dialog, const QString& typed) {
    // Must be called before the click that opens the dialog: click() returns only once the dialog
    // is closed, and the zero timer fires in the dialog's own event loop. The text is captured by
    // value because this function has returned by then; the dialog is also the timer's context, so
    // destroying it cancels the timer.
    QTimer::singleShot(0, &dialog, [&dialog, typed] {
        QLineEdit* box = dialog.findChild<QLineEdit*>("Edit1");
        // Null and empty differ here. QString() closes the dialog with Escape, while "" leaves the
        // box empty and presses Enter, which is the "empty entry" case. Testing isEmpty() instead
        // would merge the two.
        if (typed.isNull()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        box->setText(typed);
        QTest::keyClick(box, Qt::Key_Return);
    });
}

// Every item of a menu as its caption path ("Dispozitii/Incetare/Doar incetare/...").
void collectCaptions(const QMenu* menu, const QString& prefix, QStringList& captions) {
    // Walks depth first in menu order. An item with a submenu adds its caption and a slash to the
    // prefix and is not listed itself; only the leaves end up in the list, so the result also
    // fixes the order of the items.
    for (const QAction* item : menu->actions()) {
        const QString path = prefix + item->text();
        if (item->menu())
            collectCaptions(item->menu(), path + "/", captions);
        else
            captions << path;
    }
}

// Reads the change log as "action | user" lines in the order of IDLOG. It takes any database, so
// the cases can use it on the running one, on an unpacked archive and on restored tables.
QStringList logActions(storage::Database& db) {
    QStringList actions;
    for (const auto& row : db.query("SELECT ACTIUNE, UTILIZATOR FROM Log ORDER BY IDLOG").rows)
        actions << QString::fromStdString(row[0].toText()) + " | " + QString::fromStdString(row[1].toText());
    return actions;
}

// The item of today's school year: the one that ends this year until 1 September, then the one
// that begins this year.
int currentSchoolYearIndex(const QDate& today) {
    // Item i is the year that begins in 2015 + i. On 10 June 2026 the result is 2026 - 2016 = 10,
    // "2025 - 2026"; on 10 September 2026 it is 2026 - 2015 = 11, "2026 - 2027". The list has
    // gained that last item on 2 July, so the index exists by 1 September.
    return today < QDate(today.year(), 9, 1) ? today.year() - 2016 : today.year() - 2015;
}

}  // namespace

// Qt Test runs the private slots as cases, with init() and cleanup() around each one and around
// each data row. A slot ending in _data feeds the case of the same name. A case therefore starts
// with new windows, settings and tables, and what it shares with the others is the temporary root
// and the static state of the helpers.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Holds the folders of all the runs, the backup folders and the archives, and is deleted with
    // the test object. Names used directly under it must differ between cases, as
    // "backups-closing" and "backups-dropped" do.
    QTemporaryDir root;
    std::unique_ptr<Run> run;

private slots:
    void initTestCase() {
        // This slot runs once, before the first init(), so HOME already points into the temporary
        // folder when the first windows are built.
        QVERIFY(root.isValid());
        // The administration dialog proposes a backup folder in the home folder.
        qputenv("HOME", QFile::encodeName(root.filePath("home")));
        QDir().mkpath(root.filePath("home"));
    }

    void init() {
        static int count = 0;
        // The counter goes up before use, giving run1, run2 and so on. A new folder for each case
        // and data row keeps settings and tables of an earlier one from being read again.
        run = std::make_unique<Run>(root.filePath(QString("run%1").arg(++count)));
        TErori::clearAnswers();
    }

    void cleanup() {
        // The windows are destroyed before the messages are counted, so a message shown while they
        // close down would be noticed too.
        run.reset();
        QCOMPARE(TErori::takeCalls().size(), 0);  // every message of a case is checked by it
        TErori::clearAnswers();
    }

    void schoolYearListGrowsAfterFirstJuly_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("lastItem");
        QTest::addColumn<int>("count");
        // The first item begins in 2015, so the count is the last item's first year - 2015 + 1. On
        // 1 July 2026 the last item begins in 2025, which makes 11; one day later it begins in
        // 2026, which makes 12.
        QTest::newRow("1 July 2026") << QDate(2026, 7, 1) << "2025 - 2026" << 11;
        QTest::newRow("2 July 2026") << QDate(2026, 7, 2) << "2026 - 2027" << 12;
        QTest::newRow("31 December 2026") << QDate(2026, 12, 31) << "2026 - 2027" << 12;
        // The smallest list: a single item, which is the first and the last at once.
        QTest::newRow("2 July 2015") << QDate(2015, 7, 2) << "2015 - 2016" << 1;
    }
    void schoolYearListGrowsAfterFirstJuly() {
        QFETCH(QDate, today);
        QFETCH(QString, lastItem);
        QFETCH(int, count);
        // The day is passed in, so the rows do not depend on the computer's clock.
        run->form3.FillSchoolYears(today);
        QComboBox* years = run->schoolYears();
        QCOMPARE(years->count(), count);
        QCOMPARE(years->itemText(0), QString("2015 - 2016"));
        QCOMPARE(years->itemText(count - 1), lastItem);
    }

    void storedSelectionIsSelected_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("stored index") << "3" << 3 << "2018 - 2019";
        // On 10 September 2026 the list has 12 items, 0 to 11. This row takes the highest valid
        // index, and "beyond the list" takes the first one past it, 12.
        QTest::newRow("last item") << "11" << 11 << "2026 - 2027";
        // What cannot be used as an index, whether absent, not a number, too high or negative,
        // falls back to item 0 instead of leaving the selector without a selection.
        QTest::newRow("missing") << "" << 0 << "2015 - 2016";
        QTest::newRow("not a number") << "abc" << 0 << "2015 - 2016";
        QTest::newRow("beyond the list") << "12" << 0 << "2015 - 2016";
        QTest::newRow("negative") << "-1" << 0 << "2015 - 2016";
    }
    void storedSelectionIsSelected() {
        QFETCH(QString, stored);
        QFETCH(int, index);
        QFETCH(QString, text);
        // For the "missing" row nothing is written, so the key is truly absent and not stored as
        // an empty text.
        if (!stored.isEmpty()) run->settings->WriteSetting("CONST", "ANCURENT", stored);
        run->form3.FillSchoolYears(QDate(2026, 9, 10));
        QCOMPARE(run->schoolYears()->currentIndex(), index);
        // The session has to follow the selector even when the stored index was refused: index 11
        // gives 2026, and the fallback 0 gives 2015.
        QCOMPARE(run->session.schoolYear, 2015 + index);
        QCOMPARE(run->session.schoolYearText, text);
    }

    void changingTheSchoolYearReloadsItsThresholds() {
        // The thresholds are stored in a section named after the first year of the school year:
        // item 3, "2018 - 2019", reads section 2018, and item 1 reads section 2016.
        run->settings->WriteSetting("2018", "VENITMAX", "700");
        run->settings->WriteSetting("2018", "VALTICHET", "150");
        run->settings->WriteSetting("2016", "VENITMAX", "600");
        run->settings->WriteSetting("2016", "VALTICHET", "120");
        run->form3.FillSchoolYears(QDate(2026, 9, 10));
        run->session.loadAuthority();

        // Only the selector is touched from here on. Nothing is stored for the year selected so
        // far, 2015, so the values checked below can come only from a reload made by the change
        // itself.
        run->schoolYears()->setCurrentIndex(3);
        QCOMPARE(run->session.schoolYear, 2018);
        QCOMPARE(run->session.schoolYearText, QString("2018 - 2019"));
        QCOMPARE(run->session.authority().incomeLimit, 700.0);
        QCOMPARE(run->session.authority().voucherValue, 150.0);

        // Going back to an earlier year shows that the values of 2018 are replaced and not kept
        // from the first load.
        run->schoolYears()->setCurrentIndex(1);
        QCOMPARE(run->session.schoolYear, 2016);
        QCOMPARE(run->session.authority().incomeLimit, 600.0);
        QCOMPARE(run->session.authority().voucherValue, 120.0);
    }

    void administratorStep_data() {
        QTest::addColumn<QString>("password");  // stored; empty: none set
        QTest::addColumn<QString>("typed");     // null: the password dialog is closed
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("unlocked");
        QTest::addColumn<bool>("buttonsShown");
        // Without a stored password no dialog is expected, so the typed text is not used; the
        // warning about the missing password comes, and the step still unlocks.
        QTest::newRow("no password set") << "" << QString() << QStringList{"Administrare"} << true << true;
        QTest::newRow("right password") << "Sec ret1" << "Sec ret1" << QStringList{} << true << true;
        // The entry differs from the password only in the case of its first letter, so the
        // comparison must tell upper from lower case.
        QTest::newRow("wrong password") << "Sec ret1" << "sec ret1" << QStringList{"Greseala!"} << false << false;
        // An empty entry is a way in without rights: the working buttons appear, but
        // administration stays locked. That is why unlocked and buttonsShown are separate columns.
        QTest::newRow("empty entry") << "Sec ret1" << "" << QStringList{"Bine ati venit!"} << false << true;
        QTest::newRow("dialog closed") << "Sec ret1" << QString() << QStringList{} << false << false;
    }
    void administratorStep() {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(bool, unlocked);
        QFETCH(bool, buttonsShown);
        if (!password.isEmpty()) {
            // The password is stored in the form CodeazaStr makes, not as typed text. The answer
            // to the dialog is prepared only when there is a password, because otherwise no dialog
            // opens to receive it.
            run->settings->WriteSetting("INIT", "WIN", CodeazaStr(password));
            answerPasswordDialog(run->form5, typed);
        }
        for (int i = 0; i < messages.size(); ++i) TErori::queueAnswer(MessageResult::OK);
        QToolButton* administration = run->button("MButAdm");
        // The icon is kept as an image so that the comparison after the click is of its pixels and
        // not of two icon objects.
        const QImage lockedPicture = administration->icon().pixmap(40).toImage();

        administration->click();

        const QList<TErori::Call> calls = TErori::takeCalls();
        // Checked before the texts below: a failing comparison ends the case, so calls[0] is read
        // only when there is one message.
        QCOMPARE(titles(calls), messages);
        if (messages == QStringList{"Administrare"})
            QCOMPARE(calls[0], (TErori::Call{"Administrare", "\r    ATENTIE!\r\nNu aveti nici o parola!",
                                             MessageKind::Warning, MessageButton::OK}));
        if (messages == QStringList{"Greseala!"})
            QCOMPARE(calls[0],
                     (TErori::Call{"Greseala!", "PAROLA INCORECTA !", MessageKind::Error, MessageButton::OK}));
        if (messages == QStringList{"Bine ati venit!"})
            QCOMPARE(calls[0], (TErori::Call{"Bine ati venit!", "Nu aveti dreptul sa modificati datele!",
                                             MessageKind::Warning, MessageButton::OK}));
        QCOMPARE(run->session.state.administrationUnlocked, unlocked);
        QCOMPARE(run->workingButtonsShown(), buttonsShown);
        // The picture must change exactly when the step unlocks, so the rows that stay locked also
        // check that it stayed the same.
        QCOMPARE(administration->icon().pixmap(40).toImage() != lockedPicture, unlocked);
        // The click that unlocks does not open the administration dialog as well; that takes
        // another click, as unlockedAdministrationOpensTheDialogDirectly shows.
        QVERIFY(!run->form4.isVisible());
    }

    void firstAdministratorStepShowsTheManualOnce() {
        // Undoes the "1" the Run constructor wrote, so that this run counts as one where the
        // manual was not shown yet.
        run->settings->WriteSetting("MANUAL", "Citit", "");
        platform::recordOpenedDocuments(true);
        // The answers are used in the order of the messages: the manual's comes before the one
        // about the password. The first() below checks that order.
        TErori::queueAnswer(MessageResult::OK);  // the manual's message
        TErori::queueAnswer(MessageResult::OK);  // no password set
        run->button("MButAdm")->click();
        const QStringList opened = platform::takeOpenedDocuments();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(QFileInfo(opened[0]).fileName(), QString("Manual0.rtf"));
        // The file must have real content; a name that points to an empty or tiny file would not
        // do.
        QVERIFY(QFile(opened[0]).size() > 1000);
        QCOMPARE(TErori::takeCalls().first(),
                 (TErori::Call{"Manual de utilizare", "\rManualul de utilizare il gasiti la butonul Utilitare.",
                               MessageKind::Information, MessageButton::OK}));
        // The mark is stored by the step itself, and it is what keeps the second click below from
        // showing the manual again.
        QCOMPARE(run->settings->ReadSetting("MANUAL", "Citit"), QString("1"));

        // The second click opens form4 and waits in it. The timer, set beforehand, closes the
        // dialog from inside its event loop; without it click() would not return.
        QTimer::singleShot(0, &run->form4, [&] { run->form4.reject(); });
        run->button("MButAdm")->click();  // unlocked now: the dialog, and no manual again
        QVERIFY(platform::takeOpenedDocuments().isEmpty());
        platform::recordOpenedDocuments(false);
    }

    // Restoring a template puts the program's own back; one a word processor holds stays.
    void restoringATemplate() {
        const QString data = run->session.state.dataFolder;
        // A new run has an empty data folder, so the templates have to be put there first. Their
        // bytes are read before the edit, as the reference for the last comparison.
        ExtractMissingFiles(run->session.state.programFolder, data, *run->settings);
        QFile original(data + "/RefIncetare.rtf");
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray program = original.readAll();
        original.close();
        // Opening with WriteOnly empties the file first, so the edited text replaces the whole
        // template.
        const auto edit = [&] {
            QFile file(data + "/RefIncetare.rtf");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\\rtf1 edited}");
        };
        // Gives an empty array when the file cannot be opened. That equals neither the edited text
        // nor the program's template, so a vanished file fails the comparison.
        const auto current = [&] {
            QFile file(data + "/RefIncetare.rtf");
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QString title = "Restabilire Model initial";
        // The same question starts all three rounds below: answered Nu, answered Da while the file
        // is held, and answered Da once it is free.
        const TErori::Call question{title, "\rDoriti sa punem inapoi modelul de listare, cum a fost la inceput?",
                                    MessageKind::Confirmation, MessageButton::Da | MessageButton::Nu};

        edit();
        // Only one answer is queued: after Nu the question is the only message, and the edited
        // file stays.
        TErori::queueAnswer(MessageResult::No);
        run->form3.RefaModel("RefIncetare.rtf");
        QCOMPARE(TErori::takeCalls(), QList{question});
        QCOMPARE(current(), QByteArray("{\\rtf1 edited}"));

        // An empty file of this name beside the template is enough to mark it as held; the
        // template itself is not open here.
        QFile lock(data + "/.~lock.RefIncetare.rtf#");
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        // The question is answered first, then the error is closed. The template has to be left
        // whole, not deleted and then found impossible to replace.
        TErori::queueAnswer(MessageResult::Yes);
        TErori::queueAnswer(MessageResult::OK);
        run->form3.RefaModel("RefIncetare.rtf");
        QCOMPARE(TErori::takeCalls(),
                 (QList{question, TErori::Call{title, "\rNu pot sterge modelul vechi!\rInchideti documentele deschise si "
                                                      "reincercati!",
                                               MessageKind::Error, MessageButton::OK}}));
        QCOMPARE(current(), QByteArray("{\\rtf1 edited}"));

        // The lock file is the one thing that differs from the round before, so success now shows
        // that it alone caused the refusal.
        QFile::remove(data + "/.~lock.RefIncetare.rtf#");
        TErori::queueAnswer(MessageResult::Yes);
        TErori::queueAnswer(MessageResult::OK);
        run->form3.RefaModel("RefIncetare.rtf");
        QCOMPARE(TErori::takeCalls(),
                 (QList{question, TErori::Call{title, "\rModelul a fost reinitializat!", MessageKind::Information,
                                               MessageButton::OK}}));
        QCOMPARE(current(), program);
    }

    void lockedAfterAnEmptyEntryAsksAgain() {
        run->settings->WriteSetting("INIT", "WIN", CodeazaStr("parola"));
        // The empty text is not null, so the helper presses Enter on an empty box instead of
        // closing the dialog.
        answerPasswordDialog(run->form5, "");
        TErori::queueAnswer(MessageResult::OK);
        run->button("MButAdm")->click();
        QCOMPARE(titles(TErori::takeCalls()), QStringList{"Bine ati venit!"});

        // The earlier empty entry has shown the working buttons, yet the second click must ask for
        // the password again. No answer is queued, because the right password brings no message.
        answerPasswordDialog(run->form5, "parola");
        run->button("MButAdm")->click();
        QVERIFY(run->session.state.administrationUnlocked);
    }

    // A stored form of an earlier program cannot be checked: no password is asked, the message
    // says how to set a new one, the clerk may work and administration stays locked.
    void passwordOfAnEarlierProgram() {
        // The value is written directly, without CodeazaStr, so the step finds something stored
        // that is not in the form it can check.
        run->settings->WriteSetting("INIT", "WIN", "5F4DCC3B5AA765D61D8327DEB882CF99");
        bool passwordAsked = false;
        // Should the password dialog open after all, the timer notes it and closes it, so the case
        // fails at its check instead of waiting for ever in the dialog.
        QTimer::singleShot(0, &run->form5, [&] {
            passwordAsked = run->form5.isVisible();
            run->form5.reject();
        });
        TErori::queueAnswer(MessageResult::OK);
        run->button("MButAdm")->click();
        const QList<TErori::Call> calls = TErori::takeCalls();
        QCOMPARE(titles(calls), QStringList{"Administrare"});
        QCOMPARE(calls[0].kind, MessageKind::Warning);
        const QString data = QDir::toNativeSeparators(run->session.state.dataFolder);
        // The message has to name the command with this run's own data folder, written with the
        // platform's separators. Only these parts are compared, and the whole text is printed when
        // one is absent.
        const QStringList told = {"Zarnic.set e intr-o forma pe care acest program nu o poate verifica",
                                  "zarnic-cli password \"" + data + "\""};
        for (const QString& part : told) QVERIFY2(calls[0].text.contains(part), qPrintable(calls[0].text));
        // Not asking must not mean unlocking: the three checks together say that the clerk can
        // work while administration stays closed.
        QVERIFY(!passwordAsked);
        QVERIFY(!run->session.state.administrationUnlocked);
        QVERIFY(run->workingButtonsShown());
        QCoreApplication::processEvents();  // the timer finds no dialog to close
    }

    void unlockedAdministrationOpensTheDialogDirectly() {
        run->unlock();
        bool dialogShown = false;
        bool passwordAsked = false;
        // The timer fires inside the dialog's event loop, so it sees which of the two windows is
        // open at that moment. Its reject() then lets the click below return, after which the
        // notes are checked.
        QTimer::singleShot(0, &run->form4, [&] {
            dialogShown = run->form4.isVisible();
            passwordAsked = run->form5.isVisible();
            run->form4.reject();
        });
        run->button("MButAdm")->click();
        QVERIFY(dialogShown);
        QVERIFY(!passwordAsked);
    }

    void schoolYearWarningRule_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("warns");
        QTest::newRow("ending year, June") << "2025 - 2026" << QDate(2026, 6, 10) << false;
        // The rule behind the rows: until 31 August the right year is the one that ends in the
        // current year, from 1 September the one that begins in it. On 10 September 2026 "2026 -
        // 2027" is right, so "2025 - 2026" warns.
        QTest::newRow("ending year, September") << "2025 - 2026" << QDate(2026, 9, 10) << true;
        QTest::newRow("next year, June") << "2026 - 2027" << QDate(2026, 6, 10) << true;
        QTest::newRow("next year, September") << "2026 - 2027" << QDate(2026, 9, 10) << false;
        // This row and the next are the two sides of the change: one day apart, each with the year
        // that is right on that day.
        QTest::newRow("31 August") << "2025 - 2026" << QDate(2026, 8, 31) << false;
        QTest::newRow("1 September") << "2026 - 2027" << QDate(2026, 9, 1) << false;
        QTest::newRow("not a year, 2016 assumed") << "" << QDate(2016, 3, 1) << false;
    }
    void schoolYearWarningRule() {
        QFETCH(QString, selected);
        QFETCH(QDate, today);
        QFETCH(bool, warns);
        QCOMPARE(schoolYearLooksWrong(selected, today), warns);
    }

    void recordsAreRequestedAfterTheChecks() {
        // With a unit name stored, the question of missingUnitNameIsOfferedFirst does not come up,
        // and the year warning is the only message possible here. loadAuthority() brings the
        // stored name into the session.
        run->settings->WriteSetting("CONST", "UNITATE", "PRIMARIA TEST");
        run->session.loadAuthority();
        // The real date is needed: the button is given no day, so its check of the school year
        // goes by the computer's clock.
        const QDate today = QDate::currentDate();
        run->form3.FillSchoolYears(today);
        run->unlock();
        QSignalSpy requested(&run->form3, &TForm3::recordsRequested);

        // With the right year selected the request must go out without any message; no answer is
        // queued for one.
        run->schoolYears()->setCurrentIndex(currentSchoolYearIndex(today));
        run->button("MBut1")->click();
        QCOMPARE(requested.count(), 1);
        QVERIFY(TErori::takeCalls().isEmpty());

        // A year long past: warned, pointed at the selector, and the records still open.
        run->schoolYears()->setCurrentIndex(0);
        TErori::queueAnswer(MessageResult::OK);
        run->button("MBut1")->click();
        QCOMPARE(TErori::takeCalls(), (QList<TErori::Call>{{"An scolar incorect!",
                                                            "\rATENTIE!!\rPoate nu ati selectati anul scolar corect!",
                                                            MessageKind::Warning, MessageButton::OK}}));
        // Besides the message, a balloon must be up and attached to the selector, so the clerk
        // sees what to change.
        QVERIFY(BalloonHint::current());
        QCOMPARE(BalloonHint::current()->control(), run->schoolYears());
        // The spy counts from the start of the case, so 2 means this click sent one more request:
        // the warning informs and does not stop.
        QCOMPARE(requested.count(), 2);
    }

    void missingUnitNameIsOfferedFirst() {
        run->form3.FillSchoolYears();
        // The right year keeps the year warning away, so the only message can be the one about the
        // unit name, which this run has not stored.
        run->schoolYears()->setCurrentIndex(currentSchoolYearIndex(QDate::currentDate()));
        run->unlock();
        QSignalSpy requested(&run->form3, &TForm3::recordsRequested);
        // Answering Nu declines to fill in the name, and the records are requested all the same.
        TErori::queueAnswer(MessageResult::No);
        run->button("MBut1")->click();
        QCOMPARE(titles(TErori::takeCalls()), QStringList{"Atentionare"});
        QCOMPARE(requested.count(), 1);
    }

    void functionKeys() {
        run->form3.FillSchoolYears();
        run->schoolYears()->setCurrentIndex(currentSchoolYearIndex(QDate::currentDate()));
        run->settings->WriteSetting("CONST", "UNITATE", "PRIMARIA TEST");
        run->session.loadAuthority();
        run->form3.show();
        // The keys are sent to a window that is really up; sending them earlier could fail for
        // reasons that have nothing to do with the program.
        QVERIFY(QTest::qWaitForWindowExposed(&run->form3));
        QSignalSpy requested(&run->form3, &TForm3::recordsRequested);
        QMenu* reports = run->form3.findChild<QMenu*>("PopupMenu1");

        // Before the administrator step F1 and F2 do nothing.
        QTest::keyClick(&run->form3, Qt::Key_F1);
        QTest::keyClick(&run->form3, Qt::Key_F2);
        QCOMPARE(requested.count(), 0);
        QVERIFY(!reports->isVisible());

        run->unlock();
        QTest::keyClick(&run->form3, Qt::Key_F1);
        QCOMPARE(requested.count(), 1);
        QTest::keyClick(&run->form3, Qt::Key_F2);
        // The menu may need a turn of the event loop to appear, so the check is repeated for a
        // while. It is closed again because an open popup takes the keyboard, and the keys below
        // are meant for the window.
        QTRY_VERIFY(reports->isVisible());
        reports->close();

        // F12 closes as Escape does: here with the question of a computer without backup folder.
        run->settings->WriteMachineSetting("CALESALVARI", "-");
        // The machine setting reaches the session only through loadAuthority(), so it has to be
        // called again after the change. "-" stands for no backup folder.
        run->session.loadAuthority();
        // F12 is answered Nu and the window must stay; Escape is then answered Da and it must go.
        // Each key thus shows that it asks, and the two answers are covered once.
        TErori::queueAnswer(MessageResult::No);
        QTest::keyClick(&run->form3, Qt::Key_F12);
        QCOMPARE(titles(TErori::takeCalls()), QStringList{"Inchidere program"});
        QVERIFY(run->form3.isVisible());
        TErori::queueAnswer(MessageResult::Yes);
        QTest::keyClick(&run->form3, Qt::Key_Escape);
        QCOMPARE(titles(TErori::takeCalls()), QStringList{"Inchidere program"});
        QVERIFY(!run->form3.isVisible());
    }

    // The menus of "Rapoarte" and "Utilitare" take the mouse while they are up; once one closes
    // with the pointer elsewhere its button shows no hover any more.
    void menuButtonsLoseTheirHoverWhenTheMenuCloses_data() {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("menuName");
        QTest::newRow("Rapoarte") << "MBut2" << "PopupMenu1";
        QTest::newRow("Utilitare") << "MBut3" << "PopupMenu2";
    }
    void menuButtonsLoseTheirHoverWhenTheMenuCloses() {
        QFETCH(QString, buttonName);
        QFETCH(QString, menuName);
        run->form3.show();
        QVERIFY(QTest::qWaitForWindowExposed(&run->form3));
        run->unlock();
        // The temporary byte array lives until the end of the full expression, which is long
        // enough for the lookup.
        QToolButton* menuButton = run->button(buttonName.toLatin1().constData());
        auto* menu = run->form3.findChild<QMenu*>(menuName);
        QTest::mouseMove(menuButton);
        // The hover has to be there first, otherwise its absence at the end would prove nothing.
        QTRY_VERIFY(menuButton->underMouse());
        QTest::mouseClick(menuButton, Qt::LeftButton);
        QTRY_VERIFY(menu->isVisible());
        // The pointer goes down into the menu, which closes without a choice. Under X11 the menu's
        // grab keeps the button from hearing the pointer leave; here it would hear it.
        QCursor::setPos(menu->mapToGlobal(menu->rect().center()));
        // Puts back by hand the state the button is left in when it hears nothing of the pointer
        // leaving. Without this line the hover would already be gone, and the case would pass even
        // if closing the menu did not clear it.
        menuButton->setAttribute(Qt::WA_UnderMouse, true);
        menu->close();
        QTRY_VERIFY(!menuButton->underMouse());
    }

    void menusHoldEveryItem() {
        QStringList reports;
        collectCaptions(run->form3.findChild<QMenu*>("PopupMenu1"), "", reports);
        // The order counts as well as the captions. The row of dashes is an item with a caption of
        // its own, so it appears in the list like the others.
        QCOMPARE(reports, (QStringList{"Anexa 2 - Centralizator prezenta",
                                       "Raport A.J.P.I.S. - Anexa 4/Conf. HG 626/2016",
                                       "Raport A.J.P.I.S. - Anexa 4/Conf. L.248/2015",
                                       "Raport A.J.P.I.S. - Anexa 4/Judetul Buzau",
                                       "Anexa 4 - Situatia tichetelor distribuite",
                                       "---------------------------------------",
                                       "Model Dispozitie de respingere",
                                       "Model Referat de respingere",
                                       "Anexa 1 - Model de Cerere",
                                       "Anexa 3",
                                       "Anexa 5",
                                       "Anexa 6",
                                       "Anexa 7",
                                       "Anexa 8"}));

        QStringList utilities;
        collectCaptions(run->form3.findChild<QMenu*>("PopupMenu2"), "", utilities);
        QStringList expected;
        // Each path stands for a submenu with two items, one to edit and one to restore. The 15
        // paths give 30 entries, and the five items below bring the expected list to 35.
        const QStringList templates = {"Cerere - Anexa 1",
                                       "Dispozitii/Stabilire",
                                       "Dispozitii/Acordare",
                                       "Dispozitii/Modificare",
                                       "Dispozitii/Suspendare",
                                       "Dispozitii/Incetare/Doar incetare",
                                       "Dispozitii/Incetare/Incetare cu recuperare",
                                       "Referate/Stabilire",
                                       "Referate/Acordare",
                                       "Referate/Modificare",
                                       "Referate/Suspendare",
                                       "Referate/Incetare",
                                       "Lista beneficiari AJPIS",
                                       "Anexa 2 - Centralizator prezenta",
                                       "Anexa 4 - Situatia tichetelor distribuite"};
        for (const QString& path : templates)
            expected << "Modele de listare/" + path + "/Editeaza modelul"
                     << "Modele de listare/" + path + "/Refa modelul initial";
        expected << "Manual de utilizare" << "_______________________________" << "Salvare / Incarcare baza de date"
                 << "Condica de sugestii" << "Istoricul modificarii datelor";
        QCOMPARE(utilities, expected);
    }

    void templateItemsNameTheirFiles() {
        // Relies on the templates submenu being the first item of the menu. An item put before it
        // would make menu() give null or another submenu.
        QMenu* templates = run->form3.findChild<QMenu*>("PopupMenu2")->actions().first()->menu();
        QMap<QString, QString> files;
        // A std::function, because the lambda calls itself for submenus. It builds the same paths
        // as collectCaptions but keeps the file name stored in each item's data.
        std::function<void(const QMenu*, const QString&)> walk = [&](const QMenu* menu, const QString& prefix) {
            for (const QAction* item : menu->actions()) {
                if (item->menu())
                    walk(item->menu(), prefix + item->text() + "/");
                else
                    files[prefix + item->text()] = item->data().toString();
            }
        };
        walk(templates, "");
        // value() gives an empty text for a path that does not exist, so a renamed item fails here
        // as surely as a wrong file name.
        QCOMPARE(files.value("Cerere - Anexa 1/Editeaza modelul"), QString("Cerere.rtf"));
        QCOMPARE(files.value("Dispozitii/Incetare/Incetare cu recuperare/Refa modelul initial"),
                 QString("DispIncetareR.rtf"));
        QCOMPARE(files.value("Dispozitii/Stabilire/Editeaza modelul"), QString("DispStabilire.xlsx"));
        QCOMPARE(files.value("Referate/Incetare/Editeaza modelul"), QString("RefIncetare.rtf"));
        QCOMPARE(files.value("Anexa 4 - Situatia tichetelor distribuite/Refa modelul initial"), QString("Anexa4.xlsx"));
    }

    // The spreadsheet rows open and restore their workbooks as the RTF rows do.
    void spreadsheetTemplateItemsOpenAndRestoreTheirModels() {
        const QString data = run->session.state.dataFolder;
        ExtractMissingFiles(run->session.state.programFolder, data, *run->settings);
        QMenu* templates = run->form3.findChild<QMenu*>("PopupMenu2")->actions().first()->menu();
        // Follows the captions down the menus and gives the last item. For {"Dispozitii",
        // "Stabilire", "Editeaza modelul"} it enters two submenus and returns the item in the
        // second. A caption that is not found gives null, which the caller checks.
        const auto item = [&](const QStringList& path) {
            const QMenu* menu = templates;
            QAction* found = nullptr;
            for (const QString& caption : path) {
                found = nullptr;
                for (QAction* action : menu->actions())
                    if (action->text() == caption) found = action;
                if (!found) return found;
                if (found->menu()) menu = found->menu();
            }
            return found;
        };
        const auto bytes = [&](const QString& name) {
            QFile file(data + "/" + name);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QList<std::pair<QStringList, QString>> rows = {
            {{"Dispozitii", "Stabilire"}, "DispStabilire.xlsx"},
            {{"Dispozitii", "Acordare"}, "DispAcordare.xlsx"},
            {{"Lista beneficiari AJPIS"}, "AJPIS.xlsx"},
            {{"Anexa 2 - Centralizator prezenta"}, "Anexa2.xlsx"},
            {{"Anexa 4 - Situatia tichetelor distribuite"}, "Anexa4.xlsx"}};
        // While this is on, the documents the program opens are listed for takeOpenedDocuments(),
        // which the case reads after each edit item. It is turned off again at the end, as the
        // setting is not part of the run.
        platform::recordOpenedDocuments(true);
        for (const auto& [path, file] : rows) {
            const QByteArray model = bytes(file);
            // An .xlsx file is a zip archive, and those begin with "PK". The check makes sure that
            // the bytes kept for the comparison are a real workbook and not the empty result of a
            // failed read.
            QVERIFY2(model.startsWith("PK"), qPrintable(file));
            QAction* edit = item(path + QStringList{"Editeaza modelul"});
            QAction* restore = item(path + QStringList{"Refa modelul initial"});
            QVERIFY(edit && restore && edit->isEnabled() && restore->isEnabled());
            edit->trigger();
            QCOMPARE(platform::takeOpenedDocuments(), QStringList{QDir(data).filePath(file)});

            QFile edited(data + "/" + file);
            QVERIFY(edited.open(QIODevice::WriteOnly));
            edited.write("edited by the user");
            // Closed before the restore, so that the new text is written out and the file is not
            // held open by the test itself.
            edited.close();
            TErori::queueAnswer(MessageResult::Yes);
            TErori::queueAnswer(MessageResult::OK);
            restore->trigger();
            // The question and the report of success share one title, hence the same text twice.
            // An error would carry that title too, so the comparison of the bytes below is what
            // proves the restore.
            QCOMPARE(titles(TErori::takeCalls()),
                     (QStringList{"Restabilire Model initial", "Restabilire Model initial"}));
            QCOMPARE(bytes(file), model);
        }
        platform::recordOpenedDocuments(false);
    }

    // The rejection models are filled in by hand for one family: what opens is a copy in the
    // temporary folder, and the template stays as it was.
    void rejectionModelsOpenACopy() {
        const QString data = run->session.state.dataFolder;
        ExtractMissingFiles(run->session.state.programFolder, data, *run->settings);
        platform::recordOpenedDocuments(true);
        for (const auto& [caption, file] : {std::pair{"Model Dispozitie de respingere", "DispRespingere.rtf"},
                                            std::pair{"Model Referat de respingere", "RefRespingere.rtf"}}) {
            QAction* item = nullptr;
            for (QAction* action : run->form3.findChild<QMenu*>("PopupMenu1")->actions())
                if (action->text() == caption) item = action;
            QVERIFY(item);
            // The template stays open through the whole round, so it can be read again from the
            // start after the copy has been changed.
            QFile original(QDir(data).filePath(file));
            QVERIFY(original.open(QIODevice::ReadOnly));
            const QByteArray model = original.readAll();
            item->trigger();
            const QStringList opened = platform::takeOpenedDocuments();
            QCOMPARE(opened.size(), 1);
            QCOMPARE(QFileInfo(opened[0]).dir().dirName(), QString("TEMP"));
            QFile copy(opened[0]);
            // Opened for reading and writing, because the clerk fills this copy in and it must
            // accept changes. readAll() leaves the position at the end, so the text written next
            // is added after the model.
            QVERIFY(copy.open(QIODevice::ReadWrite));
            QCOMPARE(copy.readAll(), model);
            copy.write("one family's data");
            copy.close();
            original.seek(0);
            QCOMPARE(original.readAll(), model);
        }
        platform::recordOpenedDocuments(false);
    }

    void closingQuestions_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("answer");  // 0: no question expected
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saves");
        // Named once as int, the type of the answer column, to keep the rows below readable.
        const int yes = MessageResult::Yes, no = MessageResult::No, escape = MessageResult::Cancel;
        // With administration not unlocked there is no question at all: the window closes and no
        // backup is asked for.
        QTest::newRow("never unlocked") << "locked" << 0 << "" << true << false;
        QTest::newRow("backup, Da") << "backup" << yes << "Salvare modificari" << true << true;
        QTest::newRow("backup, Nu") << "backup" << no << "Salvare modificari" << true << false;
        // Where the question is about saving, Nu closes without a copy and Escape keeps the window
        // open. Where it is about closing, as in the rows further down, Nu and Escape both keep it
        // open.
        QTest::newRow("backup, Escape") << "backup" << escape << "Salvare modificari" << false << false;
        QTest::newRow("local with backup folder, Da") << "local" << yes << "Salvare Automata" << true << true;
        QTest::newRow("local with backup folder, Nu") << "local" << no << "Salvare Automata" << true << false;
        QTest::newRow("local with backup folder, Escape") << "local" << escape << "Salvare Automata" << false << false;
        QTest::newRow("local without backup folder, Da") << "no folder" << yes << "Inchidere program" << true << false;
        QTest::newRow("local without backup folder, Nu") << "no folder" << no << "Inchidere program" << false << false;
        // A backup folder that is set but does not exist counts as none: the question is the plain
        // one about closing, and no copy is offered.
        QTest::newRow("backup folder gone") << "folder gone" << no << "Inchidere program" << false << false;
        QTest::newRow("server, Da") << "server" << yes << "Inchidere program" << true << false;
        QTest::newRow("server, Escape") << "server" << escape << "Inchidere program" << false << false;
    }
    void closingQuestions() {
        QFETCH(QString, mode);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(bool, closes);
        QFETCH(bool, saves);
        RunState& state = run->session.state;
        // The row's name is part of the folder name, so the rows do not share a backup folder.
        const QString backups = root.filePath(QString("backups-%1").arg(QTest::currentDataTag()));
        QDir().mkpath(backups);
        run->settings->WriteMachineSetting("CALESALVARI", mode == "no folder" ? "-" : backups);
        // Replaces the setting just written with a folder that is not created anywhere, while its
        // parent exists.
        if (mode == "folder gone") run->settings->WriteMachineSetting("CALESALVARI", backups + "/gone");
        if (mode == "backup") state.openedBackup = root.filePath("copie.zrn");
        // Now dataFolder differs from localDataFolder, so the run counts as one on a server. The
        // backup folder is set and exists here too, and still no copy is offered.
        if (mode == "server") state.dataFolder = root.filePath("server");
        // Has to come after the settings and the state are changed, so that the session knows them
        // when the closing question is chosen.
        run->session.loadAuthority();
        if (mode != "locked") run->unlock();
        // The window must be shown first, otherwise it would be invisible at the end whether or
        // not it had closed.
        run->form3.show();
        QSignalSpy closed(&run->form3, &TForm3::closed);
        if (answer) TErori::queueAnswer(answer);

        run->button("ModelF")->click();

        const QList<TErori::Call> calls = TErori::takeCalls();
        QCOMPARE(titles(calls), question.isEmpty() ? QStringList{} : QStringList{question});
        if (!calls.isEmpty()) {
            QCOMPARE(calls[0].kind, MessageKind::Confirmation);
            QCOMPARE(calls[0].buttons, MessageButton::Da | MessageButton::Nu);
            const QString text = question == "Salvare modificari" ? "Doriti sa pastrati modificarile facute?"
                                 : question == "Salvare Automata" ? "\rDoriti sa facem o copie la datele de azi?"
                                                                  : "\rDoriti sa inchideti programul?";
            QCOMPARE(calls[0].text, text);
        }
        QCOMPARE(closed.count(), closes ? 1 : 0);
        QCOMPARE(run->form3.isVisible(), !closes);
        // Only the request for a copy is checked here. That the archive is really made is checked
        // by closingWithTheBackupArchivesTheClosedDay, which goes through RunMainWindow().
        QCOMPARE(run->form3.saveRequested(), saves);
    }

    void runWritesTheLogAndKeepsTheSelection() {
        const QDir program(run->session.state.programFolder);
        // These files are put in the program folder for the run to remove; the last check finds
        // them gone. The folder exists because the data folder was made inside it.
        for (const char* old : {"Manual.pdf", "Pop1.pdf", "Pop7.pdf"}) {
            QFile file(program.filePath(old));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        run->settings->WriteSetting("CONST", "ANCURENT", "1");
        // Section 2017 belongs to item 2, the one selected during the run (2015 + 2). The value
        // 640 is read back at the end, after the selection has changed from item 1.
        run->settings->WriteSetting("2017", "VENITMAX", "640");
        bool shown = false;
        int selectedAtStart = -1;
        // RunMainWindow() returns only when the window closes, so what the user does is set up
        // beforehand and happens in its event loop. The notes are checked after the return.
        QTimer::singleShot(0, &run->form3, [&] {
            shown = run->form3.isVisible();
            selectedAtStart = run->schoolYears()->currentIndex();
            run->schoolYears()->setCurrentIndex(2);
            run->form3.close();
        });

        run->form3.RunMainWindow();

        QVERIFY(shown);
        QCOMPARE(selectedAtStart, 1);
        // The window is a strip across the top of the work area: as wide as the screen leaves
        // free, with a fixed height.
        QCOMPARE(run->form3.width(), run->form3.screen()->availableGeometry().width());
        QCOMPARE(run->form3.height(), 94);
        QCOMPARE(logActions(*run->db), (QStringList{"Pornire program | PC1 - ana", "Inchidere Program. | PC1 - ana"}));
        // The run started with "1" stored and the selector was moved to 2, so "2" can come only
        // from the closing work.
        QCOMPARE(run->settings->ReadSetting("CONST", "ANCURENT"), QString("2"));
        QCOMPARE(run->session.authority().incomeLimit, 640.0);
        for (const char* old : {"Manual.pdf", "Pop1.pdf", "Pop7.pdf"}) QVERIFY(!QFile::exists(program.filePath(old)));
    }

    QAction* utilityItem(const QString& caption) {
        // Looks at the top level of the menu only. An unknown caption stops the whole program
        // through qFatal, so callers can use the result without a check.
        for (QAction* item : run->form3.findChild<QMenu*>("PopupMenu2")->actions())
            if (item->text() == caption) return item;
        qFatal("no utilities item %s", qPrintable(caption));
    }

    void utilityItemsAskForTheirWindows() {
        QSignalSpy suggestions(&run->form3, &TForm3::suggestionRequested);
        QSignalSpy changeLog(&run->form3, &TForm3::changeLogRequested);
        utilityItem("Condica de sugestii")->trigger();
        // Both counts are looked at after the first item, so an item that sent the other signal,
        // or both, would be caught.
        QCOMPARE(suggestions.count(), 1);
        QCOMPARE(changeLog.count(), 0);
        utilityItem("Istoricul modificarii datelor")->trigger();
        QCOMPARE(changeLog.count(), 1);
    }

    void closingWithTheBackupArchivesTheClosedDay() {
        const QString backups = root.filePath("backups-closing");
        run->settings->WriteMachineSetting("CALESALVARI", backups);
        QDir().mkpath(backups);
        run->session.loadAuthority();
        QTimer::singleShot(0, &run->form3, [&] {
            // Unlocking happens inside the run. Without it the window would close without a
            // question and make no copy, as the "never unlocked" row shows.
            run->unlock();
            TErori::queueAnswer(MessageResult::Yes);  // "Doriti sa facem o copie la datele de azi?"
            run->form3.close();
        });

        run->form3.RunMainWindow();

        QCOMPARE(titles(TErori::takeCalls()), QStringList{"Salvare Automata"});
        // The name is the day and a number, which is 0 for the first archive of a day: on 5 March
        // 2026 it would be 05032026_0.zrn. The folder is new, so no earlier archive can take that
        // number.
        const QString archive = QDir(backups).filePath(QDate::currentDate().toString("ddMMyyyy") + "_0.zrn");
        QVERIFY(QFile::exists(archive));
        const QString unpacked = root.filePath("closing-archive");
        QDir().mkpath(unpacked);
        // A result that counts as false means success here, hence the negation.
        QVERIFY(!DecompressFiles(archive, unpacked));
        storage::Database copy(unpacked.toStdString());
        // The last log row in the archive is the closing one, so the log has to be written before
        // the archive is made. The other order would leave the end of the day out of its own
        // backup.
        QCOMPARE(logActions(copy).last(), QString("Inchidere Program. | PC1 - ana"));
    }

    // The share drops while the window is open: the closing log entry, the school year and the
    // backup cannot be written, each is said, and the run still ends.
    void closingWorkThatFailsIsSaidAndTheRunEnds() {
        ZARNIC_LINUX_ONLY_QT("a data folder that can vanish while the program holds its files open");
        const QString backups = root.filePath("backups-dropped");
        run->settings->WriteMachineSetting("CALESALVARI", backups);
        QDir().mkpath(backups);
        run->session.loadAuthority();
        bool dropped = false;
        QTimer::singleShot(0, &run->form3, [&] {
            run->unlock();
            TErori::queueAnswer(MessageResult::Yes);  // "Doriti sa facem o copie la datele de azi?"
            // The number of errors is not fixed, so spare answers are queued; cleanup() clears
            // those not used.
            for (int i = 0; i < 6; ++i) TErori::queueAnswer(MessageResult::OK);
            // The folder goes after the unlocking and just before the close, so that only the
            // closing work meets the loss.
            dropped = QDir(run->session.state.dataFolder).removeRecursively();
            run->form3.close();
        });

        run->form3.RunMainWindow();

        QVERIFY(dropped);

        const QList<TErori::Call> calls = TErori::takeCalls();
        // At least the question and one error. The loop below asks that everything after the
        // question be an error, so no message of success may slip in.
        QVERIFY(calls.size() >= 2);
        QCOMPARE(calls[0].title, QString("Salvare Automata"));
        for (qsizetype i = 1; i < calls.size(); ++i) QCOMPARE(calls[i].kind, MessageKind::Error);
        QVERIFY(!run->form3.isVisible());
        // Neither is the folder made again nor an archive of nothing taken for the day's backup.
        QVERIFY(!QFileInfo::exists(run->session.state.dataFolder));
        // The backup folder itself is still there and could be written to, so an empty list means
        // that no archive was left in it.
        QCOMPARE(QDir(backups).entryList(QDir::Files), QStringList{});
    }

    // The run ends as every run does, into the restored tables the next start opens: the closing
    // log entry and the school year selected.
    void aRestoreEndsTheRunWithoutQuestions() {
        const QString archive = root.filePath("restore.zrn");
        run->settings->WriteSetting("CONST", "ANCURENT", "1");
        QTimer::singleShot(0, &run->form3, [&] {
            // The archive is made while item 1 is still the stored selection, and item 2 is chosen
            // only afterwards. The "2" found at the end therefore cannot come from the archive.
            QVERIFY(run->form21.AutoBackup(archive));
            run->schoolYears()->setCurrentIndex(2);
            run->unlock();
            TErori::queueAnswer(MessageResult::Yes);  // the restore's warning
            TErori::queueAnswer(MessageResult::OK);   // its success
            // The path for the file choice and the click in the dialog are both prepared before
            // the menu item is triggered, because the dialog opened by it waits for the user.
            FileChoice::setNext(archive);
            zarnic::testing::actWhenShown(&run->form21, [](QDialog* d) { d->findChild<QPushButton*>("LoadBut")->click(); });
            utilityItem("Salvare / Incarcare baza de date")->trigger();
        });

        run->form3.RunMainWindow();

        // Administration is unlocked, yet none of the closing questions appears: the restore's
        // warning and its success are the only messages, and the run ends without a close() from
        // the test.
        QCOMPARE(titles(TErori::takeCalls()), (QStringList{"Incarcare date", "Informatie"}));
        QVERIFY(!run->form3.isVisible());
        // A copy of the tables must be left in this folder of the program after the restore.
        QVERIFY(QFile::exists(run->session.state.programFolder + "/DataBAK/LOG.DBF"));
        storage::Database restored(run->session.state.dataFolder.toStdString());
        // The first row was already in the archive, and the second was added after the restore. If
        // the closing work went to the replaced tables, the second row would be absent here.
        QCOMPARE(logActions(restored), (QStringList{"Pornire program | PC1 - ana", "Inchidere Program. | PC1 - ana"}));
        // A new Settings object reads the files as the next start would, not what the run's own
        // object may still hold.
        QCOMPARE(Settings(run->session.state.dataFolder, run->session.state.machineFolder).ReadSetting("CONST", "ANCURENT"),
                 QString("2"));
    }

    void startsWithTheStripAndStatusBar() {
        QCOMPARE(run->form3.panelText(0), QString("ESC - Iesire din program"));
        run->form3.setPanelText(1, "Lucru local.");
        QCOMPARE(run->form3.panelText(1), QString("Lucru local."));
        // In a new run the administrator step and the exit are the only buttons on offer; the
        // working buttons wait for that step.
        QVERIFY(!run->workingButtonsShown());
        QVERIFY(!run->button("MButAdm")->isHidden());
        QVERIFY(!run->button("ModelF")->isHidden());
        QCOMPARE(run->button("MBut3")->toolTip(), QString("Operatii cu datele. Sugestii. Explicatii. Legislatie."));
    }
};

// Makes a main() with a QApplication, which the widgets need, and runs the slots. The .moc file is
// included below because the class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
