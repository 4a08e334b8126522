#include "MachineInfo.h"

#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace zarnic::platform {

QString machineFolder() {
#ifdef Q_OS_WIN
    wchar_t buffer[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
    return QDir::fromNativeSeparators(QString::fromWCharArray(buffer, static_cast<int>(n)));
#else
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath("Zarnic");
    QDir().mkpath(folder);
    return folder;
#endif
}

QString userIdentity() {
    QString user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty()) user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = "Unknown";
    return QSysInfo::machineHostName() + " - " + user;
}

QString executableSuffix() {
#ifdef Q_OS_WIN
    return ".exe";
#else
    return {};
#endif
}

}  // namespace zarnic::platform
