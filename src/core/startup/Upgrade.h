// The changes a data folder needs when a newer program version first opens it.
#pragma once

#include <QDate>

#include "core/services/Settings.h"
#include "storage/Database.h"

namespace zarnic {

// The program version, as a scaled number (1.0046).
inline constexpr qint64 kProgramVersion = 10046;

// Applies, in their order, the changes due since the version recorded in CONST/Versiune,
// then records this version. today decides the school-year list the thresholds go to; a
// template replaced by an upgrade is written again as ExtractMissingFiles writes it.
void UpgradeData(storage::Database& db, Settings& settings, const QDate& today, const QString& programFolder);

}  // namespace zarnic
