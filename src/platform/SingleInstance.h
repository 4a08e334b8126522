// One running program per user: a second start hands over to the first and ends.
#pragma once

#include <QLocalServer>
#include <QObject>

namespace zarnic::platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    // True when this process is the first; otherwise the first has been asked to come
    // forward and this one should end.
    bool becomePrimary();

signals:
    // Another start of the program asked this one to bring its window forward.
    void activationRequested();

private:
    QString name_;
    QLocalServer server_;
};

}  // namespace zarnic::platform
