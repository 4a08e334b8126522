/*
 * Keeps one running copy per name by means of a local socket: a later copy that reaches the first
 * one's server makes it emit activationRequested() and gets false from becomePrimary().
 */
#include "SingleInstance.h"

#include <QLocalSocket>

namespace zarnic::platform {

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), name_(name) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        // The connection alone is the request; its bytes are not read. The loop empties the queue,
        // as several may be waiting.
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            socket->deleteLater();
            emit activationRequested();
        }
    });
}

bool SingleInstance::becomePrimary() {
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(500)) {
        probe.write("activate");
        probe.waitForBytesWritten(500);
        probe.disconnectFromServer();
        return false;
    }
    // Nobody answers: a name left by a program that crashed is taken over.
    QLocalServer::removeServer(name_);
    // Restricts the socket to the same user; it takes effect only if set before listen().
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    return server_.listen(name_);
}

}  // namespace zarnic::platform
