#include "DataBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>
#include <filesystem>
#include <optional>

#include "core/backup/BackupArchive.h"
#include "core/services/Progress.h"
#include "core/services/Schema.h"
#include "core/services/WorkFiles.h"
#include "storage/DbfTable.h"

namespace zarnic {

namespace {

constexpr int kWorkingCopies = 100;

bool isTableFile(const QString& path) { return QFileInfo(path).suffix().compare("dbf", Qt::CaseInsensitive) == 0; }

// A fresh, empty machineFolder/TEMP/GMT<n>; empty when every one is held.
QString freshWorkingFolder(const QString& machineFolder) {
    const QDir temporary(QDir(machineFolder).filePath("TEMP"));
    QDir().mkpath(temporary.path());
    for (int n = 0; n < kWorkingCopies; ++n) {
        const QString candidate = temporary.filePath("GMT" + QString::number(n));
        if (DelDir(candidate) && QDir().mkpath(candidate)) return candidate;
    }
    return {};
}

// Durable: each copy is on the disk before the next one begins (a restored data folder).
// Scratch: the system writes the copies out when it likes, or never if they are deleted first
// (a working copy, which is made under the folder's lock and thrown away after the archive).
enum class Copies { Durable, Scratch };

// Copies the files into folder under their own names; the reason when one failed.
std::optional<QString> copyInto(const QStringList& files, const QString& folder, Copies copies, Progress* progress,
                                const QString& description,
                                const std::function<void(const QString&)>& step = {}) {
    ProgressStretch stretch(progress, description, static_cast<int>(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        const QString name = QFileInfo(files[i]).fileName();
        if (step) step("copy " + name);
        const QString target = QDir(folder).filePath(name);
        QString failure;
        if (copies == Copies::Durable) {
            QFile source(files[i]);
            if (!source.copy(target)) failure = source.errorString();  // it flushes every copy
        } else {
            std::error_code error;
            std::filesystem::copy_file(QFileInfo(files[i]).filesystemFilePath(), QFileInfo(target).filesystemFilePath(),
                                       std::filesystem::copy_options::overwrite_existing, error);
            if (error) failure = QString::fromStdString(error.message());
        }
        if (!failure.isEmpty())
            return QDir::toNativeSeparators(files[i]) + " -> " + QDir::toNativeSeparators(target) + ": " + failure;
        stretch.setPosition(i + 1);
    }
    return std::nullopt;
}

// The reason the unpacked archive cannot replace the data folder, if any: an entry that did
// not come out whole, no file worth restoring, or a table whose header the codec refuses.
std::optional<QString> unusableUnpack(const QString& archive, const QString& unpack, Progress* progress,
                                      QStringList& files) {
    QStringList problems;
    if (DecompressFiles(archive, unpack, progress, QStringLiteral("Desfac baza de date..."), &problems))
        return problems.join('\n');
    QString why;
    const std::optional<QStringList> listed = IncarcaFisiere(unpack, &why);
    if (!listed) return why;
    for (const QString& file : *listed) {
        if (!isTableFile(file)) continue;
        try {
            // Every check that refuses a table is one of its header; the rows are not read,
            // so that checking takes no memory by the table's size.
            storage::DbfTable::readFields(file.toStdString());
        } catch (const std::exception& e) {
            return QString::fromStdString(e.what());
        }
    }
    files = *listed;
    return std::nullopt;
}

}  // namespace

QString CopyDataToTemp(storage::Database& db, const QString& machineFolder, Progress* progress, QString* problem) {
    const auto fail = [&](const QString& why) {
        if (problem) *problem = why;
        return QString();
    };
    const QString working = freshWorkingFolder(machineFolder);
    if (working.isEmpty())
        return fail(QDir::toNativeSeparators(QDir(machineFolder).filePath("TEMP")) +
                    ": no free working folder GMT0 ... GMT99");
    std::optional<QString> why;
    try {
        // Under the exclusive lock: no operation of any program runs between the first file
        // copied and the last.
        db.atomically([&] {
            QString listing;
            const std::optional<QStringList> files = IncarcaFisiere(QString::fromStdString(db.folder()), &listing);
            why = files ? copyInto(*files, working, Copies::Scratch, progress, QStringLiteral("Pregatesc datele..."))
                         : listing;
        });
    } catch (const std::exception& e) {
        why = QString::fromStdString(e.what());
    }
    if (!why) return working;
    DelDir(working);
    return fail(*why);
}

void prepareWorkingCopy(const QString& workingCopy) {
    const QDir folder(workingCopy);
    const QStringList names = folder.entryList(QDir::Files);
    QStringList tables;
    for (const QString& name : names) {
        if (!isTableFile(name)) continue;
        schema::DetachIndex(folder.filePath(name).toStdString());
        tables << QFileInfo(name).completeBaseName().toLower();
    }
    // An index file written on Windows may carry its name in any letter case.
    for (const QString& name : names) {
        const QFileInfo file(name);
        if (file.suffix().compare("mdx", Qt::CaseInsensitive) == 0 && tables.contains(file.completeBaseName().toLower()))
            QFile::remove(folder.filePath(name));
    }
}

BackupResult writeBackup(storage::Database& db, const QString& machineFolder, const QString& archive,
                         Progress* progress) {
    BackupResult result;
    const QString working = CopyDataToTemp(db, machineFolder, progress, &result.problem);
    if (working.isEmpty()) {
        result.outcome = BackupResult::Outcome::NoWorkingCopy;
        return result;
    }
    prepareWorkingCopy(working);
    const std::optional<QStringList> files = IncarcaFisiere(working, &result.problem);
    if (!files || !CompressFiles(archive, *files, progress, &result.problem))
        result.outcome = BackupResult::Outcome::ArchiveNotWritten;
    DelDir(working);
    return result;
}

RestoreResult restoreBackup(storage::Database& db, const QString& programFolder, const QString& archive,
                            Progress* progress, const std::function<void(const QString&)>& step) {
    using Outcome = RestoreResult::Outcome;
    const auto result = [](Outcome outcome, const QString& problem = {}) { return RestoreResult{outcome, problem}; };
    const QString unpack = MakePrivateDir(programFolder);
    if (unpack.isEmpty()) return result(Outcome::NoUnpackFolder, QDir::toNativeSeparators(programFolder));
    struct RemoveUnpack {
        const QString& folder;
        ~RemoveUnpack() { DelDir(folder); }
    } removeUnpack{unpack};

    QStringList files;
    if (const std::optional<QString> why = unusableUnpack(archive, unpack, progress, files))
        return result(Outcome::ArchiveUnusable, *why);

    const QString data = QDir::cleanPath(QString::fromStdString(db.folder()));
    const QString previous = QDir(programFolder).filePath("DataBAK");
    RestoreResult swapped;
    try {
        db.alone([&] {
            if (step) step("move");
            if (!DelDir(previous)) {
                swapped = result(Outcome::NotReplaced, QDir::toNativeSeparators(previous) + ": cannot be deleted");
                return;
            }
            if (!QDir().rename(data, previous)) {
                swapped = result(Outcome::NotReplaced, QDir::toNativeSeparators(data) + ": cannot be moved to " +
                                                           QDir::toNativeSeparators(previous));
                return;
            }
            std::optional<QString> why;
            if (!QDir().mkpath(data))
                why = QDir::toNativeSeparators(data) + ": cannot be made again";
            else
                why = copyInto(files, data, Copies::Durable, nullptr, {}, step);
            if (why) {
                // Whatever was copied goes; the previous folder comes back whole.
                DelDir(data);
                QDir().rename(previous, data);
                swapped = result(Outcome::NotReplaced, *why);
                return;
            }
            if (step) step("done");
        });
    } catch (const std::exception& e) {
        return result(Outcome::FolderInUse, QString::fromStdString(e.what()));
    }
    return swapped;
}

QString automaticBackupArchive(const QString& backupFolder, const QDate& today) {
    QDir().mkpath(backupFolder);
    const QString day = today.toString("ddMMyyyy");
    for (int n = 0;; ++n) {
        const QString candidate = QDir(backupFolder).filePath(day + "_" + QString::number(n) + ".zrn");
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

bool canWriteArchive(const QString& path) {
    QFile file(path);
    if (file.exists()) return file.open(QIODevice::ReadWrite);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.close();
    return file.remove();
}

}  // namespace zarnic
