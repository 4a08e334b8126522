/*
 * Finds the office program and runs it once for a whole batch of files, blocking the caller until
 * it ends or is stopped.
 */
#include "OfficeConversion.h"

#include <QDir>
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
                       const QString& outFolder, int timeoutMs) {
    // Must outlive the process, which works inside this folder; it is deleted on return. Being
    // declared before office, it is destroyed after it.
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
    if (!office.waitForFinished(timeoutMs)) {
        office.kill();
        // kill() does not wait, so this gives the process up to five seconds to end before its
        // profile folder is removed.
        office.waitForFinished(5000);
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return office.exitStatus() == QProcess::NormalExit && office.exitCode() == 0;
}

}  // namespace zarnic::platform
