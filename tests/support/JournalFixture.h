// Rollback journals as the engine writes them, for tests and fuzz targets that hand a
// folder a journal it did not write itself (names the engine would never store included).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarnic::testing {

struct JournalFixtureEntry {
    std::string stored;              // the name as the journal holds it
    std::int64_t originalSize = -1;  // -1: the rollback removes the file
    std::string bytes;               // put at the file's start, when not empty
};

// A complete journal (good checksum) of the given entries.
std::string journalOf(const std::vector<JournalFixtureEntry>& entries);
std::string journalNaming(const std::string& stored, std::int64_t originalSize, const std::string& bytes);
// Any bytes as the body of a journal: after the magic, before a checksum that fits them.
std::string sealedJournal(const std::string& body);

}  // namespace zarnic::testing
