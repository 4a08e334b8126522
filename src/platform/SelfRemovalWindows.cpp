#include "SelfRemoval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <windows.h>

namespace zarnic::platform {

namespace {

// cmd.exe reads a batch file in the console's OEM code page, which a folder name need not fit
// (Windows-1250 has no ș or ț, and the console's page is yet another). So the batch holds no
// path: both come in its environment, which cmd takes in UTF-16 and expands only once, and the
// command line names them only through it (cmd would expand a "%" in a path written there).
// Between tries ping waits a second, the pause every Windows and Wine's cmd have alike; a
// program that has not ended after ten minutes never will, and the batch gives up then.
constexpr char kBatch[] =
    "@echo off\r\n"
    "set tries=0\r\n"
    ":redo\r\n"
    "del /f /q \"%ZARNIC_REMOVED_FILE%\" >nul 2>nul\r\n"
    "if not exist \"%ZARNIC_REMOVED_FILE%\" goto gone\r\n"
    "set /a tries+=1\r\n"
    "if %tries% geq 600 goto gone\r\n"
    "\"%SystemRoot%\\System32\\ping.exe\" -n 2 127.0.0.1 >nul 2>nul\r\n"
    "goto redo\r\n"
    ":gone\r\n"
    "del /f /q \"%ZARNIC_REMOVAL_BATCH%\" >nul 2>nul\r\n";

// cmd.exe from the system folder: by its bare name CreateProcess would look in this
// program's own folder first.
QString systemFolder() {
    wchar_t buffer[MAX_PATH];
    const UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    return QString::fromWCharArray(buffer, static_cast<int>(n));
}

}  // namespace

// Windows keeps a running program's file: a batch file beside it retries the deletion until
// the program has ended, then deletes itself.
bool removeOwnExecutable(const QString& executable) {
    const QFileInfo own(executable);
    const QString system = systemFolder();
    if (system.isEmpty()) return false;
    const QString batch = own.dir().filePath("s.bat");
    QFile file(batch);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const qint64 size = sizeof(kBatch) - 1;
    const bool written = file.write(kBatch, size) == size && file.flush();
    file.close();
    if (!written) {
        QFile::remove(batch);
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZARNIC_REMOVED_FILE", QDir::toNativeSeparators(own.absoluteFilePath()));
    environment.insert("ZARNIC_REMOVAL_BATCH", QDir::toNativeSeparators(QFileInfo(batch).absoluteFilePath()));
    QProcess process;
    process.setProgram(QDir::toNativeSeparators(QDir(system).filePath("cmd.exe")));
    process.setProcessEnvironment(environment);
    // Started in the system folder: a console started in the program's folder would hold
    // that folder until it ends. /d: no AutoRun command of the registry runs first.
    process.setWorkingDirectory(system);
    process.setNativeArguments("/d /c call \"%ZARNIC_REMOVAL_BATCH%\"");
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* arguments) {
        arguments->flags |= CREATE_NO_WINDOW;
    });
    if (process.startDetached()) return true;
    QFile::remove(batch);
    return false;
}

}  // namespace zarnic::platform
