// ChangeLog: the rows of the change-log table, one per change of the records.
#pragma once

#include <QString>

#include "core/services/Settings.h"
#include "storage/Database.h"

namespace zarnic {

// Longest action text and user identity the log keeps; longer ones are cut.
inline constexpr int kLogActionLength = 120;
inline constexpr int kLogUserLength = 16;
// The log is cut back at start once it holds this many rows.
inline constexpr int kLogRetention = 1000;

// Appends one row: the next IDLOG, today's date, the time as HH:mm:ss, the action and the
// user identity. The identifier and the row are one operation: a failed insert leaves no
// row, and at most an unused identifier.
void AddLog(storage::Database& db, const Settings& settings, const QString& userIdentity, const QString& action);
// Once the log holds kLogRetention rows or more, keeps the rows whose IDLOG is within
// kLogRetention of the IDLOG of the last row appended, and deletes the older ones.
void TrimLog(storage::Database& db);

}  // namespace zarnic
