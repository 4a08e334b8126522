/*
 * Builds journals in memory: entries are laid out as a body, which is then sealed with the magic
 * in front and a checksum behind.
 */
#include "JournalFixture.h"

#include <zlib.h>

namespace zarnic::testing {

namespace {

// Lowest byte first on any machine: 258 gives 2, 1 and six zeros.
void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string sealedJournal(const std::string& body) {
    std::string out = "ZRNJRNL1" + body;
    // The sum is taken before putU64 appends it, so it covers magic and body but not itself.
    putU64(out, crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size())));
    return out;
}

std::string journalOf(const std::vector<JournalFixtureEntry>& entries) {
    std::string body;
    putU64(body, entries.size());
    for (const JournalFixtureEntry& e : entries) {
        putU64(body, e.stored.size());
        body += e.stored;
        // A size of -1 becomes eight 0xFF bytes.
        putU64(body, static_cast<std::uint64_t>(e.originalSize));
        putU64(body, e.bytes.empty() ? 0 : 1);
        if (!e.bytes.empty()) {
            putU64(body, 0);
            putU64(body, e.bytes.size());
            body += e.bytes;
        }
    }
    return sealedJournal(body);
}

std::string journalNaming(const std::string& stored, std::int64_t originalSize, const std::string& bytes) {
    return journalOf({{stored, originalSize, bytes}});
}

}  // namespace zarnic::testing
