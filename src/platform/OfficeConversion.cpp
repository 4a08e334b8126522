#include "OfficeConversion.h"

#include <algorithm>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace zarnic::platform {

QString officeProgram() {
    QString found = QStandardPaths::findExecutable("soffice");
#ifdef Q_OS_WIN
    // The installer does not put LibreOffice on PATH.
    if (found.isEmpty()) {
        // An unset variable is skipped, since its empty value would turn into a path relative to
        // the current folder.
        QStringList folders;
        for (const char* variable : {"ProgramFiles", "ProgramFiles(x86)"})
            if (qEnvironmentVariableIsSet(variable))
                folders << QDir(qEnvironmentVariable(variable)).filePath("LibreOffice/program");
        found = QStandardPaths::findExecutable("soffice", folders);
    }
#endif
    return found;
}

bool convertWithOffice(const QString& program, const QStringList& files, const QString& format,
                       const QString& outFolder, int timeoutMs, const std::function<void()>& whileRunning) {
    const QTemporaryDir profile;
    if (!profile.isValid()) return false;
    QStringList arguments{"-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(),
                          "--headless",
                          "--norestore",
                          "--convert-to",
                          format,
                          "--outdir",
                          outFolder};
    arguments += files;
    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(program, arguments);
    if (!office.waitForStarted(timeoutMs)) return false;
    constexpr int kSliceMs = 50;
    QElapsedTimer running;
    running.start();
    // whileRunning may run the event loop, which may see the program end: the state tells.
    while (office.state() != QProcess::NotRunning && running.elapsed() < timeoutMs)
        if (!office.waitForFinished(static_cast<int>(std::min<qint64>(kSliceMs, timeoutMs - running.elapsed()))) && whileRunning)
            whileRunning();
    if (office.state() != QProcess::NotRunning) {
        office.kill();
        office.waitForFinished(5000);
        return false;
    }
    return office.exitStatus() == QProcess::NormalExit && office.exitCode() == 0;
}

}  // namespace zarnic::platform
