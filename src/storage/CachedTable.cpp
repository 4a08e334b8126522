/*
 * Holds one table file as an in-memory image, reloading it when the caller's stamp or the file's
 * size and time have moved. Row edits are checked, encoded and applied to that image, while
 * beginChange and keepOriginal set aside the bytes they replace. journalEntry then yields the old
 * bytes and writeChanges puts the new ones on disk, in that order, because the journal reads part
 * of its content from the file. A change ends in committed or discard. Hash indexes are made per
 * column on demand and can be kept in a store under a mark that ties them to one state of the
 * file.
 */
#include "CachedTable.h"

#include <filesystem>

#include "FileIo.h"

namespace zarnic::storage {

namespace fs = std::filesystem;

namespace {

// Adds a region, joined to the last one when it follows it directly: the records of an
// operation that touched a run of rows go to the disk, and to the journal, as one write.
void addRegion(std::vector<FileRegion>& regions, std::uint64_t offset, std::string_view bytes) {
    // A region of 50 bytes at offset 100 ends at 150, so bytes for offset 150 are appended to it.
    // Only the last region is compared, so rows must come in ascending order to merge.
    if (!regions.empty() && regions.back().offset + regions.back().bytes.size() == offset)
        regions.back().bytes.append(bytes);
    else
        regions.push_back({offset, std::string(bytes)});
}

}  // namespace

StorageError missingTableError(const std::string& path, const std::string& detail) {
    return StorageError("Tabela " + fileInFolder(path) +
                            " lipseste. Verificati ca ati ales dosarul de date corect sau restaurati o salvare a bazei de "
                            "date (Salvare / Incarcare baza de date).",
                        detail);
}

// A file whose size cannot be read gives the default signature, whose negative size refresh and
// journalEntry take to mean that no file exists.
FileSignature FileSignature::of(const std::string& path) {
    std::error_code ec;
    FileSignature s;
    const auto size = fs::file_size(fsPath(path), ec);
    if (ec) return s;
    s.size = static_cast<std::int64_t>(size);
    s.modified = static_cast<std::int64_t>(fs::last_write_time(fsPath(path), ec).time_since_epoch().count());
    return s;
}

// Stamp 7, size 1200 and time 555 give "7:1200:555"; a move in any of the three makes an index
// kept under the old mark stale.
std::string tableMark(std::uint64_t stamp, const FileSignature& file) {
    return std::to_string(stamp) + ":" + std::to_string(file.size) + ":" + std::to_string(file.modified);
}

CachedTable::CachedTable(std::string name, std::string path, std::string stampKey, const IndexStore& kept)
    : name_(std::move(name)), path_(std::move(path)), stampKey_(std::move(stampKey)), kept_(kept) {}

// An image with uncommitted edits counts as current whatever the stamp or the disk says, since a
// reload would lose them.
bool CachedTable::current(std::uint64_t stamp) const {
    return image_ && (changed_ || (stamp == stamp_ && FileSignature::of(path_) == signature_));
}

// Unlike current, this does not consult changed_: a reload replaces the image together with any
// uncommitted rows in it.
void CachedTable::refresh(std::uint64_t stamp) {
    const FileSignature now = FileSignature::of(path_);
    if (image_ && stamp == stamp_ && now == signature_) return;
    if (now.size < 0) throw missingTableError(path_, path_ + ": the table file is missing");
    dropIndexes();
    problems_.reset();
    // Emptied first, so that a load that throws leaves no image and the next call tries again.
    image_.reset();
    image_ = DbfTable::load(path_);
    // This signature was taken before the load, so a write that happens during it shows up as a
    // difference at the next check.
    signature_ = now;
    stamp_ = stamp;
}

// The empty signature tells journalEntry that there is no earlier content to save, and wholeFile_
// makes writeChanges write everything.
void CachedTable::adoptNew(DbfTable table) {
    discard();
    image_ = std::move(table);
    signature_ = FileSignature{};
    changed_ = true;
    wholeFile_ = true;
    committedRows_ = 0;
}

void CachedTable::replaceImage(DbfTable table) {
    requireSound();  // every record is written again
    // Must precede the swap: it copies the header and row count of the old image.
    beginChange();
    dropIndexes();
    image_ = std::move(table);
    wholeFile_ = true;
}

void CachedTable::requireSound() {
    if (!problems_) problems_ = image_->problems();
    if (!problems_->empty()) throw damagedTableError(path_, *problems_);
}

void CachedTable::requireSoundLayout() {
    const std::vector<std::string> problems = image_->layoutProblems();
    if (!problems.empty()) throw damagedTableError(path_, problems);
}

// Checks only the layout and this row, so damage in other records does not block the edit.
void CachedTable::requireSoundRecord(std::size_t row) {
    requireSoundLayout();
    const std::vector<std::string> problems = image_->recordProblems(row);
    if (!problems.empty()) throw damagedTableError(path_, problems);
}

// Only the first edit records the header and row count. With 10 rows on disk and 2 inserted,
// committedRows_ stays 10, which separates rewritten rows from appended ones.
void CachedTable::beginChange() {
    if (changed_) return;
    requireSoundLayout();
    changed_ = true;
    originalHeader_ = std::string(image_->header());
    committedRows_ = image_->rowCount();
}

// Call before altering the row. try_emplace keeps the first copy, so a second edit cannot replace
// the disk's bytes with edited ones. Appended rows have no original.
void CachedTable::keepOriginal(std::size_t row) {
    if (row < committedRows_ && !wholeFile_) originalRecords_.try_emplace(row, image_->record(row));
}

void CachedTable::noteRowInIndexes(std::size_t row, const std::vector<bool>& kept) {
    for (std::size_t c = 0; c < indexes_.size(); ++c) {
        if (!indexes_[c] || (c < kept.size() && kept[c])) continue;
        if (indexes_[c]->worthRebuilding()) {
            indexes_[c].reset();
            continue;
        }
        indexes_[c]->noteChangedRow(row, HashIndex::keyOf(image_->value(row, static_cast<int>(c))));
        keptMarks_[c].clear();
    }
}

std::size_t CachedTable::insert(const std::vector<Value>& values) {
    requireSoundLayout();  // before the values, so that damage is what a failure reports
    // Encoded before beginChange, so a value that cannot be encoded leaves the table unchanged.
    const std::string record = image_->encodeRecord(values);
    beginChange();
    const std::size_t row = image_->appendRecord(record);
    noteRowInIndexes(row);
    return row;
}

void CachedTable::update(std::size_t row, const std::vector<Value>& values, const std::vector<bool>& kept) {
    requireSoundRecord(row);
    const std::string record = image_->encodeRecord(values, image_->record(row), kept);
    beginChange();
    keepOriginal(row);
    image_->replaceRecord(row, record);
    noteRowInIndexes(row, kept);
}

// The row is only flagged and keeps its place and values, so the indexes are not told.
void CachedTable::erase(std::size_t row) {
    requireSoundRecord(row);
    beginChange();
    keepOriginal(row);
    image_->setDeleted(row, true);
}

JournalEntry CachedTable::journalEntry() const {
    JournalEntry e;
    e.path = path_;
    e.originalSize = signature_.size;
    if (signature_.size < 0) return e;
    if (wholeFile_) {
        e.regions.push_back({0, fileio::readWhole(path_)});
        return e;
    }
    e.regions.push_back({0, originalHeader_});
    for (const auto& [row, bytes] : originalRecords_) addRegion(e.regions, image_->recordOffset(row), bytes);
    // The end mark, and whatever a foreign writer left after the records, is overwritten.
    const std::uint64_t tailAt = image_->recordOffset(committedRows_);
    // With the committed rows ending at 600 and a file of 601 bytes, the one byte left is saved.
    if (static_cast<std::int64_t>(tailAt) < signature_.size) {
        std::string tail = fileio::readRegion(path_, tailAt, static_cast<std::size_t>(signature_.size) - tailAt);
        e.regions.push_back({tailAt, std::move(tail)});
    }
    return e;
}

void CachedTable::writeChanges(int year, int month, int day) {
    image_->stampHeader(year, month, day);
    const std::string endMark(1, '\x1A');
    if (wholeFile_) {
        const std::string bytes = image_->fileImage();
        fileio::writeRegions(path_, {FileRegion{0, bytes}}, static_cast<std::int64_t>(bytes.size()), true,
                             fileio::Flush::Later);
        return;
    }
    std::vector<FileRegion> regions;
    // The first 32 bytes are the fixed part of a DBF header, with the date and record count; the
    // field descriptors after it stay as they are.
    regions.push_back({0, std::string(image_->header().substr(0, 32))});
    for (const auto& entry : originalRecords_)
        addRegion(regions, image_->recordOffset(entry.first), image_->record(entry.first));
    // Written even when no row was added, as the end mark alone. Two new 50-byte rows at offset
    // 600 make a tail of 101 bytes and a file of 701.
    FileRegion tail{image_->recordOffset(committedRows_), {}};
    tail.bytes.reserve((image_->rowCount() - committedRows_) * image_->recordLength() + 1);
    for (std::size_t row = committedRows_; row < image_->rowCount(); ++row) tail.bytes.append(image_->record(row));
    tail.bytes += endMark;
    const auto newSize = static_cast<std::int64_t>(tail.offset + tail.bytes.size());
    regions.push_back(std::move(tail));
    fileio::writeRegions(path_, regions, newSize, false, fileio::Flush::Later);
}

void CachedTable::committed(std::uint64_t stamp) {
    changed_ = false;
    wholeFile_ = false;
    originalRecords_.clear();
    originalHeader_.clear();
    // Read after the write, so that the table's own commit is not taken for a foreign change.
    signature_ = FileSignature::of(path_);
    stamp_ = stamp;
}

// Edits were made in place, so undoing them means dropping the image; the next refresh loads it
// again.
void CachedTable::discard() {
    changed_ = false;
    wholeFile_ = false;
    originalRecords_.clear();
    originalHeader_.clear();
    dropIndexes();
    problems_.reset();
    image_.reset();
    signature_ = FileSignature{};
}

void CachedTable::dropIndexes() {
    indexes_.clear();
    keptMarks_.clear();
    keptRead_.clear();
    sampledMatches_.clear();
}

void CachedTable::makeIndexSlots() {
    if (indexes_.size() < image_->fields().size()) {
        indexes_.resize(image_->fields().size());
        keptMarks_.resize(image_->fields().size());
        keptRead_.resize(image_->fields().size());
    }
}

void CachedTable::readKept(int column) {
    makeIndexSlots();
    // While edits are pending the mark does not describe the image, so the store is not asked.
    if (keptRead_[column] || changed_ || !kept_.keeps()) return;
    keptRead_[column] = true;
    const std::string mark = tableMark(stamp_, signature_);
    IndexStore::Kept kept = kept_.load(path_, mark, *image_, column);
    if (kept.index) {
        indexes_[column] = std::move(kept.index);
        keptMarks_[column] = mark;
    } else if (kept.expectedMatches) {
        sampledMatches_.emplace(column, *kept.expectedMatches);
    }
}

const HashIndex& CachedTable::index(int column) {
    makeIndexSlots();
    if (!indexes_[column]) readKept(column);
    if (!indexes_[column]) {
        indexes_[column] = std::make_unique<HashIndex>(*image_, column);
        keptMarks_[column].clear();
    }
    return *indexes_[column];
}

void CachedTable::keepIndexes() {
    if (changed_ || !image_ || !kept_.keeps()) return;
    const std::string mark = tableMark(stamp_, signature_);
    for (std::size_t c = 0; c < indexes_.size(); ++c) {
        // An index whose rows did not change is kept again all the same when the table's mark
        // moved (a commit that changed other columns).
        if (!indexes_[c] || keptMarks_[c] == mark) continue;
        kept_.save(path_, mark, *image_, static_cast<int>(c), *indexes_[c]);
        keptMarks_[c] = mark;
    }
}

double CachedTable::expectedMatches(int column) {
    // A kept index counts the keys at the cost of reading it, where a sample reads records
    // all over the table; one kept for an earlier state of the table tells about as much.
    readKept(column);
    if (indexes_[column]) return indexes_[column]->expectedMatches();
    // The 0.0 is a placeholder, replaced at once by a sample when no figure was there. The figure
    // then stays until the indexes are dropped, so it is only an estimate after edits.
    const auto [at, added] = sampledMatches_.try_emplace(column, 0.0);
    if (added) at->second = HashIndex::estimateMatches(*image_, column);
    return at->second;
}

}  // namespace zarnic::storage
