// Counters: identifiers and running numbers handed out from the INDEX section of the
// shared settings file.
//
// A counter holds the next value to hand out; a missing or zero counter counts as 1.
// Taking a value is a read followed by a write of the settings file. Workstations that
// share a data folder must not interleave those two steps, or two of them would hand out
// the same identifier: every change of a counter therefore runs inside an operation of the
// data folder's Database, which holds the folder's exclusive cross-process lock from the
// read to the write. A caller that inserts the row under a new identifier may wrap both in
// one db.atomically() call; the counter's operation then joins it. The counters one
// operation takes or sets reach the settings file in one write, as that operation commits.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "core/services/Settings.h"
#include "storage/Database.h"

namespace zarnic {

// Hands out the counter's value as decimal text ("15") and advances the counter by one.
QString NextId(const Settings& settings, storage::Database& db, const QString& key);
// As NextId, for a caller that stores the identifier as a number.
qint64 NextIdNumber(const Settings& settings, storage::Database& db, const QString& key);
// The value NextId would hand out, without taking it.
QString PeekId(const Settings& settings, const QString& key);
// Sets the next value of the counter, given as a scaled number.
void SetCounter(const Settings& settings, storage::Database& db, const QString& key, qint64 scaled);
// Stores the text (an integer) as the next value of the counter.
void SetCounterText(const Settings& settings, storage::Database& db, const QString& key, const QString& text);
// Brings IDCERERE, IDBENEF, IDABS, IDDISP and IDLOG up to one more than the highest value of
// that key in any table of the folder (snapshots and decision child lists included); a counter
// already ahead stays where it is, so that no key is handed out twice. What it reads of a table is kept in the settings with the table's
// mark, so that a table nobody changed since is not read again.
void ResetIdCounters(const Settings& settings, storage::Database& db);
// The identifier key columns (IDCERERE, IDBENEF, IDABS, IDDISP, IDLOG) the table carries.
std::vector<std::string> IdKeyColumns(const std::string& table);
// Keeps, as ResetIdCounters keeps what it reads, the largest keys a pack found in the tables
// it read (requests asking for IdKeyColumns), under each table's mark as the pack left it.
void KeepLargestKeys(const Settings& settings, const std::vector<storage::Database::PackRequest>& tables,
                     const std::vector<storage::Database::PackOutcome>& outcomes);

}  // namespace zarnic
