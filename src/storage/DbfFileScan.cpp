/*
 * Reads a table file's records in order, one block in memory at a time, and finds the largest
 * values of chosen number columns. The constructor settles from the header and the file size how
 * many records can be read; forEachBlock then opens the file afresh and hands out that many.
 * numberFields turns column names into field descriptions, and foldLargestNumbers applies these to
 * each block, carrying its running maxima from call to call in the caller's vector.
 */
#include "DbfFileScan.h"

#include "FileIo.h"

namespace zarnic::storage {

namespace {

constexpr std::size_t kBlockBytes = 1u << 20;

double numberOf(const Value& v) { return v.kind == Value::Kind::Integer ? static_cast<double>(v.integer) : v.real; }

// Whether a is larger than b, both numbers, compared as SQL compares them.
bool larger(const Value& a, const Value& b) {
    // Whole numbers are compared as such because a double is exact only up to 2^53: beyond that,
    // two different keys could look equal.
    if (a.kind == Value::Kind::Integer && b.kind == Value::Kind::Integer) return a.integer > b.integer;
    return numberOf(a) > numberOf(b);
}

enum class Cell { Blank, Integer, Other };

// A cell of digits, right-aligned as dBASE writes whole numbers, read without decoding it in
// full: most key cells are such, and a scan reads millions of them. Anything else (a point, a
// sign, a letter, more digits than 18) is Other, left to dbf::decodeNumber.
Cell plainInteger(std::string_view raw, std::int64_t& value) {
    std::size_t at = 0;
    while (at < raw.size() && raw[at] == ' ') ++at;
    if (at == raw.size()) return Cell::Blank;
    // Eighteen digits stay below 10^18, well within int64, so the loop below cannot overflow.
    // Leading zeros count towards the limit.
    if (raw.size() - at > 18) return Cell::Other;
    std::int64_t n = 0;
    for (; at < raw.size(); ++at) {
        const char c = raw[at];
        if (c < '0' || c > '9') return Cell::Other;
        n = n * 10 + (c - '0');
    }
    value = n;
    return Cell::Integer;
}

}  // namespace

DbfFileScan::DbfFileScan(const std::string& path) : path_(path), header_(DbfTable::readHeader(path)) {
    fileio::SequentialReader in(path);
    fileSize_ = in.size();
    warnings_ = header_.warnings();
    const auto headerLength = static_cast<std::uint64_t>(header_.headerLength());
    // A file shorter than its header gives 0 here; the unsigned subtraction would otherwise wrap
    // to a huge size.
    const std::size_t body = fileSize_ > headerLength ? static_cast<std::size_t>(fileSize_ - headerLength) : 0;
    rows_ = DbfTable::recordsHeld(
        static_cast<std::uint32_t>(header_.rowCount()), body, header_.recordLength(),
        [&](std::size_t at) {
            char byte = 0;
            in.seek(headerLength + at);
            if (in.read(&byte, 1) != 1) throw fileio::changedWhileRead(path);
            return byte;
        },
        warnings_);
}

void DbfFileScan::forEachBlock(const std::function<bool(std::string_view, std::size_t)>& block) const {
    const auto recordLength = static_cast<std::size_t>(header_.recordLength());
    // Blocks hold whole records, so no cell is split between two calls: records of 300 bytes go
    // 3495 to a block. A record longer than kBlockBytes gets a block to itself.
    const std::size_t perBlock = std::max<std::size_t>(1, kBlockBytes / recordLength);
    fileio::SequentialReader in(path_);
    in.seek(static_cast<std::uint64_t>(header_.headerLength()));
    std::string buffer(perBlock * recordLength, '\0');
    for (std::size_t row = 0; row < rows_;) {
        const std::size_t count = std::min(perBlock, rows_ - row);
        const std::size_t wanted = count * recordLength;
        if (in.read(buffer.data(), wanted) != wanted) throw fileio::changedWhileRead(path_);
        // The view points into the buffer that the next round overwrites, so the callback must
        // copy what it keeps. Returning false ends the scan early.
        if (!block(std::string_view(buffer.data(), wanted), row)) return;
        row += count;
    }
}

std::vector<DbfField> numberFields(const DbfTable& table, const std::vector<std::string>& names) {
    std::vector<DbfField> fields;
    for (const std::string& name : names) {
        const int at = table.fieldIndex(name);
        const auto notAsExpected = [&](const std::string& detail) {
            return StorageError("Tabela " + fileInFolder(table.label()) + " nu are campul numeric " + name +
                                    ", pe care programul il cere, deci nu este o tabela a programului sau a fost "
                                    "stricata. Restaurati o salvare a bazei de date (Salvare / Incarcare baza de date).",
                                detail);
        };
        if (at < 0) throw notAsExpected("no such column: " + name + " in " + table.label());
        const DbfField& field = table.fields()[static_cast<std::size_t>(at)];
        if (field.type != 'N' && field.type != 'F') throw notAsExpected("column " + name + " of " + table.label() + " holds no numbers");
        fields.push_back(field);
    }
    return fields;
}

void foldLargestNumbers(std::string_view records, int recordLength, const std::vector<DbfField>& columns,
                        std::vector<Value>& largest) {
    // Maxima from earlier blocks survive this, so a scan must pass the same vector and the same
    // column order throughout.
    largest.resize(columns.size());
    const auto length = static_cast<std::size_t>(recordLength);
    for (std::size_t at = 0; at + length <= records.size(); at += length) {
        if (records[at] == DbfTable::kDeletedFlag) continue;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const DbfField& f = columns[c];
            // The extra 1 steps over the deletion flag that opens each record.
            const std::string_view raw = records.substr(at + 1 + static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length));
            Value& best = largest[c];
            std::int64_t whole = 0;
            const Cell cell = f.decimals == 0 ? plainInteger(raw, whole) : Cell::Other;
            if (cell == Cell::Blank) continue;
            if (cell == Cell::Integer && best.kind == Value::Kind::Integer) {
                if (whole > best.integer) best.integer = whole;
                continue;
            }
            // Reached by the first whole number of a column and by cells needing full decoding.
            // With "12", "7", "-3", 12 is stored here, 7 loses in the short path above, and -3 is
            // decoded and loses below.
            const Value v = cell == Cell::Integer ? Value::of(whole) : dbf::decodeNumber(raw, f.decimals);
            if (!v.isNull() && (best.isNull() || larger(v, best))) best = v;
        }
    }
}

}  // namespace zarnic::storage
