#include "JournalFixture.h"

#include <zlib.h>

namespace zarnic::testing {

namespace {

void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string journalNaming(const std::string& stored, std::int64_t originalSize, const std::string& bytes) {
    std::string out = "ZRNJRNL1";
    putU64(out, 1);
    putU64(out, stored.size());
    out += stored;
    putU64(out, static_cast<std::uint64_t>(originalSize));
    putU64(out, bytes.empty() ? 0 : 1);
    if (!bytes.empty()) {
        putU64(out, 0);
        putU64(out, bytes.size());
        out += bytes;
    }
    putU64(out, crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size())));
    return out;
}

}  // namespace zarnic::testing
