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
//  1. the marker "RestaurareInCurs" is written beside the data folder (phase "unpack": the data
//     folder is whole), naming the archive, the data folder and a fresh scratch folder;
//  2. the archive is unpacked into the scratch folder and checked - every entry inflated to its
//     size, no name twice in any letter case, a table of the register among them, every table's
//     header accepted by the codec; the data folder is not touched yet;
//  3. with the folder to itself (no other program has a table open), the previous "DataBAK" is
//     removed, the data folder being still whole, and the marker moves to phase "move";
//  4. the data folder is renamed to "DataBAK" - from here "DataBAK" holds the whole current data;
//  5. the data folder is made again and the checked files are copied into it, each flushed;
//  6. the scratch folder and the marker are removed: the restore is done.
// Each write of the marker is on the disk before the next step begins. A refusal or a failure
// before 4 removes the scratch folder and the marker; a failure in 4 or 5 removes what was
// copied and renames "DataBAK" back first. A program killed before 6 leaves the marker, which
// the next start finds before it opens anything (finishInterruptedRestore): in phase "move",
// with "DataBAK" there, "DataBAK" replaces the partial data folder; without it the data folder
// was never moved, or was put back already. So "DataBAK" is removed only while the data folder
// is whole, and the data folder the next start opens is the one of before the restore, or the
// restored one once the restore was done.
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
// compressed ("Salvez datele...") with what did not change since the machine's last archive
// taken from its entry cache (archiveCacheFolder), and deleted again whatever happened.
BackupResult writeBackup(storage::Database& db, const QString& machineFolder, const QString& archive,
                         Progress* progress = nullptr);

struct RestoreResult {
    enum class Outcome {
        Restored,
        NoUnpackFolder,
        ArchiveDamaged,        // some entry did not come out whole
        ArchiveNamesTwice,     // a name held twice in other letter case, one file on Windows
        ArchiveWithoutTables,  // none of the register's tables
        ArchiveUnusable,       // a table the codec refuses, or the unpacked files cannot be read
        FolderInUse,
        NotReplaced
    };
    Outcome outcome = Outcome::Restored;
    QString problem;  // technical: why, when not restored
    // For the clerk: what of the archive could not be read (ArchiveDamaged), the names held
    // twice (ArchiveNamesTwice), what the codec says of a refused table (ArchiveUnusable).
    QString what;
};

// Puts the archive's files in place of the data folder of db, keeping the previous folder
// as programFolder/DataBAK (see the top of this file). step, when given, is called before
// each change of the folders ("move", "copy <name>", "done"); a seam for tests that break
// or end the restore between two of them.
RestoreResult restoreBackup(storage::Database& db, const QString& programFolder, const QString& archive,
                            Progress* progress = nullptr,
                            const std::function<void(const QString& step)>& step = {});

// The marker of a restore under way, in the program folder.
inline constexpr const char* kRestoreMarkerName = "RestaurareInCurs";

// What the start found of a restore that a killed or crashed program left unfinished.
struct InterruptedRestore {
    enum class Outcome {
        None,        // no restore was under way
        PutBack,     // the data folder is the whole data of before the restore again
        NotPutBack   // the data folder is partial and "DataBAK" could not replace it
    };
    Outcome outcome = Outcome::None;
    QString archive;  // the archive that was being restored
    QString problem;  // why, when not put back
};

// Run at start, before anything opens the data folder programFolder/Data: when a restore did
// not finish (its marker is there), puts "DataBAK" back in its place, removes the restore's
// scratch folder and then the marker. NotPutBack leaves the marker and "DataBAK" for the next
// start to try again; the data folder must not be used then.
InterruptedRestore finishInterruptedRestore(const QString& programFolder);

// The archive the automatic backup at close writes in backupFolder (made when missing):
// ddMMyyyy_n.zrn of today with the smallest n from 0 whose file does not exist.
QString automaticBackupArchive(const QString& backupFolder, const QDate& today);

// Where the changes of a run in a damaged archive go, beside it, so that the clerk sees both:
// "<name> (modificat).zrn", or "<name> (modificat 2).zrn" and on when that one exists already.
QString modifiedArchiveName(const QString& damagedArchive);

// Whether the archive can be written at path: a new file is made empty and deleted again; an
// existing one is only opened for writing, never emptied - in backup mode it is the archive
// the run was opened from, and it must stay whole until its replacement is.
bool canWriteArchive(const QString& path);

}  // namespace zarnic
