#include "HashIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarnic::storage {

namespace {

// For a fixed kind every step can be undone, so two different integers never get the same key. The
// kind is mixed in first to set apart equal payloads of different kinds, and the shifts carry high
// bits down into the low ones, which are all that bucketOf() reads.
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

template <typename T>
void appendWord(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
void appendWords(std::string& out, std::span<const T> values) {
    out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// Reads words front to back; fails (ok() false) rather than read past the end.
class WordReader {
public:
    explicit WordReader(std::string_view bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return ok_ && bytes_.empty(); }
    template <typename T>
    T word() {
        T value{};
        take(&value, sizeof value);
        return value;
    }
    // count words where they lie, when they start on a word; else a copy of them in copy.
    template <typename T>
    std::span<const T> words(std::uint64_t count, std::vector<T>& copy) {
        if (!ok_ || count > bytes_.size() / sizeof(T)) {
            ok_ = false;
            return {};
        }
        const char* at = bytes_.data();
        const auto size = static_cast<std::size_t>(count);
        bytes_.remove_prefix(size * sizeof(T));
        if (reinterpret_cast<std::uintptr_t>(at) % alignof(T) == 0) return {reinterpret_cast<const T*>(at), size};
        copy.resize(size);
        std::memcpy(copy.data(), at, size * sizeof(T));
        return copy;
    }

private:
    void take(void* into, std::size_t size) {
        if (!ok_ || size > bytes_.size()) {
            ok_ = false;
            return;
        }
        std::memcpy(into, bytes_.data(), size);
        bytes_.remove_prefix(size);
    }
    std::string_view bytes_;
    bool ok_ = true;
};

}  // namespace

std::string HashIndex::toBytes() const {
    std::string out;
    out.reserve(32 + 4 * (bucketStart_.size() + 2 * rows_.size()) + 12 * changed_.size());
    appendWord<std::uint64_t>(out, mask_);
    appendWord<std::uint64_t>(out, distinct_);
    appendWord<std::uint64_t>(out, rows_.size());
    appendWord<std::uint64_t>(out, changed_.size());
    appendWords(out, bucketStart_);
    appendWords(out, rows_);
    appendWords(out, tags_);
    for (const auto& [key, row] : changed_) {
        appendWord(out, key);
        appendWord(out, row);
    }
    return out;
}

std::optional<HashIndex> HashIndex::fromBytes(std::string_view bytes, std::size_t rowCount,
                                              std::shared_ptr<const void> owner) {
    WordReader in(bytes);
    HashIndex index;
    index.mask_ = in.word<std::uint64_t>();
    index.distinct_ = static_cast<std::size_t>(in.word<std::uint64_t>());
    const auto rows = in.word<std::uint64_t>();
    const auto changed = in.word<std::uint64_t>();
    const std::uint64_t buckets = index.mask_ + 1;
    if (!in.ok() || buckets < 16 || (buckets & index.mask_) != 0 || rows > rowCount || buckets > 4 * rowCount + 16 ||
        index.distinct_ > rows)
        return std::nullopt;
    index.bucketStart_ = in.words(buckets + 1, index.ownBuckets_);
    index.rows_ = in.words(rows, index.ownRows_);
    index.tags_ = in.words(rows, index.ownTags_);
    if (!in.ok() || index.bucketStart_.front() != 0 || index.bucketStart_.back() != rows) return std::nullopt;
    for (std::uint64_t i = 0; i < changed && in.ok(); ++i) {
        const auto key = in.word<std::uint64_t>();
        const auto row = in.word<std::uint32_t>();
        if (row >= rowCount) return std::nullopt;
        index.changed_.emplace(key, row);
    }
    if (!in.atEnd()) return std::nullopt;
    index.keptBytes_ = std::move(owner);
    return index;
}

// Null has no key, because an SQL equality never matches it; such rows are left out of the index
// altogether.
std::optional<std::uint64_t> HashIndex::keyOf(const Value& v) {
    switch (v.kind) {
        case Value::Kind::Null: return std::nullopt;
        case Value::Kind::Integer: return mix(1, static_cast<std::uint64_t>(v.integer));
        case Value::Kind::Real: {
            // A real 3.0 gets the key of the integer 3. The bound stays below 2^63, about 9.22e18,
            // so the cast cannot overflow; infinities and NaN fail the test and are hashed by
            // their bits.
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
    std::vector<std::uint64_t> keys(n);
    std::vector<bool> present(n);
    table.passOverRows(0, n, [&] {
        for (std::size_t r = 0; r < n; ++r) {
            const auto key = cellKey(table, r, column);
            present[r] = key.has_value();
            if (key) keys[r] = *key;
        }
    });
    // A bucket for every four rows or so, until the keys are counted (a lookup tells the keys of
    // a bucket apart by their tags); a column whose values repeat (a child's request, a school
    // year) then gets twice as many as it has keys, so that its index takes the room of its rows
    // and little more.
    fill(keys, present, bucketsFor(n / 8));
    distinct_ = countKeys();
    if (const std::size_t fewer = bucketsFor(distinct_); fewer < mask_ + 1) merge(fewer);
}

std::size_t HashIndex::countKeys() const {
    // Keys that share a bucket share their low bits: their tags tell them apart. The lists are
    // short (a few rows a bucket), except where one value repeats.
    std::size_t keys = 0;
    std::vector<std::uint32_t> seen;
    for (std::size_t b = 0; b + 1 < bucketStart_.size(); ++b) {
        seen.clear();
        for (std::uint32_t at = bucketStart_[b]; at < bucketStart_[b + 1]; ++at)
            if (std::find(seen.begin(), seen.end(), tags_[at]) == seen.end()) seen.push_back(tags_[at]);
        keys += seen.size();
    }
    return keys;
}

void HashIndex::merge(std::size_t buckets) {
    // A bucket of fewer is the low bits of a key's bucket now: each bucket's rows move whole, in
    // order, so a key's rows stay together and ascending.
    const std::uint64_t mask = buckets - 1;
    std::vector<std::uint32_t> starts(buckets + 1, 0);
    for (std::size_t b = 0; b + 1 < bucketStart_.size(); ++b) starts[(b & mask) + 1] += bucketStart_[b + 1] - bucketStart_[b];
    for (std::size_t b = 0; b < buckets; ++b) starts[b + 1] += starts[b];
    std::vector<std::uint32_t> rows(rows_.size());
    std::vector<std::uint32_t> tags(rows_.size());
    std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t b = 0; b + 1 < bucketStart_.size(); ++b)
        for (std::uint32_t at = bucketStart_[b]; at < bucketStart_[b + 1]; ++at) {
            const std::uint32_t to = next[b & mask]++;
            rows[to] = rows_[at];
            tags[to] = tags_[at];
        }
    mask_ = mask;
    ownBuckets_ = std::move(starts);
    ownRows_ = std::move(rows);
    ownTags_ = std::move(tags);
    bucketStart_ = ownBuckets_;
    rows_ = ownRows_;
    tags_ = ownTags_;
}

std::size_t HashIndex::bucketsFor(std::size_t keys) {
    std::size_t buckets = 16;
    while (buckets < 2 * keys) buckets <<= 1;
    return buckets;
}

void HashIndex::fill(const std::vector<std::uint64_t>& keys, const std::vector<bool>& present, std::size_t buckets) {
    mask_ = buckets - 1;
    ownBuckets_.assign(buckets + 1, 0);
    for (std::size_t r = 0; r < keys.size(); ++r)
        if (present[r]) ++ownBuckets_[bucketOf(keys[r]) + 1];
    for (std::size_t b = 0; b < buckets; ++b) ownBuckets_[b + 1] += ownBuckets_[b];
    ownRows_.resize(ownBuckets_[buckets]);
    ownTags_.resize(ownRows_.size());
    // Each bucket's start moves up as its rows are placed, ending where the next one starts.
    for (std::size_t r = 0; r < keys.size(); ++r) {
        if (!present[r]) continue;
        const std::uint32_t at = ownBuckets_[bucketOf(keys[r])]++;
        ownRows_[at] = static_cast<std::uint32_t>(r);
        ownTags_[at] = tagOf(keys[r]);
    }
    for (std::size_t b = buckets; b > 0; --b) ownBuckets_[b] = ownBuckets_[b - 1];
    ownBuckets_[0] = 0;
    bucketStart_ = ownBuckets_;
    rows_ = ownRows_;
    tags_ = ownTags_;
}

double HashIndex::estimateMatches(const DbfTable& table, int column) {
    constexpr std::size_t kSample = 2000;
    const std::size_t n = table.rowCount();
    const std::size_t step = std::max<std::size_t>(1, n / kSample);
    std::unordered_map<std::uint64_t, std::size_t> seen;
    std::size_t sampled = 0;
    // A sample is spread through the whole file.
    table.passOverRows(0, n, [&] {
        for (std::size_t r = 0; r < n; r += step) {
            if (const auto key = keyOf(table.value(r, column))) ++seen[*key];
            ++sampled;
        }
    });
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

// The entry under the old key stays in rows_, so the row can still turn up for its former value. A
// row changed to null needs no entry.
void HashIndex::noteChangedRow(std::size_t row, std::optional<std::uint64_t> key) {
    if (key) changed_.emplace(*key, static_cast<std::uint32_t>(row));
}

void HashIndex::candidates(std::uint64_t key, std::vector<std::uint32_t>& out) const {
    out.clear();
    const std::size_t b = bucketOf(key);
    const std::uint32_t tag = tagOf(key);
    const std::uint32_t end = std::min<std::uint32_t>(bucketStart_[b + 1], static_cast<std::uint32_t>(rows_.size()));
    for (std::uint32_t at = bucketStart_[b]; at < end; ++at)
        if (tags_[at] == tag) out.push_back(rows_[at]);
    // Two keys of one tag, from buckets merged into one, may come in two runs.
    if (!std::is_sorted(out.begin(), out.end())) std::sort(out.begin(), out.end());
    if (!changed_.empty()) {
        const auto [first, last] = changed_.equal_range(key);
        for (auto it = first; it != last; ++it) out.push_back(it->second);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
}

}  // namespace zarnic::storage
