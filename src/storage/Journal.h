// Journal: the rollback journal of one writing operation, "Zarnic.jnl" in the data folder.
//
// Crash story of an operation (the exclusive folder lock is held throughout):
//  1. The operation's statements change only the in-memory table images; the files are
//     untouched, so a crash here loses nothing but the operation itself.
//  2. write(): the journal receives, for every file the operation changes, its original
//     size (or "absent" for a file the operation creates) and the original bytes of every
//     region that will be overwritten; it ends with a checksum and is flushed to disk,
//     then the folder entry is flushed too.
//  3. The table files are written, then flushed.
//  4. remove(): deleting the journal is the commit point. The deletion is not flushed to
//     the folder at once (as SQLite's journal_mode=DELETE with synchronous=FULL): after a
//     power cut it may come back and roll the last operation back whole; the next journal
//     written, whose creation is flushed, makes it final.
// A journal found later (rollbackIfPresent, always under the exclusive lock) means step 3
// may have been cut short: each file is put back as it was - regions restored, size cut
// back, created files removed - flushed, and only then is the journal deleted. A journal
// whose checksum fails was cut short in step 2, before any table file was touched, and is
// simply deleted. Rolling back twice is harmless, so a crash during rollback is too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileIo.h"

namespace zarnic::storage {

struct JournalEntry {
    std::string path;                 // absolute, or relative to the journal's folder
    std::int64_t originalSize = -1;  // -1: the file did not exist
    std::vector<FileRegion> regions;
};

class Journal {
public:
    explicit Journal(std::string folder);

    const std::string& path() const { return path_; }
    bool exists() const;
    void write(const std::vector<JournalEntry>& entries) const;
    void remove() const;
    // Restores the files a journal describes; returns true when one was found.
    bool rollbackIfPresent() const;

    // The stored form of a path: relative when it lies in the journal's folder, so that a
    // folder that was moved or copied still rolls back its own files.
    std::string storedPath(const std::string& absolute) const;
    std::string resolve(const std::string& stored) const;

private:
    std::string folder_;
    std::string path_;
};


}  // namespace zarnic::storage
