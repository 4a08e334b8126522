#include "IndexStore.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "FileIo.h"

namespace zarnic::storage {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "Zarnic kept index 1\n";

// Four independent multiply-mix lanes over 8-byte words: a damaged or torn file is caught, and
// a large index is checked at memory speed.
std::uint64_t checksum(std::string_view bytes) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t lanes[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
    const auto mixIn = [&](std::uint64_t& lane, std::uint64_t word) {
        lane = (lane ^ word) * kMultiplier;
        lane ^= lane >> 29;
    };
    std::size_t at = 0;
    for (; at + 32 <= bytes.size(); at += 32)
        for (int l = 0; l < 4; ++l) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + at + 8 * l, 8);
            mixIn(lanes[l], word);
        }
    for (; at < bytes.size(); ++at) mixIn(lanes[0], static_cast<unsigned char>(bytes[at]));
    std::uint64_t h = bytes.size();
    for (const std::uint64_t lane : lanes) mixIn(h, lane);
    return h;
}

// What a kept index must have been made for: the table's file and the column's layout, then the
// table's state (its mark and row count), each on a line of its own.
std::string describeColumn(const std::string& tablePath, const DbfTable& table, int column) {
    const DbfField& f = table.fields()[static_cast<std::size_t>(column)];
    std::string d(kMagic);
    for (const std::string& part : {tablePath, f.name, std::string(1, f.type), std::to_string(f.length),
                                    std::to_string(f.decimals), std::to_string(f.offset)})
        d += part + '\n';
    return d;
}

// Blanks after the state fill the description to a multiple of eight bytes, so that the index's
// words that follow it lie on word boundaries of the file's image and are used in place.
std::size_t paddedToWords(std::size_t size) { return (size + 7) / 8 * 8; }

std::string describe(const std::string& tablePath, const std::string& mark, const DbfTable& table, int column) {
    std::string d = describeColumn(tablePath, table, column) + mark + '\n' + std::to_string(table.rowCount()) + '\n';
    d.resize(paddedToWords(d.size()), ' ');
    return d;
}

}  // namespace

std::string keptIndexesFolder(const std::string& machineFolder) { return utf8Path(fsPath(machineFolder) / "Indexes"); }

IndexStore::IndexStore(std::string folder) : folder_(std::move(folder)) {}

std::string IndexStore::fileFor(const std::string& tablePath, const DbfTable& table, int column) const {
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(*HashIndex::keyOf(Value::of(tablePath))));
    return utf8Path(fsPath(folder_) / (std::string(name) + "-" + table.fields()[static_cast<std::size_t>(column)].name + ".idx"));
}

IndexStore::Kept IndexStore::load(const std::string& tablePath, const std::string& mark, const DbfTable& table,
                                  int column) const {
    Kept found;
    if (!keeps()) return found;
    const std::string file = fileFor(tablePath, table, column);
    std::error_code ec;
    if (!fs::is_regular_file(fsPath(file), ec)) return found;
    const std::string expected = describe(tablePath, mark, table, column);
    // The file lent where it lies (mapped on POSIX): the index is used in place, not copied.
    std::shared_ptr<const fileio::FileView> kept;
    std::string_view bytes;
    try {
        kept = std::make_shared<const fileio::FileView>(file);  // its first stretch in: the description and counts
        bytes = kept->bytes();
        const std::string columnPart = describeColumn(tablePath, table, column);
        if (bytes.substr(0, columnPart.size()) != columnPart) return found;
        // The counts after the state's two lines, whatever that state: the planner's guess.
        const std::string_view head = bytes.substr(0, 4096);
        const std::size_t markEnd = head.find('\n', columnPart.size());
        const std::size_t rowsEnd = markEnd == std::string_view::npos ? markEnd : head.find('\n', markEnd + 1);
        std::uint64_t counts[3] = {};  // the index's bucket mask, distinct keys and rows (HashIndex::toBytes)
        const std::size_t countsAt = rowsEnd == std::string_view::npos ? bytes.size() : paddedToWords(rowsEnd + 1);
        if (bytes.size() < countsAt + sizeof counts) return found;
        std::memcpy(counts, bytes.data() + countsAt, sizeof counts);
        if (counts[1] <= counts[2])
            found.expectedMatches = counts[1] == 0 ? 0.0 : static_cast<double>(counts[2]) / static_cast<double>(counts[1]);
        // The index itself only for the table as it is now.
        if (bytes.size() < expected.size() + sizeof(std::uint64_t) || bytes.substr(0, expected.size()) != expected)
            return found;
        kept->bringIn(0, bytes.size());
    } catch (const StorageError&) {
        return found;
    }
    const std::string_view body = bytes.substr(0, bytes.size() - sizeof(std::uint64_t));
    std::uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + body.size(), sizeof stored);
    if (stored != checksum(body)) return found;
    if (std::optional<HashIndex> index = HashIndex::fromBytes(body.substr(expected.size()), table.rowCount(), kept))
        found.index = std::make_unique<HashIndex>(std::move(*index));
    return found;
}

void IndexStore::save(const std::string& tablePath, const std::string& mark, const DbfTable& table, int column,
                      const HashIndex& index) const {
    if (!keeps() || mark.empty()) return;
    std::string bytes = describe(tablePath, mark, table, column) + index.toBytes();
    const std::uint64_t sum = checksum(bytes);
    bytes.append(reinterpret_cast<const char*>(&sum), sizeof sum);
    const std::string file = fileFor(tablePath, table, column);
    // One scratch name per file, so that a program stopped while writing leaves one at most; two
    // programs writing it at once make a file that fails its checksum, and is written anew.
    const std::string scratch = file + ".tmp";
    std::error_code ec;
    fs::create_directories(fsPath(folder_), ec);
    {
        std::ofstream out(fsPath(scratch), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            fs::remove(fsPath(scratch), ec);
            return;
        }
    }
    try {
        fileio::renameFile(scratch, file);
    } catch (const StorageError&) {
        fs::remove(fsPath(scratch), ec);
    }
}

}  // namespace zarnic::storage
