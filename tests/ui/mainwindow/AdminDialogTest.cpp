// The administration dialog and the password dialog, on a data folder, a per-machine folder
// and a home folder of their own. Messages are answered through TErori's queue; folder
// choices through FolderChoice::setNext.
#include <functional>
#include <memory>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "core/services/PasswordHash.h"
#include "core/services/Schema.h"
#include "core/services/Settings.h"
#include "core/services/TextRules.h"
#include "storage/Database.h"
#include "support/TestFolder.h"
#include "ui/controls/TNumericF.h"
#include "ui/kit/BalloonHint.h"
#include "ui/kit/FolderChoice.h"
#include "ui/kit/TErori.h"
#include "ui/mainwindow/TForm4.h"
#include "ui/mainwindow/TForm5.h"

using namespace zarnic;
using storage::Value;

namespace {

// Drives the real dialogs from the outside and compares every message they raise with an exact
// expected list. Each test starts from a fresh temporary folder tree, a session wired to it by
// plain pointers, and a form that takes its values from that session whenever loadAuthority runs.
// Answers to messages and folder choices have to be put in place before the action that asks for
// them, since the action does not return until they have been used. Modal dialogs are worked from
// zero-delay timers that fire inside their own loop. After each test the message record must be
// empty, so a message nobody expected fails the test that caused it.
const int kYes = MessageResult::Yes;
const int kNo = MessageResult::No;
const int kOk = MessageResult::OK;

// Builds the record that a message leaves behind, so that expected and real messages compare as
// whole values: title, text, kind and button set together. A changed line break in a text is
// enough to fail the comparison.
TErori::Call call(const QString& title, const QString& text, int kind, int buttons) {
    return {title, text, kind, buttons};
}

// Shorthand for the refusals, which are error messages with a single OK button; a test that
// expects one queues kOk.
TErori::Call errorCall(const QString& title, const QString& text) {
    return call(title, text, MessageKind::Error, MessageButton::OK);
}

// Makes a complete data folder, or one that lacks exactly one table. leaveOut is an index into
// schema::tableList(), and at() throws if it is past the end; any negative value keeps all the
// tables. The table is left out by creating the whole set first and then deleting that table's
// file, so the other files are the same as in a full folder.
void makeTables(const QString& folder, int leaveOut = -1) {
    QDir().mkpath(folder);
    storage::Database db(folder.toStdString());
    schema::CreateTables(db);
    if (leaveOut >= 0) {
        const std::string table = schema::tableList().at(static_cast<std::size_t>(leaveOut));
        QFile::remove(QString::fromStdString(db.tablePath(table)));
    }
}

// Runs an action that ends the program inside the application's own event loop and returns
// the loop's exit code; -1 when the program did not end within five seconds.
int exitCodeOf(const std::function<void()>& action) {
    // The action is only scheduled here and runs once exec() below has started. A request to quit
    // made before the loop runs would be lost, and the loop would then go on until the guard stops
    // it.
    QTimer::singleShot(0, qApp, action);
    QTimer guard;
    guard.setSingleShot(true);
    // The guard turns a hang into the result -1, which no comparison with 0 accepts. It is a local
    // object, so it is gone when the function returns and cannot stop a later loop.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    guard.start(5000);
    return QCoreApplication::exec();
}

// Gives a null string when no hint is showing, so a comparison with the expected text fails
// cleanly instead of following a null pointer.
QString balloonText() {
    BalloonHint* balloon = BalloonHint::current();
    return balloon ? balloon->findChild<QLabel*>("BalloonText")->text() : QString();
}

// Tells which control the hint points at. Tests compare it with field(name), whose default type
// QWidget matches this return type.
QWidget* balloonControl() {
    BalloonHint* balloon = BalloonHint::current();
    return balloon ? balloon->control() : nullptr;
}

}  // namespace

// Fixture and tests in one object. The smart pointers own everything the session and the form
// refer to, so these objects must outlive the form; cleanup() takes them down in that order.
class AdminDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> root;
    QString data;
    QString home;
    std::unique_ptr<storage::Database> db;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<TErori> erori;
    std::unique_ptr<Session> session;
    std::unique_ptr<TForm4> form;

    // Finds a control by its object name and its type. A wrong name or type stops the whole run
    // through qFatal, so callers can use the result without checking it for null.
    template <class T = QWidget>
    T* field(const char* name) const {
        T* found = form->findChild<T*>(name);
        if (!found) qFatal("no field %s", name);
        return found;
    }
    QLineEdit* edit(const char* name) const { return field<QLineEdit>(name); }
    QComboBox* list(const char* name) const { return field<QComboBox>(name); }
    // Reads back from storage, not from the form, so a test can tell a value that was saved from
    // one that is only displayed.
    QString shared(const QString& section, const QString& key) const { return settings->ReadSetting(section, key); }
    QString machine(const QString& key) const { return settings->ReadMachineSetting(key); }

    // Salvari_Date on the folder that stands for the drive `letter` in the test.
    QString drive(char letter) const { return root->filePath(QString("drive%1/Salvari_Date").arg(letter)); }
    // What makes a drive unusable for the search: its root is a file.
    void blockDrive(char letter) const {
        // With a file at driveX, the folder driveX/Salvari_Date can neither exist nor be created,
        // whatever rights the user of the test has.
        testing::writeFile(root->filePath(QString("drive%1").arg(letter)).toStdString(), "no folder here");
    }

    // Answers are used up in the order given: {kYes, kOk} says Yes to the question and then OK to
    // the message that follows it.
    void queue(std::initializer_list<int> answers) {
        for (int answer : answers) TErori::queueAnswer(answer);
    }

private slots:
    // Runs before each test function and before each data row, so no test sees settings or tables
    // written by another.
    void init() {
        root = std::make_unique<QTemporaryDir>();
        QVERIFY(root->isValid());
        data = root->filePath("program/Data");
        home = root->filePath("home");
        // The backup folder search looks under the home folder on systems other than Windows. HOME
        // is redirected so that the search cannot create a folder in the real one. The folder
        // itself is not created here, which lets tests prove that no search took place by checking
        // that it is still missing.
        qputenv("HOME", QFile::encodeName(home));
        makeTables(data);
        db = std::make_unique<storage::Database>(data.toStdString());
        settings = std::make_unique<Settings>(data, root->filePath("machine"));
        erori = std::make_unique<TErori>();
        session = std::make_unique<Session>();
        // Equal paths mean that the program works on its own data. Tests that need server mode
        // point dataFolder somewhere else and leave localDataFolder as it is.
        session->state.dataFolder = session->state.localDataFolder = data;
        session->state.userIdentity = "PC1 - ANA";
        // The session gets bare pointers, so settings and db stay owned by the fixture and must be
        // destroyed after it.
        session->settings = settings.get();
        session->db = db.get();
        // The year is also the name of the settings section that holds the thresholds, here
        // "2020". The text on the next line is what messages show to the user.
        session->schoolYear = 2020;
        session->schoolYearText = "2020 - 2021";
        form = std::make_unique<TForm4>(*session, *erori);
        // Drops answers left over from a test that stopped halfway; they would otherwise answer
        // the first messages of this one.
        TErori::clearAnswers();
#ifdef Q_OS_WIN
        // The drives D: to G: of the computer the test runs on are left alone: the search tries
        // folders of the test's own that stand for them.
        replaceBackupFolderCandidates({drive('D'), drive('E'), drive('F'), drive('G')});
#endif
    }

    void cleanup() {
        replaceBackupFolderCandidates({});
        // takeCalls() also empties the record, so only messages that the test did not take itself
        // are left here. This is what gives meaning to tests that check nothing about messages:
        // one they did not expect fails at this point.
        QCOMPARE(TErori::takeCalls(), QList<TErori::Call>{});
        // The order matters: the form refers to the session and to erori, and the session points
        // to settings and db. The temporary folder goes last, after the database that works inside
        // it.
        form.reset();
        session.reset();
        erori.reset();
        settings.reset();
        db.reset();
        root.reset();
    }

    // --- Loading -------------------------------------------------------------------------

    void loadsEveryFieldFromTheSettings() {
        settings->WriteSetting("CONST", "LOCALIT", "VALENI");
        settings->WriteSetting("CONST", "UNITATE", "PRIMARIA VALENI");
        settings->WriteSetting("CONST", "PRIMARE", "ION POPA");
        settings->WriteSetting("CONST", "SECRETARE", "ANA RUS");
        settings->WriteSetting("CONST", "REFERENT", "DAN LUP");
        settings->WriteSetting("CONST", "CF", "18547290");
        settings->writeInteger("CONST", "JUDET", 41);
        settings->writeInteger("CONST", "TIPLOC", 2);
        settings->WriteSetting("CONST", "TIPEXCEL", "0");
        // Amounts are stored as whole numbers of ten-thousandths: 6125000 is 612.5 and 1300000 is
        // 130.0.
        settings->WriteSettingNum("2020", "VENITMAX", 6125000);
        settings->WriteSettingNum("2020", "VALTICHET", 1300000);
        settings->WriteMachineSetting("SERVER", "/srv/zarnic");
        settings->WriteMachineSetting("CALESALVARI", "/backups");
        // Only the session is told to load, yet the checks below read the form: it follows the
        // session without a call from the test.
        session->loadAuthority();

        QCOMPARE(form->editedAuthority().locality, QString("VALENI"));
        QCOMPARE(form->editedAuthority().unit, QString("PRIMARIA VALENI"));
        QCOMPARE(form->editedAuthority().mayor, QString("ION POPA"));
        QCOMPARE(form->editedAuthority().secretary, QString("ANA RUS"));
        QCOMPARE(form->editedAuthority().clerk, QString("DAN LUP"));
        QCOMPARE(form->editedAuthority().fiscalCode, QString("18547290"));
        // 41 is the last valid index of the 42 counties, so this also checks the upper end of the
        // list.
        QCOMPARE(form->editedAuthority().countyIndex, 41);
        QCOMPARE(form->editedAuthority().county(), QString("BUCURESTI"));
        QCOMPARE(form->editedAuthority().localityTypeIndex, 2);
        QCOMPARE(form->editedAuthority().localityType(), QString("MUNICIPIUL"));
        QCOMPARE(form->editedAuthority().excelFormat, 0);
        // The field shows the amount without padding zeros, so 6125000 appears as 612.5 and not as
        // 612.50.
        QCOMPARE(edit("VenitMax")->text(), QString("612.5"));
        QCOMPARE(form->editedAuthority().incomeLimit, 612.5);
        QCOMPARE(form->editedAuthority().voucherValue, 130.0);
        QCOMPARE(edit("CaleServer")->text(), QString("/srv/zarnic"));
        QCOMPARE(form->caleSalvari(), QString("/backups"));
        // A folder already set is kept: no search.
        QVERIFY(!QDir(home).exists());
    }

    void missingValuesLoadTheirDefaults() {
        // Zero counts as no threshold at all and gives the default, 557.
        settings->WriteSettingNum("2020", "VENITMAX", 0);
        settings->WriteSettingNum("2020", "VALTICHET", 9000);  // 0.9: below 1
        settings->WriteSetting("CONST", "TIPEXCEL", "X");
        // A dash means that automatic backup was turned off. It is a value in its own right,
        // unlike an empty setting, and it keeps the load from searching for a folder.
        settings->WriteMachineSetting("CALESALVARI", "-");
        session->loadAuthority();
        QCOMPARE(edit("VenitMax")->text(), QString("557"));
        QCOMPARE(edit("ValTichet")->text(), QString("105"));
        QCOMPARE(form->editedAuthority().excelFormat, 1);
        // SERVER was never written, and the field shows a dash for it. Here the dash is only
        // display, while in CALESALVARI it is what is stored.
        QCOMPARE(edit("CaleServer")->text(), QString("-"));
        QCOMPARE(form->caleSalvari(), QString("-"));
        QCOMPARE(form->editedAuthority().countyIndex, 0);
        QCOMPARE(form->editedAuthority().localityTypeIndex, 0);
        QCOMPARE(form->editedAuthority().fiscalCode, QString());

        // The same defaults must hold for empty text as for the unusable values above: format 1
        // and voucher value 105.
        settings->WriteSetting("CONST", "TIPEXCEL", "");
        settings->WriteSetting("2020", "VALTICHET", "");
        session->loadAuthority();
        QCOMPARE(form->editedAuthority().excelFormat, 1);
        QCOMPARE(edit("ValTichet")->text(), QString("105"));
    }

    // Name, county and paths live outside the year sections, so switching the year must leave them
    // alone while both thresholds change.
    void anotherSchoolYearChangesOnlyTheThresholds() {
        settings->WriteSetting("CONST", "LOCALIT", "VALENI");
        settings->writeInteger("CONST", "JUDET", 5);
        settings->WriteSettingNum("2020", "VENITMAX", 6000000);
        settings->WriteSettingNum("2020", "VALTICHET", 1200000);
        settings->WriteSettingNum("2021", "VENITMAX", 7000000);
        settings->WriteSettingNum("2021", "VALTICHET", 1335000);
        settings->WriteMachineSetting("CALESALVARI", "/backups");
        session->loadAuthority();
        QCOMPARE(form->editedAuthority().incomeLimit, 600.0);
        QCOMPARE(form->editedAuthority().voucherValue, 120.0);

        // The year is read when loadAuthority runs, so the new section "2021" supplies 7000000 and
        // 1335000, which are 700.0 and 133.5.
        session->schoolYear = 2021;
        session->loadAuthority();
        QCOMPARE(form->editedAuthority().incomeLimit, 700.0);
        QCOMPARE(form->editedAuthority().voucherValue, 133.5);
        QCOMPARE(form->editedAuthority().locality, QString("VALENI"));
        QCOMPARE(form->editedAuthority().countyIndex, 5);
        QCOMPARE(form->caleSalvari(), QString("/backups"));

        // A year without its own section falls back to 557 and 105 and does not keep the 700 and
        // 133.5 loaded just before.
        session->schoolYear = 2022;  // no thresholds yet
        session->loadAuthority();
        QCOMPARE(form->editedAuthority().incomeLimit, 557.0);
        QCOMPARE(form->editedAuthority().voucherValue, 105.0);
    }

    void firstLoadFindsABackupFolder() {
        // An empty setting is the condition that starts the search, so it is checked before the
        // load.
        QVERIFY(machine("CALESALVARI").isEmpty());
#ifdef Q_OS_WIN
        // D: cannot be written, E: can: the folder goes on E:, and F: is not tried.
        blockDrive('D');
        const QString expected = QDir::toNativeSeparators(drive('E'));
#else
        const QString expected = QDir::toNativeSeparators(home + "/Salvari_Date");
#endif
        session->loadAuthority();
        // The folder found is stored for this machine as well as shown, in native separators, and
        // it has been created on disk.
        QCOMPARE(machine("CALESALVARI"), expected);
        QCOMPARE(form->caleSalvari(), expected);
        QVERIFY(QDir(expected).exists());
#ifdef Q_OS_WIN
        QVERIFY(!QDir(drive('F')).exists());
#endif
    }

    void noUsableBackupFolderShowsDashAndWritesNothing() {
#ifdef Q_OS_WIN
        for (const char letter : {'D', 'E', 'F', 'G'}) blockDrive(letter);
#else
        // A home "folder" that is a file: nothing can be made inside it.
        testing::writeFile(home.toStdString(), "not a folder");
#endif
        // The form shows a dash, but the setting stays empty. The difference matters: a stored
        // dash would mean "turned off" and stop later searches, while an empty setting lets the
        // next load try again.
        session->loadAuthority();
        QCOMPARE(form->caleSalvari(), QString("-"));
        QVERIFY(machine("CALESALVARI").isEmpty());
    }

    void backupFolderSearchTakesTheFirstUsableCandidate() {
        const QString blocker = root->filePath("blocker");
        testing::writeFile(blocker.toStdString(), "x");
        const QString existing = root->filePath("existing/Salvari_Date");
        QDir().mkpath(existing);
        const QString creatable = root->filePath("creatable/Salvari_Date");

        // Order decides, not existence: the second candidate has to be created and still wins over
        // the third, which is already there. The first one is skipped because its parent is a
        // file.
        QCOMPARE(firstUsableFolder({blocker + "/Salvari_Date", creatable, existing}),
                 QDir::toNativeSeparators(creatable));
        QVERIFY(QDir(creatable).exists());
        QCOMPARE(firstUsableFolder({existing, blocker + "/Salvari_Date"}), QDir::toNativeSeparators(existing));
        // When no candidate can be used the result is an empty string, which the caller has to
        // tell apart from a path.
        QCOMPARE(firstUsableFolder({blocker + "/Salvari_Date"}), QString());

        // The candidates of the system itself, not those the test puts in their place.
        replaceBackupFolderCandidates({});
#ifdef Q_OS_WIN
        QCOMPARE(backupFolderCandidates(),
                 QStringList({"D:/Salvari_Date", "E:/Salvari_Date", "F:/Salvari_Date", "G:/Salvari_Date"}));
#else
        // The candidate comes from the home folder that init() set, so the redirection through
        // HOME is proved here too.
        QCOMPARE(backupFolderCandidates(), QStringList{QDir(home).filePath("Salvari_Date")});
#endif
    }

    // --- Typing ----------------------------------------------------------------------------

    void typedTextTurnsIntoCapitals() {
        // Real key events are sent because the change to capitals is tested while typing.
        QTest::keyClicks(edit("Localit"), "sat nou");
        QCOMPARE(form->editedAuthority().locality, QString("SAT NOU"));
        // The trailing blank has to survive while the user types, otherwise a second word could
        // not be started. Surplus blanks are removed only on saving.
        QTest::keyClicks(edit("UnitateE"), "Primaria ");
        QCOMPARE(form->editedAuthority().unit, QString("PRIMARIA "));
    }

    void fieldLimits() {
        const auto* venit = field<TNumericF>("VenitMax");
        QCOMPARE(venit->MaskInt(), 3);
        QCOMPARE(venit->MaskZec(), 2);
        QCOMPARE(field<TNumericF>("ValTichet")->MaskInt(), 3);
        QCOMPARE(field<TNumericF>("ValTichet")->MaskZec(), 2);
        QCOMPARE(field<TNumericF>("CF")->MaskZec(), 0);
        // Ten digits are typed and the tenth is refused, which leaves nine.
        QTest::keyClicks(edit("CF"), "1234567890");
        QCOMPARE(edit("CF")->text(), QString("123456789"));
        for (const char* box : {"Edit1", "Edit2"}) {
            QCOMPARE(edit(box)->echoMode(), QLineEdit::Password);
            QCOMPARE(edit(box)->maxLength(), 32);
        }
        // Settings store the position in this list, not the name. A change in the order or number
        // of entries would give saved data another county.
        QCOMPARE(list("JudetC")->count(), 42);
        QCOMPARE(list("JudetC")->itemText(10), QString("CARAS-SEVERIN"));
        QCOMPARE(list("TipExcel")->itemText(1), QString("2017"));
    }

    void enterMovesOnAndChangesThePasswordInTheSecondBox() {
        form->show();
        // Keyboard focus is only reported for an active window, so the focus checks below have to
        // wait for it.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        edit("UnitateE")->setFocus();
        // Return here and Enter further down are different key codes, the main key and the one on
        // the number pad; both must move on to the next field.
        QTest::keyClick(edit("UnitateE"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), list("TipLoc"));
        QTest::keyClick(list("TipLoc"), Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), edit("Localit"));
        // In a dialog, Enter could press a default button and close it; here it only moves the
        // focus.
        QVERIFY(form->isVisible());

        edit("Edit1")->setText("a");
        edit("Edit2")->setText("b");
        // In the second password box Enter starts the password change instead of moving on. "a"
        // and "b" differ, so the result is one error message and the dialog stays open.
        edit("Edit2")->setFocus();
        queue({kOk});
        QTest::keyClick(edit("Edit2"), Qt::Key_Return);
        QCOMPARE(TErori::takeCalls(),
                 QList{errorCall("Eroare la completare", "Nu ati scris parola noua la fel in cele doua casute !")});
        QVERIFY(form->isVisible());
    }

    void openAdminClearsThePasswordsAndEscapeSavesNothing() {
        settings->WriteSetting("CONST", "LOCALIT", "VALENI");
        settings->WriteMachineSetting("CALESALVARI", "-");
        session->loadAuthority();
        edit("Edit1")->setText("old");
        edit("Edit2")->setText("old");
        bool checked = false;
        // OpenAdmin() blocks until the dialog closes, so the checks run from a timer inside its
        // loop and the last step, Escape, lets it return.
        QTimer::singleShot(0, form.get(), [&] {
            QVERIFY(form->isVisible());
            QVERIFY(edit("Edit1")->text().isEmpty());
            QVERIFY(edit("Edit2")->text().isEmpty());
            QCOMPARE(form->focusWidget(), edit("UnitateE"));
            QTest::keyClicks(edit("Localit"), "X");
            QTest::keyClick(form.get(), Qt::Key_Escape);
            // A failed check in the lambda leaves only the lambda. The flag is set at its very
            // end, so the test can tell whether all of it ran.
            checked = true;
        });
        form->OpenAdmin();
        QVERIFY(checked);
        QVERIFY(!form->isVisible());
        QCOMPARE(shared("CONST", "LOCALIT"), QString("VALENI"));
        // JUDET was never stored, and it must still be absent: cancelling writes nothing, not even
        // the defaults shown in the fields.
        QCOMPARE(shared("CONST", "JUDET"), QString());
    }

    void checkUnitNameAsksOnlyWhileTheNameIsEmpty() {
        queue({kNo});
        form->CheckUnitName();
        QCOMPARE(TErori::takeCalls(),
                 QList{call("Atentionare",
                            "Nu ati completat denumirea unitatii la Administrare!\rDoriti sa o completati acum?",
                            MessageKind::Warning, MessageButton::Da | MessageButton::Nu)});
        QVERIFY(!form->isVisible());

        bool opened = false;
        // Saying Yes opens the dialog modally inside CheckUnitName(), so the timer notes that it
        // is visible and closes it again.
        QTimer::singleShot(0, form.get(), [&] {
            opened = form->isVisible();
            form->reject();
        });
        queue({kYes});
        // A name made only of blanks counts as empty, so the question is asked here too.
        edit("UnitateE")->setText("   ");
        form->CheckUnitName();
        QVERIFY(opened);
        QCOMPARE(TErori::takeCalls().size(), 1);

        // With a name present nothing must be asked. No answer is queued, and cleanup() fails the
        // test if a message did appear.
        edit("UnitateE")->setText("PRIMARIA");
        form->CheckUnitName();
    }

    // --- Saving ----------------------------------------------------------------------------

    void cancelLeavesTheRunsValuesAsSaved() {
        settings->WriteSettingNum("2020", "VALTICHET", 1330000);
        session->loadAuthority();
        QTimer::singleShot(0, form.get(), [&] {
            // The new value reaches the field only. The checks after OpenAdmin() show that neither
            // the session's 133.0 nor the stored 1330000 has followed it.
            edit("ValTichet")->setText("200");
            field<QPushButton>("CloseBut")->click();
        });
        form->OpenAdmin();
        QCOMPARE(session->authority().voucherValue, 133.0);
        QCOMPARE(settings->ReadSettingNum("2020", "VALTICHET"), 1330000);

        // The next visit shows what is saved, not what was typed.
        double shown = 0;
        QTimer::singleShot(0, form.get(), [&] {
            shown = form->editedAuthority().voucherValue;
            form->reject();
        });
        // Opening the dialog again loads the fields afresh, so the 200 left from the cancelled
        // visit is replaced by 133.
        form->OpenAdmin();
        QCOMPARE(shown, 133.0);
    }

    void savesEveryKeyCleaned() {
        // Cleaning removes outer blanks, drops the quotation marks and reduces runs of blanks to
        // one, which gives SAT NOU VECHI.
        edit("Localit")->setText("  SAT   \"NOU\"  VECHI ");
        edit("UnitateE")->setText("PRIMARIA  SAT");
        edit("PrimarE")->setText(" ION ");
        edit("SecretarE")->setText("ANA   RUS");
        edit("ReferentE")->setText("DAN");
        list("JudetC")->setCurrentIndex(12);
        list("TipLoc")->setCurrentIndex(1);
        list("TipExcel")->setCurrentIndex(0);
        edit("CF")->setText("18547290");
        // Unfinished ways of typing a number are accepted: "612.50" is stored as 6125000 and
        // "133." as 1330000.
        edit("VenitMax")->setText("612.50");
        edit("ValTichet")->setText("133.");
        form->SaveAdminFields();

        QCOMPARE(shared("CONST", "LOCALIT"), QString("SAT NOU VECHI"));
        QCOMPARE(shared("CONST", "UNITATE"), QString("PRIMARIA SAT"));
        QCOMPARE(shared("CONST", "PRIMARE"), QString("ION"));
        QCOMPARE(shared("CONST", "SECRETARE"), QString("ANA RUS"));
        QCOMPARE(shared("CONST", "REFERENT"), QString("DAN"));
        QCOMPARE(settings->readInteger("CONST", "JUDET"), 12);
        QCOMPARE(settings->readInteger("CONST", "TIPLOC"), 1);
        QCOMPARE(shared("CONST", "TIPEXCEL"), QString("0"));
        QCOMPARE(shared("CONST", "CF"), QString("18547290"));
        QCOMPARE(settings->ReadSettingNum("2020", "VENITMAX"), 6125000);
        QCOMPARE(settings->ReadSettingNum("2020", "VALTICHET"), 1330000);
        // Thresholds go only to the section of the session's year, so those of another year are
        // not touched.
        QVERIFY(shared("2021", "VENITMAX").isEmpty());

        // What was saved loads back as it was.
        settings->WriteMachineSetting("CALESALVARI", "-");
        // A second form on the same session has none of the typed texts, so what it shows can only
        // come from the saved settings.
        TForm4 other(*session, *erori);
        session->loadAuthority();
        QCOMPARE(other.editedAuthority().countyIndex, 12);
        QCOMPARE(other.editedAuthority().incomeLimit, 612.5);
        QCOMPARE(other.editedAuthority().voucherValue, 133.0);
        QCOMPARE(other.editedAuthority().excelFormat, 0);
    }

    void wrongFiscalCodeBlocksSaving() {
        // Makes sure the sample really is invalid, so that the refusal below is due to the check.
        QVERIFY(!CheckFiscalCode("12345678"));
        edit("Localit")->setText("VALENI");
        edit("CF")->setText("12345678");
        form->setResult(QDialog::Rejected);
        form->SaveButClick();
        QCOMPARE(balloonText(), QString("Cod fiscal incorect!"));
        QCOMPARE(balloonControl(), field("CF"));
        // The locality was valid, yet it was not stored either: the code is checked before
        // anything is written, so a refusal leaves no half-saved set.
        QVERIFY(shared("CONST", "LOCALIT").isEmpty());
        QVERIFY(shared("CONST", "CF").isEmpty());
        // The dialog is not accepted, so the user can correct the field that the hint points at.
        QCOMPARE(form->result(), int(QDialog::Rejected));
    }

    void validOrEmptyFiscalCodeIsSaved_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("valid") << "18547290"
                               << "18547290";
        QTest::newRow("empty") << ""
                               << "";
        // A numeric field that has been emptied can hold a single 0. That means "no code", so it
        // is saved as empty text and not as 0.
        QTest::newRow("lone zero of an emptied field") << "0"
                                                       << "";
    }

    void validOrEmptyFiscalCodeIsSaved() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // An older code is stored first, so the empty rows prove that saving overwrites it and
        // does not skip the key.
        settings->WriteSetting("CONST", "CF", "123");
        edit("Localit")->setText("VALENI");
        edit("CF")->setText(typed);
        form->SaveButClick();
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(shared("CONST", "CF"), stored);
        QCOMPARE(shared("CONST", "LOCALIT"), QString("VALENI"));
    }

    // --- Password --------------------------------------------------------------------------

    void differentPasswordsChangeNothing() {
        settings->WriteSetting("INIT", "WIN", "stored");
        edit("Edit1")->setText("secret");
        // The two texts differ only in the case of the last letter, so the comparison has to be
        // case-sensitive.
        edit("Edit2")->setText("secreT");
        queue({kOk});
        form->MemoPass();
        QCOMPARE(TErori::takeCalls(),
                 QList{errorCall("Eroare la completare", "Nu ati scris parola noua la fel in cele doua casute !")});
        // The old stored value stays as it was, and the boxes keep their text so that the user can
        // correct it.
        QCOMPARE(shared("INIT", "WIN"), QString("stored"));
        QCOMPARE(edit("Edit1")->text(), QString("secret"));
    }

    void equalPasswordsStoreAFormThatVerifies() {
        edit("Edit1")->setText("Secret7");
        edit("Edit2")->setText("Secret7");
        queue({kOk});
        form->MemoPass();
        QCOMPARE(TErori::takeCalls(), QList{call("Confirmare", "Parola a fost schimbata cu succes!",
                                                 MessageKind::Information, MessageButton::OK)});
        const QString stored = shared("INIT", "WIN");
        // The stored text is checked through passwordMatches() and not against a fixed string, so
        // the test does not depend on how the form looks. It must accept the exact password and
        // reject one that differs in case.
        QVERIFY(passwordMatches("Secret7", stored));
        QVERIFY(!passwordMatches("secret7", stored));
        // The password must not be readable inside the stored text, in any mix of capitals and
        // small letters.
        QVERIFY(!stored.contains("Secret7", Qt::CaseInsensitive));
        // The boxes are emptied after success, so a second press would not repeat the change with
        // the old text.
        QVERIFY(edit("Edit1")->text().isEmpty());
        QVERIFY(edit("Edit2")->text().isEmpty());
    }

    void bothBoxesEmptyOffersToRemoveThePassword_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        // An empty stored value means that there is no administrator password. Two empty boxes can
        // also be an accident, so removal needs a Yes, and No keeps "stored".
        QTest::newRow("Da") << kYes << "";
        QTest::newRow("Nu") << kNo << "stored";
    }

    void bothBoxesEmptyOffersToRemoveThePassword() {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        settings->WriteSetting("INIT", "WIN", "stored");
        queue({answer});
        form->MemoPass();
        QCOMPARE(TErori::takeCalls(),
                 QList{call("Eroare la completare", "ATENTIE !\r\nDoriti sa dezactivati parola de administrator?",
                            MessageKind::Warning, MessageButton::Da | MessageButton::Nu)});
        QCOMPARE(shared("INIT", "WIN"), stored);
    }

    // --- Server path -----------------------------------------------------------------------

    void serverFolderChoiceIsRefused_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("leaveOut");  // the table left out of the chosen folder; -1: none
        QTest::addColumn<bool>("sameAsData");
        // The path is given with a slash at the end. Compared as plain text it would differ from
        // the data folder, so the test needs the comparison to work on cleaned paths.
        QTest::newRow("data folder with a trailing separator") << "" << -1 << true;
        // One row for each table index from 0 to 8: a folder that lacks just one of these tables
        // is refused, whichever it is.
        for (int table = 0; table < 9; ++table)
            QTest::addRow("without %s", schema::tableList()[std::size_t(table)].c_str()) << "other" << table << false;
    }

    void serverFolderChoiceIsRefused() {
        QFETCH(QString, folder);
        QFETCH(int, leaveOut);
        QFETCH(bool, sameAsData);
        settings->WriteMachineSetting("SERVER", "");
        // The load turns the empty setting into the dash shown in the field, which the last check
        // expects to find unchanged.
        session->loadAuthority();
        const QString chosen = sameAsData ? data + "/" : root->filePath(folder);
        if (!sameAsData) makeTables(chosen, leaveOut);
        FolderChoice::setNext(chosen);
        queue({kOk});
        form->ModiCaleBClick();
        // The message shows the path without its closing slash and in native separators, so the
        // expected text is built the same way.
        const QString shown = QDir::toNativeSeparators(QDir::cleanPath(chosen));
        QCOMPARE(TErori::takeCalls(),
                 QList{sameAsData ? errorCall("Selectare Cale salvari", "Nu puteti salva aici!")
                                  : errorCall("Conectare server", "Baza de date " + shown +
                                                                      "\rNU este corecta!\rVerificati ce-ati ales!")});
        QVERIFY(machine("SERVER").isEmpty());
        QCOMPARE(edit("CaleServer")->text(), QString("-"));
    }

    void localDataFolderIsRefusedInServerMode() {
        // The folder is complete, so the refusal cannot come from missing tables.
        const QString server = root->filePath("server");
        makeTables(server);
        // With dataFolder pointing elsewhere, two folders are in use: the local one and the
        // server's. Choosing either of them again is refused.
        session->state.dataFolder = server;
        FolderChoice::setNext(data);
        queue({kOk});
        form->ModiCaleBClick();
        QCOMPARE(TErori::takeCalls(), QList{errorCall("Selectare Cale salvari", "Nu puteti salva aici!")});
        FolderChoice::setNext(server);
        queue({kOk});
        form->ModiCaleBClick();
        QCOMPARE(TErori::takeCalls(), QList{errorCall("Selectare Cale salvari", "Nu puteti salva aici!")});
    }

    void cancelledFolderChoiceDoesNothing() {
        // An empty path stands for a folder dialog closed with Cancel. Nothing is queued, so
        // cleanup() also confirms that no message followed.
        FolderChoice::setNext("");
        form->ModiCaleBClick();
        FolderChoice::setNext("");
        form->ModiSaveBClick();
        QVERIFY(machine("SERVER").isEmpty());
        QVERIFY(machine("CALESALVARI").isEmpty());
    }

    void noServerToLeaveShowsAHint() {
        settings->WriteMachineSetting("CALESALVARI", "-");
        session->loadAuthority();
        // With no server set there is nothing to confirm, so a hint at the path field takes the
        // place of the question.
        form->DelCaleBClick();
        QCOMPARE(balloonText(), QString("Nu aveti ce sterge."));
        QCOMPARE(balloonControl(), field("CaleServer"));
    }

    void declinedDisconnectionKeepsTheServer() {
        // The path does not exist on disk. It is loaded and shown as plain text, so the test needs
        // no server folder.
        settings->WriteMachineSetting("SERVER", "/srv/z");
        session->loadAuthority();
        queue({kNo});
        form->DelCaleBClick();
        QCOMPARE(TErori::takeCalls(), QList{call("Stergere cale server", "Doriti sa va deconectati de la server?",
                                                 MessageKind::Confirmation, MessageButton::Da | MessageButton::Nu)});
        QCOMPARE(machine("SERVER"), QString("/srv/z"));
        QCOMPARE(edit("CaleServer")->text(), QString("/srv/z"));
    }

    // --- Automatic-backup path -------------------------------------------------------------

    void backupFolderIsOnlyChosenByTheServer() {
        // A data folder other than the local one makes this computer a client, and a client may
        // not set up automatic backups. The refusal comes before the folder dialog is opened.
        session->state.dataFolder = root->filePath("server");
        FolderChoice::setNext(root->path());
        queue({kOk});
        form->ModiSaveBClick();
        QCOMPARE(TErori::takeCalls(), QList{errorCall("Salvare Automata", "Numai Serverul poate salva automat!")});
        QVERIFY(machine("CALESALVARI").isEmpty());
        // The choice was not asked for, so it waits for the next one.
        queue({kOk});
        form->ModiSaveBClick();
        QCOMPARE(TErori::takeCalls().size(), 1);
    }

    void writableBackupFolderIsTaken() {
        const QString folder = root->filePath("backups");
        QDir().mkpath(folder);
        // Finding out whether a folder can be written takes a trial write. The user may already
        // have a file called test.txt there, so its content is checked afterwards, as well as that
        // no other file was left behind.
        testing::writeFile((folder + "/test.txt").toStdString(), "the user's own");
        FolderChoice::setNext(folder + "/");
        queue({kOk});
        form->ModiSaveBClick();
        const QString shown = QDir::toNativeSeparators(folder);
        QCOMPARE(TErori::takeCalls(),
                 QList{call("Salvari automate", "Calea pentru Salvari Automate este acum \r" + shown + ".",
                            MessageKind::Information, MessageButton::OK)});
        QCOMPARE(machine("CALESALVARI"), shown);
        QCOMPARE(form->caleSalvari(), shown);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"test.txt"});
        QCOMPARE(testing::readFile((folder + "/test.txt").toStdString()), std::string("the user's own"));
    }

    void unwritableBackupFolderIsRefused() {
        // The folder is never created. A chosen folder that is missing is refused, whereas the
        // automatic search creates the one it settles on.
        const QString folder = root->filePath("missing");
        FolderChoice::setNext(folder);
        queue({kOk});
        form->ModiSaveBClick();
        QCOMPARE(TErori::takeCalls(),
                 QList{errorCall("Stabilire cale salvari", "Nu pot scrie in " + QDir::toNativeSeparators(folder) +
                                                               " !\rAlegeti alta cale, unde sa pot scrie!")});
        QVERIFY(machine("CALESALVARI").isEmpty());
    }

    void automaticBackupTurnedOff() {
        settings->WriteMachineSetting("CALESALVARI", "/backups");
        session->loadAuthority();
        queue({kYes, kOk});
        form->DelSaveBClick();
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // arguments of the macro.
        QCOMPARE(TErori::takeCalls(),
                 (QList<TErori::Call>{{"Stergere cale salvari", "Doriti sa dezactivati salvarea automata?",
                                       MessageKind::Confirmation, MessageButton::Da | MessageButton::Nu},
                                      {"Salvare Automata", "Salvarea automata a fost dezactivata!",
                                       MessageKind::Information, MessageButton::OK}}));
        // Turning the backup off stores a dash and does not clear the setting; an empty value
        // would set off the folder search at the next load.
        QCOMPARE(machine("CALESALVARI"), QString("-"));
        QCOMPARE(form->caleSalvari(), QString("-"));

        // Off already: a hint, no question.
        form->DelSaveBClick();
        QCOMPARE(balloonText(), QString("Salvarea automata este deja dezactivata."));
        QCOMPARE(balloonControl(), field("CaleSalvari"));
        // And the next load does not search for a folder again.
        session->loadAuthority();
        QCOMPARE(form->caleSalvari(), QString("-"));
        QVERIFY(!QDir(home).exists());
    }

    // --- Recalculation ---------------------------------------------------------------------

    void recalculatesTheSelectedYearWithTheFieldValue() {
        // Two requests from different years, each consistent with a voucher of 100: the first has
        // 2 beneficiaries, which makes 200, and 1 counted in NRBENEFP, which makes 100. Only the
        // 2020 row may change.
        db->execute(
            "INSERT INTO Cereri (IDCERERE, ANSCOLAR, NRBENEF, NRBENEFP, VALTIC, TAJUTOR, TAJUTORP) "
            "VALUES (1, 2020, 2, 1, 100, 200, 100), (2, 2021, 3, 3, 100, 300, 300)");
        edit("VenitMax")->setText("600.50");
        edit("ValTichet")->setText("120.6");
        queue({kYes, kOk});
        form->ReCalcBClick();
        QCOMPARE(
            TErori::takeCalls(),
            (QList<TErori::Call>{{"Recalculare Cereri", "\rDoriti recalcularea cererilor pe anul scolar 2020 - 2021?",
                                  MessageKind::Confirmation, MessageButton::Da | MessageButton::Nu},
                                 {"Recalculare Cereri", "\rCererile pe anul scolar 2020 - 2021 au fost recalculate.",
                                  MessageKind::Information, MessageButton::OK}}));
        // The field is tidied as part of the action, so 600.50 becomes 600.5.
        QCOMPARE(edit("VenitMax")->text(), QString("600.5"));
        const auto rows = db->query("SELECT ANSCOLAR, VALTIC, TAJUTOR, TAJUTORP FROM Cereri ORDER BY IDCERERE").rows;
        QCOMPARE(rows.size(), std::size_t(2));
        // The voucher value is rounded before it is multiplied: 120.6 becomes 121, then 2 x 121 =
        // 242 and 1 x 121 = 121. Rounding the product instead would give 241, from 241.2.
        QCOMPARE(rows[0][1].integer, 121);
        QCOMPARE(rows[0][2].integer, 242);
        QCOMPARE(rows[0][3].integer, 121);
        // The 2021 row keeps its 100 and 300, so the calculation is limited to the session's year.
        QCOMPARE(rows[1][1].integer, 100);
        QCOMPARE(rows[1][2].integer, 300);
        const auto log = db->query("SELECT ACTIUNE, UTILIZATOR FROM Log").rows;
        // A recalculation leaves exactly one log entry, under the identity held in the session.
        QCOMPARE(log.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(log[0][0].text), QString("Recalculare Cereri."));
        QCOMPARE(QString::fromStdString(log[0][1].text), QString("PC1 - ANA"));
        // The button stores nothing.
        QVERIFY(shared("2020", "VALTICHET").isEmpty());
    }

    void declinedRecalculationChangesNothing() {
        db->execute(
            "INSERT INTO Cereri (IDCERERE, ANSCOLAR, NRBENEF, NRBENEFP, VALTIC, TAJUTOR, TAJUTORP) "
            "VALUES (1, 2020, 2, 1, 100, 200, 100)");
        edit("ValTichet")->setText("130");
        queue({kNo});
        form->ReCalcBClick();
        // Only the question appeared. With No, neither the rows nor the log are touched, so the
        // log holds only recalculations that took place.
        QCOMPARE(TErori::takeCalls().size(), 1);
        QCOMPARE(db->query("SELECT VALTIC FROM Cereri").rows[0][0].integer, 100);
        QVERIFY(db->query("SELECT * FROM Log").rows.empty());
    }

    // A table the engine cannot read (another computer's half-written copy, a dropped share) is
    // said in the message dialog, and the dialog is still there to work with.
    void aFailingButtonIsSaidAndTheDialogGoesOn() {
        db->execute("INSERT INTO Cereri (IDCERERE, ANSCOLAR, NRBENEF, NRBENEFP, VALTIC) VALUES (1, 2020, 1, 1, 100)");
        // The table file is overwritten behind the open database with two bytes that do not form a
        // table, so the failure arises when the recalculation reads it.
        testing::writeFile(db->tablePath("Cereri"), "\x03\x7b");
        form->show();
        queue({kYes, kOk});
        // The button itself is clicked, so the failure takes the same way through the signal as it
        // would for a user. A direct call to the handler would leave that part out.
        form->findChild<QPushButton*>("ReCalcB")->click();
        const QList<TErori::Call> calls = TErori::takeCalls();
        // First the question, then the error in place of the usual confirmation. The error text
        // must name the table concerned.
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].title, QString("Recalculare Cereri"));
        QCOMPARE(calls[1].kind, MessageKind::Error);
        QVERIFY2(calls[1].text.contains("Cereri"), qPrintable(calls[1].text));
        QVERIFY(form->isVisible());
        form->hide();
    }

    // --- Password dialog -------------------------------------------------------------------

    void passwordDialogEnterConfirmsAndEscapeCancels() {
        TForm5 dialog;
        QCOMPARE(dialog.windowTitle(), QString("Autentificare"));
        QCOMPARE(dialog.size(), QSize(256, 121));
        auto* box = dialog.findChild<QLineEdit*>("Edit1");
        QVERIFY(box);
        QCOMPARE(box->echoMode(), QLineEdit::Password);

        // A starting value that differs from anything typed shows whether the call really fills in
        // its argument.
        QString typed = "before";
        // InputQuery2() blocks in its own loop, so the typing is scheduled beforehand and Return
        // ends the call.
        QTimer::singleShot(0, &dialog, [&] {
            QTest::keyClicks(box, "Secret7");
            QTest::keyClick(box, Qt::Key_Return);
        });
        QVERIFY(dialog.InputQuery2(typed));
        QCOMPARE(typed, QString("Secret7"));

        bool clearedAtOpening = false;
        QTimer::singleShot(0, &dialog, [&] {
            // The same dialog object is used again, so the password from the first round must be
            // gone when it opens.
            clearedAtOpening = box->text().isEmpty();
            QTest::keyClicks(box, "other");
            QTest::keyClick(box, Qt::Key_Escape);
        });
        QVERIFY(!dialog.InputQuery2(typed));
        QVERIFY(clearedAtOpening);
        // After a cancel the argument keeps its earlier value, so callers have to go by the
        // returned bool and not by the text.
        QCOMPARE(typed, QString("Secret7"));

        QTimer::singleShot(0, &dialog, [&] {
            QTest::keyClicks(box, "x");
            // The two buttons must behave like the two keys: CloseBut as Escape and CheckBut as
            // Return.
            dialog.findChild<QPushButton*>("CloseBut")->click();
        });
        QVERIFY(!dialog.InputQuery2(typed));
        QTimer::singleShot(0, &dialog, [&] {
            QTest::keyClicks(box, "y");
            dialog.findChild<QPushButton*>("CheckBut")->click();
        });
        QVERIFY(dialog.InputQuery2(typed));
        // The result is "y" and not "xy": text from a cancelled round does not carry over.
        QCOMPARE(typed, QString("y"));
    }

    // --- Choices that end the program (last: they end the application's event loop) --------

    void fullServerFolderIsTakenAndEndsTheProgram() {
        const QString server = root->filePath("server");
        makeTables(server);
        // The form is shown first so that its being hidden at the end says something.
        form->show();
        FolderChoice::setNext(server + "/");
        queue({kOk});
        // Exit code 0 means that the action ended the loop itself; if it did not, the guard gives
        // -1 after five seconds.
        QCOMPARE(exitCodeOf([&] { form->ModiCaleBClick(); }), 0);
        const QString shown = QDir::toNativeSeparators(server);
        QCOMPARE(TErori::takeCalls(),
                 QList{call("Conectat la server", "Conectarea la server a reusit!\rPorniti programul din nou !",
                            MessageKind::Information, MessageButton::OK)});
        // The path is stored without the closing slash of the choice. It takes effect at the next
        // start, which is why the program ends here.
        QCOMPARE(machine("SERVER"), shown);
        QCOMPARE(edit("CaleServer")->text(), shown);
        QVERIFY(!form->isVisible());
    }

    void leavingTheServerEndsTheProgram() {
        settings->WriteMachineSetting("SERVER", "/srv/z");
        session->loadAuthority();
        form->show();
        // Yes confirms the disconnection, and OK closes the notice that asks for a restart.
        queue({kYes, kOk});
        QCOMPARE(exitCodeOf([&] { form->DelCaleBClick(); }), 0);
        QCOMPARE(TErori::takeCalls(),
                 (QList<TErori::Call>{
                     {"Stergere cale server", "Doriti sa va deconectati de la server?", MessageKind::Confirmation,
                      MessageButton::Da | MessageButton::Nu},
                     {"Deconectat de la server", "Sunteti deconectat de la server!\rPorniti programul din nou !",
                      MessageKind::Information, MessageButton::OK}}));
        // Leaving a server stores an empty value, where turning off the backup stores a dash: an
        // empty SERVER has no second meaning to keep apart.
        QCOMPARE(machine("SERVER"), QString());
        // The text set here has two blanks before the dash, unlike the plain dash that a load
        // shows for an empty setting.
        QCOMPARE(edit("CaleServer")->text(), QString("  -"));
        QVERIFY(!form->isVisible());
    }
};

// Creates the QApplication that the widgets need and runs the private slots in the order they are
// declared, which is what keeps the tests that end the event loop at the end.
QTEST_MAIN(AdminDialogTest)
#include "AdminDialogTest.moc"
