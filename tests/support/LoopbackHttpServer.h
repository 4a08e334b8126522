// A small HTTP responder on the loopback address for the exchange tests: it answers every
// request with what the test set, and keeps the request lines it received. Nothing leaves
// the machine.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace zarnic::testing {

class LoopbackHttpServer : public QObject {
public:
    enum class Behaviour { Answer, NeverAnswer };

    LoopbackHttpServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

    QUrl endpoint() const { return QUrl("http://127.0.0.1:" + QString::number(server_.serverPort())); }

    void answer(int status, const QByteArray& body) {
        behaviour_ = Behaviour::Answer;
        status_ = status;
        body_ = body;
    }
    void neverAnswer() { behaviour_ = Behaviour::NeverAnswer; }

    // The request head of every request received ("GET /path?query HTTP/1.1" and headers).
    const QList<QByteArray>& requests() const { return requests_; }

private:
    void serve(QTcpSocket* socket) {
        QByteArray& pending = pending_[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0) return;
        requests_ << pending.left(end);
        pending.clear();
        if (behaviour_ == Behaviour::NeverAnswer) return;
        socket->write("HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Type: text/html\r\nContent-Length: " +
                      QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n");
        socket->write(body_);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    Behaviour behaviour_ = Behaviour::Answer;
    int status_ = 200;
    QByteArray body_;
    QList<QByteArray> requests_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

}  // namespace zarnic::testing
