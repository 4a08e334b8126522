// The Windows half of FolderLock: LockFileEx byte-range locks on the lock file's handle.
#include <windows.h>

#include "FileIo.h"
#include "FolderLock.h"
#include "FolderLockSlots.h"
#include "Value.h"

namespace zarnic::storage {

FolderLock::FolderLock(std::string folder) : folder_(std::move(folder)), path_(folder_ + "/" + kLockFileName) {
    // A link or junction planted in its place is opened as itself, and refused below.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE h = CreateFileW(fsPath(path_).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS, flags, nullptr);
    writable_ = h != INVALID_HANDLE_VALUE;
    if (!writable_) h = CreateFileW(fsPath(path_).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw StorageError(folder_ + ": cannot open the lock file " + kLockFileName);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
        CloseHandle(h);
        throw StorageError(path_ + ": is not a plain file of its folder; the engine uses only its folder's own lock file");
    }
    handle_ = h;
}

FolderLock::~FolderLock() { CloseHandle(static_cast<HANDLE>(handle_)); }

namespace {

// Windows cannot change a lock in place: a change from shared to exclusive or back drops the
// old lock before it takes the new one. Meanwhile the changer holds the range's guard byte,
// far beyond every lock range, and every change and every exclusive lock is taken holding
// it: so nobody takes the range alone in the gap, and a refused change can always take the
// old lock back.
constexpr std::uint64_t kGuardDistance = std::uint64_t{1} << 24;

bool lockByte(HANDLE h, std::uint64_t offset, FolderLock::Mode mode) {
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (mode == FolderLock::Mode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    return LockFileEx(h, flags, 0, 1, 0, &ov) != 0;
}

void unlockByte(HANDLE h, std::uint64_t offset) {
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    UnlockFileEx(h, 0, 1, 0, &ov);
}

}  // namespace

bool FolderLock::tryRange(std::uint64_t offset, Mode mode) {
    HANDLE h = static_cast<HANDLE>(handle_);
    const Mode held = held_.count(offset) ? held_.at(offset) : Mode::None;
    if (mode == held) return true;
    if (mode == Mode::None) {
        unlockByte(h, offset);
        held_.erase(offset);
        return true;
    }
    if (mode == Mode::Exclusive && !writable_) return false;
    if (held == Mode::None && mode == Mode::Shared) {
        if (!lockByte(h, offset, mode)) return false;
        held_[offset] = mode;
        return true;
    }
    const std::uint64_t guard = offset + kGuardDistance;
    if (!lockByte(h, guard, Mode::Exclusive)) return false;  // another change is under way: ours waits
    if (held != Mode::None) unlockByte(h, offset);
    const bool changed = lockByte(h, offset, mode);
    if (changed) held_[offset] = mode;
    else if (held != Mode::None && !lockByte(h, offset, held)) held_.erase(offset);  // cannot happen, see above
    unlockByte(h, guard);
    return changed;
}

bool FolderLock::tryUseTableExclusively(const std::string& key) {
    return tryRange(tableLockSlot(key), Mode::Exclusive);  // a refused change keeps the shared lock
}

std::optional<std::string> FolderLock::readLockFile() const {
    std::string content;
    char buffer[4096];
    std::uint64_t at = 0;
    for (;;) {
        OVERLAPPED ov{};
        ov.Offset = static_cast<DWORD>(at);
        DWORD got = 0;
        // With an OVERLAPPED, a read that starts at the end of the file is reported as a failure,
        // so it is turned into zero bytes and ends the loop with what was gathered.
        if (!ReadFile(static_cast<HANDLE>(handle_), buffer, sizeof buffer, &got, &ov)) got = 0;
        if (got == 0) return content;
        content.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
}

void FolderLock::writeLockFile(const std::string& content) {
    HANDLE h = static_cast<HANDLE>(handle_);
    // A zeroed OVERLAPPED puts the write at offset 0, wherever earlier reads left the file
    // pointer.
    OVERLAPPED ov{};
    DWORD written = 0;
    LARGE_INTEGER size;
    size.QuadPart = static_cast<LONGLONG>(content.size());
    // After the write the pointer is moved to the new length and the file is cut there; otherwise
    // a shorter text would leave old lines behind its END. The || chain stops at the first step
    // that fails, so the file is not cut after an incomplete write.
    if (!WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, &ov) || written != content.size() ||
        !SetFilePointerEx(h, size, nullptr, FILE_BEGIN) || !SetEndOfFile(h))
        throw StorageError(path_ + ": cannot write the change stamps");
}

}  // namespace zarnic::storage
