#include "WorkFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace zarnic {

bool DelDir(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists()) return true;
    dir.removeRecursively();
    return !QFileInfo::exists(folder);
}

namespace {

// Only Windows refuses to delete a file a program has open. An office suite marks a document
// it has open with a lock file beside it (".~lock.<name>#"), on every system: a file so marked
// is still the user's, even where the system would let it go.
bool openInAnOfficeProgram(const QString& path) {
    const QFileInfo file(path);
    return QFileInfo::exists(file.dir().filePath(".~lock." + file.fileName() + "#"));
}

}  // namespace

QString TempFileName(const QString& programFolder, const QString& base, const QString& extension) {
    const QString temporary = QDir(programFolder).filePath("TEMP");
    QDir().mkpath(temporary);
    for (int n = 0; n <= 999; ++n) {
        const QString candidate = QDir(temporary).filePath(base + QString::number(n) + extension);
        if (!QFileInfo::exists(candidate)) return candidate;
        if (!openInAnOfficeProgram(candidate) && QFile::remove(candidate)) return candidate;
    }
    return {};
}

QString TemporaryCopyOf(const QString& programFolder, const QString& file) {
    const QFileInfo original(file);
    const QString copy = TempFileName(programFolder, original.completeBaseName(), "." + original.suffix());
    if (copy.isEmpty())
        throw std::runtime_error("Nu pot scrie in dosarul temporar al programului! Inchideti documentele deschise "
                                 "din dosarul TEMP si reincercati.");
    if (!QFile::copy(file, copy))
        throw std::runtime_error(("Nu pot copia modelul " + QDir::toNativeSeparators(file) +
                                  " in dosarul temporar! Verificati ca fisierul exista si ca se poate citi.")
                                     .toStdString());
    return copy;
}

QString MakePrivateDir(const QString& programFolder) {
    for (int n = 0; n <= 99; ++n) {
        const QString candidate = QDir(programFolder).filePath("TMP" + QString::number(n));
        if (DelDir(candidate) && QDir().mkpath(candidate)) return candidate;
    }
    return {};
}

}  // namespace zarnic
