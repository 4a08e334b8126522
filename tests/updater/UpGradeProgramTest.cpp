// The updater as the main program starts it: a process of its own, in a folder of its own.
// Each run here ends, or is ended, before the check would ask the build's update server.
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "updater/UpdaterSetup.h"

class UpGradeProgramTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder;
    QString updater;

    void start(QProcess& process, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", folder.path());  // this test's own user: its own running instance
        // The copy finds the build's libraries through the PATH; its Qt plugins are beside the
        // build's programs, where Qt would look only for a program started from there.
        environment.insert("QT_PLUGIN_PATH", QFileInfo(UPGRADE_PROGRAM).absolutePath());
        process.setProcessEnvironment(environment);
        process.start(updater, arguments);
        QVERIFY(process.waitForStarted());
    }

    // The user a running updater answers for. HOME names it elsewhere, so this test has a user
    // of its own; on Windows it is the account's profile folder, which no variable changes.
    QString updaterUser() const {
#ifdef Q_OS_WIN
        return QDir::homePath();
#else
        return folder.path();
#endif
    }

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        updater = folder.filePath(zarnic::updaterFileName());
        QVERIFY(QFile::copy(UPGRADE_PROGRAM, updater));
    }

    void aSecondStartLeavesItToTheRunningOne() {
        QProcess first;
        start(first, {"71", "1.0046", "0", "nespecificata"});
        const auto firstListens = [&] {
            QLocalSocket probe;
            probe.connectToServer(zarnic::updater::updaterInstanceName(updaterUser()));
            return probe.waitForConnected(100);
        };
        QTRY_VERIFY_WITH_TIMEOUT(firstListens(), 3000);
        QProcess second;
        start(second, {"71", "1.0046", "0", "nespecificata"});
        QVERIFY(second.waitForFinished(3000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);  // still in its pause before the check
        QVERIFY(QFile::exists(updater));
        first.kill();
        first.waitForFinished();
    }

    // An updater the system ended during a download (at log-off) left its part behind: the
    // next start removes it, and nothing else, even when it goes no further.
    void fewerThanFourArgumentsEndWithoutACheck() {
        const QString part = folder.filePath("UpZarnic.part-0123456789ab");
        const QString update = folder.filePath(zarnic::pendingUpdateFileName());
        for (const QString& path : {part, update}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("bytes");
        }
        QProcess process;
        start(process, {"71", "1.0046", "0"});
        QVERIFY(process.waitForFinished(15000));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(QFile::exists(updater));
        QVERIFY(!QFile::exists(part));
        QVERIFY(QFile::exists(update));
        QFile::remove(update);
    }
};

QTEST_GUILESS_MAIN(UpGradeProgramTest)
#include "UpGradeProgramTest.moc"
