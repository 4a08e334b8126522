// CachedTable: one registered table of a connection - its file, its in-memory image and
// the changes of the running operation.
//
// The image is trusted only while the file's change stamp, size and time are the ones it
// was read with (checked once per lock acquisition by the connection, before any statement
// of that acquisition touches the image). A loaded image reads the file where it lies
// (DbfTable.h, fileio::FileView): each stretch of it comes in when a statement first needs it
// (on POSIX from the file's mapped pages, on Windows read then), so it shows the file as it is
// at that moment, and a mapping faults on any page a shortened file no longer has. That is why
// it is touched only under the folder lock and after that check: a writer of ours changes the
// file only under the exclusive lock, which no statement of ours holds while another program
// has it, and the size and time it left are seen before the image is read again; the image of
// a file that changed is dropped unread. Hash indexes are built per column by the first lookup
// on it, or read from an IndexStore that kept one for the file as it is now (its mark: change
// stamp, size and time); keepIndexes() hands the store those not kept under the mark of the
// file the image is yet (IndexStore.h).
//
// A change goes to the image's overlay (the header and the changed and added records, each a
// copy of the image's own), and the unchanged records are still read from the mapping; commit
// then writes the file in place, under that mapping, and keeps the image. That is safe because
// the write never shortens the file: only a table whose header and layout are sound is changed,
// so nothing but the end mark follows its records, and records are only ever added (a deleted
// one keeps its place) - the mapping's every page stays in the file. The header, which commit
// rewrites, is never read from the mapping; the records it rewrites become on disk what the
// overlay already holds, which is what the image reads for them. A failed commit rolls the
// journal back to the file's size at the operation's start, which the mapping does not exceed,
// and drops the image; another connection's mapping of the file is read only after its own
// check sees the new size and time, and so is dropped unread.
//
// Inside a writing operation every change goes to the image alone; the original bytes of each
// record the operation overwrites are kept, together with the original header and record
// count, so that commit can journal them before it writes. An operation that fails drops the
// image: the next statement reads the untouched file again. A table whose file is damaged (see
// DbfTable::problems) is read as well as it can be (a cell that cannot be read is NULL) and is
// never made worse. One whose header or layout is damaged (DbfTable::warnings) is never
// changed: its first change throws, before anything is touched. A record with a cell that
// cannot be read (or an unknown deletion flag) is never changed either: a change of it throws
// before anything of it is touched, having looked at that record alone, so that a change pays
// for the records it changes. The other records of such a table may change and rows may be
// added, which leaves the damaged bytes as they are. A rewrite of the whole file (ALTER TABLE)
// checks every cell first.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DbfTable.h"
#include "HashIndex.h"
#include "IndexStore.h"
#include "Journal.h"

namespace zarnic::storage {

struct FileSignature {
    std::int64_t size = -1;  // -1: no file
    std::int64_t modified = 0;
    bool operator==(const FileSignature&) const = default;
    static FileSignature of(const std::string& path);
};

// A table's mark as text: while it stays the same, so do the table's rows (Database::tableMark).
std::string tableMark(std::uint64_t stamp, const FileSignature& file);

// The error of a table whose file is not there (any more).
StorageError missingTableError(const std::string& path, const std::string& detail);

class CachedTable {
public:
    // kept: where indexes are kept between sessions; it outlives the table.
    CachedTable(std::string name, std::string path, std::string stampKey, const IndexStore& kept);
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

    // Throws, naming the table and its damage, when the file is damaged (every cell looked at).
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

    // Index of one column, built on first use over the current image (or read from the store).
    const HashIndex& index(int column);
    // Gives the store the indexes not kept under the image's mark yet, while the image is the
    // file as last read or committed (no change of a running operation).
    void keepIndexes();
    // Rows an equality on the column is expected to match: counted by its index when one is
    // built, else estimated from a sample once per image.
    double expectedMatches(int column);

private:
    // The checks before a change: the header and the layout, then the cells of the record
    // the change rewrites. Each throws, naming the table and its damage.
    void requireSoundLayout();
    void requireSoundRecord(std::size_t row);
    void beginChange();
    void keepOriginal(std::size_t row);
    void noteRowInIndexes(std::size_t row, const std::vector<bool>& kept = {});
    // What the store keeps for a column, read once per image: its index, when kept for the file
    // the image is, else its count of the rows an equality matches (into sampledMatches_).
    void readKept(int column);
    void makeIndexSlots();  // one per column of the image
    void dropIndexes();

    std::string name_;
    std::string path_;
    std::string stampKey_;
    std::optional<DbfTable> image_;
    FileSignature signature_;
    std::uint64_t stamp_ = 0;
    const IndexStore& kept_;
    std::vector<std::unique_ptr<HashIndex>> indexes_;
    std::vector<std::string> keptMarks_;  // by column, with indexes_: the mark each is kept under, if any
    std::vector<bool> keptRead_;          // by column: the store was asked (readKept)
    std::map<int, double> sampledMatches_;  // goes with the image, as the indexes do; sampled or kept
    std::optional<std::vector<std::string>> problems_;  // of the image, once asked

    // The running operation's changes.
    bool changed_ = false;
    bool wholeFile_ = false;  // created or rewritten: written in full at commit
    std::string originalHeader_;
    std::size_t committedRows_ = 0;
    std::map<std::size_t, std::string> originalRecords_;
};

}  // namespace zarnic::storage
