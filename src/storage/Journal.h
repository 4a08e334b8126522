// Journal: the rollback journal of one writing operation, "Zarnic.jnl" in the data folder.
//
// A journal names only tables of its own folder, by their bare file names: it can put back
// nothing outside the folder, whatever its bytes say, and it still works for a folder that
// was moved or copied. A table of another folder (a work table) is journaled in a journal
// of that folder.
//
// Crash story of an operation (the exclusive folder lock is held throughout):
//  1. The operation's statements change only the in-memory table images; the files are
//     untouched, so a crash here loses nothing but the operation itself.
//  2. write(): the journal receives, for every file the operation changes, its original
//     size (or "absent" for a file the operation creates) and the original bytes of every
//     region that will be overwritten; it ends with a checksum and is flushed to disk
//     together with its entry in the folder; no table file is touched before both are.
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
// A journal that cannot be rolled back (a file that cannot be written, a name that is not a
// table of the folder) is kept, and every use of the folder fails with a message that says
// what to do: it holds the only copy of the bytes the interrupted operation overwrote.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FileIo.h"

namespace zarnic::storage {

struct JournalEntry {
    std::string path;                 // a file of the journal's folder
    std::int64_t originalSize = -1;  // -1: the file did not exist
    std::vector<FileRegion> regions;
};

class Journal {
public:
    explicit Journal(std::string folder);

    const std::string& path() const { return path_; }
    const std::string& folder() const { return folder_; }
    bool exists() const;
    void write(const std::vector<JournalEntry>& entries) const;
    void remove() const;
    // Restores the files a journal describes; returns true when one was found. Throws,
    // keeping the journal and touching no file, when it names a file outside the folder.
    bool rollbackIfPresent() const;

private:
    // The stored form of a path: its bare file name; throws for a file of another folder.
    std::string storedName(const std::string& path) const;
    // The file a stored name stands for; throws unless it is a bare name of a table file.
    std::string resolve(const std::string& stored) const;
    // The entries; nullopt for a journal cut short while it was written.
    std::optional<std::vector<JournalEntry>> read() const;

    std::string folder_;
    std::string path_;
};

}  // namespace zarnic::storage
