// Whole-file and region I/O of the engine. Every write is flushed to the disk before it
// returns, so the crash story of Journal.h holds - except a write asked to flush later,
// whose caller flushes it with flushFiles() before anything depends on it (a commit writes
// all its tables, then flushes them together). Every failure throws, naming the file and
// what the system said ("No space left on device", "read error: Input/output error").
//
// A scan reads a file front to back through a SequentialReader, never holding all of it; a
// SequentialWriter writes a new file front to back and flushes it once, at finish(), having
// asked the system to start writing it out long before, so that the flush waits only for
// the last stretch.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "StorageError.h"

namespace zarnic::storage {

struct FileRegion {
    std::uint64_t offset = 0;
    std::string bytes;
};

// Paths are UTF-8 text throughout the program, and reach the file system through these two:
// Windows would read a narrow path in the ANSI code page, which has no ș or ț.
std::filesystem::path fsPath(const std::string& utf8);
std::string utf8Path(const std::filesystem::path& path);

namespace fileio {
// The failures of the file calls as the clerk reads them; detail is the technical line (the
// path and what the system said).
StorageError readFailure(const std::string& path, const std::string& detail);
StorageError writeFailure(const std::string& path, const std::string& detail);
StorageError changedWhileRead(const std::string& path);
// A name of the folder that is no plain file of it (a link, a device, a file of another disk).
StorageError notAFolderFile(const std::string& path, const std::string& detail);

std::string readWhole(const std::string& path);  // throws when the file cannot be read
std::string readRegion(const std::string& path, std::uint64_t offset, std::size_t size);  // exactly size bytes
std::string readPrefix(const std::string& path, std::size_t size);  // up to size bytes, fewer at the end
enum class Flush { Now, Later };
void writeRegions(const std::string& path, const std::vector<FileRegion>& regions, std::int64_t truncateTo, bool create,
                  Flush flush = Flush::Now);
// Flushes the files to the disk at once (each on a thread of its own where that lets the
// file system join the flushes into one), with the entries of `folder` too when one is named
// (files just created there), then returns or throws naming the first failure.
void flushFiles(const std::vector<std::string>& paths, const std::string& folder = {});
void writeWhole(const std::string& path, const std::string& bytes);  // a new file
void syncFolder(const std::string& folder);
void renameFile(const std::string& from, const std::string& to);  // atomic; flush the folder with syncFolder
#ifndef _WIN32
// Opens a file of a folder for writing (flags as open's) as the folder's own: never through a
// symbolic link, and only a regular file on the folder's device. Another account with write
// access to a shared folder could otherwise plant a link that leads to a file of ours.
// Throws naming the file when it is not such a file.
int openFolderFile(const std::string& path, int flags);
#endif
// Whether a file may be replaced (by renameFile) while this process still has it open.
#ifdef _WIN32
inline constexpr bool kOpenFileMayBeReplaced = false;
#else
inline constexpr bool kOpenFileMayBeReplaced = true;
#endif

// A whole file lent for reading at the lowest cost the system offers, a stretch at a time as
// stretches are first asked for (bringIn), so that a statement that reads a few records of a
// large table pays for those alone, and a stretch that cannot be read fails there, as a read
// would, and not later as a fault. On POSIX: the file's own pages, mapped read-only and brought
// in. On Windows: read into memory set aside for the whole file, since Windows refuses to
// shorten a file that any program maps, and a commit or a rollback of another program must be
// able to (see FileIoWindows.cpp). Either shows the file as it is when the stretch comes in, and
// a mapping faults (SIGBUS) on any page a shorter file no longer has: its holder touches it only
// while the folder lock keeps every writer out, having checked since taking the lock that the
// file still has the size and time it was first read with (CachedTable.h tells the whole story).
class FileView {
public:
    explicit FileView(const std::string& path);  // throws when the file cannot be read
    ~FileView();
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;

    // Every byte of the file; read only those brought in (the first and the last stretch are).
    std::string_view bytes() const { return {data_, size_}; }
    // Brings the pages of bytes [offset, offset + size) in; throws as a read of them would.
    // Safe to call from several threads at once.
    void bringIn(std::size_t offset, std::size_t size) const;
    // Runs read with bytes [offset, offset + size) brought in, then lets the pages it had to bring
    // in go out of this process's memory (the system's cache of the file keeps them): a pass over
    // a whole table, to build an index, leaves resident only what statements read themselves.
    // Not while another thread reads the same bytes.
    void passOver(std::size_t offset, std::size_t size, const std::function<void()>& read) const;

private:
    static constexpr std::size_t kStretch = 256 * 1024;  // a multiple of every page size
    // The system's halves: bring bytes [from, from + length) in, a run of whole stretches (the
    // last may end with the file); let them go again.
    void fill(std::size_t from, std::size_t length) const;
    void release(std::size_t from, std::size_t length) const;
    // Once data_ holds room for the whole file: the stretches start out, but the first and last.
    void startStretches();

    std::string path_;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    bool stretched_ = false;  // the stretches come in as asked for (else: all of it is in copy_)
    std::unique_ptr<std::atomic<bool>[]> present_;  // by stretch, while stretched_
    std::string copy_;
};

class SequentialReader {
public:
    explicit SequentialReader(const std::string& path);  // throws when the file cannot be opened
    ~SequentialReader();
    SequentialReader(const SequentialReader&) = delete;
    SequentialReader& operator=(const SequentialReader&) = delete;

    std::uint64_t size() const { return size_; }
    std::FILE* file() const { return file_; }
    void seek(std::uint64_t offset);
    // Up to size bytes from the current position; fewer only where the file ends.
    std::size_t read(char* into, std::size_t size);

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
};

class SequentialWriter {
public:
    explicit SequentialWriter(const std::string& path);  // a new file, replacing one of that name
    ~SequentialWriter();  // closes without flushing: a writer not finished wrote nothing to rely on
    SequentialWriter(const SequentialWriter&) = delete;
    SequentialWriter& operator=(const SequentialWriter&) = delete;

    void write(std::string_view bytes);
    // Appends size bytes of from, taken at offset, copied by the system where it can (no
    // pass through this process's memory); leaves from's position anywhere.
    void copy(SequentialReader& from, std::uint64_t offset, std::uint64_t size);
    // Flushes the file to the disk and closes it; throws when any of it did not get there.
    void finish();

private:
    void close();
    void wrote(std::uint64_t size);
    void copyThroughMemory(SequentialReader& from, std::uint64_t offset, std::uint64_t size);
    std::string path_;
    std::intptr_t handle_ = -1;
    std::uint64_t written_ = 0;
    std::uint64_t writingOut_ = 0;  // bytes the system was asked to start writing out
};
}  // namespace fileio

}  // namespace zarnic::storage
