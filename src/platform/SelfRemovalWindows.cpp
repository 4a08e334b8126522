#include "SelfRemoval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <windows.h>

namespace zarnic::platform {

// Windows keeps a running program's file: a hidden batch file beside it retries the deletion
// until the program has ended, then deletes itself.
bool removeOwnExecutable(const QString& executable) {
    const QString exe = QDir::toNativeSeparators(executable);
    const QString batch = QDir::toNativeSeparators(QFileInfo(executable).dir().filePath("s.bat"));
    QFile file(batch);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QString lines = ":redo\r\n@del \"" + exe + "\"\r\nif EXIST \"" + exe + "\" GOTO redo\r\n@del \"" + batch + "\"\r\n";
    file.write(lines.toLocal8Bit());
    file.close();
    QProcess process;
    process.setProgram("cmd.exe");
    process.setNativeArguments("/c \"" + batch + "\"");
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* arguments) {
        arguments->flags |= CREATE_NO_WINDOW;
    });
    return process.startDetached();
}

}  // namespace zarnic::platform
