// OperationCommit: the commit point of one writing operation.
//
// Called under the folder's exclusive lock, after the operation's statements changed only
// the cached table images. In order:
//  1. the journal receives the original bytes of every region the tables will overwrite
//     and is flushed (see Journal.h); meanwhile, on a thread of its own, the operation's
//     writes outside the tables run (the identifier counters of the settings file), so their
//     flush and the journal's cost one wait, not two. Both end before any table is touched:
//     a crash can leave counters ahead of the tables (a gap), never behind them;
//  2. the change stamps of the changed tables get fresh random values, so that every other
//     connection drops its cached images of them;
//  3. each table file is written, then all of them are flushed together;
//  4. the journal is deleted: this is the commit point.
// The journal is the data folder's; a changed table of another folder (a work table) gets
// one in its own folder, written before and removed after the data folder's, so that the
// tables of each folder change all or nothing (a left-over one is rolled back when that
// folder or a table of it is next opened). A failure before step 4 rolls every journal
// back at once, so the files are as they were before the operation; if even that fails,
// the journal stays and the next statement of any program rolls it back.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "CachedTable.h"
#include "FolderLock.h"
#include "Journal.h"

namespace zarnic::storage {

using StampMap = std::map<std::string, std::uint64_t>;

struct LocalDate {
    int year, month, day;
    static LocalDate today();
};

// Writes every dirty table as above, running `alongsideJournal` during step 1; returns the
// stamps after the commit. `step` is told "journal", "table <name>" and "commit" as each step
// ends.
StampMap commitTables(const std::vector<CachedTable*>& dirty, const StampMap& current, const Journal& journal,
                      FolderLock& lock, std::mt19937_64& random, const std::function<void()>& alongsideJournal,
                      const std::function<void(const std::string&)>& step);

}  // namespace zarnic::storage
