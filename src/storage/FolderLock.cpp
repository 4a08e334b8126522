#include "FolderLock.h"

#include <cstring>
#include <sstream>
#include <thread>

#include "Value.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zarnic::storage {

namespace {

constexpr const char* kLockFileName = "Zarnic.lck";
// Lock offsets lie far beyond the stamp bytes, so locking never touches data.
constexpr std::uint64_t kFolderLockOffset = std::uint64_t{1} << 30;
// Whoever waits for the folder lock holds the gate meanwhile, so that a program which
// writes again and again cannot starve the others: they queue at the gate.
constexpr std::uint64_t kGateOffset = kFolderLockOffset + 1;
constexpr std::uint64_t kTableLockBase = kFolderLockOffset + 16;
constexpr std::uint64_t kTableLockSlots = std::uint64_t{1} << 20;

std::uint64_t tableSlot(const std::string& key) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : key) {
        h ^= static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
        h *= 1099511628211ull;
    }
    return kTableLockBase + h % kTableLockSlots;
}

}  // namespace

FolderLock::FolderLock(std::string folder) : folder_(std::move(folder)), path_(folder_ + "/" + kLockFileName) {
#ifdef _WIN32
    HANDLE h = CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    writable_ = h != INVALID_HANDLE_VALUE;
    if (!writable_)
        h = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw StorageError(folder_ + ": cannot open the lock file " + kLockFileName);
    handle_ = h;
#else
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    writable_ = fd_ >= 0;
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw StorageError(folder_ + ": cannot open the lock file " + kLockFileName + ": " + std::strerror(errno));
#endif
}

FolderLock::~FolderLock() {
#ifdef _WIN32
    CloseHandle(static_cast<HANDLE>(handle_));
#else
    ::close(fd_);  // drops every lock taken through this descriptor
#endif
}

bool FolderLock::tryRange(std::uint64_t offset, Mode mode) {
#ifdef _WIN32
    HANDLE h = static_cast<HANDLE>(handle_);
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    // Windows cannot convert a lock in place: drop ours first, then take the new one.
    UnlockFileEx(h, 0, 1, 0, &ov);
    if (mode == Mode::None) return true;
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (mode == Mode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    return LockFileEx(h, flags, 0, 1, 0, &ov) != 0;
#else
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = mode == Mode::None ? F_UNLCK : mode == Mode::Shared ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = 1;
    if (mode == Mode::Exclusive && !writable_) {
        errno = EACCES;
        return false;
    }
#ifdef F_OFD_SETLK
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINVAL) return false;
#endif
    fl.l_pid = 0;
    return ::fcntl(fd_, F_SETLK, &fl) == 0;
#endif
}

void FolderLock::waitRange(std::uint64_t offset, Mode mode, const std::string& what) {
    if (mode == Mode::Exclusive && !writable_) throw StorageError(folder_ + ": the data folder is read-only");
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    auto pause = std::chrono::microseconds(200);
    while (!tryRange(offset, mode)) {
        if (std::chrono::steady_clock::now() >= deadline)
            throw StorageError(folder_ + ": " + what + " is held by another program; try again later");
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
    }
}

void FolderLock::lock(Mode mode) {
    if (mode == mode_) return;
    if (mode == Mode::None) {
        tryRange(kFolderLockOffset, Mode::None);
    } else if (!writable_) {
        waitRange(kFolderLockOffset, mode, "the data folder");
    } else {
        waitRange(kGateOffset, Mode::Exclusive, "the data folder");
        try {
            waitRange(kFolderLockOffset, mode, "the data folder");
        } catch (...) {
            tryRange(kGateOffset, Mode::None);
            throw;
        }
        tryRange(kGateOffset, Mode::None);
    }
    mode_ = mode;
}

void FolderLock::useTable(const std::string& key) { waitRange(tableSlot(key), Mode::Shared, "table " + key); }

void FolderLock::releaseTable(const std::string& key) { tryRange(tableSlot(key), Mode::None); }

bool FolderLock::tryUseTableExclusively(const std::string& key) {
    if (tryRange(tableSlot(key), Mode::Exclusive)) return true;
#ifdef _WIN32
    tryRange(tableSlot(key), Mode::Shared);  // the failed attempt gave up our shared lock
#endif
    return false;
}

void FolderLock::useTableShared(const std::string& key) { waitRange(tableSlot(key), Mode::Shared, "table " + key); }

std::optional<std::map<std::string, std::uint64_t>> FolderLock::readStamps() const {
    std::string content;
    char buffer[4096];
    std::uint64_t at = 0;
    for (;;) {
#ifdef _WIN32
        OVERLAPPED ov{};
        ov.Offset = static_cast<DWORD>(at);
        DWORD got = 0;
        if (!ReadFile(static_cast<HANDLE>(handle_), buffer, sizeof buffer, &got, &ov)) got = 0;
#else
        const ssize_t got = ::pread(fd_, buffer, sizeof buffer, static_cast<off_t>(at));
        if (got < 0) return std::nullopt;
#endif
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
        at += static_cast<std::uint64_t>(got);
    }
    std::map<std::string, std::uint64_t> stamps;
    if (content.empty()) return stamps;
    // Layout: "ZRNSTAMP\n", then "<stamp hex> <key>\n" lines, then "END\n".
    std::istringstream in(content);
    std::string line;
    if (!std::getline(in, line) || line != "ZRNSTAMP") return std::nullopt;
    while (std::getline(in, line)) {
        if (line == "END") return stamps;
        const auto space = line.find(' ');
        if (space == std::string::npos || space == 0) return std::nullopt;
        try {
            stamps[line.substr(space + 1)] = std::stoull(line.substr(0, space), nullptr, 16);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;  // no END: a write was cut short
}

void FolderLock::writeStamps(const std::map<std::string, std::uint64_t>& stamps) {
    std::ostringstream out;
    out << "ZRNSTAMP\n" << std::hex;
    for (const auto& [key, stamp] : stamps) out << stamp << ' ' << key << '\n';
    out << "END\n";
    const std::string content = out.str();
#ifdef _WIN32
    HANDLE h = static_cast<HANDLE>(handle_);
    OVERLAPPED ov{};
    DWORD written = 0;
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, &ov);
    LARGE_INTEGER size;
    size.QuadPart = static_cast<LONGLONG>(content.size());
    SetFilePointerEx(h, size, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
#else
    if (::pwrite(fd_, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size()) ||
        ::ftruncate(fd_, static_cast<off_t>(content.size())) != 0)
        throw StorageError(path_ + ": cannot write the change stamps: " + std::strerror(errno));
#endif
}

}  // namespace zarnic::storage
