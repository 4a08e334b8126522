/*
 * Answers questions about the machine and its user by asking the operating system directly, with a
 * Windows and a POSIX branch chosen at compile time. Nothing is cached, so each call asks again.
 */
#include "MachineInfo.h"

#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace zarnic::platform {

QString machineFolder() {
#ifdef Q_OS_WIN
    wchar_t buffer[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
    // n is the length without the closing zero, and 0 when the call fails, which gives an empty
    // path.
    return QDir::fromNativeSeparators(QString::fromWCharArray(buffer, static_cast<int>(n)));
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
    // On success size counts the closing zero: "ana" gives 4, so 3 characters are taken. A size of
    // 1 is an empty name and falls through to the environment.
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
