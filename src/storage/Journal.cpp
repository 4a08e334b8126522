#include "Journal.h"

#include <cstring>
#include <filesystem>

#include <zlib.h>

#include "FileIo.h"
#include "Value.h"

namespace zarnic::storage {

namespace fs = std::filesystem;

namespace {

constexpr const char* kJournalName = "Zarnic.jnl";
constexpr char kMagic[8] = {'Z', 'R', 'N', 'J', 'R', 'N', 'L', '1'};

void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool getU64(const std::string& in, std::size_t& at, std::uint64_t& v) {
    if (at + 8 > in.size()) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    at += 8;
    return true;
}

bool getBytes(const std::string& in, std::size_t& at, std::string& out) {
    std::uint64_t n = 0;
    if (!getU64(in, at, n) || n > in.size() - at) return false;
    out.assign(in, at, n);
    at += n;
    return true;
}

}  // namespace

Journal::Journal(std::string folder) : folder_(std::move(folder)), path_(folder_ + "/" + kJournalName) {}

bool Journal::exists() const {
    std::error_code ec;
    return fs::exists(path_, ec);
}

std::string Journal::storedPath(const std::string& absolute) const {
    const fs::path p(absolute);
    if (p.parent_path() == fs::path(folder_)) return p.filename().string();
    return absolute;
}

std::string Journal::resolve(const std::string& stored) const {
    const fs::path p(stored);
    return p.is_absolute() ? stored : (fs::path(folder_) / p).string();
}

void Journal::write(const std::vector<JournalEntry>& entries) const {
    std::string out(kMagic, sizeof kMagic);
    putU64(out, entries.size());
    for (const JournalEntry& e : entries) {
        const std::string stored = storedPath(e.path);
        putU64(out, stored.size());
        out += stored;
        putU64(out, static_cast<std::uint64_t>(e.originalSize));
        putU64(out, e.regions.size());
        for (const FileRegion& r : e.regions) {
            putU64(out, r.offset);
            putU64(out, r.bytes.size());
            out += r.bytes;
        }
    }
    putU64(out, crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size())));
    fileio::writeWhole(path_, out);
    fileio::syncFolder(folder_);
}

void Journal::remove() const {
    std::error_code ec;
    fs::remove(path_, ec);
    if (ec) throw StorageError(path_ + ": cannot remove the journal: " + ec.message());
}

bool Journal::rollbackIfPresent() const {
    if (!exists()) return false;
    const std::string content = fileio::readWhole(path_);
    std::vector<JournalEntry> entries;
    bool complete = content.size() >= sizeof kMagic + 16 && std::memcmp(content.data(), kMagic, sizeof kMagic) == 0;
    if (complete) {
        std::size_t at = content.size() - 8;
        std::uint64_t stored = 0;
        getU64(content, at, stored);
        complete = stored == crc32(0L, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size() - 8));
    }
    if (complete) {
        std::size_t at = sizeof kMagic;
        std::uint64_t count = 0;
        complete = getU64(content, at, count);
        for (std::uint64_t i = 0; complete && i < count; ++i) {
            JournalEntry e;
            std::uint64_t size = 0;
            std::uint64_t regions = 0;
            complete = getBytes(content, at, e.path) && getU64(content, at, size) && getU64(content, at, regions);
            e.originalSize = static_cast<std::int64_t>(size);
            for (std::uint64_t r = 0; complete && r < regions; ++r) {
                FileRegion region;
                complete = getU64(content, at, region.offset) && getBytes(content, at, region.bytes);
                e.regions.push_back(std::move(region));
            }
            entries.push_back(std::move(e));
        }
    }
    // An incomplete journal was cut short before any table file was touched.
    if (complete) {
        for (const JournalEntry& e : entries) {
            const std::string target = resolve(e.path);
            if (e.originalSize < 0) {
                std::error_code ec;
                fs::remove(target, ec);
                if (ec) throw StorageError(target + ": cannot remove during rollback: " + ec.message());
            } else {
                fileio::writeRegions(target, e.regions, e.originalSize, true);
            }
        }
        fileio::syncFolder(folder_);
    }
    remove();
    return complete;
}

}  // namespace zarnic::storage
