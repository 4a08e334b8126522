// Backing up the data folder into an archive, and putting an archive back in its place.
//
// Backup. The files are copied into a working copy while the connection holds the folder's
// exclusive lock (after rolling back the journal a crashed program left), so no program on
// this or another computer changes a table while it is copied: the archive holds one state
// that some operation committed, every table agreeing with the others. A table another
// program is writing is waited for up to the engine's lock time-out; then the backup fails
// and nothing is written. The archive itself is made from the working copy, outside the lock,
// and replaces a file of its name only once it is complete.
//
// Restore never loses the current data. At each moment one of these holds the whole of it:
//  1. the archive is unpacked into a fresh scratch folder and checked - every entry inflated
//     to its size, every table's header accepted by the codec; the data folder is not touched yet;
//  2. with the folder to itself (no other program has a table open), the previous "DataBAK"
//     is removed and the data folder is renamed to "DataBAK" - from here "DataBAK" holds the
//     whole current data;
//  3. the data folder is made again and the checked files are copied into it.
// A failure in 2 or 3 removes what was copied and renames "DataBAK" back. A program killed
// in 3 leaves the whole previous data in "DataBAK".
#pragma once

#include <QDate>
#include <QString>
#include <functional>

#include "storage/Database.h"

namespace zarnic {

class Progress;

// The working copy of the data folder of db: a fresh machineFolder/TEMP/GMT<n> (n = 0..99)
// holding a copy of every non-empty file of the folder, taken under the folder's exclusive
// lock. Empty, with the reason in problem, when no working copy can be made: no GMT<n> is
// free, a file cannot be read or copied, or the folder stays locked past the time-out.
QString CopyDataToTemp(storage::Database& db, const QString& machineFolder, Progress* progress = nullptr,
                       QString* problem = nullptr);

// Makes the tables of a working copy stand alone: the production-index flag of every ".dbf"
// cleared and its ".mdx" deleted, so that an archive holds no index file.
void prepareWorkingCopy(const QString& workingCopy);

struct BackupResult {
    enum class Outcome { Written, NoWorkingCopy, ArchiveNotWritten };
    Outcome outcome = Outcome::Written;
    QString problem;  // why, when not written
};

// Writes an archive of the data folder of db: working copy ("Pregatesc datele..."), prepared,
// compressed ("Salvez datele..."), and deleted again whatever happened.
BackupResult writeBackup(storage::Database& db, const QString& machineFolder, const QString& archive,
                         Progress* progress = nullptr);

struct RestoreResult {
    enum class Outcome { Restored, NoUnpackFolder, ArchiveUnusable, FolderInUse, NotReplaced };
    Outcome outcome = Outcome::Restored;
    QString problem;
};

// Puts the archive's files in place of the data folder of db, keeping the previous folder
// as programFolder/DataBAK (see the top of this file). step, when given, is called before
// each change of the folders ("move", "copy <name>", "done"); a seam for tests that break
// or end the restore between two of them.
RestoreResult restoreBackup(storage::Database& db, const QString& programFolder, const QString& archive,
                            Progress* progress = nullptr,
                            const std::function<void(const QString& step)>& step = {});

// The archive the automatic backup at close writes in backupFolder (made when missing):
// ddMMyyyy_n.zrn of today with the smallest n from 0 whose file does not exist.
QString automaticBackupArchive(const QString& backupFolder, const QDate& today);

// Whether the archive can be written at path: a new file is made empty and deleted again; an
// existing one is only opened for writing, never emptied - in backup mode it is the archive
// the run was opened from, and it must stay whole until its replacement is.
bool canWriteArchive(const QString& path);

}  // namespace zarnic
