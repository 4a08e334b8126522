// The program started from a fresh program folder opens the data folder beside it, also where
// the folder's path holds Romanian letters, as an office names its folders.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "core/net/UpdateFiles.h"

class ProgramStartTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir temporary;
    QDir programFolder;
    QString program;

    void start(QProcess& process, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // The per-machine folder, config/Zarnic, on either system.
        environment.insert("XDG_CONFIG_HOME", programFolder.filePath("config"));
        environment.insert("LOCALAPPDATA", QDir::toNativeSeparators(programFolder.filePath("config")));
        // The copy loads the build's Qt plugins, as it loads the build's libraries through the
        // PATH on Windows; an installation has them beside the program.
        environment.insert("QT_PLUGIN_PATH", QDir::toNativeSeparators(QFileInfo(ZARNIC_PROGRAM).path()));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        QVERIFY(process.waitForStarted());
    }

private slots:
    void initTestCase() {
        QVERIFY(temporary.isValid());
        programFolder.setPath(temporary.filePath(QStringLiteral("Asistență socială/Grădinițe Zarnic")));
        QVERIFY(programFolder.mkpath("."));
        // Under its own name: Windows starts only a file named as a program.
        program = programFolder.filePath(QFileInfo(ZARNIC_PROGRAM).fileName());
        QVERIFY(QFile::copy(ZARNIC_PROGRAM, program));
        // An updater file that cannot be replaced: the program starts no updater, which would
        // ask the build's update server.
        QVERIFY(QDir().mkpath(programFolder.filePath(zarnic::updaterFileName() + "/held")));
    }

    void opensTheDataFolderBesideItAndASecondStartHandsOver() {
        QProcess first;
        start(first, {});
        const QStringList tables = {"Cereri.dbf",   "Benef.dbf",    "Absente.dbf",    "Dispozitii.dbf", "DispBenef.dbf",
                                    "CereriOld.dbf", "BenefOld.dbf", "AbsenteOld.dbf", "LOG.DBF"};
        QDir data(programFolder.filePath("Data"));
        const auto allThere = [&] {
            const QStringList present = data.entryList(QDir::Files);
            return std::all_of(tables.begin(), tables.end(), [&](const QString& t) { return present.contains(t); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(allThere(), 15000);
        QCOMPARE(first.state(), QProcess::Running);  // it opened them and stays up
        // Its per-machine settings went to the user's folder, not to the system's.
        QVERIFY(QFileInfo(programFolder.filePath("config/Zarnic/GMT.dII")).isFile());

        // A second start, even with a backup archive to open, only brings the first forward.
        const QString archive = programFolder.filePath("salvare.zrn");
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4, '\0'));
        file.close();
        QProcess second;
        start(second, {archive});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!QDir(programFolder.filePath("config/Zarnic/TEMP/DIR1")).exists());
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(ProgramStartTest)
#include "ProgramStartTest.moc"
