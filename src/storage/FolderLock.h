// FolderLock: the cross-process locks of one data folder, and its change stamps.
//
// Everything lives in one small file of the folder, "Zarnic.lck", which is created once
// and never removed. Its bytes hold the change stamps; its locks are byte-range locks
// far beyond those bytes (open-file-description locks on Linux, so that two connections
// of one process exclude each other too; LockFileEx on Windows). The operating system
// drops every lock of a process that dies, so a crash never leaves the folder blocked.
//
//  - Folder lock, one byte: shared while a statement reads, exclusive for the whole of a
//    writing operation, from before its first statement until after its journal is gone.
//    A reader therefore never sees half an operation. A gate byte, held while waiting,
//    queues the waiters so that a busy writer cannot starve the rest.
//  - Table-use locks, one byte per table name: shared as long as a connection has the
//    table registered, exclusive only to pack it, which is refused while another
//    connection uses the table.
//  - Change stamps: one random 64-bit stamp per table, rewritten under the exclusive
//    folder lock whenever an operation changes the table. A connection that cached a
//    table trusts its cache only while the stamp (and the file's size and time) are the
//    ones it cached with. Stamps are random rather than counted, so that a stamp file
//    rebuilt after damage can never repeat an old value.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace zarnic::storage {

class Waiting;

class FolderLock {
public:
    enum class Mode { None, Shared, Exclusive };

    explicit FolderLock(std::string folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Waits up to the timeout (a wait of more than a moment is reported, see WaitNotice.h),
    // then throws StorageError naming the folder.
    void lock(Mode mode);
    void unlock() { lock(Mode::None); }
    Mode mode() const { return mode_; }

    // Table-use lock of one table (by its stamp key). Shared waits; exclusive does not.
    void useTable(const std::string& key);
    void releaseTable(const std::string& key);
    bool tryUseTableExclusively(const std::string& key);
    void useTableShared(const std::string& key);  // back from exclusive to shared

    // Stamps as last written; nullopt when the file is unreadable (then no cache is trusted).
    std::optional<std::map<std::string, std::uint64_t>> readStamps() const;
    void writeStamps(const std::map<std::string, std::uint64_t>& stamps);

    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    const std::string& folder() const { return folder_; }

private:
    // The platform halves: one non-blocking lock change of a one-byte range, and the whole
    // lock file's bytes (nullopt when they cannot be read).
    bool tryRange(std::uint64_t offset, Mode mode);
    std::optional<std::string> readLockFile() const;
    void writeLockFile(const std::string& content);
    void waitRange(std::uint64_t offset, Mode mode, Waiting& waiting, const std::string& gaveUp);
    void waitForTable(const std::string& key);

    std::string folder_;
    std::string path_;
    Mode mode_ = Mode::None;
    std::chrono::milliseconds timeout_{30000};
    bool writable_ = false;
#ifdef _WIN32
    void* handle_ = nullptr;
    std::map<std::uint64_t, Mode> held_;  // the lock this handle holds on each range
#else
    int fd_ = -1;
#endif
};

}  // namespace zarnic::storage
