#include "Desktop.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include <utility>

namespace zarnic::platform {

namespace {

bool recording = false;
QStringList& recorded() {
    static QStringList documents;
    return documents;
}

}  // namespace

bool openDocument(const QString& path) {
    if (recording) {
        recorded() << path;
        return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool startProgram(const QString& path, const QStringList& arguments, const QString& workingFolder) {
    return QProcess::startDetached(path, arguments, workingFolder);
}

void recordOpenedDocuments(bool record) { recording = record; }

QStringList takeOpenedDocuments() { return std::exchange(recorded(), {}); }

}  // namespace zarnic::platform
