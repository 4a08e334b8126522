// The start-up sequence, run in this process against a program folder of its own: the
// three working modes, what it writes, the daily pack, the pending update and the updater.
// Nothing is really started: the programs a start would start are recorded.
#include <algorithm>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app/ProgramWindows.h"
#include "core/backup/BackupArchive.h"
#include "core/backup/DataBackup.h"
#include "core/documents/EmbeddedFiles.h"
#include "core/net/UpdateFiles.h"
#include "core/services/ChangeLog.h"
#include "core/services/Schema.h"
#include "core/services/Settings.h"
#include "platform/Desktop.h"
#include "storage/Database.h"
#include "storage/DbfTable.h"
#include "support/ReleaseSigning.h"
#include "support/TestFolder.h"
#include "support/UpdateSigning.h"
#include "ui/kit/TErori.h"

using namespace zarnic;

namespace {

// One start of the program: its windows, made as the program makes them.
using Start = ProgramWindows;

// Days since 30 December 1899, so 1 January 1900 is 2. LASTPACK holds this number times 10000,
// hence the factor wherever the tests read or write it.
qint64 todayNumber() { return QDate(1899, 12, 30).daysTo(QDate::currentDate()); }

QStringList tableFiles(const QString& folder) {
    QStringList names = QDir(folder).entryList({"*.dbf", "*.DBF"}, QDir::Files);
    names.sort();
    return names;
}

enum Damage { CutInHalf, Header, UnreadableCell };

// Kept in the order of the case-sensitive sort in tableFiles(), since the lists are compared
// element by element: capitals come before small letters, so DispBenef precedes Dispozitii.
const QStringList kAllTables = {"Absente.dbf", "AbsenteOld.dbf", "Benef.dbf",      "BenefOld.dbf", "Cereri.dbf",
                                "CereriOld.dbf", "DispBenef.dbf", "Dispozitii.dbf", "LOG.DBF"};

void makeTables(const QString& folder) {
    QDir().mkpath(folder);
    // The database is local, so its hold on the tables ends on return and the start under test can
    // open and pack them.
    storage::Database db(folder.toStdString());
    schema::CreateTables(db);
}

}  // namespace

class StartupSequenceTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir root;
    QString program;
    QString restoreWorker;
    QString machine;

    // One key pair serves the whole run: tests sign with it and hand its public half to Start,
    // which is what makes a pending update acceptable.
    zarnic::testing::TestSigningKey updateKey;

    // Built anew at each call over the same two folders. Settings written through it must
    // therefore be stored before the Start that should read them is made, and reading through it
    // shows what a start left behind.
    Settings machineSettings() const { return Settings(program + "/Data", machine); }

    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(program + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The updater the start wrote and started, with what it was told.
    platform::StartedProgram updaterStarted(const QString& county, const QString& locality) const {
        return {program + "/" + updaterFileName(), {"71", "1.0046", county, locality}, program};
    }

private slots:
    void initTestCase() {
        platform::recordStartedPrograms(true);
        // Taken whole now: a start moves the current folder, and on Windows a path from the root
        // of a drive is read against the current folder's drive.
        restoreWorker = QFileInfo(ZARNIC_RESTORE_WORKER).absoluteFilePath();
    }

    void init() {
        QVERIFY(root.isValid());
        program = root.filePath(QString("program-%1").arg(QDateTime::currentMSecsSinceEpoch()));
        QDir().mkpath(program);
        // The per-machine folder follows the user's folder (configuration on Linux, local
        // application data on Windows), kept inside the test.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(program + "-config"));
        qputenv("LOCALAPPDATA", QFile::encodeName(QDir::toNativeSeparators(program + "-config")));
        machine = program + "-config/Zarnic";
        TErori::clearAnswers();
        platform::takeStartedPrograms();
    }

    void firstStartOnAnEmptyProgramFolder() {
        Start start(program, {});
        QVERIFY(start.form1.RunStartup());
        const RunState& state = start.form1.state();
        QCOMPARE(state.dataFolder, program + "/Data");
        QVERIFY(!state.serverMode());
        QVERIFY(!state.backupMode());
        QCOMPARE(tableFiles(state.dataFolder), kAllTables);

        const Settings& settings = start.form1.settings();
        QCOMPARE(settings.ReadSetting("CONST", "Versiune"), QString("1.0046"));
        QCOMPARE(settings.ReadSettingNum("CONST", "LASTPACK"), todayNumber() * 10000);
        for (const char* counter : {"IDCERERE", "IDBENEF", "IDABS", "IDDISP"})
            QCOMPARE(settings.ReadSetting("INDEX", counter), QString("1"));
        QCOMPARE(settings.ReadSetting("71", "VER"), QString("1.0046"));
        // A new folder goes through the whole upgrade: the thresholds of the first school year.
        QCOMPARE(settings.ReadSetting("2015", "VENITMAX"), QString("660"));
        QCOMPARE(settings.ReadSetting("2015", "VALTICHET"), QString("133"));

        QCOMPARE(settings.ReadMachineSetting("CALE"), QDir::toNativeSeparators(program));
        QCOMPARE(settings.ReadMachineSetting("VER"), QString("1.0046"));
        QVERIFY(QFile::exists(machine + "/GMT.dII"));

        QCOMPARE(start.form3.panelText(1), QString("Lucru local."));
        QCOMPARE(start.form3.windowTitle(), QString("Zarnic  ver.1.0046"));
        QVERIFY(!start.form1.isVisible());
        QVERIFY(TErori::takeCalls().isEmpty());

        QCOMPARE(platform::takeStartedPrograms(), QList{updaterStarted("0", "nespecificata")});
        const QFileInfo updater(program + "/" + updaterFileName());
        QVERIFY(updater.isExecutable());
        QVERIFY(updater.size() > 10000);
    }

    void theUpdaterIsToldTheCountyAndLocality() {
        makeTables(program + "/Data");
        machineSettings().WriteSetting("CONST", "JUDET", "12");
        machineSettings().WriteSetting("CONST", "LOCALIT", "  SAT NOU  ");
        writeFile(updaterFileName(), "an older updater");
        Start start(program, {});
        QVERIFY(start.form1.RunStartup());
        QCOMPARE(platform::takeStartedPrograms(), QList{updaterStarted("12", "SAT NOU")});
        QVERIFY(QFileInfo(program + "/" + updaterFileName()).size() > 10000);  // written afresh
    }

    void anUpdaterThatCannotBeReplacedIsNotStarted() {
        // A file that cannot be deleted, as the one of an updater still running on Windows.
        const QString held = program + "/" + updaterFileName() + "/held";
        QVERIFY(QDir().mkpath(held));
        Start start(program, {});
        QVERIFY(start.form1.RunStartup());
        QVERIFY(platform::takeStartedPrograms().isEmpty());
        QVERIFY(QFileInfo(held).isDir());
    }

    // A model an earlier version left as .xls is dealt with before the missing models are
    // written: without LibreOffice it stays, the program's own .xlsx comes beside it, and
    // the change log says so.
    void earlierModelIsLeftBesideTheFreshOneWithoutLibreOffice() {
        makeTables(program + "/Data");
        const QString earlier = program + "/Data/Anexa2.xls";
        zarnic::testing::writeFile(earlier.toStdString(), "the user's annex 2");
        const QByteArray path = qgetenv("PATH");
        // The search path names a folder that does not exist, so LibreOffice is not found even on
        // a computer that has it.
        qputenv("PATH", QFile::encodeName(root.filePath("no-programs")));
        {
            Start start(program, {});
            const bool started = start.form1.RunStartup();
            // Restored before the check, since a failing QVERIFY leaves the function and later
            // tests would inherit the broken path.
            qputenv("PATH", path);
            QVERIFY(started);
            QStringList actions;
            for (const auto& row : start.form1.Sx().query("SELECT ACTIUNE FROM Log ORDER BY IDLOG").rows)
                actions << QString::fromStdString(row.at(0).toText());
            // The whole log is compared, so a second entry from the start would fail the test too.
            QCOMPARE(actions, QStringList{"Model Anexa2.xls neconvertit (LibreOffice lipseste): scris modelul nou "
                                          "Anexa2.xlsx"});
        }
        QCOMPARE(zarnic::testing::readFile(earlier.toStdString()), std::string("the user's annex 2"));
        // An .xlsx file is a ZIP archive, and those begin with the letters PK.
        QVERIFY(QString::fromStdString(zarnic::testing::readFile((program + "/Data/Anexa2.xlsx").toStdString()))
                    .startsWith("PK"));
    }

    void countersFollowTheTablesAtEveryStart() {
        {
            // The inner block closes the first start's windows and its connection before the
            // second start opens the same tables.
            Start first(program, {});
            QVERIFY(first.form1.RunStartup());
            // Inserted by plain SQL, past the code that hands out ids, so the stored counter is
            // still 1. The second start must work it out from the table: 41 gives 42, 7 gives 8,
            // and the empty Absente table gives 1.
            first.form1.Sx().execute("INSERT INTO Cereri (IDCERERE) VALUES (41)");
            first.form1.Sx().execute("INSERT INTO Benef (IDBENEF) VALUES (7)");
        }
        Start second(program, {});
        QVERIFY(second.form1.RunStartup());
        QCOMPARE(second.form1.settings().ReadSetting("INDEX", "IDCERERE"), QString("42"));
        QCOMPARE(second.form1.settings().ReadSetting("INDEX", "IDBENEF"), QString("8"));
        QCOMPARE(second.form1.settings().ReadSetting("INDEX", "IDABS"), QString("1"));
    }

    void packsOnceADay() {
        makeTables(program + "/Data");
        {
            storage::Database db((program + "/Data").toStdString());
            // DELETE only marks a row, and rowCount() includes marked rows: the file holds 2 rows
            // until a pack brings it down to 1.
            db.execute("INSERT INTO Log (IDLOG) VALUES (1)");
            db.execute("INSERT INTO Log (IDLOG) VALUES (2)");
            db.execute("DELETE FROM Log WHERE IDLOG = 1");
        }
        const QString log = program + "/Data/LOG.DBF";
        // Packed already today: the deleted row stays.
        machineSettings().WriteSettingNum("CONST", "LASTPACK", todayNumber() * 10000);
        {
            Start start(program, {});
            QVERIFY(start.form1.RunStartup());
        }
        QCOMPARE(storage::DbfTable::load(log.toStdString()).rowCount(), std::size_t{2});
        // Last packed yesterday: packed now, the splash window's bar moving table by table to its end.
        machineSettings().WriteSettingNum("CONST", "LASTPACK", (todayNumber() - 1) * 10000);
        {
            Start start(program, {});
            auto* bar = start.form1.findChild<QProgressBar*>("Bar1");
            QVERIFY(bar);
            QList<int> positions;
            // Connected before RunStartup(), because the pack happens inside it and earlier
            // positions could not be recovered afterwards.
            QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) { positions << value; });
            QVERIFY(start.form1.RunStartup());
            // valueChanged fires only when the value really changes, so more entries than tables
            // means the bar moved at least once for each table. The sort check then shows that it
            // never went back.
            QVERIFY2(positions.size() > static_cast<int>(schema::tableList().size()), qPrintable(QString::number(positions.size())));
            QVERIFY(std::is_sorted(positions.begin(), positions.end()));
            QCOMPARE(positions.last(), bar->maximum());
        }
        QCOMPARE(storage::DbfTable::load(log.toStdString()).rowCount(), std::size_t{1});
        QCOMPARE(machineSettings().ReadSettingNum("CONST", "LASTPACK"), todayNumber() * 10000);
        // Each table's mark as the pack left it clean is kept; a row deleted since changes the
        // mark, so the next day's pack reads the table and removes the row.
        const QString cleanLog = machineSettings().ReadSetting("PACK", "Log");
        QVERIFY(!cleanLog.isEmpty());
        {
            storage::Database db((program + "/Data").toStdString());
            // Again two stored rows, one of them marked. A pack that trusted the old mark and
            // skipped the table would leave rowCount() at 2.
            db.execute("INSERT INTO Log (IDLOG) VALUES (3)");
            db.execute("DELETE FROM Log WHERE IDLOG = 2");
        }
        machineSettings().WriteSettingNum("CONST", "LASTPACK", (todayNumber() - 1) * 10000);
        {
            Start start(program, {});
            QVERIFY(start.form1.RunStartup());
        }
        QCOMPARE(storage::DbfTable::load(log.toStdString()).rowCount(), std::size_t{1});
        QVERIFY(machineSettings().ReadSetting("PACK", "Log") != cleanLog);
    }

    void tableHeldByAnotherComputerIsPackedAtTheNextStart() {
        makeTables(program + "/Data");
        storage::Database other((program + "/Data").toStdString());  // holds every table open
        TErori::queueAnswer(MessageResult::OK);
        {
            Start start(program, {});
            QVERIFY(start.form1.RunStartup());
            const auto calls = TErori::takeCalls();
            QCOMPARE(calls.size(), 1);
            QCOMPARE(calls[0].title, QString("Compactare tabele"));
            QVERIFY(calls[0].text.contains("Cereri"));
            QVERIFY(calls[0].text.contains("urmatoarea pornire"));
            QCOMPARE(start.form1.settings().ReadSettingNum("CONST", "LASTPACK"), 0);
        }
        // The next start of the day tries again, and tells the clerk nothing more.
        Start again(program, {});
        QVERIFY(again.form1.RunStartup());
        QVERIFY(TErori::takeCalls().isEmpty());
        QCOMPARE(again.form1.settings().ReadSettingNum("CONST", "LASTPACK"), 0);
    }

    // Whatever is wrong with a table, the start goes on, names it damaged and says what to do;
    // no other message blames another computer for it.
    void damagedTablesAreNamedAtStart_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("damage");
        QTest::newRow("cut in half") << "Cereri" << int(CutInHalf);
        QTest::newRow("header") << "Cereri" << int(Header);
        QTest::newRow("unreadable cell") << "Benef" << int(UnreadableCell);
    }
    void damagedTablesAreNamedAtStart() {
        QFETCH(QString, table);
        QFETCH(int, damage);
        makeTables(program + "/Data");
        {
            storage::Database db((program + "/Data").toStdString());
            db.atomically([&] {
                for (int id = 1; id <= 250; ++id) {
                    db.execute("INSERT INTO Cereri (IDCERERE, NUMES) VALUES (?, 'POPESCU')", {storage::Value::of(id)});
                    db.execute("INSERT INTO Benef (IDCERERE, IDBENEF) VALUES (?, ?)", {storage::Value::of(id), storage::Value::of(id)});
                }
            });
        }
        // A pack is due: a damaged table must not be blamed on another computer either.
        machineSettings().WriteSettingNum("CONST", "LASTPACK", (todayNumber() - 1) * 10000);
        const std::string path = (program + "/Data/" + table + ".dbf").toStdString();
        std::string bytes = zarnic::testing::readFile(path);
        const std::size_t headerLength = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
        switch (damage) {
            case CutInHalf: bytes.resize(bytes.size() / 2); break;
            case Header: bytes[8] = bytes[9] = '\xFF'; break;
            case UnreadableCell: bytes.replace(headerLength + 1, 10, "NU E NUMAR"); break;
        }
        zarnic::testing::writeFile(path, bytes);

        TErori::queueAnswer(MessageResult::OK);
        TErori::queueAnswer(MessageResult::OK);
        Start start(program, {});
        QVERIFY(start.form1.RunStartup());
        const auto calls = TErori::takeCalls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].title, QString("Tabele deteriorate"));
        QVERIFY2(calls[0].text.contains("Tabela " + table + " este deteriorata si nu poate fi modificata"),
                 qPrintable(calls[0].text));
        QVERIFY(calls[0].text.contains("Restaurati o salvare"));
        QVERIFY(calls[0].text.contains("zarnic-cli check"));
        // The rest of the folder still works: the pack ran on the other tables.
        QCOMPARE(start.form1.settings().ReadSettingNum("CONST", "LASTPACK"), todayNumber() * 10000);
        QVERIFY(!start.form1.settings().ReadSetting("PACK", "Absente").isEmpty());
    }

    void aSoundTableIsNotReadAgainAtTheNextStart() {
        {
            Start first(program, {});
            QVERIFY(first.form1.RunStartup());
        }
        // Damage the settings would not know of, as long as the file is the same, stays unread.
        const QString marked = machineSettings().ReadSetting("VERIFICAT", "Cereri");
        QVERIFY(!marked.isEmpty());
        Start second(program, {});
        QVERIFY(second.form1.RunStartup());
        QCOMPARE(second.form1.settings().ReadSetting("VERIFICAT", "Cereri"), marked);
        QVERIFY(TErori::takeCalls().isEmpty());
    }

    // A settings file zeroed by a failed disk: the last good copy is used, and said so; with
    // none, the settings start anew. Either way no key a table holds is handed out again.
    void damagedSettingsFile_data() {
        QTest::addColumn<bool>("goodCopy");
        QTest::newRow("with a good copy") << true;
        QTest::newRow("without one") << false;
    }
    void damagedSettingsFile() {
        QFETCH(bool, goodCopy);
        const QString file = program + "/Data/Zarnic.set";
        {
            Start first(program, {});
            QVERIFY(first.form1.RunStartup());
            first.form1.settings().WriteSetting("CONST", "LOCALIT", "VOLUNTARI");
        }
        {
            Start second(program, {});  // keeps the copy with the locality
            QVERIFY(second.form1.RunStartup());
            // Work since the copy: keys the copy's counters do not know of.
            AddLog(second.form1.Sx(), second.form1.settings(), "PC - ion", "dupa copie");
            AddLog(second.form1.Sx(), second.form1.settings(), "PC - ion", "dupa copie");
            second.form1.Sx().execute("INSERT INTO Cereri (IDCERERE) VALUES (30)");
        }
        if (!goodCopy) QFile::remove(file + ".bak");
        const qint64 size = QFileInfo(file).size();
        zarnic::testing::writeFile(file.toStdString(), std::string(static_cast<std::size_t>(size), '\0'));

        TErori::queueAnswer(MessageResult::OK);
        Start third(program, {});
        QVERIFY(third.form1.RunStartup());
        const auto calls = TErori::takeCalls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].title, QString("Setari deteriorate"));
        QVERIFY2(calls[0].text.contains(QDir::toNativeSeparators(file) + " era deteriorat"), qPrintable(calls[0].text));
        QVERIFY(calls[0].text.contains(goodCopy ? "ultima copie buna" : "nu are o copie buna"));
        QVERIFY(QFile::exists(file + ".deteriorat"));
        const Settings& settings = third.form1.settings();
        QCOMPARE(settings.ReadSetting("CONST", "LOCALIT"), QString(goodCopy ? "VOLUNTARI" : ""));
        const storage::QueryResult logs = third.form1.Sx().query("SELECT MAX(IDLOG) FROM Log");
        QVERIFY(settings.readInteger("INDEX", "IDLOG") > logs.rows.at(0).at(0).integer);
        QCOMPARE(settings.readInteger("INDEX", "IDCERERE"), 31);
    }

    void serverModeUsesTheSharedFolder() {
        const QString server = program + "-server";
        makeTables(server);
        // The SERVER entry of the machine settings alone selects server mode; it has to be there
        // before the start chooses its data folder.
        machineSettings().WriteMachineSetting("SERVER", server);
        Start start(program, {});
        QVERIFY(start.form1.RunStartup());
        QCOMPARE(start.form1.state().dataFolder, server);
        QVERIFY(start.form1.state().serverMode());
        QCOMPARE(start.form3.panelText(1), "Lucru in retea: " + QDir::toNativeSeparators(server));
        QCOMPARE(start.form1.settings().ReadSetting("CONST", "Versiune"), QString("1.0046"));
        // In server mode this file must not appear among the shared tables; the first-start test
        // finds it in the machine folder.
        QVERIFY(!QFile::exists(server + "/GMT.dII"));
        QVERIFY(TErori::takeCalls().isEmpty());
    }

    void serverMissingATableFallsBackToLocalMode() {
        const QString server = program + "-server";
        makeTables(server);
        // One missing table of the nine is enough to refuse the server folder, although the other
        // eight are intact.
        QVERIFY(QFile::remove(server + "/AbsenteOld.dbf"));
        machineSettings().WriteMachineSetting("SERVER", server);
        TErori::queueAnswer(MessageResult::OK);
        Start start(program, {});
        QVERIFY(start.form1.RunStartup());
        const auto calls = TErori::takeCalls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].title, QString("Conectare server"));
        QCOMPARE(calls[0].text, "Baza de date " + server +
                                    "\rNU este accesibila sau este incompleta!\rVerificati conexiunea si baza si reporniti "
                                    "programul!");
        QCOMPARE(calls[0].kind, MessageKind::Error);
        // The run goes on with the local folder, and the status panel has to say so, since the
        // user's entries now go there.
        QCOMPARE(start.form1.state().dataFolder, program + "/Data");
        QCOMPARE(start.form3.panelText(1), QString("Lucru local."));
        QCOMPARE(start.form1.settings().ReadMachineSetting("SERVER"), server);  // the key is kept
    }

    void backupModeOpensTheArchive_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("small letters") << "salvare.zrn";
        QTest::newRow("capitals") << "SALVARE.ZRN";
        QTest::newRow("mixed") << "Salvare.Zrn";
    }
    void backupModeOpensTheArchive() {
        QFETCH(QString, name);
        const QString source = program + "-source";
        makeTables(source);
        {
            storage::Database db(source.toStdString());
            db.execute("INSERT INTO Cereri (IDCERERE, NUMES) VALUES (5, 'DIN SALVARE')");
        }
        // A model in the form of an earlier version, which the office program would convert.
        const QString earlierModel = QFileInfo(SpreadsheetModels().front().file).completeBaseName() + ".xls";
        zarnic::testing::writeFile(QDir(source).filePath(earlierModel).toStdString(), "not looked at");
        QDir().mkpath(program + "-archives");
        const QString archive = program + "-archives/" + name;
        QVERIFY(CompressFiles(archive, *IncarcaFisiere(source)));

        Start start(program, {archive});
        QVERIFY(start.form1.RunStartup());
        const RunState& state = start.form1.state();
        QVERIFY(state.backupMode());
        QCOMPARE(state.programFolder, machine + "/TEMP/DIR1");
        QCOMPARE(state.dataFolder, machine + "/TEMP/DIR1/Data");
        QCOMPARE(state.localDataFolder, state.dataFolder);
        QCOMPARE(QDir::currentPath(), QDir(state.programFolder).absolutePath());
        const auto rows = start.form1.Sx().query("SELECT NUMES FROM Cereri").rows;
        QCOMPARE(rows.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(rows[0][0].text), QString("DIN SALVARE"));
        QCOMPARE(start.form3.panelText(1), "Lucru in salvarea: " + name.toUpper() + ".");
        // The archive's models are left to a restore made on purpose.
        QVERIFY(start.form1.Sx().query("SELECT ACTIUNE FROM Log WHERE ACTIUNE LIKE 'Model %'").rows.empty());
        QVERIFY(!QFile::exists(program + "/Data/Cereri.dbf"));  // the local folder is not touched
        // The updater is written and started beside the executable, where its libraries are
        // and where the next start looks for what it downloads; the work folder gets none.
        QCOMPARE(platform::takeStartedPrograms(), QList{updaterStarted("0", "nespecificata")});
        QVERIFY(QFileInfo(program + "/" + updaterFileName()).size() > 10000);
        QVERIFY(!QFileInfo::exists(state.programFolder + "/" + updaterFileName()));
        QDir::setCurrent(root.path());
    }

    void otherFilesOnTheCommandLineAreIgnored() {
        const QString text = program + "-note.txt";
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The file exists, so it is passed over for what it is and not because it could not be
        // found.
        Start start(program, {text});
        QVERIFY(start.form1.RunStartup());
        QVERIFY(!start.form1.state().backupMode());
        QCOMPARE(start.form1.state().dataFolder, program + "/Data");
    }

    void noWorkFolderForTheBackupEndsTheRun() {
        // No start has run yet, so the machine folder must be made by hand before the blocking
        // file can be put in it.
        QDir().mkpath(machine);
        QFile blocker(machine + "/TEMP");  // a file where the folder should go
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString archive = program + "-x.zrn";
        makeTables(program + "-source");
        // The archive itself is sound, which leaves the blocked work folder as the only reason for
        // the start to fail.
        QVERIFY(CompressFiles(archive, *IncarcaFisiere(program + "-source")));
        TErori::queueAnswer(MessageResult::OK);
        Start start(program, {archive});
        QVERIFY(!start.form1.RunStartup());
        const auto calls = TErori::takeCalls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].title, QString("Deschidere Salvare"));
        QCOMPARE(calls[0].text, "\rNu pot scrie in " + QDir::toNativeSeparators(machine + "/TEMP") + " !");
    }

    void aSignedPendingUpdateIsStartedInsteadOfTheProgram() {
        const QByteArray update = "#!/bin/sh\necho the new version\n";
        writeFile(pendingUpdateFileName(), update);
        writeFile(pendingUpdateSignatureName(), zarnic::testing::releaseSignature(updateKey, update) + "\n");
        Start start(program, {}, updateKey.publicKey());
        QVERIFY(!start.form1.RunStartup());
        const QString self = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
        const QList<platform::StartedProgram> started = platform::takeStartedPrograms();
        QCOMPARE(started.size(), 1);
        QCOMPARE(started[0].arguments, QStringList{self});
        QCOMPARE(started[0].workingFolder, program);
        QVERIFY(!QFile::exists(program + "/Data/Cereri.dbf"));  // nothing of the run itself
        // What starts is the copy that was checked, outside the program folder: a file swapped
        // in the folder after the check never runs.
        const QString checked = started[0].path;
        QVERIFY(!checked.startsWith(program + "/"));
        writeFile(pendingUpdateFileName(), "#!/bin/sh\necho swapped in\n");
        QFile copy(checked);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), update);
        copy.close();
        QDir(QFileInfo(checked).path()).removeRecursively();
    }

    void aPendingUpdateThatDoesNotVerifyIsDeleted_data() {
        QTest::addColumn<QByteArray>("signature");  // "-": no signature file
        QTest::addColumn<QString>("logged");
        using zarnic::testing::releaseSignature;
        const QByteArray update = "#!/bin/sh\necho the new version\n";
        const zarnic::testing::TestSigningKey otherKey;
        const QString unsigned_ = "Actualizare stearsa: semnatura nu corespunde";
        QTest::newRow("no signature file") << QByteArray("-") << unsigned_;
        QTest::newRow("empty signature") << QByteArray() << unsigned_;
        QTest::newRow("statement of other bytes") << releaseSignature(updateKey, update + " ")
                                                  << "Actualizare stearsa: fisierul nu este cel semnat";
        QTest::newRow("signed with another key") << releaseSignature(otherKey, update) << unsigned_;
        QTest::newRow("the bytes alone signed, as earlier releases were") << updateKey.sign(update) << unsigned_;
        QTest::newRow("an older release") << releaseSignature(updateKey, update, "1.0040")
                                          << "Actualizare stearsa: versiunea 1.0040 nu este mai noua decat 1.0046";
    }
    void aPendingUpdateThatDoesNotVerifyIsDeleted() {
        QFETCH(QByteArray, signature);
        QFETCH(QString, logged);
        writeFile(pendingUpdateFileName(), "#!/bin/sh\necho the new version\n");
        if (signature != "-") writeFile(pendingUpdateSignatureName(), signature);
        Start start(program, {}, updateKey.publicKey());
        QVERIFY(start.form1.RunStartup());
        QVERIFY(!QFile::exists(program + "/" + pendingUpdateFileName()));
        QVERIFY(!QFile::exists(program + "/" + pendingUpdateSignatureName()));
        // The start went on as usual, started only the updater, and logged what it deleted.
        QCOMPARE(platform::takeStartedPrograms(), QList{updaterStarted("0", "nespecificata")});
        const auto rows = start.form1.Sx().query("SELECT ACTIUNE FROM Log").rows;
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(rows[0][0].toText()), logged);
    }

    // An archive that does not unpack whole: the start names what it could not read and where
    // the changes will go; the close then writes them there, never over the archive.
    void aDamagedArchiveIsNamedAndNeverWrittenOver_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("unreadable");
        QTest::newRow("a bit flipped in the first entry") << "flip" << "Absente.dbf si inca 8 fisiere de dupa el";
        QTest::newRow("empty") << "empty" << "nici un fisier (inceputul salvarii este deteriorat)";
        QTest::newRow("zero-filled") << "zeros" << "nici un fisier (inceputul salvarii este deteriorat)";
        QTest::newRow("truncated") << "cut" << "LOG.DBF";
        QTest::newRow("garbage") << "garbage" << "nici un fisier (inceputul salvarii este deteriorat)";
    }
    void aDamagedArchiveIsNamedAndNeverWrittenOver() {
        QFETCH(QString, damage);
        QFETCH(QString, unreadable);
        const QString source = program + "-source";
        makeTables(source);
        {
            storage::Database db(source.toStdString());
            db.execute("INSERT INTO Cereri (IDCERERE, NUMES) VALUES (5, 'DIN SALVARE')");
        }
        QDir().mkpath(program + "-archives");
        const QString archive = program + "-archives/salvare.zrn";
        QVERIFY(CompressFiles(archive, *IncarcaFisiere(source)));
        QFile file(archive);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        if (damage == "flip") bytes[4 + 4 + 11 + 4 + 30] = char(bytes[4 + 4 + 11 + 4 + 30] ^ 0x10);  // in Absente.dbf
        if (damage == "empty") bytes.clear();
        if (damage == "zeros") bytes.fill('\0');
        if (damage == "cut") bytes.chop(10);  // inside the last entry, LOG.DBF
        if (damage == "garbage") bytes = QByteArray(bytes.size(), 'g');
        file.resize(0);
        file.write(bytes);
        file.close();
        const QString besideIt = program + "-archives/salvare (modificat).zrn";
        TErori::queueAnswer(MessageResult::OK);

        Start start(program, {archive});
        QVERIFY(start.form1.RunStartup());

        const QList<TErori::Call> calls = TErori::takeCalls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].title, QString("Deschidere Salvare"));
        QCOMPARE(calls[0].kind, MessageKind::Warning);
        const QString told = "\rSalvarea " + QDir::toNativeSeparators(archive) + " este deteriorata.\rNu am putut citi: " +
                             unreadable + ".\rLucrati doar cu datele care s-au putut citi. La inchidere, modificarile se "
                                          "salveaza in " + QDir::toNativeSeparators(besideIt) +
                             ",\riar salvarea deteriorata ramane neschimbata.\r\r";
        QVERIFY2(calls[0].text.startsWith(told), qPrintable(calls[0].text));
        // What could be read is there to work with.
        const bool cereriRead = damage == "cut";
        QCOMPARE(start.form1.Sx().query("SELECT NUMES FROM Cereri").rows.size(), std::size_t(cereriRead ? 1 : 0));

        // The close, after "Da" to "Doriti sa pastrati modificarile facute?".
        TErori::queueAnswer(MessageResult::OK);
        start.form21.BackupAtClose();

        QCOMPARE(TErori::takeCalls().size(), 1);  // where the changes went
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        const QString check = program + "-check";
        QDir().mkpath(check);
        QVERIFY(!DecompressFiles(besideIt, check));
        QCOMPARE(tableFiles(check), kAllTables);
        QDir::setCurrent(root.path());
    }

    // A restore killed while it copied the files: the next start puts the old data back and
    // says so, and goes on with it.
    void aRestoreCutShortIsUndoneAtTheNextStart() {
        makeTables(program + "/Data");
        {
            storage::Database db((program + "/Data").toStdString());
            db.execute("INSERT INTO Cereri (IDCERERE, NUMES) VALUES (1, 'DE DINAINTE')");
        }
        const QString source = program + "-source";
        makeTables(source);
        const QString archive = program + "-restored.zrn";
        QVERIFY(CompressFiles(archive, *IncarcaFisiere(source)));
        QProcess restore;
        restore.start(restoreWorker, {program, archive, "copy Cereri.dbf"});
        QVERIFY2(restore.waitForFinished(60000), qPrintable(restore.errorString()));
        QCOMPARE(restore.exitStatus(), QProcess::CrashExit);
        QVERIFY(!QFile::exists(program + "/Data/Cereri.dbf"));  // half restored
        TErori::queueAnswer(MessageResult::OK);

        Start start(program, {});
        QVERIFY(start.form1.RunStartup());

        const TErori::Call said{"Restaurare date",
                                "\rIncarcarea salvarii " + QDir::toNativeSeparators(archive) +
                                    " nu s-a terminat: programul a fost oprit in timpul ei.\rDatele de dinainte au fost "
                                    "puse la loc, asa cum erau; salvarea nu a fost incarcata.\rO puteti incarca din nou "
                                    "din Utilitare.",
                                MessageKind::Warning, MessageButton::OK};
        QCOMPARE(TErori::takeCalls(), QList<TErori::Call>{said});
        const auto rows = start.form1.Sx().query("SELECT NUMES FROM Cereri").rows;
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(rows[0][0].text), QString("DE DINAINTE"));
        QVERIFY(!QFile::exists(program + "/DataBAK"));
        QCOMPARE(QDir(program + "/TMP0").entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{});
        QVERIFY(!QFile::exists(program + "/" + kRestoreMarkerName));
    }
};

// QTEST_MAIN creates a QApplication, which the windows need; the guiless variant would not do
// here.
QTEST_MAIN(StartupSequenceTest)
#include "StartupSequenceTest.moc"
