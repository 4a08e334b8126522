// IndexStore: hash indexes kept between sessions, in a folder of this computer's own (the
// per-machine folder's "Indexes"), so that a new process finds the index of a large table ready
// instead of reading every record of the table to build it.
//
// One file per table and column, named after a hash of the table's path and the column. It
// holds the table's mark (change stamp, size and time: the mark the daily pack trusts, see
// Database::tableMark), the table's path, the column's name and layout and the row count, then
// the index, then a checksum of everything before it. A kept index is used only while all of
// that is still so: the mark moves with every commit of ours and with any other writer's change
// of the file, so an index kept for another state of the table is never read. A file cut short,
// damaged, or left half-written by a program that was stopped fails its checks and is built
// anew, then written over. Writing is a cache's: to a scratch name beside the file, renamed over
// it, never flushed (a torn file fails its checksum), and a failure to write keeps nothing and is
// not reported. The folder holds at most one file (and one scratch file) per column of each
// table used here; a table that changed leaves its file until it is written again.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "DbfTable.h"
#include "HashIndex.h"

namespace zarnic::storage {

// The folder of kept indexes inside the per-machine folder.
std::string keptIndexesFolder(const std::string& machineFolder);

class IndexStore {
public:
    explicit IndexStore(std::string folder);  // empty: nothing is kept

    bool keeps() const { return !folder_.empty(); }
    // What is kept for a column of a table: its index, while the table is as it was with this
    // mark (null when none is kept for it, or the kept one fails its checks); and, whatever the
    // table's state now, the rows an equality on the column matched on average when the index
    // was kept: the planner's guess (HashIndex::expectedMatches), which any state of the table
    // gives about as well, read from a few bytes where a sample reads records all over the table.
    struct Kept {
        std::unique_ptr<HashIndex> index;
        std::optional<double> expectedMatches;
    };
    Kept load(const std::string& tablePath, const std::string& mark, const DbfTable& table, int column) const;
    void save(const std::string& tablePath, const std::string& mark, const DbfTable& table, int column,
              const HashIndex& index) const;

private:
    std::string fileFor(const std::string& tablePath, const DbfTable& table, int column) const;

    std::string folder_;
};

}  // namespace zarnic::storage
