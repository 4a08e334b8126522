// The byte ranges of the lock file "Zarnic.lck" that carry the locks (see FolderLock.h).
#pragma once

#include <cstdint>
#include <string>

#include "FolderFiles.h"

namespace zarnic::storage {

// Lock offsets lie far beyond the stamp bytes, so locking never touches data.
constexpr std::uint64_t kFolderLockOffset = std::uint64_t{1} << 30;
// Whoever waits for the folder lock holds the gate meanwhile, so that a program which
// writes again and again cannot starve the others: they queue at the gate.
constexpr std::uint64_t kGateOffset = kFolderLockOffset + 1;
constexpr std::uint64_t kTableLockBase = kFolderLockOffset + 16;
constexpr std::uint64_t kTableLockSlots = std::uint64_t{1} << 20;

// The one-byte range of a table's use lock, from its stamp key in any letter case.
std::uint64_t tableLockSlot(const std::string& key);

}  // namespace zarnic::storage
