// One HTTP GET of the updater: the update list into memory, a release file onto disk. The
// request names the agent "Actualizare" and bypasses every cache; the answer goes into the
// sink as it arrives, at most `limit` bytes (an answer announcing more is refused before its
// first byte). Two clocks end an exchange as a failed connection: the stall time, which each
// byte restarts, and the exchange's deadline, which nothing restarts, so that a server
// dribbling a byte now and then holds the updater no longer than the deadline. The event
// loop runs meanwhile, so the tray menu can stop it.
#pragma once

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkReply;

namespace zarnic {

// The results of a check and of a download, with the numbers the updater has always used.
enum class UpdateCode {
    Newer = 0,             // a newer version and its file (a download: done)
    Latest = 1,            // nothing newer
    ConnectionFailed = 2,  // no answer, an error page, a stalled, late or oversized answer, a refused file
    WriteFailed = 3,       // a local file cannot be written
    Stopped = 4,           // the user closed the updater meanwhile
};
QString updateStatusText(UpdateCode code);

class UpdateTransfer : public QObject {
    Q_OBJECT
public:
    UpdateTransfer(QNetworkAccessManager& network, std::chrono::milliseconds stallTime, QObject* parent = nullptr);

    // Fetches `url` into `sink` (open for writing) within `deadline`: Newer when all of it
    // arrived, else why not.
    UpdateCode fetch(const QUrl& url, QIODevice& sink, qint64 limit, std::chrono::milliseconds deadline);
    // Ends a running fetch with Stopped; before one it makes the next end so at once.
    void requestStop();
    bool stopRequested() const { return stopRequested_; }
    void clearStop() { stopRequested_ = false; }

signals:
    // Bytes received so far, after each piece of the answer.
    void progressed(qint64 bytes);

private:
    QNetworkAccessManager& network_;
    std::chrono::milliseconds stallTime_;
    QPointer<QNetworkReply> reply_;
    bool stopRequested_ = false;
};

}  // namespace zarnic
