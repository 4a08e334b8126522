// The exchanges with the update server, against a server of the test's own on the loopback
// address: the request as sent, the answers that count as failed, and what a download keeps.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/net/UpdateDownload.h"
#include "core/net/UpdateFiles.h"
#include "core/net/UpdateTransfer.h"
#include "support/LoopbackHttpServer.h"
#include "support/UpdateSigning.h"

using namespace zarnic;
using namespace std::chrono_literals;
using zarnic::testing::HttpAnswer;

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class UpdateTransferTest : public QObject {
    Q_OBJECT

private:
    QNetworkAccessManager network;
    testing::TestSigningKey key;
    QByteArray release;

    UpdateCode fetch(testing::LoopbackHttpServer& server, const QString& path, QByteArray* into, qint64 limit) {
        UpdateTransfer transfer(network, 500ms);
        QBuffer buffer(into);
        buffer.open(QIODevice::WriteOnly);
        return transfer.fetch(server.url(path), buffer, limit);
    }

private slots:
    void initTestCase() {
        for (int i = 0; release.size() < 25 * 1024; ++i) release += QByteArray::number(i * 7919) + '\n';
        release.truncate(25 * 1024);
    }

    void theRequestAsSent() {
        testing::LoopbackHttpServer server;
        server.answer("/demo/UpList.php", {"[71]\nVER=1\n"});
        QByteArray list;
        UpdateTransfer transfer(network, 500ms);
        QBuffer buffer(&list);
        buffer.open(QIODevice::WriteOnly);
        const QUrl url = updateListUrl(server.origin(), "71", "3", "Sat Nou", "1.0046");
        QCOMPARE(transfer.fetch(url, buffer, 1024), UpdateCode::Newer);
        QCOMPARE(list, QByteArray("[71]\nVER=1\n"));
        QCOMPARE(server.requests().size(), 1);
        const QByteArray head = server.requests().first();
        QVERIFY2(head.startsWith("GET /demo/UpList.php?pr=71&nj=3&lc=Sat%20Nou&ver=1.0046 HTTP/1.1\r\n"), head);
        QVERIFY2(head.contains("\r\nUser-Agent: Actualizare\r\n"), head);
        QVERIFY2(head.contains("\r\nCache-Control: no-cache\r\n"), head);
    }

    void failedExchanges_data() {
        QTest::addColumn<HttpAnswer>("answer");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("not found") << HttpAnswer{"<!DOCTYPE html>", "404 Not Found"} << qint64(1024);
        QTest::newRow("server error") << HttpAnswer{"", "500 Internal Server Error"} << qint64(1024);
        QTest::newRow("stalls before the body") << HttpAnswer{"0123456789", "200 OK", 0} << qint64(1024);
        QTest::newRow("stalls inside the body") << HttpAnswer{"0123456789", "200 OK", 4} << qint64(1024);
        QTest::newRow("a list of 10 MB") << HttpAnswer{QByteArray(10 * 1024 * 1024, 'x')} << qint64(1024 * 1024);
        QTest::newRow("one byte over") << HttpAnswer{QByteArray(1025, 'x')} << qint64(1024);
    }
    void failedExchanges() {
        QFETCH(HttpAnswer, answer);
        QFETCH(qint64, limit);
        testing::LoopbackHttpServer server;
        server.answer("/f", answer);
        QByteArray into;
        QCOMPARE(fetch(server, "/f", &into, limit), UpdateCode::ConnectionFailed);
        QVERIFY(into.size() <= limit);
    }

    void exactlyTheLimitArrives() {
        testing::LoopbackHttpServer server;
        server.answer("/f", {QByteArray(1024, 'x')});
        QByteArray into;
        QCOMPARE(fetch(server, "/f", &into, 1024), UpdateCode::Newer);
        QCOMPARE(into.size(), 1024);
    }

    void nobodyListening() {
        quint16 port;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        UpdateTransfer transfer(network, 500ms);
        QByteArray into;
        QBuffer buffer(&into);
        buffer.open(QIODevice::WriteOnly);
        QCOMPARE(transfer.fetch(QUrl("http://127.0.0.1:" + QString::number(port) + "/x"), buffer, 10),
                 UpdateCode::ConnectionFailed);
    }

    void stopEndsARunningExchange() {
        testing::LoopbackHttpServer server;
        server.answer("/f", {"0123456789", "200 OK", 4});
        UpdateTransfer transfer(network, 10s);
        QByteArray into;
        QBuffer buffer(&into);
        buffer.open(QIODevice::WriteOnly);
        connect(&transfer, &UpdateTransfer::progressed, &transfer, [&] { transfer.requestStop(); });
        QCOMPARE(transfer.fetch(server.url("/f"), buffer, 100), UpdateCode::Stopped);
        // A stop asked for before an exchange ends the next one at once.
        QCOMPARE(transfer.fetch(server.url("/f"), buffer, 100), UpdateCode::Stopped);
    }

    // What downloadUpdate leaves in the updater's folder for each kind of answer.
    void downloadKeepsOnlyASignedFile_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<qint64>("sizeKb");
        QTest::addColumn<int>("signatureOf");  // 0: the release, 1: other bytes, 2: none
        QTest::addColumn<UpdateCode>("expected");
        QTest::newRow("good signature") << "/dl/UpZarnic.bin" << release << qint64(25) << 0 << UpdateCode::Newer;
        QTest::newRow("named as the main program looks") << "/dl/" + pendingUpdateFileName() << release << qint64(25)
                                                         << 0 << UpdateCode::Newer;
        QTest::newRow("no size given") << "/dl/new.bin" << release << qint64(-1) << 0 << UpdateCode::Newer;
        QTest::newRow("bad signature") << "/dl/UpZarnic" << release << qint64(25) << 1 << UpdateCode::ConnectionFailed;
        QTest::newRow("no signature") << "/dl/new.bin" << release << qint64(25) << 2 << UpdateCode::ConnectionFailed;
        QTest::newRow("longer than SIZE") << "/dl/new.bin" << release << qint64(10) << 0 << UpdateCode::ConnectionFailed;
        QTest::newRow("error page") << "/dl/new.bin" << QByteArray("<!DOCTYPE html>\n<p>no</p>") << qint64(25) << 0
                                    << UpdateCode::ConnectionFailed;
        QTest::newRow("names the updater") << "/dl/" + updaterFileName() << release << qint64(25) << 0
                                           << UpdateCode::WriteFailed;
        QTest::newRow("names a folder") << "/dl/.." << release << qint64(25) << 0 << UpdateCode::WriteFailed;
    }
    void downloadKeepsOnlyASignedFile() {
        QFETCH(QString, path);
        QFETCH(QByteArray, served);
        QFETCH(qint64, sizeKb);
        QFETCH(int, signatureOf);
        QFETCH(UpdateCode, expected);
        QTemporaryDir folder;
        testing::LoopbackHttpServer server;
        server.answer(path, {served});
        UpdateOffer offer;
        offer.fileAddress = server.url(path);
        offer.sizeKb = sizeKb;
        offer.signature = signatureOf == 0 ? key.sign(served) : signatureOf == 1 ? key.sign("other") : QByteArray();
        const QString updater = folder.filePath(updaterFileName());
        QFile(updater).open(QIODevice::WriteOnly);

        UpdateTransfer transfer(network, 2s);
        QCOMPARE(downloadUpdate(transfer, offer, folder.path(), updaterFileName(), key.publicKey()), expected);
        const QStringList left = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
        if (expected == UpdateCode::Newer) {
            QCOMPARE(left, QStringList({updaterFileName(), pendingUpdateFileName(), pendingUpdateSignatureName()}));
            QCOMPARE(fileBytes(folder.filePath(pendingUpdateFileName())), served);
            QCOMPARE(fileBytes(folder.filePath(pendingUpdateSignatureName())), offer.signature + '\n');
            QVERIFY(QFileInfo(folder.filePath(pendingUpdateFileName())).isExecutable());
        } else {
            QCOMPARE(left, QStringList({updaterFileName()}));
            QCOMPARE(fileBytes(updater), QByteArray());
        }
    }

    void stoppedDownloadLeavesNothing() {
        QTemporaryDir folder;
        testing::LoopbackHttpServer server;
        server.answer("/dl/new.bin", {release, "200 OK", 8000});
        UpdateOffer offer;
        offer.fileAddress = server.url("/dl/new.bin");
        offer.sizeKb = 25;
        offer.signature = key.sign(release);
        UpdateTransfer transfer(network, 10s);
        bool partialSeen = false;
        connect(&transfer, &UpdateTransfer::progressed, &transfer, [&](qint64 bytes) {
            if (bytes < 8000) return;
            partialSeen = QFileInfo(folder.filePath("new.bin")).exists();
            transfer.requestStop();
        });
        QCOMPARE(downloadUpdate(transfer, offer, folder.path(), updaterFileName(), key.publicKey()),
                 UpdateCode::Stopped);
        QVERIFY(partialSeen);
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }
};

QTEST_GUILESS_MAIN(UpdateTransferTest)
#include "UpdateTransferTest.moc"
