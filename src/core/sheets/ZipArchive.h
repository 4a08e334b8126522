// The zip container of a workbook, held in memory: its entries read with bounds (a hostile file
// may declare or inflate to any size), and a new container written from it in which some
// entries are replaced or left out and every other entry is copied as it was, compressed bytes
// and all. A replaced entry is made piece by piece while it is being compressed, so that a
// large sheet never stands whole in memory as text.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct zip;

namespace zarnic::sheets {

// The new contents of an entry: appends piece `index` to `out`, or returns false past the last
// piece. Asked for its pieces in order, from 0, and again from 0 when the entry is read anew.
using PartPieces = std::function<bool(std::size_t index, std::string& out)>;

// Contents made at once, as one piece.
PartPieces onePiece(std::string text);

class ZipArchive {
public:
    // No entry of a workbook this program reads comes near these.
    static constexpr std::size_t kMaxArchiveBytes = 256u << 20;
    static constexpr std::size_t kMaxEntryBytes = 64u << 20;
    static constexpr std::size_t kMaxEntries = 10000;
    // Together: a file of many parts, each under the limit, is no way around it.
    static constexpr std::size_t kMaxInflatedBytes = 512u << 20;

    // Throws SheetError when `bytes` are not a readable zip.
    explicit ZipArchive(std::string bytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The entry whose name matches (letter case aside, as package part names compare); nullopt
    // when there is none. An entry that cannot be inflated, or inflates past kMaxEntryBytes,
    // throws SheetError.
    std::optional<std::string> read(const std::string& entry) const;
    // Inflates every entry not read yet, so that a damaged one is found now rather than when the
    // entries are copied into a new container; throws SheetError as read() does.
    void checkUnread() const;
    // The entry's name as the archive spells it, when there is such an entry.
    std::optional<std::string> nameOf(const std::string& entry) const;
    // Where a new archive goes, a block of bytes at a time; it throws SheetError when it cannot
    // take them.
    using ByteSink = std::function<void(const char* data, std::size_t size)>;
    // The same archive with `replaced` entries taking new contents (in their old places; new
    // names at the end) and `removed` entries left out, handed to `write` once it is complete.
    void rewrite(const std::map<std::string, PartPieces>& replaced, const std::set<std::string>& removed,
                 const ByteSink& write) const;

private:
    std::optional<std::size_t> indexOf(const std::string& entry) const;
    // Inflates the entry into `data` (or only checks it, when null) within the limits.
    void inflate(std::size_t index, std::string* data) const;

    std::string bytes_;
    zip* archive_ = nullptr;
    std::vector<std::string> entries_;
    mutable std::vector<bool> inflated_;  // entries found sound so far
    mutable std::size_t inflatedBytes_ = 0;
};

}  // namespace zarnic::sheets
