// The spreadsheet models of earlier versions: ".xls" files in the data folder, written by
// those versions and perhaps edited by the user since. This version fills ".xlsx" models.
//
// At start, before the missing models are written, each ".xls" model whose ".xlsx" is
// missing is converted once by the office program when one is installed, and the original
// stays beside it. Without an office program, or when the conversion fails, the ".xls" is
// left as it is and the program's own ".xlsx" model is written instead. Either way one
// change-log row says what was done with each file. A conversion that takes more than a
// moment says so (storage/WaitNotice.h).
#pragma once

#include <QString>

#include "core/services/Settings.h"
#include "storage/Database.h"

namespace zarnic {

// How long the office program may take for all the models together.
inline constexpr int kModelConversionTimeoutMs = 120000;

// Converts or replaces the earlier models of settings.dataFolder() as above. Throws when a
// fresh model cannot be written (as ExtractMissingFiles does).
void ConvertEarlierModels(storage::Database& db, const Settings& settings, const QString& userIdentity,
                          int timeoutMs = kModelConversionTimeoutMs);

}  // namespace zarnic
