// The windows of the utilities menu: backup and restore with their questions and messages, the
// automatic backup at close, the change log, and the suggestion sender's checks and answers.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "core/backup/BackupArchive.h"
#include "core/services/ChangeLog.h"
#include "core/services/Schema.h"
#include "core/services/Settings.h"
#include "storage/Database.h"
#include "storage/FolderLock.h"
#include "support/DialogTestHelpers.h"
#include "support/LoopbackHttpServer.h"
#include "ui/kit/BalloonHint.h"
#include "ui/kit/FileChoice.h"
#include "ui/kit/TContor.h"
#include "ui/kit/TErori.h"
#include "ui/mainwindow/TForm21.h"
#include "ui/mainwindow/TLogView.h"
#include "ui/mainwindow/TSugestii.h"

using namespace zarnic;
using namespace zarnic::testing;

namespace {

// One run over a fresh program folder whose data folder holds the tables and two log rows.
struct Run {
    // The folders are made before Settings and Database are opened on them, and the session is
    // wired last. The two log rows are written in a fixed order, "Pornire program" and then
    // "Adaugare cerere 1", which the archive and change log tests compare by position.
    explicit Run(const QString& root) {
        RunState& state = session.state;
        state.programFolder = root + "/program";
        state.machineFolder = root + "/machine";
        // Both data folders start out equal, which is a run on local data. restore() later moves
        // dataFolder alone to get a run in server mode.
        state.dataFolder = state.localDataFolder = state.programFolder + "/Data";
        state.userIdentity = "PC1 - ana";
        QDir().mkpath(state.dataFolder);
        QDir().mkpath(state.machineFolder);
        settings = std::make_unique<Settings>(state.dataFolder, state.machineFolder);
        storage::Database::Options quick;
        quick.lockTimeout = std::chrono::milliseconds(300);
        db = std::make_unique<storage::Database>(state.dataFolder.toStdString(), quick);
        schema::CreateTables(*db);
        // The session gets plain pointers; Run owns both objects, so whatever works through the
        // session must be gone before the Run is.
        session.settings = settings.get();
        session.db = db.get();
        AddLog(*db, *settings, state.userIdentity, "Pornire program");
        AddLog(*db, *settings, state.userIdentity, "Adaugare cerere 1");
    }

    QString data() const { return session.state.dataFolder; }
    QString program() const { return session.state.programFolder; }
    // Name -> bytes of the files of a folder, the lock file left out.
    static QMap<QString, QByteArray> files(const QString& folder) {
        // A QMap is ordered by name, so two snapshots compare equal exactly when they hold the
        // same names with the same bytes, whatever order the files were listed in.
        QMap<QString, QByteArray> contents;
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            if (name == "Zarnic.lck") continue;
            QFile file(QDir(folder).filePath(name));
            file.open(QIODevice::ReadOnly);
            contents[name] = file.readAll();
        }
        return contents;
    }

    // Declared first and so destroyed last: db and settings, which it points at, go away before it
    // does.
    Session session;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<storage::Database> db;
    TErori erori;
    TContor contor;
};

// Turns each recorded call into "title | text", so that one list comparison checks the wording,
// the number and the order of the messages.
QStringList titlesAndTexts(const QList<TErori::Call>& calls) {
    QStringList shown;
    for (const TErori::Call& call : calls) shown << call.title + " | " + call.text;
    return shown;
}

// The log actions an archive holds.
QStringList logActionsIn(const QString& archive, const QString& scratch) {
    QDir().mkpath(scratch);
    // A truthy result means the archive could not be unpacked. The marker text is returned as the
    // only entry, so the caller's comparison fails with a readable reason instead of an empty
    // list.
    if (DecompressFiles(archive, scratch)) return {"damaged archive"};
    // A separate connection on the unpacked copy, so reading an archive does not touch the run's
    // own tables.
    storage::Database db(scratch.toStdString());
    QStringList actions;
    // Sorting by IDLOG gives a stable order, which lets callers compare whole lists and take
    // last() as the newest row.
    for (const auto& row : db.query("SELECT ACTIUNE FROM Log ORDER BY IDLOG").rows)
        actions << QString::fromStdString(row[0].toText());
    return actions;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    // WriteOnly truncates, so bytes already in the file are replaced, not added to. A failed
    // QVERIFY returns from this helper alone: the failure is recorded and the calling test goes
    // on.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

// Dialogs are scripted: a test queues the answers to the messages and sets the next file choice,
// then presses a button, and afterwards reads the recorded messages back with takeCalls(). The
// temporary root is shared by all tests, so file names inside it carry the data tag wherever rows
// would otherwise collide.
class UtilityWindowsTest : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    // form21 is built on the run's session, erori and contor, so it is declared after the run and
    // released before it.
    std::unique_ptr<Run> run;
    std::unique_ptr<TForm21> form21;

    // Shows the backup dialog, presses one of its buttons, and returns what the dialog returned;
    // `stayedOpen` tells whether the dialog was still up after the press.
    bool pressInBackupDialog(const char* button, bool* stayedOpen = nullptr) {
        // The first lambda opens the dialog and the second acts on it while it is up, finding the
        // button by its object name. Leave stayedOpen null when a test does not care about it.
        return runDialog(
            form21.get(), [&] { return form21->ShowBackupDialog(); },
            [&](QDialog* d) { child<QPushButton>(d, button)->click(); }, stayedOpen);
    }

private slots:
    void init() {
        // The queued answers are static and outlive a test, so leftovers are dropped here and
        // again in cleanup().
        TErori::clearAnswers();
        QVERIFY(root.isValid());
        // Function name plus data tag gives each row a program folder of its own, for example
        // "manualBackup" and "new archive" make "manualBackupnew archive". A test without data has
        // a null tag, which adds nothing.
        const QString folder = root.filePath(QTest::currentTestFunction() + QString(QTest::currentDataTag()));
        run = std::make_unique<Run>(folder);
        form21 = std::make_unique<TForm21>(run->session, run->erori, run->contor);
    }
    void cleanup() {
        // The form goes first, because it was built on objects that belong to the run.
        form21.reset();
        run.reset();
        // A balloon left up by a refused suggestion would be found by balloonText() in the next
        // row, which may expect none. Deleting a null pointer does nothing.
        delete BalloonHint::current();
        TErori::clearAnswers();
    }

    // ---- TForm21 ----

    void restoreIsOfferedOutsideBackupModeOnly() {
        bool offered = false;
        runDialog(form21.get(), [&] { return form21->ShowBackupDialog(); },
                  [&](QDialog* d) { offered = child<QPushButton>(d, "LoadBut")->isEnabled(); });
        QVERIFY(offered);
        QCOMPARE(form21->windowTitle(), QString("Copie - inlocuieste baza de date"));

        // A non-empty openedBackup is enough to put the run in backup mode; the file need not
        // exist here. The same form is shown twice, so the button has to follow the session at
        // each opening, not just at construction.
        run->session.state.openedBackup = root.filePath("copie.zrn");
        runDialog(form21.get(), [&] { return form21->ShowBackupDialog(); },
                  [&](QDialog* d) { offered = child<QPushButton>(d, "LoadBut")->isEnabled(); });
        QVERIFY(!offered);
    }

    void manualBackup_data() {
        QTest::addColumn<QString>("target");  // "data", "local", "new", "existing"
        QTest::addColumn<int>("answer");      // to the question about replacing, 0 for none
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("stayedOpen");
        QTest::addColumn<bool>("written");
        // The %1 stands for the archive path, which is known only when the row runs;
        // manualBackup() fills it in before comparing.
        const QString replace = "Atentionare | Vreti sa inlocuiti salvarea %1?";
        const QString success = "Informatie | Salvare incheiata cu succes !";
        QTest::newRow("new archive") << "new" << 0 << QStringList{success} << false << true;
        // The refusal leaves the dialog up so that another place can be chosen, and nothing may be
        // written into the data folder.
        QTest::newRow("inside the data folder")
            << "data" << 0 << QStringList{"Salvare date | Nu puteti salva aici!"} << true << false;
        QTest::newRow("replace declined") << "existing" << int(MessageResult::No) << QStringList{replace} << true
                                          << false;
        QTest::newRow("replace accepted") << "existing" << int(MessageResult::Yes) << QStringList{replace, success}
                                          << false << true;
    }
    void manualBackup() {
        QFETCH(QString, target);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(bool, stayedOpen);
        QFETCH(bool, written);
        const QString archive =
            target == "data" ? run->data() + "/copie.zrn" : root.filePath(QString("out-%1.zrn").arg(QTest::currentDataTag()));
        // Known bytes in place of a real archive make it easy to see later whether the file was
        // replaced or left alone.
        if (target == "existing") writeBytes(archive, "an earlier archive");
        FileChoice::setNext(archive);
        // Answers are used in the order they are queued: first the one to the replace question, if
        // the row has it, then OK for the closing message. When replacing is declined the OK stays
        // unused and cleanup() drops it.
        if (answer) TErori::queueAnswer(answer);
        TErori::queueAnswer(MessageResult::OK);

        bool open = false;
        // Saving makes the dialog return false even when it succeeds; true is kept for a completed
        // restore, as restore() checks.
        QVERIFY(!pressInBackupDialog("SaveBut", &open));

        // replaceInStrings changes the list in place and leaves texts without %1 as they are. The
        // path is converted because the messages show it with the platform's separators.
        QCOMPARE(titlesAndTexts(TErori::takeCalls()), messages.replaceInStrings("%1", QDir::toNativeSeparators(archive)));
        QCOMPARE(open, stayedOpen);
        // A round trip: the new archive is unpacked and must give back both log rows, which shows
        // more than the file merely existing.
        if (written)
            QCOMPARE(logActionsIn(archive, root.filePath(QString("check-%1").arg(QTest::currentDataTag()))),
                     (QStringList{"Pornire program", "Adaugare cerere 1"}));
        else
            QVERIFY(!QFile::exists(archive) || target == "existing");
        // Declining must leave the earlier archive byte for byte as it was.
        if (target == "existing" && !written) {
            QFile kept(archive);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("an earlier archive"));
        }
    }

    void aBackupOfAFolderHeldByAnotherProgramFails() {
        // A second lock object on the same folder plays the other program. It lives to the end of
        // the test, so the folder is held throughout the press.
        storage::FolderLock other(run->data().toStdString());
        other.lock(storage::FolderLock::Mode::Exclusive);
        const QString archive = root.filePath("held.zrn");
        FileChoice::setNext(archive);
        TErori::queueAnswer(MessageResult::OK);

        pressInBackupDialog("SaveBut");

        QCOMPARE(titlesAndTexts(TErori::takeCalls()), QStringList{"Salvare | Nu pot scrie pe harddisk!!"});
        // A failed backup must not leave a partial or empty archive behind.
        QVERIFY(!QFile::exists(archive));
    }

    void restore_data() {
        QTest::addColumn<QString>("archive");  // "good", "damaged", "missing", "text only", "names twice"
        QTest::addColumn<bool>("server");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("restored");
        const QString question =
            "Incarcare date | Prin preluarea datelor dintr-o salvare anterioara,\rse sterg datele curente si sunt "
            "inlocuite cu cele din salvare!\rContinuam operatiunea?";
        QTest::newRow("restored") << "good" << false
                                  << QStringList{question, "Informatie | Restaurare incheiata cu succes !\r\nVa rog sa "
                                                           "porniti programul din nou !"}
                                  << true;
        const QString refused = "Restaurare date | Restaurare esuata!\rSalvarea %1 ";
        const QString unchanged = "\rDatele curente au ramas neschimbate; alegeti alta salvare.\r\r";
        // The expected text names the second entry and the 8 files after it, so it depends on
        // which files a backup holds and in what order. Changing the set of tables can change this
        // row.
        QTest::newRow("damaged second entry")
            << "damaged" << false
            << QStringList{question, refused + "este deteriorata: nu am putut citi AbsenteOld.dbf si inca 8 fisiere de "
                                               "dupa el." + unchanged + "entry 2 (AbsenteOld.dbf): damaged or cut short"}
            << false;
        QTest::newRow("only a text file")
            << "text only" << false
            << QStringList{question, refused + "nu contine nici un tabel al registrului (Cereri.dbf, Benef.dbf ...): nu "
                                               "este o salvare a datelor Zarnic." + unchanged +
                                         "no table of the register among: citeste.txt"}
            << false;
        QTest::newRow("a table twice, in other letter case")
            << "names twice" << false
            << QStringList{question, refused + "contine de doua ori fisierul CERERI.DBF (o data scris cu alte litere mari "
                                               "si mici),\rdeci nu se stie care dintre ele este cel bun." + unchanged +
                                         "entry 2 (CERERI.DBF): the archive holds a file of this name already, in this "
                                         "or another letter case"}
            << false;
        QTest::newRow("missing archive") << "missing" << false
                                         << QStringList{question, "Eroare | Salvarea %1 nu exista !"} << false;
        // The refusal comes after the question but before a file is chosen, which is why restore()
        // sets no file choice for this row.
        QTest::newRow("server mode")
            << "good" << true
            << QStringList{question, "Incarcare date | \rBaza de date din retea nu poate fi inlocuita de aici!\rIncarcati "
                                     "salvarea pe calculatorul pe care se afla baza de date."}
            << false;
    }
    void restore() {
        QFETCH(QString, archive);
        QFETCH(bool, server);
        QFETCH(QStringList, messages);
        QFETCH(bool, restored);
        // An archive of tables other than the current ones: the current log with one more row.
        const QString path = root.filePath(QString("in-%1.zrn").arg(QTest::currentDataTag()));
        // The extra row is added, archived and then deleted: the archive ends up with three log
        // rows and the current table with two, so restored data can be told from current data.
        AddLog(*run->db, *run->settings, "PC1 - ana", "Rand din salvare");
        QVERIFY(form21->AutoBackup(path));
        run->db->execute("DELETE FROM Log WHERE ACTIUNE = 'Rand din salvare'");
        if (archive == "damaged") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            // Past the first entry: somewhere in the second one's compressed data.
            const qsizetype second = bytes.indexOf("AbsenteOld.dbf");
            // Makes sure the name was found and that Absente.dbf stands before it, so the damage
            // falls in the second entry, as the expected message says.
            QVERIFY(second > 0 && bytes.indexOf("Absente.dbf") < second);
            // The name is 14 characters long, so offset 30 lies 16 bytes past its end. An XOR with
            // a non-zero value is sure to change the byte, and the file keeps its length.
            bytes[second + 30] = bytes[second + 30] ^ 0x5A;
            // readAll() left the position at the end; without going back, the changed bytes would
            // be appended after the undamaged ones.
            file.seek(0);
            file.write(bytes);
        }
        if (archive == "missing") QFile::remove(path);
        // Replaces the archive made above with one of just the given files, under the same path,
        // so the messages still name it.
        const auto archiveOf = [&](const QStringList& files) { QVERIFY(CompressFiles(path, files)); };
        if (archive == "text only") {
            writeBytes(root.filePath("citeste.txt"), "not a table");
            archiveOf({root.filePath("citeste.txt")});
        }
        if (archive == "names twice") {
            // The copy gets a folder of its own because on a file system that ignores letter case
            // CERERI.DBF and Cereri.dbf cannot stand side by side.
            QDir().mkpath(root.filePath("other"));
            QVERIFY(QFile::copy(run->data() + "/Cereri.dbf", root.filePath("other/CERERI.DBF")));
            archiveOf({run->data() + "/Cereri.dbf", root.filePath("other/CERERI.DBF")});
        }
        if (server) run->session.state.dataFolder = root.filePath("server");
        // Taken after the log row was added and deleted again, since those steps change the
        // tables. A snapshot from before them would not match what the restore sets aside.
        const QMap<QString, QByteArray> before = Run::files(run->data());
        // Yes goes to the question about replacing the data, OK to the message that follows it, be
        // it success or refusal.
        TErori::queueAnswer(MessageResult::Yes);
        TErori::queueAnswer(MessageResult::OK);
        if (!server) FileChoice::setNext(path);

        QCOMPARE(pressInBackupDialog("LoadBut"), restored);

        QCOMPARE(titlesAndTexts(TErori::takeCalls()), messages.replaceInStrings("%1", QDir::toNativeSeparators(path)));
        if (restored) {
            // Before replacing anything the restore keeps the old data in DataBAK under the
            // program folder, and the copy must match byte for byte.
            QCOMPARE(Run::files(run->program() + "/DataBAK"), before);
            QCOMPARE(logActionsIn(path, root.filePath("expected")).last(), QString("Rand din salvare"));
            QVERIFY(Run::files(run->data()) != before);
        } else {
            // A refused restore may leave no trace: the data are unchanged and DataBAK was not
            // even created.
            QCOMPARE(Run::files(run->data()), before);
            QVERIFY(!QFile::exists(run->program() + "/DataBAK"));
        }
    }

    void automaticBackupsAtCloseOfOneDay() {
        const QString backups = root.filePath("salvari");
        // The backup folder is named in the settings but not created here, so the first close has
        // to make it.
        run->settings->WriteMachineSetting("CALESALVARI", backups);
        form21->BackupAtClose();
        form21->BackupAtClose();
        const QString day = QDate::currentDate().toString("ddMMyyyy");
        // The number after the day counts up from 0, so a second close on the same day adds an
        // archive and does not replace the first. entryList sorts by name, which fixes the order
        // compared here.
        QCOMPARE(QDir(backups).entryList(QDir::Files), (QStringList{day + "_0.zrn", day + "_1.zrn"}));
        QVERIFY(TErori::takeCalls().isEmpty());
    }

    void automaticBackupIntoAnUnwritablePlace() {
        // A plain file where a parent folder is needed makes the path impossible to create,
        // whatever rights the user running the tests has.
        writeBytes(root.filePath("a-file"), "x");
        run->settings->WriteMachineSetting("CALESALVARI", root.filePath("a-file/salvari"));
        TErori::queueAnswer(MessageResult::OK);
        form21->BackupAtClose();
        const QList<TErori::Call> calls = TErori::takeCalls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].title, QString("Salvare"));
        // Only the start and the end are compared, as the middle holds the full path with the name
        // built from the current day.
        QVERIFY2(calls[0].text.startsWith("Nu pot scrie in ") && calls[0].text.endsWith(".zrn!"),
                 qPrintable(calls[0].text));
    }

    // The run's connection stays open on the work folder's tables until the program ends, and
    // start-up makes the work folder the current folder: neither may keep it.
    void backupModeWritesBackIntoTheOpenedArchive_data() {
        QTest::addColumn<bool>("held");  // another program holds the folder: the archive cannot be written
        QTest::addColumn<bool>("current");  // the work folder is the current folder, as in a run
        QTest::addColumn<bool>("whole");  // every entry of the opened archive was read
        QTest::newRow("written") << false << false << true;
        QTest::newRow("written from the work folder") << false << true << true;
        QTest::newRow("folder held") << true << false << true;
        QTest::newRow("a damaged archive") << false << false << false;
    }
    void backupModeWritesBackIntoTheOpenedArchive() {
        QFETCH(bool, held);
        QFETCH(bool, current);
        QFETCH(bool, whole);
        const QString opened = root.filePath(QString("deschisa-%1.zrn").arg(QTest::currentDataTag()));
        // Plain text will do, since closing writes this file and the test does not restore from
        // it. The bytes show afterwards whether it was replaced.
        writeBytes(opened, "the archive the run was opened from");
        run->session.state.openedBackup = opened;
        run->session.state.openedBackupWhole = whole;
        // A damaged archive is never written over: the changes go beside it.
        const QString written = whole ? opened : root.filePath(QString("deschisa-%1 (modificat).zrn").arg(QTest::currentDataTag()));
        if (!whole) TErori::queueAnswer(MessageResult::OK);
        const QString before = QDir::currentPath();
        if (current) QVERIFY(QDir::setCurrent(run->program()));
        // Declared outside the if so that the lock is still held when BackupAtClose() runs.
        std::unique_ptr<storage::FolderLock> other;
        if (held) {
            other = std::make_unique<storage::FolderLock>(run->data().toStdString());
            other->lock(storage::FolderLock::Mode::Exclusive);
            TErori::queueAnswer(MessageResult::OK);
        }

        form21->BackupAtClose();
        const QString after = QDir::currentPath();
        // The current folder belongs to the whole process. It is put back before the first check,
        // because a failing check leaves the function at once and later tests would then start in
        // the wrong folder.
        QDir::setCurrent(before);

        // The work folder is removed once its data are in an archive. When the write failed it
        // must stay, as it is then the one place that holds the changes.
        QCOMPARE(QDir(run->program()).exists(), held);
        // A process that stands in a folder can keep it from being removed, as on Windows, so
        // closing has to move the current folder elsewhere first.
        if (current) QVERIFY2(!after.startsWith(run->program(), Qt::CaseInsensitive), qPrintable(after));
        if (held) {
            QCOMPARE(titlesAndTexts(TErori::takeCalls()), QStringList{"Salvare | Nu pot scrie pe harddisk!!"});
            QFile kept(opened);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("the archive the run was opened from"));
        } else {
            QCOMPARE(logActionsIn(written, root.filePath(QString("read-%1").arg(QTest::currentDataTag()))),
                     (QStringList{"Pornire program", "Adaugare cerere 1"}));
            // With a damaged archive the message must name both files, the new one and the one
            // left alone, and the opened file must keep its bytes.
            if (!whole) {
                QCOMPARE(titlesAndTexts(TErori::takeCalls()),
                         QStringList{"Salvare modificari | \rModificarile au fost salvate in " +
                                     QDir::toNativeSeparators(written) + ".\rSalvarea deteriorata " +
                                     QDir::toNativeSeparators(opened) + " a ramas neschimbata."});
                QFile kept(opened);
                QVERIFY(kept.open(QIODevice::ReadOnly));
                QCOMPARE(kept.readAll(), QByteArray("the archive the run was opened from"));
            }
            // Nothing of the work folder stays behind once the connection is closed.
            const QString beside = QFileInfo(run->program()).absolutePath();
            // The session outlives the connection here, so its pointer is cleared before the
            // database is closed.
            run->session.db = nullptr;
            run->db.reset();
            // The parent is this row's own folder from init(), so archives lying in the shared
            // root do not show up. Only files are listed; the machine folder beside it does not
            // count.
            QCOMPARE(QDir(beside).entryList(QDir::Files | QDir::Hidden), QStringList{});
        }
    }

    // ---- TLogView ----

    void changeLogOpensOnItsNewestRow() {
        TLogView view(run->session);
        QTableView* grid = nullptr;
        QString dateShown, band;
        int currentRow = -1, rows = 0;
        bool readOnly = false;
        // The grid is examined while the dialog is up, and the values are copied out for the
        // checks below.
        runDialog(&view, [&] { view.ShowChangeLog(); }, [&](QDialog* d) {
            grid = child<QTableView>(d, "LogGrid");
            rows = grid->model()->rowCount();
            currentRow = grid->currentIndex().row();
            dateShown = grid->model()->index(0, 0).data().toString();
            band = grid->model()->headerData(1, Qt::Horizontal, Qt::UserRole + 1).toString();
            readOnly = grid->editTriggers() == QAbstractItemView::NoEditTriggers;
            QCOMPARE(grid->model()->index(currentRow, 2).data().toString(), QString("Adaugare cerere 1"));
        });
        QCOMPARE(view.windowTitle(), QString("Istoric modificari date"));
        QCOMPARE(rows, 2);
        // Rows run from oldest to newest, so with two log rows the newest is row 1 and the view
        // must open there, not at the top.
        QCOMPARE(currentRow, 1);
        QCOMPARE(dateShown, QDate::currentDate().toString("dd.MM.yyyy"));
        QCOMPARE(band, QString("Data si ora"));
        QVERIFY(readOnly);
    }

    // ---- TSugestii ----

    void suggestionChecksInOrder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("balloon");  // empty: accepted and sent
        QTest::addColumn<QString>("field");
        // The single space counts: 5 + 1 + 4 = 10, the shortest text accepted in these rows.
        const QString ok = "Merge bine";  // ten characters
        QTest::newRow("name of two letters") << "Io" << "0712345678" << "ana@mail.primaria.ro" << ok << "Nume incorect!" << "nume";
        // Mail and text are wrong here too, yet just the phone is reported: the checks stop at the
        // first failure, in the order name, phone, mail, text.
        QTest::newRow("bad phone first") << "Ana" << "0812345678" << "x" << "" << "Telefon incorect!" << "telefon_fax";
        QTest::newRow("bad mail") << "Ana" << "0712345678" << "ab@abcde.com" << ok << "Email incorect!" << "mail";
        QTest::newRow("nine characters") << "Ana" << "0712345678" << "ion@x.info" << "Merge bin" << "Sugestia dvs este prea scurta!" << "produs";
        // The raw text has 19 characters and would pass a plain count. Without the outer spaces
        // and with the inner run reduced to one it is "Merge bin", nine characters, and is
        // refused.
        QTest::newRow("spaces do not count") << "Ana" << "0712345678" << "ion@x.info" << "   Merge     bin   " << "Sugestia dvs este prea scurta!" << "produs";
        QTest::newRow("ten characters") << "Ana" << "0712345678" << "ion@x.info" << ok << "" << "";
        // The two lines give 5 + 5 = 10 characters without the line break, so the text is long
        // enough however the break is counted.
        QTest::newRow("two lines of five") << "Ana" << "0712345678" << "ion@x.info" << "Merge\nbine." << "" << "";
        QTest::newRow("name trimmed to three letters") << "   Ana   " << "0712345678" << "ion@x.info" << ok << "" << "";
    }
    void suggestionChecksInOrder() {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, mail);
        QFETCH(QString, text);
        QFETCH(QString, balloon);
        QFETCH(QString, field);
        LoopbackHttpServer server;
        server.answerEveryPath(200, "SUCCES");
        // The exchange is pointed at the loopback server, so the request stays on this machine and
        // can be counted.
        TSugestii window(run->session, run->erori, run->contor, SuggestionExchange(server.endpoint()));
        // An accepted suggestion ends with a message that needs an answer; a refused one shows
        // just a balloon.
        if (balloon.isEmpty()) TErori::queueAnswer(MessageResult::OK);
        QString nameShown;
        bool stayedOpen = false;

        const bool delivered = runDialog(&window, [&] { return window.ShowSuggestionDialog(); }, [&](QDialog* d) {
            child<QLineEdit>(d, "nume")->setText(name);
            child<QLineEdit>(d, "telefon_fax")->setText(phone);
            child<QLineEdit>(d, "mail")->setText(mail);
            child<QPlainTextEdit>(d, "produs")->setPlainText(text);
            pressMemoBut(d);
            // Read after the press, to see that the field itself now shows the trimmed name.
            nameShown = child<QLineEdit>(d, "nume")->text();
        }, &stayedOpen);

        QCOMPARE(balloonText(), balloon);
        QCOMPARE(balloonField(), field);
        QCOMPARE(stayedOpen, !balloon.isEmpty());
        QCOMPARE(delivered, balloon.isEmpty());
        // Exactly one request for an accepted suggestion and none for a refused one: the checks
        // come before the sending.
        QCOMPARE(server.requests().size(), balloon.isEmpty() ? 1 : 0);
        if (balloon.isEmpty()) QCOMPARE(nameShown, name.trimmed());
    }

    void suggestionAnswers_data() {
        QTest::addColumn<int>("status");  // 0: no server at all
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("delivered");
        // The word stands inside markup, so the answer has to be searched for it and not compared
        // as a whole.
        QTest::newRow("delivered") << 200 << QByteArray("<b>SUCCES</b>") << true;
        QTest::newRow("refused") << 200 << QByteArray("EROARE") << false;
        QTest::newRow("no server") << 0 << QByteArray() << false;
    }
    void suggestionAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, delivered);
        auto server = std::make_unique<LoopbackHttpServer>();
        server->answerEveryPath(status, answer);
        // The address is read while the server exists. In the "no server" row the server is then
        // destroyed, and the window sends to an address where nothing listens any more.
        const QUrl endpoint = server->endpoint();
        if (status == 0) server.reset();
        run->settings->WriteSetting("CONST", "LOCALIT", "Dej");
        run->settings->writeInteger("CONST", "JUDET", 12);
        // Reads the locality and county just written, so it has to come after both settings and
        // before the window is shown.
        run->session.loadAuthority();
        TSugestii window(run->session, run->erori, run->contor, SuggestionExchange(endpoint));
        TErori::queueAnswer(MessageResult::OK);
        QString localityShown, textAfter;

        const auto send = [&](QDialog* d) {
            localityShown = child<QLineEdit>(d, "comuna")->text();
            child<QLineEdit>(d, "nume")->setText("Ana Pop");
            child<QLineEdit>(d, "telefon_fax")->setText("0712345678");
            child<QLineEdit>(d, "mail")->setText("ana@mail.primaria.ro");
            child<QPlainTextEdit>(d, "produs")->setPlainText("Rand unu\nRand doi");
            pressMemoBut(d);
        };
        QCOMPARE(runDialog(&window, [&] { return window.ShowSuggestionDialog(); }, send), delivered);

        // The field holds capitals.
        QCOMPARE(localityShown, ("Dej / " + run->session.authority().county()).toUpper());
        // Guards the comparison above, which would also hold for an empty county, with "DEJ / " on
        // both sides.
        QVERIFY(!run->session.authority().county().isEmpty());
        const QList<TErori::Call> calls = TErori::takeCalls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].title, QString("Transmitere Sugestie"));
        QCOMPARE(calls[0].kind, delivered ? MessageKind::Information : MessageKind::Error);
        QCOMPARE(calls[0].text.startsWith("Mesajul a fost transmis!"), delivered);
        // The contact data are remembered after a delivery only; a failed sending leaves the
        // settings empty.
        QCOMPARE(run->settings->ReadMachineSetting("SugestieNume"), delivered ? QString("Ana Pop") : QString());
        QCOMPARE(run->settings->ReadMachineSetting("Mail"), delivered ? QString("ana@mail.primaria.ro") : QString());
        QCOMPARE(run->settings->ReadMachineSetting("SugestieComuna"), delivered ? localityShown : QString());
        // The text is cleared once delivered and kept after a failure, so that it can be sent
        // again without retyping.
        QCOMPARE(window.findChild<QPlainTextEdit*>("produs")->toPlainText().isEmpty(), delivered);
        if (status != 0) {
            // value(0) gives an empty array when no request came, so the check below fails cleanly
            // instead of reading past the end of the list.
            const QByteArray head = server->requests().value(0);
            // The text goes out with a prefix and form encoding: a colon becomes %3A, a space a
            // plus sign, and the line break the pair %0D%0A. The space at the end of the pattern
            // shows that nothing follows the text in the address.
            QVERIFY2(head.contains("&produs=Zarnic%3A+Rand+unu%0D%0ARand+doi "), head.constData());
        }
    }

    void storedContactDataFillTheFields() {
        run->settings->WriteMachineSetting("SugestieNume", "Ion Pop");
        run->settings->WriteMachineSetting("telefon_fax", "0723456789");
        run->settings->WriteMachineSetting("mail", "ion@x.info");
        run->settings->WriteMachineSetting("SugestieComuna", "BUCIUM / ALBA");
        // No exchange is passed because nothing is sent: the dialog is opened, read and closed.
        TSugestii window(run->session, run->erori, run->contor);
        QStringList shown;
        runDialog(&window, [&] { return window.ShowSuggestionDialog(); }, [&](QDialog* d) {
            for (const char* name : {"nume", "telefon_fax", "mail", "comuna"}) shown << child<QLineEdit>(d, name)->text();
        });
        // The same order as the field names in the loop above. The locality comes from the stored
        // setting, as this test loads no authority.
        QCOMPARE(shown, (QStringList{"Ion Pop", "0723456789", "ion@x.info", "BUCIUM / ALBA"}));
        QVERIFY2(TErori::takeCalls().isEmpty(), "closing without sending says nothing");
    }
};

// Q_OBJECT is used in a .cpp file here, so the generated .moc must be included at the end, after
// the full class definition; without it the link fails.
QTEST_MAIN(UtilityWindowsTest)
#include "UtilityWindowsTest.moc"
