// The entry cache of backup archives: an archive has the same bytes without it, cold and warm,
// and after any change to a file; an unchanged chunk is copied from it; a damaged entry is never
// used; it keeps only the last archive's entries and, when it cannot be written, is as none.
#include <gtest/gtest.h>
#include <sodium.h>
#include <zlib.h>

#include <QDir>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/backup/BackupArchive.h"
#include "core/backup/ParallelDeflate.h"
#include "support/TestFolder.h"

using zarnic::testing::folderContents;
using zarnic::testing::readFile;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;

namespace {

// Makes backup archives of a small source folder with and without a cache folder and compares
// their bytes: both must be the same, save where a test plants a stream of its own in the cache.
// parseEntry and entryBytes are a second implementation of the cache's entry layout, through which
// the tests alter an entry and hash it anew. The fixture writes kFiles afresh for each test. Each
// call of archive writes the same target file, so a test that unpacks target sees the last archive
// made.
QString q(const std::string& text) { return QString::fromStdString(text); }

// Rows of text a table could hold, `seed` telling one table from another.
std::string rows(std::size_t size, int seed) {
    std::string out;
    // With seed 3, row 10 reads "ROW 10 POPESCU 30 GRADINITA 3"; with seed 5 it ends in "50
    // GRADINITA 5". Whole rows of two tables therefore never agree, even when the tables have the
    // same size.
    for (int row = 0; out.size() < size; ++row)
        out += "ROW " + std::to_string(row) + " POPESCU " + std::to_string((row * seed) % 9973) + " GRADINITA " +
               std::to_string(seed) + "\n";
    // Cuts the last row so that the size is exactly the one asked for; the chunk borders the tests
    // rely on are counted from it.
    out.resize(size);
    return out;
}

// An entry file as the cache lays it out, read and written here on our own.
struct StoredEntry {
    std::string name;
    // The whole zlib stream as it goes into the archive: 2 header bytes, the deflate data of the
    // chunks one after another, and 4 bytes of Adler-32.
    std::string stream;
    std::vector<std::pair<std::string, std::uint64_t>> chunks;  // key, output length
};

std::string blake2b(const std::string& bytes) {
    std::string hash(crypto_generichash_BYTES, '\0');
    // No key is given, so the hash depends on the bytes alone and can be made here for an altered
    // entry.
    crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), hash.size(),
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr, 0);
    return hash;
}

// Lowest byte first: le(300, 4) gives 2C 01 00 00.
std::string le(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// The layout is an 8-byte mark, the name's length in 4 bytes and the name, the stream's length in
// 8 and the stream, the chunk count in 8, then a key and an 8-byte output length for each chunk. A
// hash of everything before it closes the entry. Because it is worked out here, an altered entry
// passes the hash check, and only the checks on its fields can still refuse it.
std::string entryBytes(const StoredEntry& entry) {
    std::string body = "ZRNENT01" + le(entry.name.size(), 4) + entry.name + le(entry.stream.size(), 8) + entry.stream +
                       le(entry.chunks.size(), 8);
    for (const auto& [key, length] : entry.chunks) body += key + le(length, 8);
    return body + blake2b(body);
}

// Reads the fields in the order entryBytes writes them, starting at 8, behind the mark, which is
// not compared. The closing hash is not compared either, but exactly its length must remain at the
// end. On an entry cut short, at() or substr throws instead of reading past the end.
StoredEntry parseEntry(const std::string& bytes) {
    std::size_t at = 8;
    const auto integer = [&](int size) {
        std::uint64_t value = 0;
        // Goes from the highest byte down, so the byte stored first ends up lowest.
        for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
        at += size;
        return value;
    };
    const auto take = [&](std::size_t length) {
        const std::string out = bytes.substr(at, length);
        at += length;
        return out;
    };
    StoredEntry entry;
    entry.name = take(integer(4));
    entry.stream = take(integer(8));
    for (std::uint64_t count = integer(8); count > 0; --count) {
        // Taken in a statement of its own: both reads move at, and the order in which the
        // arguments of one call are evaluated is not fixed.
        const std::string key = take(crypto_generichash_BYTES);
        entry.chunks.emplace_back(key, integer(8));
    }
    EXPECT_EQ(at + crypto_generichash_BYTES, bytes.size());
    return entry;
}

// Two tables of one size across several of the compressor's chunks, one of another size, and
// the settings file, of one chunk.
const std::size_t kTableSize = 3 * zarnic::ParallelDeflater::kChunkBytes + 77;
// The two tables of one size let a test put one file's entry in the other's place with the file's
// length still right, so the size cannot give the swap away.
const std::map<std::string, std::string> kFiles = {
    {"Dispozitii.dbf", rows(kTableSize, 3)},
    {"DispBenef.dbf", rows(kTableSize, 5)},
    {"Cereri.dbf", rows(kTableSize / 2, 7)},
    {"Zarnic.set", "[CONST]\nANCURENT=2017\n"},
};

class ArchiveEntryCacheTest : public ::testing::Test {
protected:
    ArchiveEntryCacheTest() {
        QDir().mkpath(q(source));
        for (const auto& [name, bytes] : kFiles) writeFile(source + "/" + name, bytes);
    }

    // The archive of the source's files (all of them unless named), through the cache folder
    // when one is given.
    std::string archive(const std::string& cacheFolder, std::vector<std::string> names = {}) {
        // The map gives its names in one fixed order, so two archives of all the files can be
        // compared byte for byte.
        if (names.empty())
            for (const auto& [name, bytes] : kFiles) names.push_back(name);
        QStringList files;
        for (const std::string& name : names) files << q(source + "/" + name);
        QString problem;
        EXPECT_TRUE(zarnic::CompressFiles(q(target), files, nullptr, &problem, q(cacheFolder)))
            << problem.toStdString();
        return readFile(target);
    }

    // Must stay first: the paths below are made from it, and members are initialised in the order
    // they are declared.
    TestFolder folder;
    const std::string source = folder.file("source");
    // Only a path: the fixture does not make the folder, so the first archive made through it
    // starts without one.
    const std::string cache = folder.file("cache");
    const std::string target = folder.file("copie.zrn");
};

}  // namespace

TEST_F(ArchiveEntryCacheTest, TheArchiveIsTheSameWithoutTheCacheWithItEmptyAndWithItFull) {
    const std::string without = archive({});
    EXPECT_EQ(archive(cache), without) << "empty";
    EXPECT_EQ(folderContents(cache).size(), kFiles.size()) << "an entry for each file";
    // Equal bytes do not show that the entries were used, since compressing again would give the
    // same; the next test shows it.
    EXPECT_EQ(archive(cache), without) << "full";
}

// What the cache holds is what the archive gets: a chunk that did not change is copied, not
// compressed again. Here its output is made a stored block, which the compressor never writes.
TEST_F(ArchiveEntryCacheTest, AnUnchangedChunkIsCopiedFromTheCache) {
    const std::string& settings = kFiles.at("Zarnic.set");
    archive(cache, {"Zarnic.set"});
    const std::string entryFile = cache + "/Zarnic.set.entry";
    StoredEntry entry = parseEntry(readFile(entryFile));
    ASSERT_EQ(entry.chunks.size(), 1u);
    z_stream z{};
    // Window bits of -15 give bare deflate data without header and trailer, so the result can
    // stand where the chunk's own data was. Level 0 stores the bytes as they are.
    ASSERT_EQ(deflateInit2(&z, 0, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives room enough for the whole output, so one call with Z_FINISH has to reach
    // the end of the stream.
    std::string stored(deflateBound(&z, settings.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(settings.data()));
    z.avail_in = static_cast<uInt>(settings.size());
    z.next_out = reinterpret_cast<Bytef*>(stored.data());
    z.avail_out = static_cast<uInt>(stored.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    stored.resize(z.total_out);
    deflateEnd(&z);
    // The 6 bytes left out are the 2 of the header and the 4 of the Adler-32. If the planted data
    // equalled the compressor's, finding it in the archive would prove nothing.
    ASSERT_NE(entry.stream.substr(2, entry.stream.size() - 6), stored);
    // The file's bytes are the same, so the old header and Adler-32 still hold; only the data
    // between them and the chunk's length change.
    entry.stream = entry.stream.substr(0, 2) + stored + entry.stream.substr(entry.stream.size() - 4);
    entry.chunks[0].second = stored.size();
    writeFile(entryFile, entryBytes(entry));

    EXPECT_NE(archive(cache, {"Zarnic.set"}).find(entry.stream), std::string::npos);
    const std::string unpacked = folder.file("unpacked");
    QDir().mkpath(q(unpacked));
    // DecompressFiles returns true when an entry failed, so false is the good outcome. It shows
    // that the planted stream is a valid one.
    EXPECT_FALSE(zarnic::DecompressFiles(q(target), q(unpacked)));
    EXPECT_EQ(readFile(unpacked + "/Zarnic.set"), settings);
}

TEST_F(ArchiveEntryCacheTest, AChangedFileGetsTheStreamOfAFreshCompression) {
    constexpr std::size_t chunk = zarnic::ParallelDeflater::kChunkBytes;
    struct Change {
        const char* name;
        std::size_t before;  // the file's size in the first archive
        std::function<void(std::string&)> apply;
    };
    // kTableSize is three full chunks and 77 bytes, so the edit in the middle falls in the second
    // chunk and the change of the last byte in the short fourth. A file of exactly 3 * chunk has
    // no short chunk at its end, and the added record starts a new one. The inserted record moves
    // the bytes behind it by 8.
    const Change changes[] = {
        {"a record edited in place, the size kept", kTableSize,
         [](std::string& bytes) { bytes[bytes.size() / 2] ^= 0x20; }},
        {"a record added", kTableSize, [](std::string& bytes) { bytes += "ROW ADDED POPESCU ION\n"; }},
        {"a record added after a last chunk that was full", 3 * chunk,
         [](std::string& bytes) { bytes += "ROW ADDED POPESCU ION\n"; }},
        {"a record inserted, the rows after it moved", kTableSize,
         [](std::string& bytes) { bytes.insert(1000, "ROW NEW\n"); }},
        {"the last byte changed", kTableSize, [](std::string& bytes) { bytes.back() ^= 1; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // From the bytes of the case before to these, then to these changed: both archives checked.
        std::string bytes = kFiles.at("Dispozitii.dbf").substr(0, change.before);
        writeFile(source + "/Dispozitii.dbf", bytes);
        EXPECT_EQ(archive(cache), archive({})) << "before the change";
        change.apply(bytes);
        writeFile(source + "/Dispozitii.dbf", bytes);

        // Both calls write target, and the language does not fix which goes first. As they must
        // give the same bytes, the unpacking below works with either.
        EXPECT_EQ(archive(cache), archive({}));
        const std::string unpacked = folder.file(std::string("unpacked ") + change.name);
        QDir().mkpath(q(unpacked));
        EXPECT_FALSE(zarnic::DecompressFiles(q(target), q(unpacked)));
        EXPECT_EQ(readFile(unpacked + "/Dispozitii.dbf"), bytes);
    }
}

TEST_F(ArchiveEntryCacheTest, ADamagedEntryIsNotUsedAndAFreshOneTakesItsPlace) {
    // Each damages the bytes of Dispozitii.dbf's entry; other is DispBenef.dbf's, of the same size.
    struct Damage {
        const char* name;
        std::function<void(std::string& entry, const std::string& other)> apply;
    };
    // Turns a change to the parsed fields into a damage to the raw bytes, with a correct hash over
    // the result; the other file's entry is not needed for it.
    const auto remade = [](const std::function<void(StoredEntry&)>& change) {
        return [change](std::string& bytes, const std::string&) {
            StoredEntry entry = parseEntry(bytes);
            change(entry);
            bytes = entryBytes(entry);
        };
    };
    // resize(12) keeps the 8-byte mark and the 4-byte name length but no byte of the name.
    // chunks[1] exists because Dispozitii.dbf is spread over four chunks.
    const Damage damages[] = {
        {"a byte of the stream flipped", [](std::string& entry, const std::string&) { entry[entry.size() / 2] ^= 1; }},
        {"a byte of its hash flipped", [](std::string& entry, const std::string&) { entry.back() ^= 1; }},
        {"cut short", [](std::string& entry, const std::string&) { entry.resize(entry.size() - 10); }},
        {"cut inside its first fields", [](std::string& entry, const std::string&) { entry.resize(12); }},
        {"bytes after its hash", [](std::string& entry, const std::string&) { entry += "x"; }},
        {"swapped with another file's entry of the same size",
         [](std::string& entry, const std::string& other) { entry = other; }},
        {"a chunk's length wrong, hashed anew", remade([](StoredEntry& e) { e.chunks[1].second += 1; })},
        {"a chunk missing, hashed anew", remade([](StoredEntry& e) { e.chunks.pop_back(); })},
        {"the stream cut short, hashed anew", remade([](StoredEntry& e) { e.stream.resize(e.stream.size() - 1); })},
    };
    const std::string without = archive({});
    const std::string damaged = cache + "/Dispozitii.dbf.entry";
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Each case starts from entries made anew, so the damage is done to a whole entry and is
        // the only one in the cache.
        QDir(q(cache)).removeRecursively();
        archive(cache);
        std::string entry = readFile(damaged);
        damage.apply(entry, readFile(cache + "/DispBenef.dbf.entry"));
        writeFile(damaged, entry);

        EXPECT_EQ(archive(cache), without);
        // parseEntry would throw or fail its length check on several of these damages, so it also
        // shows that the damaged file was replaced.
        const StoredEntry kept = parseEntry(readFile(damaged));
        EXPECT_EQ(kept.name, "Dispozitii.dbf");
        EXPECT_NE(without.find(kept.stream), std::string::npos) << "the fresh stream is kept";
    }
}

TEST_F(ArchiveEntryCacheTest, TheCacheKeepsOnlyTheLastArchivesEntries) {
    archive(cache);
    const std::string grown = kFiles.at("Cereri.dbf") + "ROW ADDED\n";
    writeFile(source + "/Cereri.dbf", grown);
    writeFile(cache + "/Xy12Ab.part", "what a program killed while keeping an entry left");

    // A failed archive says nothing of what the next one finds unchanged.
    const std::map<std::string, std::string> before = folderContents(cache);
    // Lipsa.dbf does not exist, so the archive fails although its first file can be read. The
    // entries of the tables this list leaves out must stay too.
    EXPECT_FALSE(zarnic::CompressFiles(q(target), {q(source + "/Zarnic.set"), q(source + "/Lipsa.dbf")}, nullptr,
                                       nullptr, q(cache)));
    EXPECT_EQ(folderContents(cache), before);

    const std::string written = archive(cache, {"Cereri.dbf", "Zarnic.set"});
    EXPECT_EQ(written, archive({}, {"Cereri.dbf", "Zarnic.set"}));
    std::set<std::string> names;
    for (const auto& [name, bytes] : folderContents(cache)) names.insert(name);
    // The entries of the two tables left out and the .part file are gone: what the last archive
    // did not use is cleared away.
    EXPECT_EQ(names, (std::set<std::string>{"Cereri.dbf.entry", "Zarnic.set.entry"}));
    EXPECT_NE(written.find(parseEntry(readFile(cache + "/Cereri.dbf.entry")).stream), std::string::npos)
        << "Cereri.dbf's entry is the one of its grown bytes";
}

TEST_F(ArchiveEntryCacheTest, ACacheThatCannotBeWrittenIsTheSameAsNone) {
    // A plain file in the folder's place blocks the cache whatever rights the account has, where a
    // read-only folder would not stop root.
    writeFile(cache, "a file where the cache's folder would be");
    EXPECT_EQ(archive(cache), archive({}));
    EXPECT_EQ(readFile(cache), "a file where the cache's folder would be");
}
