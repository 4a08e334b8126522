#include "Desktop.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace zarnic::platform {

bool openDocument(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

bool startProgram(const QString& path, const QStringList& arguments, const QString& workingFolder) {
    return QProcess::startDetached(path, arguments, workingFolder);
}

}  // namespace zarnic::platform
