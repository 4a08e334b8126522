/*
 * Saves the bytes an operation is about to overwrite in one file, and puts them back when that
 * file is found later. write() packs the entries into a single string closed by a checksum; read()
 * checks that sum and unpacks the entries in the same order, so the two must be changed together.
 * Names pass through storedName() on the way out and resolve() on the way in. The object holds
 * nothing but the folder and the journal's path: whether an operation is pending is told by the
 * file on disk alone.
 */
#include "Journal.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <filesystem>

#include <zlib.h>

#include "FileIo.h"
#include "FolderFiles.h"
#include "Value.h"

namespace zarnic::storage {

namespace fs = std::filesystem;

namespace {

// Eight characters without a closing zero, so sizeof gives exactly the bytes written and compared.
constexpr char kMagic[8] = {'Z', 'R', 'N', 'J', 'R', 'N', 'L', '1'};

// Lowest byte first, whatever the machine's own order: 258 is stored as 02 01 and six zero bytes.
void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Moves at only on success; at a short end it returns false and leaves both at and v as they were.
bool getU64(const std::string& in, std::size_t& at, std::uint64_t& v) {
    if (at + 8 > in.size()) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    at += 8;
    return true;
}

bool getBytes(const std::string& in, std::size_t& at, std::string& out) {
    std::uint64_t n = 0;
    // The length is compared with what is left, not added to at: a huge n would wrap the sum
    // around and pass. The subtraction cannot wrap, since getU64 leaves at no further than the
    // end.
    if (!getU64(in, at, n) || n > in.size() - at) return false;
    out.assign(in, at, n);
    at += n;
    return true;
}

// A stored name as an error line may show it.
std::string printable(std::string_view stored) {
    std::string shown(stored.substr(0, 100));
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and every
    // accented letter would turn into a question mark.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return shown;
}

// A journal this program cannot have written: it is kept, and never applied.
struct ForeignJournal : StorageError {
    // A type of its own lets rollbackIfPresent() pass this message on as it is, instead of
    // wrapping it in the advice to remove a cause and try again.
    ForeignJournal(const std::string& folder, const std::string& whatItNames, const std::string& detail)
        : StorageError("Dosarul de date " + folder + " contine un jurnal " + kJournalFileName + " care " + whatItNames +
                           "; acest program nu scrie asa ceva, deci nu il aplica, iar tabelele raman inchise. Mutati "
                           "fisierul " + kJournalFileName + " din dosar, apoi verificati dosarul cu zarnic-cli check.",
                       detail) {}
};

}  // namespace

Journal::Journal(std::string folder) : folder_(std::move(folder)), path_(folder_ + "/" + kJournalFileName) {}

bool Journal::exists() const {
    std::error_code ec;
    return fs::exists(fsPath(path_), ec);
}

// Only the folder is checked here, by the text of the paths; the .dbf ending is required by
// resolve(), when the journal is read back.
std::string Journal::storedName(const std::string& path) const {
    const fs::path p = fsPath(path);
    if (p.parent_path() != fsPath(folder_))
        throw programFault(path + ": the journal of " + folder_ + " cannot name a file of another folder");
    return utf8Path(p.filename());
}

std::string Journal::resolve(const std::string& stored) const {
    // The colon is refused along with the slashes because on Windows it can introduce a drive or a
    // stream of another file. So "A.DBF" passes, while "../a.dbf", "c:a.dbf" and "a.txt" do not.
    const bool bare = !stored.empty() && stored.find_first_of("/\\:") == std::string::npos &&
                      std::none_of(stored.begin(), stored.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (!bare || lowerAscii(utf8Path(fsPath(stored).extension())) != ".dbf" || fsPath(stored).stem().empty())
        throw ForeignJournal(folder_, "numeste un fisier care nu este o tabela a dosarului",
                             path_ + ": the journal names \"" + printable(stored) +
                                 "\", which is not a table of this folder; this program never writes such a journal, so "
                                 "it is not rolled back: move it out of the folder, then run zarnic-cli check on the folder");
    const fs::path table = fsPath(folder_) / fsPath(stored);
    // A table of the folder itself, never a link planted in its place: rolling back through
    // one would write the journal's bytes into whatever file it leads to. (A name that is no
    // plain file otherwise is refused when the roll-back opens it.)
    std::error_code ec;
    // symlink_status looks at the name itself, where status would follow the link. A missing file
    // is no error here: one the operation was to create may never have been made.
    const fs::file_status status = fs::symlink_status(table, ec);
    if (!ec && fs::is_symlink(status))
        throw ForeignJournal(folder_, "numeste, in locul unei tabele, legatura " + printable(stored),
                             path_ + ": the journal names \"" + printable(stored) +
                                 "\", which is a link in this folder, not a table of it; it is not rolled back: move "
                                 "both out of the folder, then run zarnic-cli check on the folder");
    return utf8Path(table);
}

void Journal::write(const std::vector<JournalEntry>& entries) const {
    std::string out(kMagic, sizeof kMagic);
    putU64(out, entries.size());
    for (const JournalEntry& e : entries) {
        const std::string stored = storedName(e.path);
        putU64(out, stored.size());
        out += stored;
        // The -1 of a file that did not exist becomes 64 one bits, and read() casts it back to -1.
        putU64(out, static_cast<std::uint64_t>(e.originalSize));
        putU64(out, e.regions.size());
        for (const FileRegion& r : e.regions) {
            putU64(out, r.offset);
            putU64(out, r.bytes.size());
            out += r.bytes;
        }
    }
    // The sum is taken before it is appended, so it covers all bytes but its own eight. The CRC
    // has 32 bits; the upper four bytes stored are zero.
    putU64(out, crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size())));
    std::error_code ignored;
    fs::remove(fsPath(path_), ignored);
    fileio::writeRegions(path_, {FileRegion{0, out}}, static_cast<std::int64_t>(out.size()), true,
                         fileio::Flush::Later);
    // The journal's bytes and its entry in the folder reach the disk together.
    fileio::flushFiles({path_}, folder_);
}

void Journal::remove() const {
    std::error_code ec;
    fs::remove(fsPath(path_), ec);
    if (ec)
        throw StorageError("Jurnalul " + fileInFolder(path_) +
                               " nu poate fi sters, asa ca operatia nu s-a incheiat. Verificati ca aveti drept de scriere "
                               "in dosar, apoi incercati din nou.",
                           path_ + ": cannot remove the journal: " + ec.message());
}

std::optional<std::vector<JournalEntry>> Journal::read() const {
    const std::string content = fileio::readWhole(path_);
    // The shortest whole journal has 24 bytes: 8 of magic, 8 for a count of zero and 8 of
    // checksum. This also keeps the subtractions below from wrapping.
    if (content.size() < sizeof kMagic + 16 || std::memcmp(content.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    std::size_t at = content.size() - 8;
    std::uint64_t checksum = 0;
    getU64(content, at, checksum);
    if (checksum != crc32(0L, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size() - 8)))
        return std::nullopt;
    std::vector<JournalEntry> entries;
    at = sizeof kMagic;
    std::uint64_t count = 0;
    if (!getU64(content, at, count)) return std::nullopt;
    // Nothing is reserved from the stored counts: one that is too large ends at the first read
    // past the end.
    for (std::uint64_t i = 0; i < count; ++i) {
        JournalEntry e;
        std::string stored;
        std::uint64_t size = 0;
        std::uint64_t regions = 0;
        if (!getBytes(content, at, stored) || !getU64(content, at, size) || !getU64(content, at, regions)) return std::nullopt;
        // Reached only once the checksum has matched, so a torn name is not taken for a foreign
        // one. The difference matters: nullopt lets the journal be deleted, while the exception
        // keeps it.
        e.path = resolve(stored);
        e.originalSize = static_cast<std::int64_t>(size);
        for (std::uint64_t r = 0; r < regions; ++r) {
            FileRegion region;
            if (!getU64(content, at, region.offset) || !getBytes(content, at, region.bytes)) return std::nullopt;
            e.regions.push_back(std::move(region));
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

// A journal that read() gives up on is deleted without touching a table, and the result is false,
// as when there was none.
bool Journal::rollbackIfPresent() const {
    if (!exists()) return false;
    std::optional<std::vector<JournalEntry>> entries;
    try {
        entries = read();  // every name is checked before any file is touched
        // An incomplete journal was cut short before any table file was touched.
        if (entries) {
            for (const JournalEntry& e : *entries) {
                // Removing a file that is already gone sets no error, so a second roll-back passes
                // here too.
                if (e.originalSize < 0) {
                    std::error_code ec;
                    fs::remove(fsPath(e.path), ec);
                    if (ec)
                        throw StorageError("Fisierul " + fileInFolder(e.path) +
                                               " nu poate fi sters. Verificati ca nu este deschis in alt program si ca "
                                               "aveti drept de scriere in dosar.",
                                           e.path + ": cannot remove: " + ec.message());
                } else {
                    // The original size goes along with the regions: a table of 1000 bytes that
                    // had grown to 1200 is cut back to 1000.
                    fileio::writeRegions(e.path, e.regions, e.originalSize, true);
                }
            }
            fileio::syncFolder(folder_);
        }
        // Comes last: any failure above skips it, so the journal stays for another try.
        remove();
    } catch (const ForeignJournal&) {
        // Must stand before the StorageError handler, which would catch this derived type as well.
        throw;
    } catch (const StorageError& e) {
        throw StorageError("O operatie intrerupta in dosarul de date " + folder_ +
                               " nu poate fi anulata, asa ca tabelele raman inchise pana cand va fi. Motivul: " +
                               e.clerkText() + " Dupa ce il inlaturati, porniti din nou programul. Nu stergeti fisierul " +
                               kJournalFileName + ": el pastreaza singura copie a datelor pe care operatia le-a inlocuit.",
                           path_ + ": an interrupted operation cannot be rolled back (" + e.detail() +
                               "); the folder's tables stay closed until it is: remove that cause and run the command "
                               "again, and keep the journal, it holds the only copy of what the operation overwrote");
    }
    return entries.has_value();
}

}  // namespace zarnic::storage
