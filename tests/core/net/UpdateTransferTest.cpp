// The exchanges with the update server, against servers of the test's own on the loopback
// address, honest and hostile: the request as sent, the answers that count as failed, the
// clocks and bounds that end an exchange, and what a download keeps in the program folder.
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/net/HostileHttpServer.h"
#include "support/ReleaseSigning.h"
#include "core/net/UpdateDownload.h"
#include "core/net/UpdateFiles.h"
#include "core/net/UpdateSignature.h"
#include "core/net/UpdateTransfer.h"
#include "platform/MachineInfo.h"
#include "support/LoopbackHttpServer.h"
#include "support/UpdateSigning.h"

using namespace zarnic;
using namespace std::chrono_literals;
using zarnic::testing::HttpAnswer;

namespace {

using Files = QMap<QString, QByteArray>;

// Takes a picture of the folder that can be compared as a whole: names and contents, in the map's
// own order. Hidden and system files are included so that no leftover is overlooked, and a file
// that cannot be read gets a marker so that it does not pass for an empty one. Subfolders are not
// seen.
Files filesIn(const QString& folder) {
    Files files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(dir.filePath(name));
        files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
    return files;
}

// Tells whether a download is on its way, by the start of its name, since the rest of the name
// differs from download to download.
bool holdsAPart(const QString& folder) {
    return !QDir(folder).entryList({"UpZarnic.part-*"}, QDir::Files).isEmpty();
}

// A program folder as the updater finds it: the program, the release tool, the updater
// itself and an update kept by an earlier run.
struct ProgramFolder {
    QTemporaryDir dir;
    // The state after setup. A failed download must leave exactly this, the earlier update
    // included.
    Files before;

    // A write that fails ends the whole run through qFatal, since the tests would otherwise
    // compare against an incomplete folder.
    ProgramFolder() {
        const QString suffix = platform::executableSuffix();
        const Files files = {{"Zarnic" + suffix, "the program"},
                             {"zarnic-cli" + suffix, "the release tool"},
                             {updaterFileName(), "the updater"},
                             {pendingUpdateFileName(), "an earlier update"},
                             {pendingUpdateSignatureName(), "the earlier update's statement\n"}};
        for (auto it = files.begin(); it != files.end(); ++it) {
            QFile file(dir.filePath(it.key()));
            if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size()) qFatal("cannot write");
        }
        // Has to come after the loop, where each file has been closed and its bytes are on disk.
        before = filesIn(dir.path());
    }
    QString path() const { return dir.path(); }
    // The installed version is 1.0046, so the 1.0050 that the test statements carry by default is
    // newer.
    InstalledProgram installed() const { return {dir.path(), "71", 10046}; }
};

}  // namespace

// Qt Test runs each private slot as a test of its own, with initTestCase before them, and feeds a
// slot from the _data slot of the same name. The members live for the whole run, while servers,
// transfers and folders are made anew in each test.
class UpdateTransferTest : public QObject {
    Q_OBJECT

private:
    QNetworkAccessManager network;
    testing::TestSigningKey key;
    testing::TestSigningKey otherKey;
    // Filled once by initTestCase and only read afterwards, so signatures made over it in
    // different tests all cover the same bytes.
    QByteArray release;

    // Runs one exchange with a stall time of 500 ms and a deadline of ten seconds, so a silent
    // server is caught by the first long before the second. Bytes that arrived before a failure
    // stay in the target, which lets the caller check the limit.
    UpdateCode fetch(testing::LoopbackHttpServer& server, const QString& path, QByteArray* into, qint64 limit) {
        UpdateTransfer transfer(network, 500ms);
        QBuffer buffer(into);
        buffer.open(QIODevice::WriteOnly);
        return transfer.fetch(server.url(path), buffer, limit, 10s);
    }

private slots:
    void initTestCase() {
        // Writes the multiples of 7919 as lines (0, 7919, 15838 and so on) and cuts them at 25600
        // bytes. The content is the same in each run and varies along its length, so lost or
        // shifted bytes would change it.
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
        // Newer is the code for any exchange that succeeded, here a plain fetch of a list in which
        // nothing has been compared yet.
        QCOMPARE(transfer.fetch(url, buffer, 1024, 10s), UpdateCode::Newer);
        QCOMPARE(list, QByteArray("[71]\nVER=1\n"));
        QCOMPARE(server.requests().size(), 1);
        const QByteArray head = server.requests().first();
        QVERIFY2(head.startsWith("GET /demo/UpList.php?pr=71&nj=3&lc=Sat%20Nou&ver=1.0046 HTTP/1.1\r\n"), head);
        // The line breaks on both sides pin the whole header line; without them a longer value
        // would pass as well.
        QVERIFY2(head.contains("\r\nUser-Agent: Actualizare\r\n"), head);
        QVERIFY2(head.contains("\r\nCache-Control: no-cache\r\n"), head);
    }

    // The last number of an answer is how many body bytes are sent before the server falls silent:
    // 0 stalls ahead of the body, 4 inside it. The 1025 bytes against a limit of 1024 are the
    // counterpart of exactlyTheLimitArrives.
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
        // A failed exchange may leave some bytes behind, but not more than the limit, so an answer
        // of 10 MB cannot fill the memory or the disk.
        QVERIFY(into.size() <= limit);
    }

    // The limit is inclusive: reaching it is a success, and just the byte after it makes the
    // exchange fail.
    void exactlyTheLimitArrives() {
        testing::LoopbackHttpServer server;
        server.answer("/f", {QByteArray(1024, 'x')});
        QByteArray into;
        QCOMPARE(fetch(server, "/f", &into, 1024), UpdateCode::Newer);
        QCOMPARE(into.size(), 1024);
    }

    // Each byte restarts the stall time; only the deadline ends a server that dribbles.
    void aDribblingAnswerEndsAtTheDeadline() {
        testing::HostileHttpServer server;
        // A byte each 50 ms is a tenth of the stall time, so the stall clock does not run out.
        server.dribble("/f", QByteArray(200, 'x'), 50ms);  // ten seconds in all
        UpdateTransfer transfer(network, 500ms);
        QByteArray into;
        QBuffer buffer(&into);
        buffer.open(QIODevice::WriteOnly);
        QElapsedTimer clock;
        clock.start();
        // In one second about 20 of the 200 bytes arrive, far below the limit of 1024, so neither
        // the limit nor the end of the body can be what ends this exchange.
        QCOMPARE(transfer.fetch(server.url("/f"), buffer, 1024, 1s), UpdateCode::ConnectionFailed);
        // Leaves a slow machine three seconds beyond the deadline and is still well below the ten
        // seconds that the whole answer would take.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed()) + " ms"));
        QVERIFY(!into.isEmpty());  // bytes came, and the stall time alone would have gone on
    }

    // Without an announced length there is nothing to refuse in advance, so the bytes have to be
    // counted as they arrive.
    void aFloodWithNoLengthEndsAtTheLimit() {
        testing::HostileHttpServer server;
        server.flood("/f");
        UpdateTransfer transfer(network, 500ms);
        QByteArray into;
        QBuffer buffer(&into);
        buffer.open(QIODevice::WriteOnly);
        QCOMPARE(transfer.fetch(server.url("/f"), buffer, 300 * 1024, 20s), UpdateCode::ConnectionFailed);
        QVERIFY(into.size() <= 300 * 1024);
        // Shows that the server really sent past the limit; an exchange that broke early would
        // satisfy the two checks above too.
        QVERIFY(server.bodyBytesSent() > 300 * 1024);
    }

    void nobodyListening() {
        quint16 port;
        {
            // Listening without a port number lets the system pick a free one. The probe closes at
            // the end of the block, which leaves a port that is known and has no listener.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        UpdateTransfer transfer(network, 500ms);
        QByteArray into;
        QBuffer buffer(&into);
        buffer.open(QIODevice::WriteOnly);
        QCOMPARE(transfer.fetch(QUrl("http://127.0.0.1:" + QString::number(port) + "/x"), buffer, 10, 10s),
                 UpdateCode::ConnectionFailed);
    }

    void stopEndsARunningExchange() {
        testing::LoopbackHttpServer server;
        // Four of the ten bytes come, then silence. With stall time and deadline both at ten
        // seconds, a prompt end can only come from the stop.
        server.answer("/f", {"0123456789", "200 OK", 4});
        UpdateTransfer transfer(network, 10s);
        QByteArray into;
        QBuffer buffer(&into);
        buffer.open(QIODevice::WriteOnly);
        // The stop is asked for from inside the progress signal, that is, while fetch is still
        // running and has not returned to the test.
        connect(&transfer, &UpdateTransfer::progressed, &transfer, [&] { transfer.requestStop(); });
        QCOMPARE(transfer.fetch(server.url("/f"), buffer, 100, 10s), UpdateCode::Stopped);
        // A stop asked for before an exchange ends the next one at once.
        QCOMPARE(transfer.fetch(server.url("/f"), buffer, 100, 10s), UpdateCode::Stopped);
    }

    // What downloadUpdate leaves in the program folder for each kind of list and answer: only
    // a file that is the signed release of a newer version of this product replaces the
    // update kept earlier, and no other file of the folder changes, whatever FILE= names.
    void downloadKeepsOnlyTheSignedNewerRelease_data() {
        QTest::addColumn<QString>("address");  // "@" stands for the server's origin
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<UpdateCode>("expected");
        // Whether the server may see a request at all. Offers that the address or the signed
        // statement already rules out must fail without one.
        QTest::addColumn<bool>("fetched");
        const QString suffix = platform::executableSuffix();
        const QByteArray good = testing::releaseSignature(key, release);
        QByteArray changed = release;
        // One byte differs and the length does not, so the size check passes and the hash has to
        // refuse the file.
        changed[100] = '#';
        const QByteArray hash = QCryptographicHash::hash(release, QCryptographicHash::Sha256).toHex();
        const UpdateCode ok = UpdateCode::Newer, failed = UpdateCode::ConnectionFailed;

        // In these first rows the address ends in the names of files that exist in the folder. The
        // result is the same each time, because the download goes to the fixed pending name and
        // the listed name is not used.
        QTest::newRow("signed release") << "@/dl/UpZarnic" << release << good << ok << true;
        QTest::newRow("named as the program") << "@/dl/Zarnic" + suffix << release << good << ok << true;
        QTest::newRow("named as the release tool") << "@/dl/zarnic-cli" + suffix << release << good << ok << true;
        QTest::newRow("named as the updater") << "@/dl/" + updaterFileName() << release << good << ok << true;
        QTest::newRow("named as the statement") << "@/dl/UpZarnic.sig" << release << good << ok << true;
        QTest::newRow("named as the program, other key")
            << "@/dl/Zarnic" + suffix << release << testing::releaseSignature(otherKey, release) << failed << false;
        QTest::newRow("the bytes alone signed") << "@/dl/UpZarnic" << release << key.sign(release) << failed << false;
        QTest::newRow("no signature") << "@/dl/UpZarnic" << release << QByteArray() << failed << false;
        // The signed version decides, not the one in the list: 1.0040 is 10040 and below the
        // installed 10046. The next row shows that an equal version is not enough either.
        QTest::newRow("an older release under a newer VER=")
            << "@/dl/UpZarnic" << release << testing::releaseSignature(key, release, "1.0040") << failed << false;
        QTest::newRow("the installed version")
            << "@/dl/UpZarnic" << release << testing::releaseSignature(key, release, "1.0046") << failed << false;
        QTest::newRow("another product")
            << "@/dl/UpZarnic" << release << testing::releaseSignature(key, release, "1.0050", "70") << failed << false;
        // The statement is properly signed and carries the right hash, but names one byte more
        // than the ceiling. It has to fail on that number alone, before a request, although the
        // served file is small.
        QTest::newRow("signed over the ceiling")
            << "@/dl/UpZarnic" << release
            << testing::signedText(key, releaseStatementText("71", "1.0050", kUpdateSizeCeiling + 1, hash)) << failed
            << false;
        // From here to the error page the statement is in order, so the file is fetched and
        // refused afterwards by its size or its hash.
        QTest::newRow("other bytes of the signed size") << "@/dl/UpZarnic" << changed << good << failed << true;
        QTest::newRow("one byte more") << "@/dl/UpZarnic" << release + "x" << good << failed << true;
        QTest::newRow("one byte less") << "@/dl/UpZarnic" << release.chopped(1) << good << failed << true;
        QTest::newRow("error page") << "@/dl/UpZarnic" << QByteArray("<!DOCTYPE html>\n<p>no</p>") << good << failed
                                    << true;
        QTest::newRow("a local file") << "file:///etc/hosts" << release << good << failed << false;
        QTest::newRow("a relative address") << "UpZarnic" << release << good << failed << false;
    }
    void downloadKeepsOnlyTheSignedNewerRelease() {
        QFETCH(QString, address);
        QFETCH(QByteArray, served);
        QFETCH(QByteArray, signature);
        QFETCH(UpdateCode, expected);
        QFETCH(bool, fetched);
        ProgramFolder folder;
        testing::LoopbackHttpServer server;
        // The origin holds the port, which is not known until the server runs, so the rows carry a
        // placeholder.
        const QString url = address.replace("@", server.origin());
        server.answer(QUrl(url).path(), {served});
        UpdateOffer offer;
        // The offer is filled by hand with address, size and signature, without a version from a
        // list. What downloadUpdate knows about the version therefore comes from the signed
        // statement.
        offer.fileAddress = url;
        offer.sizeKb = 25;
        offer.signature = signature;

        UpdateTransfer transfer(network, 2s);
        QCOMPARE(downloadUpdate(transfer, offer, folder.installed(), key.publicKey()), expected);
        QCOMPARE(server.requests().size(), fetched ? 1 : 0);
        Files after = filesIn(folder.path());
        if (expected == UpdateCode::Newer) {
            // Taking the two update files out leaves the rest of the folder, which must equal the
            // earlier rest. A part left behind or a touched program file would show up there.
            QCOMPARE(after.take(pendingUpdateFileName()), served);
            // The signed value is kept together with the file, so the check at the next start can
            // be made again without the server.
            QCOMPARE(after.take(pendingUpdateSignatureName()), signature + '\n');
            Files rest = folder.before;
            rest.remove(pendingUpdateFileName());
            rest.remove(pendingUpdateSignatureName());
            QCOMPARE(after, rest);
            QVERIFY(QFileInfo(folder.path() + "/" + pendingUpdateFileName()).isExecutable());
            // What the main program checks at its next start holds for it, and only it.
            const PendingUpdateCheck check = verifyPendingUpdate(folder.path(), "71", 10046, key.publicKey());
            QCOMPARE(check.outcome, PendingUpdateCheck::Outcome::Ready);
            // With 1.0050 installed the same files are refused, so an update that stays in the
            // folder is not offered for a second start.
            QCOMPARE(verifyPendingUpdate(folder.path(), "71", 10050, key.publicKey()).outcome,
                     PendingUpdateCheck::Outcome::Refused);
        } else {
            // The update kept by the earlier run must survive too: it may be replaced only once
            // the new one has passed its checks.
            QCOMPARE(after, folder.before);
        }
    }

    // SIZE= says a gigabyte and the server sends on, with no length: the signed size is the
    // bound, and the part goes when the download fails.
    void aFloodedDownloadEndsAtTheSignedSize() {
        ProgramFolder folder;
        testing::HostileHttpServer server;
        server.flood("/dl/UpZarnic");
        const QByteArray expected(300 * 1024, 'x');
        UpdateOffer offer;
        offer.fileAddress = server.url("/dl/UpZarnic");
        offer.sizeKb = 1000000000;
        // The signed size is 307201 bytes, and this is the figure the download has to stop at,
        // whatever sizeKb claims.
        offer.signature = testing::releaseSignature(key, expected + "y");  // one byte more than will be taken
        UpdateTransfer transfer(network, 2s);
        qint64 most = 0;
        // Keeps the highest count reported, because the part is gone by the time downloadUpdate
        // returns and can no longer be measured.
        connect(&transfer, &UpdateTransfer::progressed, &transfer, [&](qint64 bytes) { most = std::max(most, bytes); });
        QCOMPARE(downloadUpdate(transfer, offer, folder.installed(), key.publicKey()), UpdateCode::ConnectionFailed);
        QVERIFY2(most <= expected.size() + 1, qPrintable(QString::number(most)));
        QCOMPARE(filesIn(folder.path()), folder.before);
    }

    void aDribblingDownloadEndsAtItsDeadline() {
        ProgramFolder folder;
        testing::HostileHttpServer server;
        server.dribble("/dl/UpZarnic", release, 20ms);  // over eight minutes in all
        UpdateOffer offer;
        offer.fileAddress = server.url("/dl/UpZarnic");
        offer.signature = testing::releaseSignature(key, release);
        UpdateTransfer transfer(network, 500ms);
        QElapsedTimer clock;
        clock.start();
        // The pace is a base of one second plus the signed size at 2^30 bytes per second. For
        // 25600 bytes that adds far less than a millisecond, so the deadline is practically one
        // second.
        QCOMPARE(downloadUpdate(transfer, offer, folder.installed(), key.publicKey(), {1s, qint64(1) << 30}),
                 UpdateCode::ConnectionFailed);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed()) + " ms"));
        // Rules out that the download failed before the server sent anything, which would also be
        // quick and leave the folder unchanged.
        QVERIFY(server.bodyBytesSent() > 0);
        QCOMPARE(filesIn(folder.path()), folder.before);
    }

    // The download's deadline grows with the signed size: a large release on a slow line is
    // given its time.
    void theDeadlineFollowsTheSize() {
        // Two minutes as the base, and 65536 bytes per second as the slowest line that is still
        // given enough time.
        const DownloadPace pace{2min, 64 * 1024};
        QCOMPARE(downloadDeadline(0, pace), std::chrono::milliseconds(2min));
        // 3932160 bytes at 65536 per second take 60 seconds, which together with the base makes
        // three minutes.
        QCOMPARE(downloadDeadline(64 * 1024 * 60, pace), std::chrono::milliseconds(3min));
        // Sizes above the ceiling count as the ceiling, so a huge number in a statement cannot
        // stretch the wait without end.
        QCOMPARE(downloadDeadline(kUpdateSizeCeiling * 4, pace), downloadDeadline(kUpdateSizeCeiling, pace));
    }

    void stoppedDownloadLeavesNothing() {
        ProgramFolder folder;
        testing::LoopbackHttpServer server;
        // The server sends 8000 of the 25600 bytes and then falls silent, which holds the download
        // half done until the stop arrives.
        server.answer("/dl/new.bin", {release, "200 OK", 8000});
        UpdateOffer offer;
        offer.fileAddress = server.url("/dl/new.bin");
        offer.sizeKb = 25;
        offer.signature = testing::releaseSignature(key, release);
        UpdateTransfer transfer(network, 10s);
        bool partSeen = false;
        connect(&transfer, &UpdateTransfer::progressed, &transfer, [&](qint64 bytes) {
            // Progress may come in several steps; the look into the folder waits until everything
            // the server will send has arrived.
            if (bytes < 8000) return;
            // The bytes must be in a part file at this moment, and not under the name from the
            // address.
            partSeen = holdsAPart(folder.path()) && !QFile::exists(folder.path() + "/new.bin");
            transfer.requestStop();
        });
        QCOMPARE(downloadUpdate(transfer, offer, folder.installed(), key.publicKey()), UpdateCode::Stopped);
        // Without this the last check would also pass if the download had never written anything.
        QVERIFY(partSeen);
        QCOMPARE(filesIn(folder.path()), folder.before);
    }
};

// Supplies a main with an application object and event loop but no window system, which is enough
// for the network classes and runs on machines without a display.
QTEST_GUILESS_MAIN(UpdateTransferTest)
#include "UpdateTransferTest.moc"
