// A small HTTP server on the loopback address for the network tests: each path answers with
// a prepared body (or a status line of its own), or stalls after a part of it. It keeps every
// request it was sent, so a test can read the request line and its headers.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace zarnic::testing {

struct HttpAnswer {
    QByteArray body;
    QByteArray status = "200 OK";
    // Sends the headers and this many bytes of the body, then nothing more (-1: the whole body).
    qint64 stallAfter = -1;
};

class LoopbackHttpServer {
public:
    LoopbackHttpServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
    }

    void answer(const QString& path, HttpAnswer response) { answers_[path] = std::move(response); }
    // What a path without an answer of its own gets (at first: "404 Not Found").
    void answerEveryPath(int status, const QByteArray& body) {
        fallback_ = {body, QByteArray::number(status) + " X"};
    }
    // Every path without an answer of its own gets the headers and then nothing more.
    void neverAnswer() { fallback_ = {"", "200 OK", 0}; }
    // "http://127.0.0.1:port", the server part of an address.
    QString origin() const { return "http://127.0.0.1:" + QString::number(server_.serverPort()); }
    QString url(const QString& path) const { return origin() + path; }
    QUrl endpoint() const { return QUrl(origin()); }
    // Every request head received, oldest first.
    const QList<QByteArray>& requests() const { return requests_; }

private:
    void serve(QTcpSocket* socket) {
        QByteArray& head = pending_[socket];
        head += socket->readAll();
        if (!head.contains("\r\n\r\n")) return;
        requests_ << head;
        const QByteArray target = head.split(' ').value(1);
        pending_.remove(socket);
        const auto found = answers_.constFind(QUrl(QString::fromLatin1(target)).path());
        const HttpAnswer response = found != answers_.constEnd() ? *found : fallback_;
        socket->write("HTTP/1.1 " + response.status + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                      QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n");
        if (response.stallAfter >= 0) {
            socket->write(response.body.left(response.stallAfter));
            return;  // and nothing more: the client is left waiting
        }
        socket->write(response.body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QMap<QString, HttpAnswer> answers_;
    HttpAnswer fallback_{"", "404 Not Found"};
    QMap<QTcpSocket*, QByteArray> pending_;
    QList<QByteArray> requests_;
};

}  // namespace zarnic::testing
