// HashIndex: equality lookups on one column of a cached table, so that joins stay linear.
//
// Built from a snapshot of the table in one pass: rows are bucketed by the hash of their
// column value into flat arrays (8 bytes a row, 8 to 16 a distinct key), and the distinct
// keys are counted, so that the planner knows how many rows an equality is expected to match
// (what SQLite's sqlite_stat1 tells its own planner; estimateMatches() guesses the same from a
// sample where no index is built yet). Rows changed after the build are kept in a small side
// map until it grows large enough to make a rebuild cheaper. The index may return rows that no
// longer match (a changed value, a hash collision); the caller checks every candidate, so the
// index only has to never miss a match. An index can be written out as bytes and read back
// (IndexStore.h keeps them between sessions).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "DbfTable.h"

namespace zarnic::storage {

class HashIndex {
public:
    HashIndex(const DbfTable& table, int column);
    HashIndex(HashIndex&&) = default;
    HashIndex& operator=(HashIndex&&) = default;
    HashIndex(const HashIndex&) = delete;  // its arrays may be views of its own vectors
    HashIndex& operator=(const HashIndex&) = delete;

    // Hash of a value in the form SQL compares it: integral reals equal integers.
    static std::optional<std::uint64_t> keyOf(const Value& v);

    void noteChangedRow(std::size_t row, std::optional<std::uint64_t> key);
    // Rows whose value may hash to key, in ascending order without repeats.
    void candidates(std::uint64_t key, std::vector<std::uint32_t>& out) const;
    std::size_t distinctKeys() const { return distinct_; }
    // Rows an equality on a value of the column matches on average, as of the build.
    double expectedMatches() const { return distinct_ ? static_cast<double>(rows_.size()) / static_cast<double>(distinct_) : 0.0; }
    // The same, estimated from an even sample of the rows without building the index: what
    // the planner asks of a column it may never look rows up by.
    static double estimateMatches(const DbfTable& table, int column);
    bool worthRebuilding() const { return changed_.size() > 1024 + rows_.size() / 8; }

    // The index as bytes, side map included.
    std::string toBytes() const;
    // An index read back from toBytes() of a table of rowCount rows, its arrays left where the
    // bytes lie when they start on a word (owner, if given, keeps them there as long as the index
    // lives; otherwise the caller does); nullopt when the bytes are not such an index. Only what
    // costs nothing to check is checked: the bytes must come from toBytes() (a kept index is
    // checksummed), and the caller of candidates() drops any row past the table's end.
    static std::optional<HashIndex> fromBytes(std::string_view bytes, std::size_t rowCount,
                                              std::shared_ptr<const void> owner = {});

private:
    HashIndex() = default;
    std::size_t bucketOf(std::uint64_t key) const { return static_cast<std::size_t>(key & mask_); }
    // The bits of a key its bucket does not give: keys that share a bucket are told apart
    // without reading their rows, so a lookup reads the table's records of its own key alone.
    static std::uint32_t tagOf(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }
    static std::size_t bucketsFor(std::size_t keys);
    // Buckets the rows whose key is present by their keys.
    void fill(const std::vector<std::uint64_t>& keys, const std::vector<bool>& present, std::size_t buckets);
    std::size_t countKeys() const;
    // The same rows in fewer buckets (a power of two below the count now).
    void merge(std::size_t buckets);

    std::uint64_t mask_ = 0;
    // Where each bucket's rows start (one more: where the last ends), the rows, and the tag of
    // each: views of the vectors below, or of the bytes an index was read from.
    std::span<const std::uint32_t> bucketStart_;
    std::span<const std::uint32_t> rows_;
    std::span<const std::uint32_t> tags_;
    std::vector<std::uint32_t> ownBuckets_, ownRows_, ownTags_;
    std::shared_ptr<const void> keptBytes_;
    std::unordered_multimap<std::uint64_t, std::uint32_t> changed_;
    std::size_t distinct_ = 0;
};

}  // namespace zarnic::storage
