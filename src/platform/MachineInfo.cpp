#include "MachineInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <algorithm>
#include <bit>
#include <thread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <pwd.h>
#include <sched.h>

#include <cerrno>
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

int usableProcessors() {
    const int machine = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
#ifdef Q_OS_WIN
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    // Both masks are 0 for a process whose threads span processor groups: then it may use them all.
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return machine;
    return std::popcount(static_cast<unsigned long long>(process));
#elif defined(Q_OS_LINUX)
    // The kernel refuses a set smaller than its own processor count: grow until it fits.
    for (int size = 1024; size <= 1 << 20; size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (!set) return machine;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        const bool read = sched_getaffinity(0, bytes, set) == 0;
        const int why = errno;
        const int count = read ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (read) return std::max(1, count);
        if (why != EINVAL) return machine;
    }
    return machine;
#else
    return machine;
#endif
}

}  // namespace zarnic::platform
