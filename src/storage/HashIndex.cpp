#include "HashIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarnic::storage {

namespace {

std::uint64_t mix(std::uint64_t kind, std::uint64_t x) {
    x ^= kind * 0x9E3779B97F4A7C15ull;
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return x;
}

std::uint64_t textHash(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// The integer a number cell holds when it is written the usual way (blanks, a sign, up to 15
// digits, a point and zeros): read straight from its bytes, as the build reads every row of the
// column. Anything else goes through the full decoding.
std::optional<std::int64_t> plainInteger(std::string_view raw) {
    std::size_t at = 0;
    std::size_t end = raw.size();
    while (at < end && raw[at] == ' ') ++at;
    while (end > at && raw[end - 1] == ' ') --end;
    const bool negative = at < end && raw[at] == '-';
    if (negative) ++at;
    std::int64_t value = 0;
    std::size_t digits = 0;
    for (; at < end && raw[at] >= '0' && raw[at] <= '9'; ++at, ++digits) value = value * 10 + (raw[at] - '0');
    if (digits == 0 || digits > 15) return std::nullopt;  // beyond, a point makes it a double that rounds
    if (at < end && raw[at] == '.') {
        ++at;
        if (at == end) return std::nullopt;
        for (; at < end && raw[at] == '0'; ++at) {
        }
    }
    if (at != end) return std::nullopt;
    return negative ? -value : value;
}

// The key of one cell, as keyOf(table.value(row, column)) gives it.
std::optional<std::uint64_t> cellKey(const DbfTable& table, std::size_t row, int column) {
    const DbfField& field = table.fields()[static_cast<std::size_t>(column)];
    if (field.type == 'N' || field.type == 'F')
        if (const auto integer = plainInteger(table.rawField(row, column))) return mix(1, static_cast<std::uint64_t>(*integer));
    return HashIndex::keyOf(table.value(row, column));
}

}  // namespace

std::optional<std::uint64_t> HashIndex::keyOf(const Value& v) {
    switch (v.kind) {
        case Value::Kind::Null: return std::nullopt;
        case Value::Kind::Integer: return mix(1, static_cast<std::uint64_t>(v.integer));
        case Value::Kind::Real: {
            if (std::nearbyint(v.real) == v.real && std::fabs(v.real) < 9e18)
                return mix(1, static_cast<std::uint64_t>(static_cast<std::int64_t>(v.real)));
            std::uint64_t bits = 0;
            const double d = v.real == 0.0 ? 0.0 : v.real;
            std::memcpy(&bits, &d, sizeof bits);
            return mix(2, bits);
        }
        case Value::Kind::Text: return mix(3, textHash(v.text));
        case Value::Kind::Blob: return mix(4, textHash(v.text));
    }
    return std::nullopt;
}

HashIndex::HashIndex(const DbfTable& table, int column) {
    const std::size_t n = table.rowCount();
    std::size_t buckets = 16;
    while (buckets < 2 * n) buckets <<= 1;
    mask_ = buckets - 1;
    std::vector<std::uint64_t> keys(n);
    std::vector<bool> present(n);
    bucketStart_.assign(buckets + 1, 0);
    for (std::size_t r = 0; r < n; ++r) {
        const auto key = cellKey(table, r, column);
        present[r] = key.has_value();
        if (!key) continue;
        keys[r] = *key;
        ++bucketStart_[bucketOf(*key) + 1];
    }
    for (std::size_t b = 0; b < buckets; ++b) bucketStart_[b + 1] += bucketStart_[b];
    rows_.resize(bucketStart_[buckets]);
    std::vector<std::uint32_t> fill(bucketStart_.begin(), bucketStart_.end() - 1);
    for (std::size_t r = 0; r < n; ++r)
        if (present[r]) rows_[fill[bucketOf(keys[r])]++] = static_cast<std::uint32_t>(r);
    // Keys that share a bucket are few (twice as many buckets as rows), except where one
    // value repeats: a short list of the keys seen per bucket counts them in linear time.
    std::vector<std::uint64_t> seen;
    for (std::size_t b = 0; b < buckets; ++b) {
        seen.clear();
        for (std::uint32_t at = bucketStart_[b]; at < bucketStart_[b + 1]; ++at)
            if (std::find(seen.begin(), seen.end(), keys[rows_[at]]) == seen.end()) seen.push_back(keys[rows_[at]]);
        distinct_ += seen.size();
    }
}

double HashIndex::estimateMatches(const DbfTable& table, int column) {
    constexpr std::size_t kSample = 2000;
    const std::size_t n = table.rowCount();
    const std::size_t step = std::max<std::size_t>(1, n / kSample);
    std::unordered_map<std::uint64_t, std::size_t> seen;
    std::size_t sampled = 0;
    for (std::size_t r = 0; r < n; r += step) {
        if (const auto key = keyOf(table.value(r, column))) ++seen[*key];
        ++sampled;
    }
    if (seen.empty()) return 0.0;
    std::size_t once = 0;
    std::size_t present = 0;
    for (const auto& [key, count] : seen) {
        once += count == 1 ? 1 : 0;
        present += count;
    }
    // Haas and Stokes' first-order jackknife ("Duj1"): values seen once in the sample stand
    // for the many the sample missed; with every row sampled it is the exact count.
    const double share = static_cast<double>(sampled) / static_cast<double>(n);
    const double distinct =
        static_cast<double>(seen.size()) / (1.0 - (1.0 - share) * static_cast<double>(once) / static_cast<double>(present));
    const double nonNullRows = static_cast<double>(n) * static_cast<double>(present) / static_cast<double>(sampled);
    return nonNullRows / std::max(1.0, distinct);
}

void HashIndex::noteChangedRow(std::size_t row, std::optional<std::uint64_t> key) {
    if (key) changed_.emplace(*key, static_cast<std::uint32_t>(row));
}

void HashIndex::candidates(std::uint64_t key, std::vector<std::uint32_t>& out) const {
    out.clear();
    const std::size_t b = bucketOf(key);
    out.insert(out.end(), rows_.begin() + bucketStart_[b], rows_.begin() + bucketStart_[b + 1]);
    if (!changed_.empty()) {
        const auto [first, last] = changed_.equal_range(key);
        for (auto it = first; it != last; ++it) out.push_back(it->second);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
}

}  // namespace zarnic::storage
