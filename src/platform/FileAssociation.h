// The desktop's file type of backup archives: double-clicking one starts this program with
// the archive, which then opens it in backup mode.
#pragma once

#include <QString>

namespace zarnic::platform {

// Registers files ending in `extension` ("zrn") as backup archives opened by `executable`,
// shown with `iconFile`, for the current user only (no administrator rights needed). Once
// registered, later calls change nothing, even when the program has moved. False when the
// registration could not be written; callers may ignore that.
bool RegisterBackupType(const QString& extension, const QString& executable, const QString& iconFile);

}  // namespace zarnic::platform
