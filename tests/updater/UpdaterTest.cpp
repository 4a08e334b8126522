// The updater's run, driven in this process against servers of the test's own on the
// loopback address, honest and hostile, without its fixed pauses: what it asks, what its
// windows show, what it keeps beside itself, what it leaves alone and how it ends.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include "core/net/HostileHttpServer.h"
#include "support/ReleaseSigning.h"
#include "core/net/UpdateSignature.h"
#include "platform/MachineInfo.h"
#include "support/DialogTestHelpers.h"
#include "support/LoopbackHttpServer.h"
#include "support/UpdateSigning.h"
#include "updater/TForm1.h"

using namespace zarnic;
using namespace zarnic::updater;
using namespace std::chrono_literals;
using zarnic::testing::HttpAnswer;

namespace {

const QStringList kArguments = {"71", "1.0046", "12", "Sat Nou"};

QByteArray listOffering(const QString& file, const QByteArray& signature, qint64 sizeKb = 1) {
    return "[71]\r\nVER=1.0050\r\n// Lista cererilor se poate ordona\r\n// Anexa 4 corectata\r\nFILE=" + file.toUtf8() +
           "\r\nSIZE=" + QByteArray::number(sizeKb) + "\r\nSIG=" + signature + "\r\nVER=1.0046\r\n// old line\r\n";
}

}  // namespace

class UpdaterTest : public QObject {
    Q_OBJECT

private:
    zarnic::testing::TestSigningKey key;
    zarnic::testing::TestSigningKey otherKey;
    const QByteArray release = "#!/bin/sh\necho the new version\n";
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<zarnic::testing::LoopbackHttpServer> server;
    UpdaterSetup setup;
    QString own;

    // What the updater's folder holds. Once the run has ended it may still be emptying: on
    // Windows the updater's file can only go after the program has ended, so a batch file
    // removes it (and then itself) a moment later; the tests wait for that.
    QStringList filesBeside() const { return QDir(folder->path()).entryList(QDir::Files, QDir::Name); }

    // The other files of the program folder: no list may have them written or removed.
    const QString program = "Zarnic" + platform::executableSuffix();
    const QString tool = "zarnic-cli" + platform::executableSuffix();
    QMap<QString, QByteArray> programFiles() const {
        QMap<QString, QByteArray> files;
        for (const QString& name : {program, tool}) {
            QFile file(folder->filePath(name));
            files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(gone)");
        }
        return files;
    }
    const QMap<QString, QByteArray> programFilesAtStart{{"Zarnic" + platform::executableSuffix(), "the program"},
                                                       {"zarnic-cli" + platform::executableSuffix(), "the tool"}};
    // Sorted as the folder lists them, with the program's files.
    QStringList withProgramFiles(QStringList names) const {
        names << program << tool;
        names.sort();
        return names;
    }
    QByteArray signedRelease(const QByteArray& bytes, const QString& version = "1.0050") const {
        return zarnic::testing::releaseSignature(key, bytes, version);
    }
    // A statement of other bytes: its signature holds, the file is not the one it speaks of.
    QByteArray signedText(const QByteArray& bytes) const { return zarnic::testing::releaseSignature(key, bytes); }

private slots:
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        server = std::make_unique<zarnic::testing::LoopbackHttpServer>();
        setup = UpdaterSetup{{server->origin(), key.publicKey()}, 0ms, 0ms, 0ms, 0ms, 500ms};
        own = folder->filePath(updaterFileName());
        QFile(own).open(QIODevice::WriteOnly);
        for (auto it = programFilesAtStart.begin(); it != programFilesAtStart.end(); ++it) {
            QFile file(folder->filePath(it.key()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(it.value());
        }
        TErori::clearAnswers();
    }

    void offersTheNewerVersionWithItsChanges() {
        server->answer("/demo/UpList.php", {listOffering(server->url("/dl/UpZarnic"), signedRelease(release))});
        QString shownOld, shownNew, shownChanges;
        const auto declineWhenShown = [&](TForm1& form) {
            zarnic::testing::actWhenShown(&form.download, [&](QDialog* dialog) {
                shownOld = zarnic::testing::child<QLabel>(dialog, "VerOld")->text();
                shownNew = zarnic::testing::child<QLabel>(dialog, "VerNou")->text();
                shownChanges = zarnic::testing::child<QPlainTextEdit>(dialog, "ModiList")->toPlainText();
                QCOMPARE(dialog->windowTitle(), QString("Zarnic"));
                zarnic::testing::press(dialog, "DeclineBut");
            });
        };
        TForm1 form(setup, own, kArguments);
        QSignalSpy ended(&form, &TForm1::ended);
        declineWhenShown(form);
        form.start();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(shownOld, QString("1.0046"));
        QCOMPARE(shownNew, QString("1.0050"));
        QCOMPARE(shownChanges, QString("Lista cererilor se poate ordona\nAnexa 4 corectata"));
        QCOMPARE(form.viewUp.Descr->text(), QString("Actualizare program..."));
        QCOMPARE(server->requests().size(), 1);
        QVERIFY(server->requests().first().startsWith("GET /demo/UpList.php?pr=71&nj=12&lc=Sat%20Nou&ver=1.0046 "));
        // Declined: nothing fetched, nothing kept, and the updater is gone.
        QTRY_COMPARE(filesBeside(), withProgramFiles({}));
        QVERIFY(!form.viewUp.isVisible());
        QVERIFY(TErori::takeCalls().isEmpty());
    }

    void endsWithAStatusAndNoOffer_data() {
        QTest::addColumn<HttpAnswer>("answer");
        QTest::addColumn<QString>("status");
        const QString latest = "Aveti deja ultima versiune a programului.";
        const QString failed = "Eroare de conectare.";
        QTest::newRow("same version") << HttpAnswer{"[71]\nVER=1.0046\nFILE=http://h/UpZarnic\nSIZE=1\n"} << latest;
        QTest::newRow("no FILE=") << HttpAnswer{"[71]\nVER=1.0050\n// x\nSIZE=1\nVER=1.0046\n"} << latest;
        QTest::newRow("no section") << HttpAnswer{"[70]\nVER=9\nFILE=http://h/x\n"} << latest;
        QTest::newRow("error page") << HttpAnswer{"<!DOCTYPE html>\n<html>[71]\nVER=2\nFILE=http://h/x\n"} << failed;
        QTest::newRow("not found") << HttpAnswer{"", "404 Not Found"} << failed;
        QTest::newRow("stalls") << HttpAnswer{"[71]\nVER=2\nFILE=http://h/x\n", "200 OK", 5} << failed;
        QTest::newRow("a list of 10 MB") << HttpAnswer{"[71]\nVER=2\nFILE=http://h/x\n" + QByteArray(10 << 20, '/')}
                                         << failed;
    }
    void endsWithAStatusAndNoOffer() {
        QFETCH(HttpAnswer, answer);
        QFETCH(QString, status);
        server->answer("/demo/UpList.php", answer);
        bool offered = false;
        TForm1 form(setup, own, kArguments);
        zarnic::testing::actWhenShown(&form.download, [&](QDialog*) { offered = true; });
        QSignalSpy ended(&form, &TForm1::ended);
        form.start();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(form.viewUp.Descr->text(), status);
        QVERIFY(!offered);
        QTRY_COMPARE(filesBeside(), withProgramFiles({}));
    }

    // The updater shows itself while the clerk types into the program (a password, say): every
    // window of it shows without taking the keyboard. The news dialog and the messages take it
    // when the clerk turns to them; the notice asks nothing and never takes it.
    void theUpdaterWindowsShowWithoutTakingTheFocus() {
        TForm1 form(setup, own, kArguments);
        for (QWidget* window : {static_cast<QWidget*>(&form.viewUp), static_cast<QWidget*>(&form.download),
                                static_cast<QWidget*>(&form.erori)})
            QVERIFY2(window->testAttribute(Qt::WA_ShowWithoutActivating), qPrintable(window->objectName()));
        QVERIFY(form.viewUp.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    }

    void theNoticeLeavesTheKeysWithTheProgram() {
        if (QGuiApplication::platformName() == "offscreen")
            QSKIP("the offscreen platform gives every window it shows the focus, whatever the window asks");
        server->answer("/demo/UpList.php", {QByteArray("[71]\r\nVER=1.0046\r\n")});
        TForm1 form(setup, own, kArguments);
        QWidget program;
        auto* password = new QLineEdit(&program);
        program.show();
        program.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&program));
        password->setFocus();
        QSignalSpy ended(&form, &TForm1::ended);
        form.start();
        QTRY_VERIFY(form.viewUp.isVisible());
        QCOMPARE(QApplication::activeWindow(), &program);
        QCOMPARE(QApplication::focusWidget(), password);
        QTest::keyClicks(password, "parola");
        QCOMPARE(password->text(), QString("parola"));
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(QApplication::focusWidget(), password);
    }

    void acceptedUpdateIsKeptForTheMainProgram_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain name") << "/dl/UpZarnic";
        // The name the address ends in is never the name the file is kept under: none of these
        // lands beside the updater or above it.
        QTest::newRow("climbing address") << "/dl/../x";
        QTest::newRow("named as the program") << "/dl/" + program;
        QTest::newRow("named as the release tool") << "/dl/" + tool;
        QTest::newRow("named as the updater") << "/dl/" + updaterFileName();
    }
    void acceptedUpdateIsKeptForTheMainProgram() {
        QFETCH(QString, path);
        server->answer("/demo/UpList.php", {listOffering(server->url(path), signedRelease(release))});
        server->answer(path, {release});
        server->answer("/x", {release});  // where the climbing address leads
        TErori::queueAnswer(MessageResult::OK);
        TForm1 form(setup, own, kArguments);
        zarnic::testing::actWhenShown(&form.download, [](QDialog* d) { zarnic::testing::press(d, "AcceptBut"); });
        QSignalSpy ended(&form, &TForm1::ended);
        form.start();
        QTRY_COMPARE(ended.count(), 1);
        QTRY_COMPARE(filesBeside(), withProgramFiles({pendingUpdateFileName(), pendingUpdateSignatureName()}));
        QFile kept(folder->filePath(pendingUpdateFileName()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), release);
        QCOMPARE(programFiles(), programFilesAtStart);
        QVERIFY(!QFile::exists(QFileInfo(folder->path()).dir().filePath("x")));
        QCOMPARE(verifyPendingUpdate(folder->path(), "71", 10046, key.publicKey()).outcome,
                 PendingUpdateCheck::Outcome::Ready);
        QCOMPARE(form.Cia->toolTip(), QString("Finalizare actualizare..."));
        const auto calls = TErori::takeCalls();
        QCOMPARE(calls, (QList<TErori::Call>{{"Actualizare program", "Redeschideti programul pentru a fi actualizat!",
                                              MessageKind::Warning, MessageButton::OK}}));
    }

    void failedDownloadStaysInTheTray_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QByteArray>("served");
        const QByteArray good = signedRelease(release);
        QTest::newRow("other key") << "/dl/UpZarnic" << zarnic::testing::releaseSignature(otherKey, release) << release;
        QTest::newRow("a statement of other bytes") << "/dl/UpZarnic" << signedText("something else") << release;
        QTest::newRow("the bytes alone signed") << "/dl/UpZarnic" << key.sign(release) << release;
        QTest::newRow("no signature") << "/dl/UpZarnic" << QByteArray() << release;
        // An old release, signed as it was, offered under the list's newer VER=.
        QTest::newRow("an older release") << "/dl/UpZarnic" << signedRelease(release, "1.0040") << release;
        QTest::newRow("the installed release") << "/dl/UpZarnic" << signedRelease(release, "1.0046") << release;
        QTest::newRow("longer than signed") << "/dl/UpZarnic" << good << release + QByteArray(2048, '#');
        QTest::newRow("names the program, bad signature") << "/dl/" + program << signedText("x") << release;
        QTest::newRow("names the tool, longer than signed") << "/dl/" + tool << good << release + "#";
        QTest::newRow("not there") << "/dl/missing" << good << release;
    }
    void failedDownloadStaysInTheTray() {
        QFETCH(QString, file);
        QFETCH(QByteArray, signature);
        QFETCH(QByteArray, served);
        server->answer("/demo/UpList.php", {listOffering(server->url(file), signature)});
        for (const QString& name : {QString("UpZarnic"), program, tool}) server->answer("/dl/" + name, {served});
        TErori::queueAnswer(MessageResult::OK);
        TForm1 form(setup, own, kArguments);
        zarnic::testing::actWhenShown(&form.download, [](QDialog* d) { zarnic::testing::press(d, "AcceptBut"); });
        QSignalSpy ended(&form, &TForm1::ended);
        form.start();
        QList<TErori::Call> calls;
        QTRY_VERIFY((calls += TErori::takeCalls(), !calls.isEmpty()));
        QCOMPARE(calls, (QList<TErori::Call>{{"Actualizare program", "\rEroare la actualizare!", MessageKind::Error,
                                              MessageButton::OK}}));
        QVERIFY(!form.viewUp.isVisible());
        // Nothing kept, nothing else touched, and the updater waits in the tray until it is
        // closed there.
        QCOMPARE(filesBeside(), withProgramFiles({updaterFileName()}));
        QCOMPARE(programFiles(), programFilesAtStart);
        QTest::qWait(100);
        QCOMPARE(ended.count(), 0);
        form.Opreste1->trigger();
        QCOMPARE(ended.count(), 1);
        QTRY_COMPARE(filesBeside(), withProgramFiles({}));
    }

    // Hostile servers: one that floods far past what SIZE= says, one that dribbles
    // the list or the file a byte at a time. Each run ends with its error within its bounds,
    // and leaves no part behind.
    void aHostileServerCannotHoldTheUpdater_data() {
        QTest::addColumn<int>("way");  // 0: flooded file, 1: dribbled file, 2: dribbled list
        QTest::addColumn<bool>("offered");
        QTest::newRow("a flood under SIZE=1000000000") << 0 << true;
        QTest::newRow("a file dribbled") << 1 << true;
        QTest::newRow("a list dribbled") << 2 << false;
    }
    void aHostileServerCannotHoldTheUpdater() {
        QFETCH(int, way);
        QFETCH(bool, offered);
        zarnic::testing::HostileHttpServer hostile;
        const QByteArray big(100 * 1024, 'x');
        const QByteArray list = listOffering(hostile.url("/dl/UpZarnic"), signedRelease(big), 1000000000);
        if (way == 2) hostile.dribble("/demo/UpList.php", list, 50ms);
        else hostile.answer("/demo/UpList.php", list);
        if (way == 0) hostile.flood("/dl/UpZarnic");
        if (way == 1) hostile.dribble("/dl/UpZarnic", big, 50ms);
        setup.channel.server = hostile.origin();
        setup.listDeadline = 1s;
        setup.downloadPace = {1s, qint64(1) << 30};
        TErori::queueAnswer(MessageResult::OK);
        TForm1 form(setup, own, kArguments);
        bool shown = false;
        zarnic::testing::actWhenShown(&form.download, [&](QDialog* d) {
            shown = true;
            zarnic::testing::press(d, "AcceptBut");
        });
        qint64 mostKb = 0;
        connect(&form.download, &TDownload::trayText, &form, [&](const QString& text) {
            if (text.startsWith("Am preluat")) mostKb = std::max(mostKb, text.mid(11).chopped(5).toLongLong());
        });
        QSignalSpy ended(&form, &TForm1::ended);
        QElapsedTimer clock;
        clock.start();
        form.start();
        if (offered) {
            QList<TErori::Call> calls;
            QTRY_VERIFY_WITH_TIMEOUT((calls += TErori::takeCalls(), !calls.isEmpty()), 8000);
            QCOMPARE(calls.first().text, QString("\rEroare la actualizare!"));
            QVERIFY2(mostKb <= 100, qPrintable(QString::number(mostKb) + " Kb"));
            form.Opreste1->trigger();
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 8000);
            QCOMPARE(form.viewUp.Descr->text(), QString("Eroare de conectare."));
        }
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed()) + " ms"));
        QCOMPARE(shown, offered);
        QTRY_COMPARE(filesBeside(), withProgramFiles({}));
        QCOMPARE(programFiles(), programFilesAtStart);
    }

    void stoppedFromTheMenuDuringTheDownload() {
        const QByteArray big(200 * 1024, 'b');
        server->answer("/demo/UpList.php", {listOffering(server->url("/dl/UpZarnic"), signedRelease(big), 200)});
        server->answer("/dl/UpZarnic", {big, "200 OK", 100 * 1024});
        setup.stallTime = 10s;
        TForm1 form(setup, own, kArguments);
        bool partialSeen = false;
        zarnic::testing::actWhenShown(&form.download, [](QDialog* d) { zarnic::testing::press(d, "AcceptBut"); });
        // The user closes the updater from the tray while the file arrives.
        connect(&form.download, &TDownload::trayText, &form, [&](const QString& text) {
            if (!text.startsWith("Am preluat 100Kb") || partialSeen) return;
            // On its way under a name of the updater's own, not the one the update will have.
            partialSeen = !QDir(folder->path()).entryList({"UpZarnic.part-*"}, QDir::Files).isEmpty() &&
                          !QFile::exists(folder->filePath(pendingUpdateFileName()));
            form.Opreste1->trigger();
        });
        QSignalSpy ended(&form, &TForm1::ended);
        form.start();
        QTRY_COMPARE(ended.count(), 1);
        QVERIFY(partialSeen);
        QVERIFY(form.download.result() == UpdateCode::Newer);
        QTRY_COMPARE(filesBeside(), withProgramFiles({}));
        QCOMPARE(form.Cia->toolTip(), QString("Inchidere Actualizare."));
        QVERIFY(TErori::takeCalls().isEmpty());
    }

    void closedBeforeTheCheckAsksNothing() {
        setup.checkPause = 10s;
        TForm1 form(setup, own, kArguments);
        QSignalSpy ended(&form, &TForm1::ended);
        form.start();
        QTRY_VERIFY(form.download.CheckUp->isActive());
        form.Opreste1->trigger();
        QCOMPARE(ended.count(), 1);
        QVERIFY(!form.download.CheckUp->isActive());
        QTest::qWait(50);
        QVERIFY(server->requests().isEmpty());
        QVERIFY(!form.download.result().has_value());
    }

    void fewerThanFourArgumentsEndAtOnce() {
        TForm1 form(setup, own, kArguments.mid(0, 3));
        QSignalSpy ended(&form, &TForm1::ended);
        form.start();
        QTRY_COMPARE(ended.count(), 1);
        QVERIFY(server->requests().isEmpty());
        QVERIFY(!form.download.result().has_value());
    }
};

QTEST_MAIN(UpdaterTest)
#include "UpdaterTest.moc"
