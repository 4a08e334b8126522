// The POSIX half of FolderLock: open-file-description locks (plain fcntl locks where the
// kernel has none), so that two connections of one process exclude each other too.
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileIo.h"
#include "FolderLock.h"
#include "FolderLockSlots.h"
#include "Value.h"

namespace zarnic::storage {

FolderLock::FolderLock(std::string folder) : folder_(std::move(folder)), path_(folder_ + "/" + kLockFileName) {
    try {
        fd_ = fileio::openFolderFile(path_, O_RDWR | O_CREAT);
        writable_ = true;
    } catch (const StorageError&) {
        // A folder this account may only read: the lock file is opened for reading, never
        // through a link either.
        fd_ = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat file {};
        if (fd_ >= 0 && (::fstat(fd_, &file) != 0 || !S_ISREG(file.st_mode))) {
            ::close(fd_);
            fd_ = -1;
            errno = EINVAL;
        }
    }
    if (fd_ < 0) throw StorageError(folder_ + ": cannot open the lock file " + kLockFileName + ": " + std::strerror(errno));
}

FolderLock::~FolderLock() {
    ::close(fd_);  // drops every lock taken through this descriptor
}

bool FolderLock::tryRange(std::uint64_t offset, Mode mode) {
    struct flock fl;
    // Clearing the struct also sets l_pid to 0, which open-file-description locks require.
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = mode == Mode::None ? F_UNLCK : mode == Mode::Shared ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = 1;
    // A write lock needs a descriptor open for writing, so the request is refused before it
    // reaches the kernel.
    if (mode == Mode::Exclusive && !writable_) {
        errno = EACCES;
        return false;
    }
#ifdef F_OFD_SETLK
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
    // EINVAL means that the kernel does not know this kind of lock, and the plain one below is
    // tried. Other errors, such as a conflict with another holder, count as a refusal.
    if (errno != EINVAL) return false;
#endif
    fl.l_pid = 0;
    return ::fcntl(fd_, F_SETLK, &fl) == 0;
}

bool FolderLock::tryUseTableExclusively(const std::string& key) {
    return tryRange(tableLockSlot(key), Mode::Exclusive);  // a refused conversion keeps the shared lock
}

std::optional<std::string> FolderLock::readLockFile() const {
    std::string content;
    char buffer[4096];
    std::uint64_t at = 0;
    for (;;) {
        // Reads at explicit offsets until a read returns nothing: 5000 bytes come as 4096, 904 and
        // 0.
        const ssize_t got = ::pread(fd_, buffer, sizeof buffer, static_cast<off_t>(at));
        if (got < 0) return std::nullopt;
        if (got == 0) return content;
        content.append(buffer, static_cast<std::size_t>(got));
        at += static_cast<std::uint64_t>(got);
    }
}

void FolderLock::writeLockFile(const std::string& content) {
    // The text is overwritten in place rather than swapped in by a rename, because the locks
    // belong to this very file: others would go on locking the old one. The cut comes second and
    // removes what a longer previous text left, such as the last 100 bytes when 200 replace 300. A
    // short write counts as a failure.
    if (::pwrite(fd_, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size()) ||
        ::ftruncate(fd_, static_cast<off_t>(content.size())) != 0)
        throw StorageError(path_ + ": cannot write the change stamps: " + std::strerror(errno));
}

}  // namespace zarnic::storage
