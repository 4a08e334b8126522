// CachedTable: one registered table of a connection - its file, its in-memory image and
// the changes of the running operation.
//
// The image is trusted only while the file's change stamp, size and time are the ones it
// was read with (checked once per lock acquisition by the connection, before any statement
// of that acquisition touches the image). A loaded image reads the file where it lies
// (DbfTable.h, fileio::FileView): on POSIX its pages are mapped, and a mapping faults on any
// page a shortened file no longer has. That is why it is touched only under the folder lock
// and after that check: a writer of ours changes the file only under the exclusive lock, which
// no statement of ours holds while another program has it, and the size it left is seen
// before the mapping is read again; the image of a file that changed is dropped unread. The
// first change of an operation makes the image a copy of its own, so the file is never written
// under a mapping of this table. Hash indexes are built per column by the first lookup on it.
//
// Inside a writing operation every change goes to the image alone; the original bytes of each
// record the operation overwrites are kept, together with the original header and record
// count, so that commit can journal them before it writes. An operation that fails drops the
// image: the next statement reads the untouched file again. A table whose file is damaged (see
// DbfTable::problems) is read as well as it can be (a cell that cannot be read is NULL) and
// never changed: its first change checks every cell and throws, before anything is touched.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DbfTable.h"
#include "HashIndex.h"
#include "Journal.h"

namespace zarnic::storage {

struct FileSignature {
    std::int64_t size = -1;  // -1: no file
    std::int64_t modified = 0;
    bool operator==(const FileSignature&) const = default;
    static FileSignature of(const std::string& path);
};

// The error of a table whose file is not there (any more).
StorageError missingTableError(const std::string& path, const std::string& detail);

class CachedTable {
public:
    CachedTable(std::string name, std::string path, std::string stampKey);
    CachedTable(const CachedTable&) = delete;
    CachedTable& operator=(const CachedTable&) = delete;

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    const std::string& stampKey() const { return stampKey_; }

    bool loaded() const { return image_.has_value(); }
    const DbfTable& image() const { return *image_; }
    // Reads the file when the cached image is not the one on disk.
    void refresh(std::uint64_t stamp);
    // Whether the image is loaded and still the one on disk (with this operation's changes).
    bool current(std::uint64_t stamp) const;
    // A table that exists only in this operation so far (CREATE TABLE inside it).
    void adoptNew(DbfTable table);
    // The whole image replaced (ALTER TABLE); the file is rewritten at commit.
    void replaceImage(DbfTable table);

    // Throws, naming the table and its damage, when the file is damaged.
    void requireSound();

    std::size_t insert(const std::vector<Value>& values);
    // Cells marked in kept keep their bytes whatever values holds for them.
    void update(std::size_t row, const std::vector<Value>& values, const std::vector<bool>& kept = {});
    void erase(std::size_t row);

    bool dirty() const { return changed_; }
    JournalEntry journalEntry() const;
    // Writes the changes into the file, unflushed: the commit flushes every table together.
    void writeChanges(int year, int month, int day);
    void committed(std::uint64_t stamp);
    void discard();

    std::uint64_t stamp() const { return stamp_; }
    std::uint64_t validatedEpoch = 0;

    // Index of one column, built on first use over the current image.
    const HashIndex& index(int column);
    // Rows an equality on the column is expected to match: counted by its index when one is
    // built, else estimated from a sample once per image.
    double expectedMatches(int column);

private:
    void beginChange();
    void keepOriginal(std::size_t row);
    void noteRowInIndexes(std::size_t row, const std::vector<bool>& kept = {});

    std::string name_;
    std::string path_;
    std::string stampKey_;
    std::optional<DbfTable> image_;
    FileSignature signature_;
    std::uint64_t stamp_ = 0;
    std::vector<std::unique_ptr<HashIndex>> indexes_;
    std::map<int, double> sampledMatches_;  // goes with the image, as the indexes do
    std::optional<std::vector<std::string>> problems_;  // of the image, once asked

    // The running operation's changes.
    bool changed_ = false;
    bool wholeFile_ = false;  // created or rewritten: written in full at commit
    std::string originalHeader_;
    std::size_t committedRows_ = 0;
    std::map<std::size_t, std::string> originalRecords_;
};

}  // namespace zarnic::storage
