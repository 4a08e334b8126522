// DbfTable: one dBASE table file held in memory, decoded and encoded field by field.
//
// A table is its header, exactly as read (so that an update keeps the file's own layout, dBASE
// III/IV/5 with 32-byte field descriptors or dBASE 7 with 48-byte ones), and its records,
// without the 0x1A end mark or trailing bytes. The header is always a copy of the table's own.
// A loaded table reads its records where the file lies (fileio::FileView: a stretch of the file
// at a time, as first needed), and a statement that reads a few rows of a large table pays for
// those rows alone; a record changed or added here lives in an overlay of the table's own, one
// string per record, so that a change pays for the records it changes, never for a copy of the
// whole file. Whoever holds a loaded table touches it only while the file is still the one it
// was loaded from, or the one its owner wrote from it (CachedTable.h). Nothing here writes to
// the disk; it reads the file at load() and as stretches are brought in. Writing a changed table
// back, atomically, is the engine's business.
//
// Record layout: one flag byte (' ' live, '*' deleted) then the fields in order. Numbers
// are right-aligned ASCII with their decimals, dates are yyyymmdd, text is blank-padded
// in the table's code page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CodePage.h"
#include "FileIo.h"
#include "Value.h"

namespace zarnic::storage {

struct DbfField {
    std::string name;  // as stored, in capitals
    char type = 'C';   // C, N, F, D, L, or a type we carry as raw bytes
    int length = 0;
    int decimals = 0;
    int offset = 0;  // within the record, after the deletion flag

    // The SQL declaration of the column: CHAR(n), DECIMAL(w,d) or DATE.
    std::string sqlType() const;
    // Parses a declaration such as "CHAR(16)", "DECIMAL(10,2)" or "DATE"; throws on others.
    static DbfField fromSql(const std::string& name, const std::string& declaration);
};

enum class DbfLayout { DBase3, DBase7 };

// The error that refuses to change a damaged table: the file, its first problems, what to do.
StorageError damagedTableError(const std::string& path, const std::vector<std::string>& problems);

class DbfTable {
public:
    static constexpr std::uint8_t kDBase3Version = 0x03;

    // Reads and checks a file; throws StorageError naming it when it is damaged.
    static DbfTable load(const std::string& path);
    // Same checks on bytes already in memory; label names them in errors.
    static DbfTable parse(std::string fileImage, const std::string& label);
    // A table file's header alone, checked as load() checks it: fields, lengths, layout and
    // the header's warnings; rowCount() is the count the header declares, unchecked.
    static DbfTable readHeader(const std::string& path);
    // The fields of a table file, from its header alone.
    static std::vector<DbfField> readFields(const std::string& path);
    // The records a file holds after its header of bodySize bytes, as load() counts them: the
    // header's count, fewer when the file ends early. byteAt(offset) reads one byte of that
    // body; what is wrong with the count or the bytes after the records goes to warnings.
    template <typename ByteAt>
    static std::size_t recordsHeld(std::uint32_t declared, std::size_t bodySize, int recordLength, ByteAt byteAt,
                                   std::vector<std::string>& warnings);
    // A new, empty dBASE III+ table in Windows-1250.
    static DbfTable create(const std::vector<DbfField>& fields, const std::string& label);

    const std::string& label() const { return label_; }
    DbfLayout layout() const { return layout_; }
    std::uint8_t version() const { return static_cast<std::uint8_t>(header_[0]); }
    const CodePage& codePage() const { return *codePage_; }
    const std::vector<DbfField>& fields() const { return fields_; }
    int fieldIndex(std::string_view name) const;  // -1 when absent; any letter case
    int headerLength() const { return headerLength_; }
    int recordLength() const { return recordLength_; }
    std::size_t rowCount() const { return rowCount_; }
    // Damage that was survived while reading (a record count that disagrees with the file,
    // a numeric field without room for its decimals, ...).
    const std::vector<std::string>& warnings() const { return warnings_; }

    static constexpr char kLiveFlag = ' ';
    static constexpr char kDeletedFlag = '*';
    static constexpr char kEndOfFile = 0x1A;
    bool isDeleted(std::size_t row) const { return record(row)[0] == kDeletedFlag; }
    std::string_view record(std::size_t row) const {
        if (row >= fileRows_) return std::string_view(added_).substr((row - fileRows_) * recordLength_, recordLength_);
        if (!replaced_.empty() && isReplaced_[row]) return replaced_.find(row)->second;
        return file_.view().substr(headerLength_ + row * recordLength_, recordLength_);
    }
    // Brings the records of rows [first, end) in from the file (FileView::bringIn): a reader
    // that must fail as a read fails, not as a fault, asks for the rows before it reads them.
    // Throws as a read of the file would.
    void bringIn(std::size_t first, std::size_t end) const;
    // Runs read with the records of rows [first, end) brought in, letting those it brought in go
    // afterwards (FileView::passOver).
    void passOverRows(std::size_t first, std::size_t end, const std::function<void()>& read) const;
    // Calls each(records, firstRow) with every record in order, in runs of records that lie
    // back to back; brings them all in first.
    template <typename Each>
    void forEachRun(Each&& each) const;
    std::string_view rawField(std::size_t row, int column) const {
        const DbfField& f = fields_[column];
        return record(row).substr(1 + f.offset, f.length);
    }
    Value value(std::size_t row, int column) const;

    // Encoded record for the given values (one per field), or throws when a value does
    // not fit its field. With previous (the record it replaces), every cell whose value is
    // the one previous holds keeps previous's bytes, as does every cell marked in kept (its
    // value is then not looked at); a changed value for a field type we only carry is refused.
    std::string encodeRecord(const std::vector<Value>& values, std::string_view previous = {},
                             const std::vector<bool>& kept = {}) const;
    std::size_t appendRecord(std::string_view encoded);
    void replaceRecord(std::size_t row, std::string_view encoded);
    void setDeleted(std::size_t row, bool deleted);
    // Writes the given date (the last update) into the header; the record count there is
    // kept current by every append.
    void stampHeader(int year, int month, int day);

    // The header as it reads for a copy of the table holding `rows` records, last updated on
    // the given day: what a copy written record by record starts with.
    std::string headerFor(std::size_t rows, int year, int month, int day) const;
    // A copy with one more field at the end; every row gets it blank.
    DbfTable withAddedField(const DbfField& field) const;

    // The file image as it is to be written: header, records, 0x1A.
    std::string fileImage() const;
    std::string_view header() const { return header_; }
    std::size_t recordOffset(std::size_t row) const { return headerLength_ + row * recordLength_; }

    // Problems a careful reader would report about the stored values (bad numbers, bad
    // dates, unknown deletion flags); empty for a sound table.
    std::vector<std::string> valueProblems() const;
    // The same for one record alone.
    std::vector<std::string> recordProblems(std::size_t row) const;
    // What is wrong with the header and the layout, found without reading the records: the
    // warnings, and the deletion flags of the first and the last record (a header length that
    // is off shifts every record, which shows there).
    std::vector<std::string> layoutProblems() const;
    // Everything wrong with the table: the warnings, then the value problems. A table with
    // any is damaged: it is read as well as it can be. No statement writes a table with
    // warnings, nor a record with value problems (a write would change bytes that could not be
    // read; see CachedTable.h). Pack, which copies records byte for byte, needs only the
    // warnings and the deletion flags to be sound (see Database.h).
    std::vector<std::string> problems() const;

private:
    // The bytes the table was loaded or made from: lent by a FileView, or a string of the
    // table's own. A copy of a table is always one of its own.
    class Bytes {
    public:
        Bytes() = default;
        explicit Bytes(std::string owned) : owned_(std::move(owned)), view_(owned_) {}
        explicit Bytes(std::unique_ptr<fileio::FileView> file) : file_(std::move(file)), view_(file_->bytes()) {}
        Bytes(const Bytes& other) : owned_(other.whole()), view_(owned_) {}
        Bytes(Bytes&& other) noexcept
            : file_(std::move(other.file_)), owned_(std::move(other.owned_)), view_(file_ ? other.view_ : owned_) {}
        Bytes& operator=(Bytes other) noexcept {
            file_ = std::move(other.file_);
            owned_ = std::move(other.owned_);
            view_ = file_ ? other.view_ : std::string_view(owned_);
            return *this;
        }

        std::string_view view() const { return view_; }
        // The whole view, brought in.
        std::string_view whole() const {
            if (file_) file_->bringIn(0, view_.size());
            return view_;
        }
        void bringIn(std::size_t offset, std::size_t size) const {
            if (file_) file_->bringIn(offset, size);
        }
        void passOver(std::size_t offset, std::size_t size, const std::function<void()>& read) const {
            if (file_) file_->passOver(offset, size, read);
            else read();
        }

    private:
        std::unique_ptr<fileio::FileView> file_;
        std::string owned_;
        std::string_view view_;
    };

    DbfTable() = default;
    void parseImage(bool headerOnly = false);
    Value cellValue(const DbfField& field, std::string_view raw) const;

    // The overlay's record of a row of the file, made from the file's record at first.
    std::string& ownRecord(std::size_t row);
    // The number and date fields: the only cells that can be unreadable.
    std::vector<const DbfField*> checkedFields() const;
    // Adds to problems (the first 20 in all) what is unreadable in one record of the given row.
    void noteRecordProblems(std::string_view record, std::size_t row, const std::vector<const DbfField*>& checked,
                            std::vector<std::string>& problems) const;

    std::string label_;
    Bytes file_;
    std::string header_;
    std::size_t fileRows_ = 0;  // the records of file_; those after them are in added_
    std::string added_;
    std::unordered_map<std::size_t, std::string> replaced_;  // rows of file_ changed here
    std::vector<bool> isReplaced_;  // by row of file_, once replaced_ has any
    DbfLayout layout_ = DbfLayout::DBase3;
    const CodePage* codePage_ = &CodePage::windows1250();
    std::vector<DbfField> fields_;
    int headerLength_ = 0;
    int recordLength_ = 0;
    std::size_t rowCount_ = 0;
    std::vector<std::string> warnings_;
};

template <typename Each>
void DbfTable::forEachRun(Each&& each) const {
    bringIn(0, fileRows_);
    std::size_t row = 0;
    const auto fileRun = [&](std::size_t end) {
        if (end > row) each(file_.view().substr(headerLength_ + row * recordLength_, (end - row) * recordLength_), row);
        row = end;
    };
    if (!replaced_.empty()) {
        for (std::size_t r = 0; r < fileRows_; ++r) {
            if (!isReplaced_[r]) continue;
            fileRun(r);
            each(record(r), r);
            ++row;
        }
    }
    fileRun(fileRows_);
    if (!added_.empty()) each(std::string_view(added_), fileRows_);
}

template <typename ByteAt>
std::size_t DbfTable::recordsHeld(std::uint32_t declared, std::size_t bodySize, int recordLength, ByteAt byteAt,
                                  std::vector<std::string>& warnings) {
    const std::size_t available = bodySize / static_cast<std::size_t>(recordLength);
    const std::string counts = "header counts " + std::to_string(declared) + " rows, the file holds ";
    std::size_t rows = declared;
    if (available < declared) {
        warnings.push_back(counts + std::to_string(available));
        rows = available;
    }
    const std::size_t end = rows * static_cast<std::size_t>(recordLength);
    const std::size_t trailing = bodySize - end;
    if (available > rows && byteAt(end) != kEndOfFile)
        warnings.push_back(counts + std::to_string(available));
    else if (trailing > 1 || (trailing == 1 && byteAt(end) != kEndOfFile))
        warnings.push_back(std::to_string(trailing) + " bytes after the last record");
    return rows;
}

// Field decoding shared with the SQL module, which reads straight from record bytes.
namespace dbf {
std::string_view trimRight(std::string_view s);
// Number of an N/F field: Integer when it has no decimal part, else Real; Null when blank
// or unreadable (ok is false for unreadable: anything but plain decimal notation).
Value decodeNumber(std::string_view raw, int decimals, bool* ok = nullptr);
// "YYYY-MM-DD" from yyyymmdd; empty when blank; ok is false for a malformed date.
std::string decodeDate(std::string_view raw, bool* ok = nullptr);
// yyyymmdd for ISO text; throws when it is not a valid date.
std::string encodeDate(const std::string& iso);
}  // namespace dbf

}  // namespace zarnic::storage
