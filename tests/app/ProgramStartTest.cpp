// The program started from a fresh program folder opens the data folder beside it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class ProgramStartTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir programFolder;
    QString program;

    void start(QProcess& process, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", programFolder.filePath("config"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        QVERIFY(process.waitForStarted());
    }

private slots:
    void initTestCase() {
        QVERIFY(programFolder.isValid());
        program = programFolder.filePath("Zarnic");
        QVERIFY(QFile::copy(ZARNIC_PROGRAM, program));
        // An updater file that cannot be replaced: the program starts no updater, which would
        // ask the build's update server.
        QVERIFY(QDir().mkpath(programFolder.filePath("UpGrade/held")));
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
