#include "DataBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <exception>
#include <optional>

#include "core/backup/ArchiveEntryCache.h"
#include "core/backup/BackupArchive.h"
#include "core/services/Progress.h"
#include "core/services/Schema.h"
#include "core/services/WorkFiles.h"
#include "storage/DbfTable.h"
#include "storage/FileIo.h"
#include "storage/StorageError.h"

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
            // The engine's copy says the system's reason when the disk fills ("File too large");
            // the standard library's turns a short copy into an input/output error.
            try {
                storage::fileio::SequentialReader source(files[i].toStdString());
                storage::fileio::SequentialWriter copy(target.toStdString());
                copy.copy(source, 0, source.size());
            } catch (const std::exception& e) {
                failure = QString::fromStdString(e.what());
            }
        }
        if (!failure.isEmpty())
            return QDir::toNativeSeparators(files[i]) + " -> " + QDir::toNativeSeparators(target) + ": " + failure;
        stretch.setPosition(i + 1);
    }
    return std::nullopt;
}

bool isRegisterTable(const QString& name) {
    if (!isTableFile(name)) return false;
    const std::string base = QFileInfo(name).completeBaseName().toStdString();
    return std::any_of(schema::tableList().begin(), schema::tableList().end(), [&](const std::string& table) {
        return QString::fromStdString(table).compare(QString::fromStdString(base), Qt::CaseInsensitive) == 0;
    });
}

// Why the archive unpacked into unpack cannot replace the data folder, if it cannot; else
// files receives the files to copy.
std::optional<RestoreResult> refusedArchive(const QString& archive, const QString& unpack, Progress* progress,
                                            QStringList& files) {
    using Outcome = RestoreResult::Outcome;
    const UnpackReport report = unpackArchive(archive, unpack, progress, QStringLiteral("Desfac baza de date..."));
    const QString problems = report.problems.join('\n');
    if (!report.namesTwice.isEmpty()) return RestoreResult{Outcome::ArchiveNamesTwice, problems, report.namesTwice.join(", ")};
    if (!report.whole()) return RestoreResult{Outcome::ArchiveDamaged, problems, unreadablePart(report)};
    const QDir folder(unpack);
    if (std::none_of(report.written.begin(), report.written.end(), [&](const QString& name) {
            return isRegisterTable(name) && QFileInfo(folder.filePath(name)).size() > 0;
        }))
        return RestoreResult{Outcome::ArchiveWithoutTables, "no table of the register among: " + report.written.join(", "), {}};
    QString why;
    const std::optional<QStringList> listed = IncarcaFisiere(unpack, &why);
    if (!listed) return RestoreResult{Outcome::ArchiveUnusable, why, {}};
    for (const QString& file : *listed) {
        if (!isTableFile(file)) continue;
        try {
            // Every check that refuses a table is one of its header; the rows are not read,
            // so that checking takes no memory by the table's size.
            storage::DbfTable::readFields(file.toStdString());
        } catch (const storage::StorageError& e) {
            return RestoreResult{Outcome::ArchiveUnusable, QString::fromStdString(e.detail()),
                                 QString::fromStdString(e.clerkText())};
        } catch (const std::exception& e) {
            return RestoreResult{Outcome::ArchiveUnusable, QString::fromStdString(e.what()), {}};
        }
    }
    files = *listed;
    return std::nullopt;
}

// The marker's lines: how far the restore got ("unpack": the data folder is whole; "move": it
// may be partial, and "DataBAK" holds it whole once it is there), the archive, the data folder
// and the scratch folder's name. Flushed to the disk before the restore goes on.
bool writeRestoreMarker(const QString& marker, const char* phase, const QString& archive, const QString& data,
                        const QString& unpack) {
    QSaveFile file(marker);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write((QString(phase) + '\n' + QFileInfo(archive).absoluteFilePath() + '\n' + data + '\n' +
                QFileInfo(unpack).fileName() + '\n')
                   .toUtf8());
    return file.commit();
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
    if (!files || !CompressFiles(archive, *files, progress, &result.problem, archiveCacheFolder(machineFolder)))
        result.outcome = BackupResult::Outcome::ArchiveNotWritten;
    DelDir(working);
    return result;
}

RestoreResult restoreBackup(storage::Database& db, const QString& programFolder, const QString& archive,
                            Progress* progress, const std::function<void(const QString&)>& step) {
    using Outcome = RestoreResult::Outcome;
    const QString unpack = MakePrivateDir(programFolder);
    if (unpack.isEmpty()) return {Outcome::NoUnpackFolder, QDir::toNativeSeparators(programFolder), {}};
    const QString data = QDir::cleanPath(QString::fromStdString(db.folder()));
    const QString previous = QDir(programFolder).filePath("DataBAK");
    const QString marker = QDir(programFolder).filePath(kRestoreMarkerName);
    // The scratch folder and the marker go, once the data folder is whole: the restore ends here.
    const auto end = [&](Outcome outcome, const QString& problem = {}) {
        DelDir(unpack);
        QFile::remove(marker);
        return RestoreResult{outcome, problem, {}};
    };
    const QString markerProblem = QDir::toNativeSeparators(marker) + ": cannot be written";
    if (!writeRestoreMarker(marker, "unpack", archive, data, unpack)) return end(Outcome::NotReplaced, markerProblem);

    QStringList files;
    if (std::optional<RestoreResult> refused = refusedArchive(archive, unpack, progress, files)) {
        end(refused->outcome);
        return *refused;
    }

    // From the move to the last copy the restore ends only with the data folder whole again.
    bool dataPartial = false;
    const auto putBack = [&](const QString& why) {
        if (DelDir(data) && QDir().rename(previous, data)) end(Outcome::NotReplaced);
        return RestoreResult{Outcome::NotReplaced, why, {}};
    };
    RestoreResult swapped;
    try {
        db.alone([&] {
            if (step) step("move");
            if (!DelDir(previous)) {
                swapped = end(Outcome::NotReplaced, QDir::toNativeSeparators(previous) + ": cannot be deleted");
                return;
            }
            if (!writeRestoreMarker(marker, "move", archive, data, unpack)) {
                swapped = end(Outcome::NotReplaced, markerProblem);
                return;
            }
            if (!QDir().rename(data, previous)) {
                swapped = end(Outcome::NotReplaced, QDir::toNativeSeparators(data) + ": cannot be moved to " +
                                                        QDir::toNativeSeparators(previous));
                return;
            }
            dataPartial = true;
            std::optional<QString> why;
            if (!QDir().mkpath(data))
                why = QDir::toNativeSeparators(data) + ": cannot be made again";
            else
                why = copyInto(files, data, Copies::Durable, nullptr, {}, step);
            if (why) {
                // Whatever was copied goes; the previous folder comes back whole. Should it not,
                // the marker stays, and the next start puts it back.
                swapped = putBack(*why);
                return;
            }
            dataPartial = false;
            if (step) step("finish");
            swapped = end(Outcome::Restored);
            if (step) step("done");
        });
    } catch (const std::exception& e) {
        if (dataPartial) return putBack(QString::fromStdString(e.what()));
        return end(Outcome::FolderInUse, QString::fromStdString(e.what()));
    }
    return swapped;
}

InterruptedRestore finishInterruptedRestore(const QString& programFolder) {
    const QDir program(programFolder);
    QFile marker(program.filePath(kRestoreMarkerName));
    if (!marker.exists()) return {};
    const auto notPutBack = [](const QString& archive, const QString& why) {
        return InterruptedRestore{InterruptedRestore::Outcome::NotPutBack, archive, why};
    };
    if (!marker.open(QIODevice::ReadOnly)) return notPutBack({}, QDir::toNativeSeparators(marker.fileName()) + ": " + marker.errorString());
    const QStringList lines = QString::fromUtf8(marker.readAll()).split('\n');
    marker.close();
    if (lines.size() < 4) return notPutBack({}, QDir::toNativeSeparators(marker.fileName()) + ": not a restore marker");
    const QString& archive = lines[1];
    const QString& data = lines[2];
    const QString previous = program.filePath("DataBAK");
    // Without "DataBAK" the data folder was never moved, or was put back already: it is whole.
    if (lines[0] == "move" && QFileInfo(previous).isDir()) {
        if (!DelDir(data))
            return notPutBack(archive, QDir::toNativeSeparators(data) + ": the partial data folder cannot be deleted");
        if (!QDir().rename(previous, data))
            return notPutBack(archive, QDir::toNativeSeparators(previous) + ": cannot be moved back to " +
                                           QDir::toNativeSeparators(data));
    }
    // Only a scratch folder of the program folder's own, whatever the marker says.
    static const QRegularExpression scratchName(QStringLiteral("^TMP[0-9]{1,2}$"));
    if (scratchName.match(lines[3]).hasMatch()) DelDir(program.filePath(lines[3]));
    marker.remove();
    return {InterruptedRestore::Outcome::PutBack, archive, {}};
}

QString automaticBackupArchive(const QString& backupFolder, const QDate& today) {
    QDir().mkpath(backupFolder);
    const QString day = today.toString("ddMMyyyy");
    for (int n = 0;; ++n) {
        const QString candidate = QDir(backupFolder).filePath(day + "_" + QString::number(n) + ".zrn");
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

QString modifiedArchiveName(const QString& damagedArchive) {
    const QFileInfo damaged(damagedArchive);
    const QString stem = damaged.dir().filePath(damaged.completeBaseName() + " (modificat");
    const QString suffix = ")." + (damaged.suffix().isEmpty() ? QStringLiteral("zrn") : damaged.suffix());
    QString candidate = stem + suffix;
    for (int n = 2; QFileInfo::exists(candidate); ++n) candidate = stem + " " + QString::number(n) + suffix;
    return candidate;
}

bool canWriteArchive(const QString& path) {
    QFile file(path);
    if (file.exists()) return file.open(QIODevice::ReadWrite);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.close();
    return file.remove();
}

}  // namespace zarnic
