// What a data folder holds, as the engine sees it: its table files (every "*.dbf", any
// letter case) and the engine's own working files - the lock file, the rollback journal
// of an interrupted operation and the scratch copy a pack writes before it swaps it in.
//
// Working files belong to one folder at one moment: they are never tables, never go into
// a backup archive and never come out of one. A table name is one file: two files whose
// names differ only by letter case are a fault of the folder, reported for both, never a
// choice between them.
#pragma once

#include <string>
#include <vector>

#include "StorageError.h"

namespace zarnic::storage {

inline constexpr const char* kLockFileName = "Zarnic.lck";
inline constexpr const char* kJournalFileName = "Zarnic.jnl";
inline constexpr const char* kPackScratchSuffix = ".zpk";  // after the table's own file name

// One "*.dbf" entry of a folder. problem is empty for a table file that can be opened,
// else why it cannot be used (a link that leads nowhere, a name taken twice...): the
// technical line, and the clerk's text beside it.
struct TableFile {
    std::string name;  // the base name, as the file is named
    std::string path;
    std::string problem;
    std::string clerkProblem;
    StorageError error() const { return StorageError(clerkProblem, problem); }
};

// The table files of a folder, sorted by file name. Entries that are neither tables nor
// faults (a folder named "x.dbf") are left out.
std::vector<TableFile> tableFilesOf(const std::string& folder);

bool isLockFileName(const std::string& fileName);
bool isJournalFileName(const std::string& fileName);
bool isPackScratchName(const std::string& fileName);
// The lock file, the journal or a pack scratch file, in any letter case.
bool isWorkingFileName(const std::string& fileName);

std::string lowerAscii(std::string text);

}  // namespace zarnic::storage
