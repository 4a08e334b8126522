// The updater's run, driven in this process against a server of the test's own on the
// loopback address, without its fixed pauses: what it asks, what its windows show, what it
// keeps beside itself and how it ends.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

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
    const QByteArray release = "#!/bin/sh\necho the new version\n";
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<zarnic::testing::LoopbackHttpServer> server;
    UpdaterSetup setup;
    QString own;

    // What the updater's folder holds. Once the run has ended it may still be emptying: on
    // Windows the updater's file can only go after the program has ended, so a batch file
    // removes it (and then itself) a moment later; the tests wait for that.
    QStringList filesBeside() const { return QDir(folder->path()).entryList(QDir::Files, QDir::Name); }

private slots:
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        server = std::make_unique<zarnic::testing::LoopbackHttpServer>();
        setup = UpdaterSetup{{server->origin(), key.publicKey()}, 0ms, 0ms, 0ms, 0ms, 500ms};
        own = folder->filePath(updaterFileName());
        QFile(own).open(QIODevice::WriteOnly);
        TErori::clearAnswers();
    }

    void offersTheNewerVersionWithItsChanges() {
        server->answer("/demo/UpList.php", {listOffering(server->url("/dl/UpZarnic"), key.sign(release))});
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
        QTRY_COMPARE(filesBeside(), QStringList());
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
        QTRY_COMPARE(filesBeside(), QStringList());
    }

    void acceptedUpdateIsKeptForTheMainProgram_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain name") << "/dl/UpZarnic";
        // Only the last segment counts: the file lands beside the updater, not above it.
        QTest::newRow("climbing address") << "/dl/../x";
    }
    void acceptedUpdateIsKeptForTheMainProgram() {
        QFETCH(QString, path);
        server->answer("/demo/UpList.php", {listOffering(server->url(path), key.sign(release))});
        server->answer(path, {release});
        server->answer("/x", {release});  // where the climbing address leads
        TErori::queueAnswer(MessageResult::OK);
        TForm1 form(setup, own, kArguments);
        zarnic::testing::actWhenShown(&form.download, [](QDialog* d) { zarnic::testing::press(d, "AcceptBut"); });
        QSignalSpy ended(&form, &TForm1::ended);
        form.start();
        QTRY_COMPARE(ended.count(), 1);
        QTRY_COMPARE(filesBeside(), QStringList({pendingUpdateFileName(), pendingUpdateSignatureName()}));
        QFile kept(folder->filePath(pendingUpdateFileName()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), release);
        QVERIFY(!QFile::exists(QFileInfo(folder->path()).dir().filePath("x")));
        QCOMPARE(form.Cia->toolTip(), QString("Finalizare actualizare..."));
        const auto calls = TErori::takeCalls();
        QCOMPARE(calls, (QList<TErori::Call>{{"Actualizare program", "Redeschideti programul pentru a fi actualizat!",
                                              MessageKind::Warning, MessageButton::OK}}));
    }

    void failedDownloadStaysInTheTray_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<qint64>("sizeKb");
        const QByteArray good = key.sign(release);
        QTest::newRow("bad signature") << "/dl/UpZarnic" << key.sign("something else") << qint64(1);
        QTest::newRow("no signature") << "/dl/UpZarnic" << QByteArray() << qint64(1);
        QTest::newRow("longer than SIZE") << "/dl/UpZarnic" << good << qint64(0);
        QTest::newRow("names the updater") << "/dl/" + updaterFileName() << good << qint64(1);
        QTest::newRow("not there") << "/dl/missing" << good << qint64(1);
    }
    void failedDownloadStaysInTheTray() {
        QFETCH(QString, file);
        QFETCH(QByteArray, signature);
        QFETCH(qint64, sizeKb);
        // Longer than SIZE= by more than one block.
        const QByteArray served = sizeKb == 0 ? release + QByteArray(2048, '#') : release;
        server->answer("/demo/UpList.php", {listOffering(server->url(file), signature, sizeKb)});
        server->answer("/dl/UpZarnic", {served});
        server->answer("/dl/" + updaterFileName(), {served});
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
        // Nothing kept, and the updater waits in the tray until it is closed there.
        QCOMPARE(filesBeside(), QStringList({updaterFileName()}));
        QTest::qWait(100);
        QCOMPARE(ended.count(), 0);
        form.Opreste1->trigger();
        QCOMPARE(ended.count(), 1);
        QTRY_COMPARE(filesBeside(), QStringList());
    }

    void stoppedFromTheMenuDuringTheDownload() {
        const QByteArray big(200 * 1024, 'b');
        server->answer("/demo/UpList.php", {listOffering(server->url("/dl/UpZarnic"), key.sign(big), 200)});
        server->answer("/dl/UpZarnic", {big, "200 OK", 100 * 1024});
        setup.stallTime = 10s;
        TForm1 form(setup, own, kArguments);
        bool partialSeen = false;
        zarnic::testing::actWhenShown(&form.download, [](QDialog* d) { zarnic::testing::press(d, "AcceptBut"); });
        // The user closes the updater from the tray while the file arrives.
        connect(&form.download, &TDownload::trayText, &form, [&](const QString& text) {
            if (!text.startsWith("Am preluat 100Kb") || partialSeen) return;
            partialSeen = QFile::exists(folder->filePath("UpZarnic"));
            form.Opreste1->trigger();
        });
        QSignalSpy ended(&form, &TForm1::ended);
        form.start();
        QTRY_COMPARE(ended.count(), 1);
        QVERIFY(partialSeen);
        QVERIFY(form.download.result() == UpdateCode::Newer);
        QTRY_COMPARE(filesBeside(), QStringList());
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
