// Rollback journals as the engine writes them, for tests that hand a folder a journal it
// did not write itself.
#pragma once

#include <cstdint>
#include <string>

namespace zarnic::testing {

// A complete journal (good checksum) of one entry naming stored: the file is removed at
// rollback when originalSize is -1, else cut to originalSize after bytes are put at its start.
std::string journalNaming(const std::string& stored, std::int64_t originalSize, const std::string& bytes);

}  // namespace zarnic::testing
