// zarnic-bench-update: the updater against a local HTTP server (python3 -m http.server in a
// process of its own, on the loopback address):
//  - the time from the updater's start to its status text, without its fixed pauses;
//  - the download of a 50 MB release file, timed against curl from the same server in the
//    same run, alone and with the signature check that decides whether the file is kept.
//
//   zarnic-bench-update [RUNS]     (default 5)
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/net/UpdateDownload.h"
#include "core/net/UpdateSignature.h"
#include "updater/TForm1.h"
#include "Timing.h"

namespace {

using zarnic::bench::median;

using namespace std::chrono_literals;
// 52,428,800 bytes. The generated release, the size check after curl, the transfer's limit and the
// MB/s figures all derive from it; the "50 MB" in the printed line is plain text and does not
// follow it.
constexpr qint64 kReleaseBytes = 50LL * 1024 * 1024;

// Being [[noreturn]], it lets callers go straight on after a failed check without a return of
// their own.
[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "zarnic-bench-update: %s\n", qPrintable(why));
    std::exit(1);
}


// Listening without a port number makes the system pick one. The probe closes when it goes out of
// scope, which leaves the number for the Python server to bind.
quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost)) fail("no free port");
    return probe.serverPort();
}

// Creates missing parent folders and replaces an existing file; a short write counts as a failure.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) fail("cannot write " + path);
}

// Waits, running the event loop, until `done` holds.
template <typename Done>
void waitFor(Done done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// The time includes starting the curl process. With -f an HTTP error gives a non-zero exit status,
// so an error page is not timed as a download.
double curlSeconds(const QString& url, const QString& target) {
    QElapsedTimer clock;
    clock.start();
    if (QProcess::execute("curl", {"-s", "-f", "-o", target, url}) != 0) fail("curl failed");
    return clock.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (sodium_init() < 0) fail("libsodium cannot start");

    QTemporaryDir root;
    const QString served = root.filePath("served");
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES], secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    QByteArray release(kReleaseBytes, '\0');
    randombytes_buf(release.data(), static_cast<size_t>(release.size()));
    const QByteArray key = QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey).toBase64();
    // What decides whether a downloaded file is kept: its length and SHA-256 against the
    // signed statement's.
    const QByteArray sha256 = QCryptographicHash::hash(release, QCryptographicHash::Sha256).toHex();
    writeFile(served + "/dl/UpZarnic", release);
    writeFile(served + "/demo/UpList.php", "[71]\r\nVER=1.0046\r\nFILE=http://127.0.0.1/dl/UpZarnic\r\n");

    const quint16 port = freePort();
    QProcess server;
    server.start("python3", {"-m", "http.server", "--bind", "127.0.0.1", QString::number(port), "--directory", served});
    if (!server.waitForStarted()) fail("python3 -m http.server does not start");
    const auto listening = [&] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(100);
    };
    for (int i = 0; !listening(); ++i) {
        if (i > 200) fail("the server does not listen");
        QThread::msleep(50);
    }
    const QString origin = "http://127.0.0.1:" + QString::number(port);

    // The updater's start to its status text, every pause at zero.
    const zarnic::updater::UpdaterSetup setup{{origin, key}, 0ms, 0ms, 10s, 0ms, 30s};
    std::vector<double> toStatus;
    for (int i = 0; i < runs; ++i) {
        writeFile(root.filePath("UpGrade"), "updater");
        zarnic::updater::TForm1 form(setup, root.filePath("UpGrade"), {"71", "1.0046", "0", "nespecificata"});
        QElapsedTimer clock;
        clock.start();
        form.start();
        waitFor([&] { return form.viewUp.Descr->text() == "Aveti deja ultima versiune a programului."; });
        toStatus.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("start to status text: median %.1f ms over %d runs\n", median(toStatus), runs);

    // 50 MB: our transfer into a file, the same with the signature check, and curl.
    QNetworkAccessManager network;
    const QString url = origin + "/dl/UpZarnic";
    const QString target = root.filePath("download");
    std::vector<double> ours, oursChecked, curl;
    for (int i = 0; i < runs; ++i) {
        curl.push_back(curlSeconds(url, target));
        if (QFileInfo(target).size() != kReleaseBytes) fail("curl fetched a wrong size");
        QFile::remove(target);

        zarnic::UpdateTransfer transfer(network, 30s);
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly)) fail("cannot write " + target);
        QElapsedTimer clock;
        clock.start();
        if (transfer.fetch(QUrl(url), file, kReleaseBytes + 1024, 60s) != zarnic::UpdateCode::Newer) fail("fetch failed");
        file.close();
        ours.push_back(clock.nsecsElapsed() / 1e9);
        const auto digest = zarnic::fileDigest(target, kReleaseBytes);
        if (!digest || digest->size != kReleaseBytes || digest->sha256 != sha256) fail("the downloaded file does not verify");
        oursChecked.push_back(clock.nsecsElapsed() / 1e9);
        QFile::remove(target);
    }
    const double mb = kReleaseBytes / (1024.0 * 1024.0);
    std::printf("50 MB download: ours %.0f MB/s, ours with signature check %.0f MB/s, curl %.0f MB/s\n",
                mb / median(ours), mb / median(oursChecked), mb / median(curl));
    std::printf("ratio to curl: %.2f (transfer), %.2f (with signature check)\n", median(curl) / median(ours),
                median(curl) / median(oursChecked));
    server.kill();
    server.waitForFinished();
    return 0;
}
