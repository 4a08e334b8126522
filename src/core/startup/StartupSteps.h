// The steps of start-up that need no window: where an update waits, where a backup copy is
// opened, whether the server folder can be used, and the daily pack. The splash window runs
// them in order and shows what they report.
#pragma once

#include <functional>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>

#include "core/services/Settings.h"
#include "storage/Database.h"

namespace zarnic {

// The update the companion program left beside the program for the next start ("UpZarnic"
// with its signed statement in "UpZarnic.sig"). Only a file whose statement checks out with
// `publicKey`, for this program, a newer version and exactly the file's bytes, is offered to
// be started; any other is deleted, with its statement, and reported as rejected with the
// reason. The file offered is a copy, checked, in a folder of this account's own temporary
// folder. A download an updater left unfinished is removed too.
struct PendingUpdate {
    QString path;           // empty when there is nothing to start
    bool rejected = false;  // a file was there and has been deleted
    QString reason;         // why, when rejected
};
PendingUpdate pendingUpdate(const QString& programFolder, const QByteArray& publicKey);

// The first of DIR1 ... DIR99 in the machine folder's TEMP folder that can be emptied and
// given a Data folder; empty when none can (each may be held by another running program).
QString backupWorkFolder(const QString& machineFolder);

// The server folder this computer is set to work in (per-machine SERVER): empty for local
// work. `complete` says whether it holds every table of the table list.
struct ServerFolder {
    QString folder;
    bool complete = false;
};
ServerFolder configuredServerFolder(const Settings& localSettings);

// The tables of the table list a change would be refused on, and why (Database::damage),
// in list order. A table found sound is not read again at the next start while it is still
// the same file: its mark is kept in the settings.
struct DamagedTable {
    QString table;
    storage::StorageError why;
};
std::vector<DamagedTable> DamagedTables(storage::Database& db, const Settings& settings);

// Packs every table of the table list once a day (CONST/LASTPACK holds the day it last ran,
// written first so that computers starting later that day leave the tables alone), except
// the damaged ones, which cannot be packed. Only the tables holding deleted rows are
// rewritten. A table another computer holds is left for the next start, which then packs
// again. `advanced` hears the share of the pack done (0 to 1), each table weighing as much as
// its file, as the work goes.
//
// Returns the tables that may hold deleted rows (changed since they were last found without
// any) and could not be packed, with why - only the first time in the day such tables are met
// (CONST/PACKAVERTIZAT keeps that day), so that the clerk is told once, not at every start.
struct UnpackedTable {
    QString table;
    QString why;  // the clerk's text
};
std::vector<UnpackedTable> PackOncePerDay(storage::Database& db, const Settings& settings, const QDate& today,
                                          const QStringList& damaged, const std::function<void(double share)>& advanced);

}  // namespace zarnic
