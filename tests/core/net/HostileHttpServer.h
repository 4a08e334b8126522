// An HTTP server on the loopback address that answers as a hostile or broken one does: a
// body dribbled one byte at a time, or a flood announced with no length. Each path has its
// way; a path without one gets "404 Not Found". It counts what it sent and the requests it got.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <memory>

namespace zarnic::testing {

class HostileHttpServer {
public:
    HostileHttpServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
            }
        });
    }

    // The body, announced whole, then one byte every `interval`.
    void dribble(const QString& path, const QByteArray& body, std::chrono::milliseconds interval) {
        ways_[path] = {body, interval, -1};
    }
    // A body of "x" announced with no length and sent as fast as it is taken, far longer than
    // any bound under test. (Not endless: a client that has lost its bound must not fill the
    // disk of the machine the tests run on.)
    void flood(const QString& path, qint64 bytes = qint64(64) << 20) { ways_[path] = {{}, {}, bytes}; }
    // The body at once, as an honest server sends it.
    void answer(const QString& path, const QByteArray& body) { ways_[path] = {body, {}, -1}; }

    QString origin() const { return "http://127.0.0.1:" + QString::number(server_.serverPort()); }
    QString url(const QString& path) const { return origin() + path; }
    // Body bytes handed to the system so far, over every answer.
    qint64 bodyBytesSent() const { return sent_; }
    int requestsFor(const QString& path) const { return requests_.value(path); }

private:
    struct Way {
        QByteArray body;
        std::chrono::milliseconds interval{0};
        qint64 flood = -1;  // bytes of a flood; -1: the body
    };

    void read(QTcpSocket* socket) {
        QByteArray& head = pending_[socket];
        head += socket->readAll();
        if (!head.contains("\r\n\r\n")) return;
        const QString path = QUrl(QString::fromLatin1(head.split(' ').value(1))).path();
        pending_.remove(socket);
        ++requests_[path];
        const auto found = ways_.constFind(path);
        if (found == ways_.constEnd()) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        const Way way = *found;
        QByteArray headers = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
        if (way.flood < 0) headers += "Content-Length: " + QByteArray::number(way.body.size()) + "\r\n";
        socket->write(headers + "Connection: close\r\n\r\n");
        if (way.flood >= 0) {
            const QByteArray block(64 * 1024, 'x');
            auto left = std::make_shared<qint64>(way.flood);
            // Topped up as the client takes it, never more than a few blocks ahead of it.
            const auto topUp = [this, socket, block, left] {
                while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * block.size()) {
                    if (*left == 0) {
                        socket->disconnectFromHost();
                        return;
                    }
                    const QByteArray piece = block.left(std::min<qint64>(*left, block.size()));
                    socket->write(piece);
                    sent_ += piece.size();
                    *left -= piece.size();
                }
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
            topUp();
        } else if (way.interval.count() > 0) {
            auto* clock = new QTimer(socket);
            auto at = std::make_shared<qsizetype>(0);
            QObject::connect(clock, &QTimer::timeout, socket, [this, socket, clock, at, body = way.body] {
                if (*at == body.size()) {
                    clock->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(body.mid((*at)++, 1));
                ++sent_;
            });
            clock->start(way.interval);
        } else {
            socket->write(way.body);
            sent_ += way.body.size();
            socket->disconnectFromHost();
        }
    }

    QTcpServer server_;
    QMap<QString, Way> ways_;
    QMap<QTcpSocket*, QByteArray> pending_;
    QMap<QString, int> requests_;
    qint64 sent_ = 0;
};

}  // namespace zarnic::testing
