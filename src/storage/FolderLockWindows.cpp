// The Windows half of FolderLock: LockFileEx byte-range locks on the lock file's handle.
#include <windows.h>

#include "FileIo.h"
#include "FolderLock.h"
#include "FolderLockSlots.h"
#include "Value.h"

namespace zarnic::storage {

FolderLock::FolderLock(std::string folder) : folder_(std::move(folder)), path_(folder_ + "/" + kLockFileName) {
    HANDLE h = CreateFileW(fsPath(path_).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    writable_ = h != INVALID_HANDLE_VALUE;
    if (!writable_)
        h = CreateFileW(fsPath(path_).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw StorageError(folder_ + ": cannot open the lock file " + kLockFileName);
    handle_ = h;
}

FolderLock::~FolderLock() { CloseHandle(static_cast<HANDLE>(handle_)); }

bool FolderLock::tryRange(std::uint64_t offset, Mode mode) {
    HANDLE h = static_cast<HANDLE>(handle_);
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    // Windows cannot convert a lock in place: drop ours first, then take the new one.
    UnlockFileEx(h, 0, 1, 0, &ov);
    if (mode == Mode::None) return true;
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (mode == Mode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    return LockFileEx(h, flags, 0, 1, 0, &ov) != 0;
}

bool FolderLock::tryUseTableExclusively(const std::string& key) {
    if (tryRange(tableLockSlot(key), Mode::Exclusive)) return true;
    tryRange(tableLockSlot(key), Mode::Shared);  // the failed attempt gave up our shared lock
    return false;
}

std::optional<std::string> FolderLock::readLockFile() const {
    std::string content;
    char buffer[4096];
    std::uint64_t at = 0;
    for (;;) {
        OVERLAPPED ov{};
        ov.Offset = static_cast<DWORD>(at);
        DWORD got = 0;
        if (!ReadFile(static_cast<HANDLE>(handle_), buffer, sizeof buffer, &got, &ov)) got = 0;
        if (got == 0) return content;
        content.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
}

void FolderLock::writeLockFile(const std::string& content) {
    HANDLE h = static_cast<HANDLE>(handle_);
    OVERLAPPED ov{};
    DWORD written = 0;
    LARGE_INTEGER size;
    size.QuadPart = static_cast<LONGLONG>(content.size());
    if (!WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, &ov) || written != content.size() ||
        !SetFilePointerEx(h, size, nullptr, FILE_BEGIN) || !SetEndOfFile(h))
        throw StorageError(path_ + ": cannot write the change stamps");
}

}  // namespace zarnic::storage
