/*
 * Runs one HTTP GET to its end inside a local event loop and reduces the outcome to one
 * UpdateCode. The reply's signals and a timer share the locals of fetch: code stays Newer until
 * something fails, and a failure aborts the reply, whose finished signal ends the loop.
 * requestStop acts from outside through reply_ and a flag that stays set until clearStop.
 */
#include "UpdateTransfer.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace zarnic {

QString updateStatusText(UpdateCode code) {
    switch (code) {
    case UpdateCode::Newer: return "Actualizare program...";
    case UpdateCode::Latest: return "Aveti deja ultima versiune a programului.";
    case UpdateCode::ConnectionFailed: return "Eroare de conectare.";
    case UpdateCode::WriteFailed: return "Eroare scriere fisier.";
    case UpdateCode::Stopped: return "Oprire fortata.";
    }
    return {};
}

UpdateTransfer::UpdateTransfer(QNetworkAccessManager& network, std::chrono::milliseconds stallTime, QObject* parent)
    : QObject(parent), network_(network), stallTime_(stallTime) {}

void UpdateTransfer::requestStop() {
    stopRequested_ = true;
    if (reply_) reply_->abort();
}

UpdateCode UpdateTransfer::fetch(const QUrl& url, QIODevice& sink, qint64 limit, std::chrono::milliseconds deadline) {
    if (stopRequested_) return UpdateCode::Stopped;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, "Actualizare");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Proxies between us and the supplier keep no copy either.
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setTransferTimeout(static_cast<int>(stallTime_.count()));

    QNetworkReply* reply = network_.get(request);
    reply_ = reply;
    UpdateCode code = UpdateCode::Newer;
    qint64 received = 0;
    QEventLoop loop;
    const auto fail = [&](UpdateCode why) {
        // The first reason is kept, so a later failure cannot hide a write error.
        if (code == UpdateCode::Newer) code = why;
        reply->abort();
    };
    const auto take = [&] {
        while (code == UpdateCode::Newer && reply->bytesAvailable() > 0) {
            const QByteArray piece = reply->read(64 * 1024);
            received += piece.size();
            // Checked before the write, so the sink never holds more than limit. With limit
            // 100000, a piece of 65536 is written, and a next one of 34465 makes 100001 and is
            // dropped.
            if (received > limit) return fail(UpdateCode::ConnectionFailed);
            if (sink.write(piece) != piece.size()) return fail(UpdateCode::WriteFailed);
        }
        emit progressed(received);
    };
    // The loop is the context object: when it goes out of scope these connections go too, before
    // the lambdas' captured locals could be used again. Without a readable length header, only the
    // count in take enforces the limit.
    connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > limit) fail(UpdateCode::ConnectionFailed);
    });
    connect(reply, &QNetworkReply::readyRead, &loop, take);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer overall;
    overall.setSingleShot(true);
    connect(&overall, &QTimer::timeout, &loop, [&] { fail(UpdateCode::ConnectionFailed); });
    overall.start(deadline);
    // A quit sent before exec is lost, so a reply that has already finished must not be waited
    // for.
    if (!reply->isFinished()) loop.exec();
    overall.stop();
    // The loop also ends when the application quits: an answer cut short is no answer.
    if (!reply->isFinished()) fail(UpdateCode::ConnectionFailed);
    // requestStop aborts the reply without setting code, so the stop is put in before the error
    // check, which would call it a failed connection.
    if (stopRequested_) code = UpdateCode::Stopped;
    // Collects bytes still buffered after the last readyRead; this can itself fail, hence the
    // second look at code below.
    if (code == UpdateCode::Newer) take();
    if (code == UpdateCode::Newer && reply->error() != QNetworkReply::NoError) code = UpdateCode::ConnectionFailed;
    reply_ = nullptr;
    reply->deleteLater();
    return code;
}

}  // namespace zarnic
