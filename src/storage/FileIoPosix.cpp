// The POSIX half of the engine's file I/O: positioned writes, then fdatasync (at once, or for
// several files together on threads of their own), new files written front to back, and table
// files mapped for reading.
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileIo.h"

namespace zarnic::storage::fileio {

namespace {

// Reads errno, so it must run before another system call can change it. Inside a throw it is
// evaluated while the message is built, before unwinding runs ~Fd and its close.
std::string errorText() { return std::strerror(errno); }

// Owns a descriptor for one scope, so that a throw between open and the end of the function still
// closes it. A negative fd, left by a failed open, is skipped.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

void writeAll(int fd, const char* data, std::size_t size, std::uint64_t offset, const std::string& path) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw writeFailure(path, path + ": write failed: " + errorText());
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
}

void flush(int fd, const std::string& path) {
    if (::fdatasync(fd) != 0) throw writeFailure(path, path + ": flush to disk failed: " + errorText());
}

}  // namespace

int openFolderFile(const std::string& path, int flags) {
    // Never through a link (O_NOFOLLOW), and not waiting for a reader should a pipe have been
    // planted there (O_NONBLOCK, which regular files ignore).
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == ELOOP)
            throw notAFolderFile(path, path + ": is a symbolic link; the engine never writes through one (move it out of the folder)");
        throw writeFailure(path, path + ": cannot open for writing: " + errorText());
    }
    struct stat file {};
    struct stat folder {};
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || ::stat(folderOf(path).c_str(), &folder) != 0 ||
        folder.st_dev != file.st_dev) {
        ::close(fd);
        throw notAFolderFile(path, path + ": is not a plain file of its folder; the engine writes only its folder's own files");
    }
    return fd;
}

void writeRegions(const std::string& path, const std::vector<FileRegion>& regions, std::int64_t truncateTo, bool create,
                  Flush flushing) {
    Fd f{openFolderFile(path, O_WRONLY | (create ? O_CREAT : 0))};
    for (const FileRegion& r : regions) writeAll(f.fd, r.bytes.data(), r.bytes.size(), r.offset, path);
    if (truncateTo >= 0 && ::ftruncate(f.fd, static_cast<off_t>(truncateTo)) != 0)
        throw writeFailure(path, path + ": cannot set the file size: " + errorText());
    if (flushing == Flush::Now) flush(f.fd, path);
}

void flushFiles(const std::vector<std::string>& paths, const std::string& folder) {
    std::vector<std::optional<StorageError>> failures(paths.size());
    auto flushOne = [&](std::size_t i) {
        try {
            Fd f{openFolderFile(paths[i], O_WRONLY)};
            flush(f.fd, paths[i]);
        } catch (const StorageError& e) {
            failures[i] = e;
        }
    };
    std::optional<StorageError> folderFailure;
    std::vector<std::thread> others;
    if (!folder.empty())
        others.emplace_back([&] {
            try {
                syncFolder(folder);
            } catch (const StorageError& e) {
                folderFailure = e;
            }
        });
    for (std::size_t i = 1; i < paths.size(); ++i) others.emplace_back(flushOne, i);
    if (!paths.empty()) flushOne(0);
    for (std::thread& t : others) t.join();
    for (const std::optional<StorageError>& failure : failures)
        if (failure) throw *failure;
    if (folderFailure) throw *folderFailure;
}

FileView::FileView(const std::string& path) : path_(path) {
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat file {};
    if (f.fd >= 0 && ::fstat(f.fd, &file) == 0 && S_ISREG(file.st_mode)) {
        size_ = static_cast<std::size_t>(file.st_size);
        if (size_ == 0) return;
        void* pages = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, f.fd, 0);
        if (pages != MAP_FAILED) {
            data_ = static_cast<const char*>(pages);
            try {
                startStretches();
            } catch (...) {
                ::munmap(pages, size_);
                throw;
            }
            return;
        }
    }
    // Not a plain file, or one its file system does not map: read as any file is, which also
    // says what is wrong with it.
    copy_ = readWhole(path);
    data_ = copy_.data();
    size_ = copy_.size();
}

void FileView::fill(std::size_t from, std::size_t length) const {
#ifdef MADV_POPULATE_READ
    // A kernel without it (EINVAL) brings the pages in as they are touched.
    if (::madvise(const_cast<char*>(data_) + from, length, MADV_POPULATE_READ) != 0 && errno != EINVAL) {
        const int error = errno == EFAULT ? EIO : errno;  // EFAULT: a page past a shortened end, or unreadable
        throw readFailure(path_, path_ + ": read error: " + std::strerror(error));
    }
#else
    static_cast<void>(from);
    static_cast<void>(length);
#endif
}

void FileView::release(std::size_t from, std::size_t length) const {
    ::madvise(const_cast<char*>(data_) + from, length, MADV_DONTNEED);  // read again from the system's cache
}

FileView::~FileView() {
    if (stretched_) ::munmap(const_cast<char*>(data_), size_);
}

SequentialWriter::SequentialWriter(const std::string& path) : path_(path) {
    handle_ = openFolderFile(path, O_WRONLY | O_CREAT | O_TRUNC);
}

SequentialWriter::~SequentialWriter() { close(); }

// Setting handle_ to -1 makes a second call harmless, so the destructor can run after finish().
void SequentialWriter::close() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = -1;
}

void SequentialWriter::write(std::string_view bytes) {
    // written_ is both the count so far and the offset of the next write, so wrote() may move it
    // only after writeAll has succeeded.
    writeAll(static_cast<int>(handle_), bytes.data(), bytes.size(), written_, path_);
    wrote(bytes.size());
}

void SequentialWriter::copy(SequentialReader& from, std::uint64_t offset, std::uint64_t size) {
#ifdef __linux__
    auto in = static_cast<off_t>(offset);
    auto out = static_cast<off_t>(written_);
    while (size > 0) {
        const ssize_t n = ::copy_file_range(fileno(from.file()), &in, static_cast<int>(handle_), &out,
                                            static_cast<std::size_t>(size), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) break;
        if (n < 0) throw writeFailure(path_, path_ + ": write failed: " + errorText());
        if (n == 0) throw changedWhileRead(path_);
        wrote(static_cast<std::uint64_t>(n));
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::uint64_t>(n);
    }
#endif
    if (size > 0) copyThroughMemory(from, offset, size);  // a file system that copies nothing itself
}

void SequentialWriter::wrote(std::uint64_t size) {
    written_ += size;
#ifdef SYNC_FILE_RANGE_WRITE
    // The disk writes while the rest is prepared; finish() then waits only for the tail.
    constexpr std::uint64_t kStretch = 8u << 20;
    // With writes of 3 MiB the third brings 9 MiB, over the 8 MiB stretch, so bytes 0 to 9 MiB are
    // started; the next request comes at 18 MiB. The call promises nothing about durability, so
    // the flush in finish() is still needed.
    if (written_ - writingOut_ >= kStretch) {
        ::sync_file_range(static_cast<int>(handle_), static_cast<off_t>(writingOut_),
                          static_cast<off_t>(written_ - writingOut_), SYNC_FILE_RANGE_WRITE);  // advice only
        writingOut_ = written_;
    }
#endif
}

void SequentialWriter::finish() {
    flush(static_cast<int>(handle_), path_);
    const int fd = static_cast<int>(handle_);
    handle_ = -1;
    if (::close(fd) != 0) throw writeFailure(path_, path_ + ": write failed: " + errorText());
}

void syncFolder(const std::string& folder) {
    // The names made, replaced or removed in the folder are on the disk only once it is flushed.
    // A file system that has no flush of a folder at all (EINVAL) keeps them by itself.
    Fd f{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (f.fd < 0 || (::fsync(f.fd) != 0 && errno != EINVAL))
        throw writeFailure(folder, folder + ": flush to disk failed: " + errorText());
}

}  // namespace zarnic::storage::fileio
