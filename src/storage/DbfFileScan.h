// DbfFileScan: the records of a table file read front to back in blocks, never the whole
// table in memory - for work that needs one look at each record and nothing else: which
// rows are deleted, the largest number of a column, the live rows copied by pack.
//
// It only reads. The caller holds the folder lock that keeps the file still meanwhile; the
// records it sees are the ones DbfTable::load would hold (the header's count, fewer when the
// file ends early), and warnings() says what load() would say about the file's structure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "DbfTable.h"

namespace zarnic::storage {

class DbfFileScan {
public:
    // Reads and checks the header; throws StorageError naming the file when it is damaged.
    explicit DbfFileScan(const std::string& path);

    const std::string& path() const { return path_; }
    const DbfTable& header() const { return header_; }
    std::size_t rowCount() const { return rows_; }
    std::uint64_t fileSize() const { return fileSize_; }
    // What is wrong with the header, the record count or the bytes after the records.
    const std::vector<std::string>& warnings() const { return warnings_; }

    // Calls block with consecutive runs of whole records, back to back, from the first; the
    // run starts at row firstRow. Stops early when block returns false.
    void forEachBlock(const std::function<bool(std::string_view records, std::size_t firstRow)>& block) const;

private:
    std::string path_;
    DbfTable header_;
    std::uint64_t fileSize_ = 0;
    std::size_t rows_ = 0;
    std::vector<std::string> warnings_;
};

// The fields of the named columns, each of type N or F; throws naming the first that is
// missing or holds no numbers.
std::vector<DbfField> numberFields(const DbfTable& table, const std::vector<std::string>& names);

// The largest number of each of columns (fields of a table) over the live rows among
// records (whole records, back to back), folded into largest (Null where none yet); a
// blank or unreadable cell holds no number, as it reads as NULL.
void foldLargestNumbers(std::string_view records, int recordLength, const std::vector<DbfField>& columns,
                        std::vector<Value>& largest);

}  // namespace zarnic::storage
