#include "Journal.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <zlib.h>

#include "Value.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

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

std::string errorText() { return std::strerror(errno); }

#ifndef _WIN32
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

void writeAll(int fd, const char* data, std::size_t size, std::uint64_t offset, const std::string& path) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw StorageError(path + ": write failed: " + errorText());
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
}

void flush(int fd, const std::string& path) {
    if (::fdatasync(fd) != 0) throw StorageError(path + ": flush to disk failed: " + errorText());
}
#endif

}  // namespace

namespace fileio {

#ifdef _WIN32
void writeRegions(const std::string& path, const std::vector<JournalRegion>& regions, std::int64_t truncateTo, bool create) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw StorageError(path + ": cannot open for writing");
    bool ok = true;
    for (const JournalRegion& r : regions) {
        OVERLAPPED ov{};
        ov.Offset = static_cast<DWORD>(r.offset & 0xFFFFFFFF);
        ov.OffsetHigh = static_cast<DWORD>(r.offset >> 32);
        DWORD written = 0;
        ok = ok && WriteFile(h, r.original.data(), static_cast<DWORD>(r.original.size()), &written, &ov) &&
             written == r.original.size();
    }
    if (ok && truncateTo >= 0) {
        LARGE_INTEGER size;
        size.QuadPart = truncateTo;
        ok = SetFilePointerEx(h, size, nullptr, FILE_BEGIN) && SetEndOfFile(h);
    }
    ok = ok && FlushFileBuffers(h);
    CloseHandle(h);
    if (!ok) throw StorageError(path + ": write failed");
}

void syncFolder(const std::string&) {}  // NTFS orders directory updates itself
#else
void writeRegions(const std::string& path, const std::vector<JournalRegion>& regions, std::int64_t truncateTo, bool create) {
    Fd f{::open(path.c_str(), O_WRONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0666)};
    if (f.fd < 0) throw StorageError(path + ": cannot open for writing: " + errorText());
    for (const JournalRegion& r : regions) writeAll(f.fd, r.original.data(), r.original.size(), r.offset, path);
    if (truncateTo >= 0 && ::ftruncate(f.fd, static_cast<off_t>(truncateTo)) != 0)
        throw StorageError(path + ": cannot set the file size: " + errorText());
    flush(f.fd, path);
}

void syncFolder(const std::string& folder) {
    Fd f{::open(folder.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd >= 0) ::fsync(f.fd);
}
#endif

void writeWhole(const std::string& path, const std::string& bytes) {
    std::error_code ignored;
    fs::remove(path, ignored);
    writeRegions(path, {JournalRegion{0, bytes}}, static_cast<std::int64_t>(bytes.size()), true);
}

void replaceFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) throw StorageError(to + ": cannot replace the file: " + ec.message());
    syncFolder(fs::path(to).parent_path().string());
}

}  // namespace fileio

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
        for (const JournalRegion& r : e.regions) {
            putU64(out, r.offset);
            putU64(out, r.original.size());
            out += r.original;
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
    fileio::syncFolder(folder_);
}

bool Journal::rollbackIfPresent() const {
    if (!exists()) return false;
    std::ifstream in(path_, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
                JournalRegion region;
                complete = getU64(content, at, region.offset) && getBytes(content, at, region.original);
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
