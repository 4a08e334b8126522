// The program started from a fresh program folder opens the data folder beside it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class ProgramStartTest : public QObject {
    Q_OBJECT

private slots:
    // The program is copied into a temporary folder so that the data folder beside it is new and
    // vanishes with the test.
    void createsTheTablesOfTheDataFolderBesideTheProgram() {
        QTemporaryDir programFolder;
        QVERIFY(programFolder.isValid());
        const QString program = programFolder.filePath("Zarnic");
        QVERIFY(QFile::copy(ZARNIC_PROGRAM, program));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program open its windows without a display, and the
        // private config folder keeps it away from the user's own settings.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", programFolder.filePath("config"));
        process.setProcessEnvironment(environment);
        process.start(program, {});
        QVERIFY(process.waitForStarted());
        const QStringList tables = {"Cereri.dbf",   "Benef.dbf",    "Absente.dbf",    "Dispozitii.dbf", "DispBenef.dbf",
                                    "CereriOld.dbf", "BenefOld.dbf", "AbsenteOld.dbf", "LOG.DBF"};
        QDir data(programFolder.filePath("Data"));
        const auto allThere = [&] {
            const QStringList present = data.entryList(QDir::Files);
            return std::all_of(tables.begin(), tables.end(), [&](const QString& t) { return present.contains(t); });
        };
        // Polls until every table exists or 15 seconds pass. On failure the test returns here, and
        // the destructor of QProcess kills the program before the folder is removed.
        QTRY_VERIFY_WITH_TIMEOUT(allThere(), 15000);
        QCOMPARE(process.state(), QProcess::Running);  // it opened them and stays up
        process.kill();
        process.waitForFinished();
    }
};

// The test itself needs no window; only the program it starts does.
QTEST_GUILESS_MAIN(ProgramStartTest)
#include "ProgramStartTest.moc"
