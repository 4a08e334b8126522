// The file work of packing tables: finding the deleted records of a table file by their
// flags and writing its live records to a scratch copy, flushed, for several tables at
// once. The locks, the change stamps and putting the copies in place stay with Database.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileIo.h"
#include "Value.h"

namespace zarnic::storage {

struct PackFileJob {
    std::string path;     // the table file
    std::string scratch;  // where its live records are written
    std::string name;     // the table, for the step names
    std::vector<std::string> largestOf;  // number columns whose largest live value is wanted too

    // Filled in by runPackFileJobs:
    bool written = false;  // the table holds deleted records; scratch holds the rest, on the disk
    std::vector<Value> largest;  // of each of largestOf over the live records (Null: none)
    std::exception_ptr failure;
    // The table file as it was read. Kept open until the copy has replaced it, where the system
    // allows a file in use to be replaced: its disk space is then given back when this is
    // closed (after the pack, off the way of the start) instead of in the rename.
    std::unique_ptr<fileio::SequentialReader> original;
};

// Runs the jobs on up to `threads` threads of their own (a table's job on one thread, tables
// side by side, the largest first: copying one while the disk writes another). The calling thread hears
// progress (the share of all the bytes worked through, 0 to 1) while it waits; steps are
// named as Database::Options::commitStep says and may be heard on any of the threads. A job
// that fails removes its scratch copy and keeps its failure; the others go on.
void runPackFileJobs(std::vector<PackFileJob>& jobs, unsigned threads, const std::function<void(const std::string&)>& step,
                     const std::function<void(double share)>& progress);

}  // namespace zarnic::storage
