// StorageError: every failure of the storage engine, told twice.
//
// clerkText() is what the clerk reads in the message dialog: a Romanian sentence without
// diacritics that says what happened, on which table or file, and what to do about it.
// detail() is the technical line under it - the engine's, SQLite's or the system's own
// words, the statement that failed - for whoever helps the clerk; it may be empty. what()
// holds both, the detail on a line of its own, as the command line prints it.
#pragma once

#include <stdexcept>
#include <string>

namespace zarnic::storage {

class StorageError : public std::runtime_error {
public:
    explicit StorageError(const std::string& clerkText, const std::string& detail = {});

    const std::string& clerkText() const noexcept { return clerkText_; }
    const std::string& detail() const noexcept { return detail_; }
    // The same failure with one more technical line, such as the statement it stopped.
    StorageError withDetail(const std::string& more) const;

private:
    std::string clerkText_;
    std::string detail_;
};

// A file as clerk texts name it: "Cereri.dbf din dosarul /srv/Zarnic/Data", or the bare file
// name for a path without a folder.
std::string fileInFolder(const std::string& path);

// A failure that only a fault of the program itself can cause, such as a statement it built
// wrong: the clerk can only pass it on. detail says what went wrong.
StorageError programFault(const std::string& detail);

}  // namespace zarnic::storage
