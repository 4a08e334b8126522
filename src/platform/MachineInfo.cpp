#include "MachineInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace zarnic::platform {

namespace {

#ifdef Q_OS_WIN
// The settings file's own name, as the earlier programs wrote it into the Windows folder.
constexpr const char* kMachineSettingsFile = "GMT.dII";

QString windowsFolder() {
    wchar_t buffer[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    return QDir::fromNativeSeparators(QString::fromWCharArray(buffer, static_cast<int>(n)));
}

// Where an earlier program kept the settings: a 32-bit program without a manifest that wrote
// into the Windows folder under a standard account had its writes sent to the user's virtual
// store, and read them back from there, so that copy is the one it last used.
QString earlierSettingsFile(const QString& localAppData) {
    const QString windows = windowsFolder();
    if (windows.isEmpty()) return {};
    const QString virtualized =
        QDir(localAppData).filePath("VirtualStore" + windows.mid(windows.indexOf(u':') + 1) + "/" + kMachineSettingsFile);
    if (QFileInfo(virtualized).isFile()) return virtualized;
    const QString original = QDir(windows).filePath(kMachineSettingsFile);
    return QFileInfo(original).isFile() ? original : QString();
}
#endif

}  // namespace

QString machineFolder() {
#ifdef Q_OS_WIN
    // The Windows folder, where earlier programs kept this file, is closed to a standard account.
    QString localAppData = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
    if (localAppData.isEmpty()) localAppData = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString folder = QDir(localAppData).filePath("Zarnic");
    QDir().mkpath(folder);
    const QString settings = QDir(folder).filePath(kMachineSettingsFile);
    if (!QFileInfo::exists(settings)) {
        const QString earlier = earlierSettingsFile(localAppData);
        // A copy keeps the read-only mark a file of the Windows folder may carry; ours is written to.
        if (!earlier.isEmpty() && QFile::copy(earlier, settings))
            QFile::setPermissions(settings, QFile::permissions(settings) | QFile::WriteOwner | QFile::WriteUser);
    }
    return folder;
#else
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath("Zarnic");
    QDir().mkpath(folder);
    return folder;
#endif
}

QString accountName() {
#ifdef Q_OS_WIN
    wchar_t buffer[257];
    DWORD size = 257;
    if (GetUserNameW(buffer, &size) && size > 1) return QString::fromWCharArray(buffer, static_cast<int>(size - 1));
#else
    if (const passwd* account = getpwuid(geteuid())) return QString::fromLocal8Bit(account->pw_name);
#endif
    // The system keeps no name for the account: what the session says, if anything.
    return qEnvironmentVariable("USERNAME", qEnvironmentVariable("USER"));
}

QString userIdentity() {
    const QString user = accountName();
    return QSysInfo::machineHostName() + " - " + (user.isEmpty() ? QStringLiteral("Unknown") : user);
}

QString executableSuffix() {
#ifdef Q_OS_WIN
    return ".exe";
#else
    return {};
#endif
}

}  // namespace zarnic::platform
