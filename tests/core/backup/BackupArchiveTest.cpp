// Backup archives: the byte layout, round trips, damaged archives and an independent writer
// and reader (Python's zlib).
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif
#include <zlib.h>

#include <QBuffer>
#include <QDir>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/backup/BackupArchive.h"
#include "core/backup/ParallelDeflate.h"
#include "core/services/Progress.h"
#include "platform/MachineInfo.h"
#include "support/LinuxOnly.h"
#include "support/TestFolder.h"

using zarnic::testing::folderContents;
using zarnic::testing::readFile;
using zarnic::testing::runCommand;
using zarnic::testing::shellQuote;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;
namespace fs = std::filesystem;

namespace {

// Checks the writing, listing and unpacking of backup archives from both sides: what CompressFiles
// writes is read with zlib directly, and archives put together by entry and archiveOf go to the
// unpacker, so an error that writer and reader share does not cancel out. An archive is a count,
// then for each entry the name's length, the name in Windows-1250, the file's size and one zlib
// stream, with integers of four bytes, lowest first. The stream's length is not stored: the next
// entry is found only by inflating the one before, which decides what the damage tests expect to
// survive.
const std::string kCedillaName = "Dispozi\u0163ie \u015f.rtf";  // ţ and ş, both in Windows-1250
// One byte for each letter: U+0163 is FE and U+015F is BA in Windows-1250. A hex escape runs on
// over any hex digits behind it; the i and the point end these two.
const std::string kCedillaStored = "Dispozi\xfeie \xba.rtf";

// The shift works on the unsigned value, so negative numbers keep their two's complement bits:
// le32(-1) is FF FF FF FF, and le32(70000) is 70 11 01 00.
std::string le32(std::int32_t value) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((std::uint32_t(value) >> shift) & 0xFF));
    return out;
}

// at() throws when fewer than four bytes are left, so an archive that is too short fails the test
// instead of being read past its end.
std::int32_t readLe32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return static_cast<std::int32_t>(value);
}

std::string zlibStream(const std::string& data) {
    // compressBound is the most compress2 can need, so the call cannot run out of room; it then
    // sets size to the real length. Level 9 is also what the archives' stream headers declare,
    // which makes this the one-piece stream to measure them against.
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(), 9);
    out.resize(size);
    return out;
}

// One entry as the layout has it; size is the declared size when it is to lie.
std::string entry(const std::string& storedName, const std::string& content, std::int64_t size = -1) {
    // A negative size stands for the content's own length. 0 is a value like any other, so a test
    // can declare 0 for five bytes.
    return le32(static_cast<std::int32_t>(storedName.size())) + storedName +
           le32(static_cast<std::int32_t>(size < 0 ? content.size() : size)) + zlibStream(content);
}

// The count is the number of entries unless it is to lie.
std::string archiveOf(const std::vector<std::string>& entries, std::optional<std::int32_t> count = std::nullopt) {
    // An optional and not a special number, because 0 and -1 are among the counts the tests
    // declare.
    std::string out = le32(count.value_or(static_cast<std::int32_t>(entries.size())));
    for (const std::string& e : entries) out += e;
    return out;
}

// Compressible, varied bytes, as a table's records are: a few MiB cross every buffer.
std::string tableLikeBytes(std::size_t size, unsigned state) {
    std::string out;
    out.reserve(size);
    while (out.size() < size) {
        // Unsigned arithmetic wraps, so the sequence is well defined and one starting state gives
        // the same bytes in each run. Tests pass different states to get different contents.
        state = state * 1103515245u + 12345u;
        // The 0 to 6 spaces and the top byte of the state keep the records from lining up, so the
        // text compresses well but not to almost nothing.
        out += " POPESCU ION" + std::to_string(state % 100000) + std::string(state % 7, ' ') + char(state >> 24);
    }
    out.resize(size);
    return out;
}

// What an archive holds, read with zlib directly rather than through the code under test.
struct ParsedEntry {
    std::string name;
    std::int32_t size = 0;
    // Offset in the archive of the first byte of the zlib header, right behind the size field.
    std::size_t streamBegin = 0;
    std::size_t streamEnd = 0;  // one past the Adler-32 trailer
    std::string content;
};

// Steps through the archive by letting zlib find the end of each stream, so streamBegin and
// streamEnd come from the bytes themselves. Problems are noted with EXPECT, since a fatal
// assertion cannot leave a function that returns a value. It is meant for whole archives; the
// damaged ones go to the unpacker only.
std::vector<ParsedEntry> parseArchive(const std::string& bytes) {
    std::vector<ParsedEntry> entries;
    const std::int32_t count = readLe32(bytes, 0);
    std::size_t at = 4;
    for (int i = 0; i < count; ++i) {
        ParsedEntry e;
        const std::int32_t nameLength = readLe32(bytes, at);
        e.name = bytes.substr(at + 4, nameLength);
        at += 4 + nameLength;
        e.size = readLe32(bytes, at);
        at += 4;
        e.streamBegin = at;
        z_stream z{};
        inflateInit(&z);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + at));
        z.avail_in = static_cast<uInt>(bytes.size() - at);
        // One byte more than declared: a stream one byte too long then still ends, and its true
        // length shows in content. It also keeps the buffer from being empty for a size of 0.
        std::string out(static_cast<std::size_t>(e.size) + 1, '\0');
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        // For a zlib stream, Z_STREAM_END comes only after the Adler-32 has been compared, so this
        // check covers the trailer too.
        EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END) << "entry " << i;
        out.resize(z.total_out);
        // total_in counts header, deflate data and trailer, so at lands on the next entry's name
        // length.
        at += z.total_in;
        inflateEnd(&z);
        e.streamEnd = at;
        e.content = out;
        entries.push_back(e);
    }
    EXPECT_EQ(at, bytes.size()) << "bytes after the last entry";
    return entries;
}

// Every name in a folder with its bytes, whatever it is; a left-over temporary file shows too.
QString q(const std::string& text) { return QString::fromStdString(text); }

// Writes the calls into one string, so a single comparison checks which calls came, with what
// values and in what order: "begin text 2;0;1;end" is a run of two steps.
class RecordingProgress : public zarnic::Progress {
public:
    void begin(const QString& description, int steps) override {
        log += "begin " + description.toStdString() + " " + std::to_string(steps) + ";";
    }
    void setPosition(int position) override { log += std::to_string(position) + ";"; }
    void end() override { log += "end"; }
    std::string log;
};

class BackupArchiveTest : public ::testing::Test {
protected:
    std::string archivePath() const { return scratch.file("backup.zrn"); }

    // Archives the source folder's non-empty files, in listing order.
    void archiveSource() {
        QString problem;
        const std::optional<QStringList> files = zarnic::IncarcaFisiere(q(source.path()), &problem);
        // A failed ASSERT leaves only this method and not the test that called it; the test goes
        // on and then fails on the archive that is missing.
        ASSERT_TRUE(files) << problem.toStdString();
        ASSERT_TRUE(zarnic::CompressFiles(q(archivePath()), *files, nullptr, &problem)) << problem.toStdString();
    }

    // Unpacks the given bytes into target; true when an entry failed.
    bool unpack(const std::string& bytes) {
        // The archive is replaced on each call, but target is not emptied. A test that goes
        // through several cases has to clear it itself, or files of the case before would count.
        writeFile(archivePath(), bytes);
        // Cleared so that problemText tells of this unpacking alone.
        problems.clear();
        return zarnic::DecompressFiles(q(archivePath()), q(target.path()), nullptr, "Desfac baza de date...",
                                       &problems);
    }
    std::string problemText() const { return problems.join(" | ").toStdString(); }

    TestFolder source;
    TestFolder target;
    // Holds the archive apart from the other two folders, so it is neither listed as a file to
    // save nor counted among the unpacked ones.
    TestFolder scratch;
    QStringList problems;
};

}  // namespace

TEST(ArchiveEntryNameTest, KeepsTheFileNamePartAndRefusesTheRest) {
    // Both slashes and backslashes end a folder part, so "C:\\Data/sub\\LOG.DBF" leaves LOG.DBF
    // and "sub/" leaves nothing. The name with a zero byte is given its length, 5, because a plain
    // literal would end at the zero. CONSILIU.dbf and COM10.txt only begin like the device names
    // CON and COM1 and must pass.
    const struct {
        std::string stored;
        std::string name;  // empty: refused
    } cases[] = {
        {"Cereri.dbf", "Cereri.dbf"},
        {"../evil.txt", "evil.txt"},
        {"..\\..\\Windows\\evil.txt", "evil.txt"},
        {"/etc/passwd", "passwd"},
        {"C:\\Data/sub\\LOG.DBF", "LOG.DBF"},
        {kCedillaStored, kCedillaName},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"a/..", ""},
        {"sub/", ""},
        {"a\\", ""},
        {std::string("nul\0x", 5), ""},
        {"line\nbreak", ""},
        // Names Windows would store otherwise or give a meaning of its own.
        {"Zarnic.jnl.", ""},
        {"Cereri.dbf ", ""},
        {"CON", ""},
        {"nul.txt", ""},
        {"Com1.dbf", ""},
        {"LPT9", ""},
        {"Cereri.dbf:ascuns", ""},
        {"a*b.dbf", ""},
        {"CONSILIU.dbf", "CONSILIU.dbf"},
        {"COM10.txt", "COM10.txt"},
        {".hidden", ".hidden"},
    };
    for (const auto& c : cases) EXPECT_EQ(zarnic::archiveEntryName(c.stored).toStdString(), c.name) << c.stored;
}

TEST_F(BackupArchiveTest, ListsNonEmptyFilesByNameIgnoringCase) {
    writeFile(source.file("b.dbf"), "b");
    writeFile(source.file("a.TXT"), "a");
#ifndef _WIN32  // a file system that tells the two names apart
    writeFile(source.file("A.txt"), "A");
#endif
    writeFile(source.file("C.set"), "c");
    writeFile(source.file(".hidden"), "h");
    // Neither an empty file nor what lies in a subfolder may be listed; hidden files are.
    writeFile(source.file("empty.dbf"), "");
    fs::create_directory(source.file("sub"));
    writeFile(source.file("sub/inner.dbf"), "inner");

    const std::optional<QStringList> files = zarnic::IncarcaFisiere(q(source.path()));
    ASSERT_TRUE(files);
    QStringList expected;
#ifdef _WIN32
    for (const char* name : {".hidden", "a.TXT", "b.dbf", "C.set"}) expected << q(source.file(name));
#else
    // A.txt and a.TXT are the same when case is ignored, yet the list must have one fixed order:
    // the name with the capital comes first. By plain byte order C.set would come before a.TXT.
    for (const char* name : {".hidden", "A.txt", "a.TXT", "b.dbf", "C.set"}) expected << q(source.file(name));
#endif
    EXPECT_EQ(*files, expected);
}

TEST_F(BackupArchiveTest, ListingFailsWithoutAFileToSaveOrWhenAFileCannotBeOpened) {
    QString problem;
    EXPECT_FALSE(zarnic::IncarcaFisiere(q(source.file("missing")), &problem));
    EXPECT_NE(problem.toStdString().find("missing"), std::string::npos) << problem.toStdString();

    writeFile(source.file("empty.dbf"), "");
    fs::create_directory(source.file("sub"));
    writeFile(source.file("sub/inner.dbf"), "inner");
    // A folder with only an empty file and a subfolder has nothing to save. That is a failure, not
    // an empty list.
    EXPECT_FALSE(zarnic::IncarcaFisiere(q(source.path())));

    writeFile(source.file("Cereri.dbf"), "rows");
    // With one file to save the same folder can be listed, so the failure further down comes from
    // the file added next.
    ASSERT_TRUE(zarnic::IncarcaFisiere(q(source.path())));
    const std::string unopenable = source.file("Benef.dbf");
#ifdef _WIN32
    // A file another program holds open without sharing it.
    const HANDLE holder = CreateFileA(unopenable.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
#else
    // A socket: nothing, not even root, opens it as a file.
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short array of fixed size. The path must leave room for the ending zero, which
    // the braces of address{} have already put there.
    ASSERT_LT(unopenable.size(), sizeof(address.sun_path));
    unopenable.copy(address.sun_path, unopenable.size());
    // bind makes the socket's name in the folder; nothing has to listen on it.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
#endif
    EXPECT_FALSE(zarnic::IncarcaFisiere(q(source.path()), &problem));
    // The message must name the file, so that the user knows which one stood in the way.
    EXPECT_NE(problem.toStdString().find("Benef.dbf"), std::string::npos) << problem.toStdString();
#ifdef _WIN32
    CloseHandle(holder);
#else
    close(listener);
#endif
}

TEST_F(BackupArchiveTest, ListingFailsOnAReadOnlyFile) {
    writeFile(source.file("Cereri.dbf"), "rows");
    fs::permissions(source.file("Cereri.dbf"), fs::perms::owner_read);
    // Tries whether the mode bits hold for this account. Opening for appending leaves the bytes
    // alone, so the file is unchanged for the check below.
    if (std::ofstream(source.file("Cereri.dbf"), std::ios::app))
        GTEST_SKIP() << "this account opens read-only files for writing (root does, also under Wine)";
    // The file can still be read here, so being readable is not enough for the listing: it also
    // wants files it may write.
    EXPECT_FALSE(zarnic::IncarcaFisiere(q(source.path())));
}

TEST_F(BackupArchiveTest, RoundTripKeepsNamesOrderAndBytesAndLeavesEmptyFilesOut) {
    // The 3 MiB table is larger than one read or one chunk, and the 17 bytes keep it off a round
    // size. bytes.bin has a zero, 1A, FF and a line end, which handling as text or as C strings
    // would change or cut.
    const std::map<std::string, std::string> saved = {
        {"Cereri.dbf", tableLikeBytes(3 * 1024 * 1024 + 17, 1)},
        {"LOG.DBF", tableLikeBytes(4000, 2)},
        {"Zarnic.set", "[CONST]\r\nLASTPACK=46000\r\n"},
        {kCedillaName, "{\\rtf1 [NUMES]}"},
        {"bytes.bin", std::string("\0\x1a\xff\r\n", 5)},
    };
    for (const auto& [name, bytes] : saved) writeFile(source.file(name), bytes);
    writeFile(source.file("empty.txt"), "");
    archiveSource();

    const std::vector<ParsedEntry> entries = parseArchive(readFile(archivePath()));
    std::vector<std::string> storedNames;
    for (const ParsedEntry& e : entries) storedNames.push_back(e.name);
    // Letter case is ignored in the order: bytes.bin stands before Cereri.dbf, although the
    // capital C is the lower byte.
    EXPECT_EQ(storedNames,
              (std::vector<std::string>{"bytes.bin", "Cereri.dbf", kCedillaStored, "LOG.DBF", "Zarnic.set"}));

    EXPECT_FALSE(unpack(readFile(archivePath()))) << problemText();
    // saved does not have empty.txt, so the comparison also shows that the empty file did not come
    // back.
    EXPECT_EQ(folderContents(target.path()), saved);
}

TEST_F(BackupArchiveTest, LayoutFieldByField) {
    const std::string big = tableLikeBytes(70000, 3);
    writeFile(source.file("B.bin"), big);
    writeFile(source.file("a.txt"), "hello");
    // Sorted, a.txt would come first; B.bin is given first so that a writer that sorts on its own
    // would show.
    ASSERT_TRUE(zarnic::CompressFiles(q(archivePath()), {q(source.file("B.bin")), q(source.file("a.txt"))}));
    const std::string bytes = readFile(archivePath());

    // With a name of five letters the fields lie at fixed places: the count at 0, the name's
    // length at 4, the name at 8, the size at 13 and the stream at 17.
    EXPECT_EQ(readLe32(bytes, 0), 2);
    // First entry at byte 4: the given order is kept and only the file-name part is stored.
    EXPECT_EQ(readLe32(bytes, 4), 5);
    EXPECT_EQ(bytes.substr(8, 5), "B.bin");
    EXPECT_EQ(readLe32(bytes, 13), 70000);
    // The stream: a level-9 zlib header, deflate data, the Adler-32 of the bytes, big-endian.
    EXPECT_EQ(bytes.substr(17, 2), "\x78\xda");
    const std::vector<ParsedEntry> entries = parseArchive(bytes);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].streamBegin, 17u);
    EXPECT_EQ(entries[0].content, big);
    // adler32 with a null pointer returns the sum's starting value, which is 1 and not 0; a sum
    // begun from 0 would not match the trailer.
    const uLong adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(big.data()), big.size());
    const std::string trailer = bytes.substr(entries[0].streamEnd - 4, 4);
    EXPECT_EQ(trailer, (std::string{char(adler >> 24), char(adler >> 16), char(adler >> 8), char(adler)}));
    // The second entry begins on the byte after that trailer.
    const std::size_t second = entries[0].streamEnd;
    EXPECT_EQ(readLe32(bytes, second), 5);
    EXPECT_EQ(bytes.substr(second + 4, 5), "a.txt");
    EXPECT_EQ(readLe32(bytes, second + 9), 5);
    // 13 is the head of this entry: 4 bytes of length, 5 of name and 4 of size.
    EXPECT_EQ(entries[1].streamBegin, second + 13);
    EXPECT_EQ(entries[1].content, "hello");
    // Nothing follows the last trailer: the layout has no closing mark.
    EXPECT_EQ(entries[1].streamEnd, bytes.size());
}

// Each entry is one zlib stream however many chunks the workers compressed it in: the
// level-9 header, deflate data any inflater reads to exactly the file, the Adler-32 of the
// file, and hardly larger than one stream compressed in one piece.
TEST_F(BackupArchiveTest, AnEntryIsOneLevel9StreamWhateverItsChunks) {
    constexpr std::size_t chunk = zarnic::ParallelDeflater::kChunkBytes;
    // A fixed seed, so a failure comes back with the same noise on the next run.
    std::mt19937 generator(7);
    const auto randomBytes = [&](std::size_t size) {
        std::string out(size, '\0');
        for (char& c : out) c = static_cast<char>(generator());
        return out;
    };
    // A 20 KiB piece of noise again and again: compressible only by referring back across
    // chunk boundaries, so chunks not primed with the bytes before them show in the size.
    const auto repeatedNoise = [&](std::size_t size) {
        const std::string piece = randomBytes(20 * 1024);
        std::string out;
        while (out.size() < size) out += piece;
        out.resize(size);
        return out;
    };
    // The sizes at which the number of chunks changes: nothing, one byte, one byte short of a
    // chunk, exactly one, one byte over, and five chunks with a part left over.
    const std::size_t sizes[] = {0, 1, chunk - 1, chunk, chunk + 1, 5 * chunk + 12345};
    for (const std::size_t size : sizes) {
        const std::pair<const char*, std::string> contents[] = {
            {"random", randomBytes(size)},
            {"repeated noise", repeatedNoise(size)},
            {"one byte", std::string(size, ' ')},
            {"table-like", tableLikeBytes(size, static_cast<unsigned>(size))},
        };
        for (const auto& [kind, content] : contents) {
            SCOPED_TRACE(std::string(kind) + ", " + std::to_string(size) + " bytes");
            writeFile(source.file("T.dbf"), content);
            // The file is named directly because the listing leaves empty files out; CompressFiles
            // itself takes one, and its stream must be as valid as the others.
            ASSERT_TRUE(zarnic::CompressFiles(q(archivePath()), {q(source.file("T.dbf"))}));
            const std::string bytes = readFile(archivePath());
            // The count, the name's length, the five letters of T.dbf and the size: the stream
            // starts at byte 17 and, with a single entry, runs to the end of the archive.
            const std::size_t begin = 4 + 4 + 5 + 4;
            ASSERT_EQ(bytes.substr(4, 9), le32(5) + "T.dbf");
            EXPECT_EQ(readLe32(bytes, 13), static_cast<std::int32_t>(size));
            const std::string stream = bytes.substr(begin);
            EXPECT_EQ(stream.substr(0, 2), "\x78\xda");

            // One byte of room more than needed, so a result that is too long is seen as a
            // difference, and the buffer is not empty for a size of 0.
            std::string inflated(size + 1, '\0');
            uLongf inflatedSize = inflated.size();
            uLong streamSize = stream.size();
            // uncompress2 also sets streamSize to the number of bytes it used, which is how bytes
            // after the stream are found below; plain uncompress would not tell.
            ASSERT_EQ(uncompress2(reinterpret_cast<Bytef*>(inflated.data()), &inflatedSize,
                                  reinterpret_cast<const Bytef*>(stream.data()), &streamSize),
                      Z_OK);
            inflated.resize(inflatedSize);
            EXPECT_EQ(inflated, content);
            EXPECT_EQ(streamSize, stream.size()) << "bytes after the stream";
            const uLong adler =
                adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(content.data()), content.size());
            EXPECT_EQ(stream.substr(stream.size() - 4),
                      (std::string{char(adler >> 24), char(adler >> 16), char(adler >> 8), char(adler)}));

            // Gives 1 for an empty file and 6 for 5 * chunk + 12345; at an exact multiple it is
            // one more than the full chunks.
            const std::size_t chunks = size / chunk + 1;
            const std::size_t single = zlibStream(content).size();
            // The chunked stream may be one hundredth larger than the one-piece stream, plus 16
            // bytes for each chunk: with 6 chunks that is 96 bytes. The repeated noise goes over
            // this limit when chunks cannot refer back to the bytes before them.
            EXPECT_LE(stream.size(), single + single / 100 + 16 * chunks) << "one piece: " << single;

            EXPECT_FALSE(unpack(bytes)) << problemText();
            EXPECT_EQ(readFile(target.file("T.dbf")), content);
        }
    }
}

// Which worker compresses which chunk, and when, never shows in the stream.
TEST(ParallelDeflaterTest, TheStreamIsTheSameWithAnyNumberOfWorkers) {
    // Eight chunks, the last of 99 bytes: more than the largest number of workers tried, so with
    // five some worker has to take a second chunk.
    QByteArray input = QByteArray::fromStdString(tableLikeBytes(7 * zarnic::ParallelDeflater::kChunkBytes + 99, 11));
    std::string first;
    for (const int workers : {1, 2, 5}) {
        zarnic::ParallelDeflater deflater(workers);
        QBuffer in(&input);
        in.open(QIODevice::ReadOnly);
        std::string out;
        const zarnic::ParallelDeflater::Outcome outcome = deflater.compress(in, [&](const char* data, qint64 size) {
            out.append(data, static_cast<std::size_t>(size));
            return true;
        });
        EXPECT_EQ(outcome.bytesRead, input.size());
        // The run with one worker, which has nobody to overtake it, gives the bytes the others are
        // held to.
        if (first.empty()) first = out;
        EXPECT_EQ(out, first) << workers << " workers";
    }
}

#ifndef _WIN32
namespace {

// Holds the calling thread, and the threads it starts, to the first `count` processors it may
// use, for the life of the object.
class HeldToProcessors {
public:
    explicit HeldToProcessors(int count) {
        // Saved first, since the destructor needs the old set whatever happens below. The 0 stands
        // for the calling thread.
        sched_getaffinity(0, sizeof saved_, &saved_);
        cpu_set_t held;
        CPU_ZERO(&held);
        // Picks from the processors already allowed, not from 0 up: if the thread may use 3, 7 and
        // 8 and count is 2, it is held to 3 and 7.
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&held) < count; ++cpu)
            if (CPU_ISSET(cpu, &saved_)) CPU_SET(cpu, &held);
        // False when fewer than count processors are allowed or when the system refuses the new
        // set; the test is then skipped rather than failed.
        held_ = CPU_COUNT(&held) == count && sched_setaffinity(0, sizeof held, &held) == 0;
    }
    // Runs also when a test leaves early by a skip or a failed assertion, so later tests get the
    // full set of processors back.
    ~HeldToProcessors() { sched_setaffinity(0, sizeof saved_, &saved_); }
    bool held() const { return held_; }

private:
    cpu_set_t saved_{};
    bool held_ = false;
};

}  // namespace
#endif

// Under taskset -c 0,1 on a machine of fifteen processors, two workers, not fifteen.
TEST(ParallelDeflaterTest, ItStartsAWorkerForEachProcessorTheProcessMayUse) {
    ZARNIC_LINUX_ONLY("sched_setaffinity");
#ifndef _WIN32
    for (const int processors : {1, 2}) {
        // Made before the deflater, whose number of workers must follow from the narrowed set. A
        // new object in each round gives the old set back in between; still held to one processor,
        // the second round could not get two.
        const HeldToProcessors held(processors);
        if (!held.held()) GTEST_SKIP() << "the test may not run on " << processors << " processors here";
        EXPECT_EQ(zarnic::platform::usableProcessors(), processors);
        EXPECT_EQ(zarnic::ParallelDeflater().workerCount(), processors);
    }
#endif
}

namespace {

// Hands out its bytes, then fails to read.
class FailingReader : public QIODevice {
public:
    // A QIODevice starts out closed, so it is opened here and a test can hand it to the deflater
    // as it is.
    explicit FailingReader(std::string bytes) : bytes_(std::move(bytes)) { open(QIODevice::ReadOnly); }
    // A sequential device has no size to ask for and no seeking, so the end of its bytes shows
    // only in reading, and at_ is the one position to keep.
    bool isSequential() const override { return true; }

protected:
    // A request that goes past the end gets the bytes that are left; the call after that returns
    // -1, QIODevice's sign of an error. The failure thus comes after good data and not instead of
    // it.
    qint64 readData(char* data, qint64 maxSize) override {
        if (at_ == bytes_.size()) return -1;
        const auto n = static_cast<std::size_t>(std::min<qint64>(maxSize, bytes_.size() - at_));
        bytes_.copy(data, n, at_);
        at_ += n;
        return static_cast<qint64>(n);
    }
    // QIODevice leaves this one pure virtual, so it must exist although the device is opened for
    // reading only.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

}  // namespace

// A failure half-way stops the stream; the chunks still in the workers' hands are let go
// of before the next stream uses their places.
TEST(ParallelDeflaterTest, AReadOrWriteFailureStopsTheStreamAndTheNextOneIsWhole) {
    constexpr qint64 chunk = zarnic::ParallelDeflater::kChunkBytes;
    const std::string input = tableLikeBytes(9 * chunk, 12);
    // One deflater for the three runs: the point is that a failed stream leaves nothing behind in
    // it. Nine chunks for two workers keep work waiting when the failure comes.
    zarnic::ParallelDeflater deflater(2);

    // Six whole chunks and 5 bytes can be read, so the failure falls inside the seventh, after
    // earlier chunks have been handed to the workers.
    FailingReader failingReader(input.substr(0, 6 * chunk + 5));
    zarnic::ParallelDeflater::Outcome outcome =
        deflater.compress(failingReader, [](const char*, qint64) { return true; });
    EXPECT_TRUE(outcome.readFailed);
    // The two flags tell the caller which side failed, so only one of them may be set.
    EXPECT_FALSE(outcome.writeFailed);

    int writes = 0;
    QByteArray whole = QByteArray::fromStdString(input);
    QBuffer in(&whole);
    in.open(QIODevice::ReadOnly);
    // Takes the first two writes and refuses the third.
    outcome = deflater.compress(in, [&](const char*, qint64) { return ++writes < 3; });
    EXPECT_TRUE(outcome.writeFailed);
    EXPECT_FALSE(outcome.readFailed);
    EXPECT_EQ(writes, 3) << "nothing is written after the write that failed";

    // The stopped run has already read part of the buffer, so it is wound back before the whole
    // stream is made.
    in.seek(0);
    std::string out;
    outcome = deflater.compress(in, [&](const char* data, qint64 size) {
        out.append(data, static_cast<std::size_t>(size));
        return true;
    });
    EXPECT_FALSE(outcome.readFailed || outcome.writeFailed);
    // Room for exactly the input: if chunks of a stopped run had slipped in and made the result
    // longer, uncompress would return an error.
    std::string inflated(input.size(), '\0');
    uLongf inflatedSize = inflated.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &inflatedSize,
                         reinterpret_cast<const Bytef*>(out.data()), out.size()),
              Z_OK);
    EXPECT_EQ(inflated, input);
}

TEST_F(BackupArchiveTest, AFailedWriteLeavesTheEarlierArchiveAlone) {
    writeFile(source.file("Cereri.dbf"), "rows");
    writeFile(source.file("\u043e\u0442\u0447\u0435\u0442.txt"), "Cyrillic name");  // not in Windows-1250
    writeFile(archivePath(), "earlier archive");
    // The first case fails at its second file, after one that can be read; the second has a name
    // that cannot be stored; the third has no folder to put the archive in.
    const struct {
        QStringList files;
        QString archive;
        const char* mentions;
    } cases[] = {
        {{q(source.file("Cereri.dbf")), q(source.file("missing.dbf"))}, q(archivePath()), "missing.dbf"},
        {{q(source.file("\u043e\u0442\u0447\u0435\u0442.txt"))}, q(archivePath()), "Windows-1250"},
        {{q(source.file("Cereri.dbf"))}, q(scratch.file("no/such/folder.zrn")), "folder.zrn"},
    };
    for (const auto& c : cases) {
        QString problem;
        EXPECT_FALSE(zarnic::CompressFiles(c.archive, c.files, nullptr, &problem)) << c.mentions;
        EXPECT_NE(problem.toStdString().find(c.mentions), std::string::npos) << problem.toStdString();
        // Compares the whole folder and not just the archive, so a temporary file left beside it
        // would show too.
        EXPECT_EQ(folderContents(scratch.path()),
                  (std::map<std::string, std::string>{{"backup.zrn", "earlier archive"}}));
    }
}

TEST_F(BackupArchiveTest, ProgressTellsEachStep) {
    writeFile(source.file("a"), "1");
    writeFile(source.file("b"), "2");
    RecordingProgress writing;
    ASSERT_TRUE(zarnic::CompressFiles(q(archivePath()), {q(source.file("a")), q(source.file("b"))}, &writing));
    // Writing gives the place of the file, counted from 0; the two unpacking calls below count
    // from 1. The number of steps is the number of files in all three.
    EXPECT_EQ(writing.log, "begin Salvez datele... 2;0;1;end");

    RecordingProgress opening;
    zarnic::OpenBackupCopy(q(archivePath()), q(target.path()), &opening);
    EXPECT_EQ(opening.log, "begin Deschid baza de date... 2;1;2;end");
    EXPECT_EQ(folderContents(target.path()).size(), 2u);

    RecordingProgress restoring;
    // The files of the run before are still in target, so this one also shows that existing plain
    // files are replaced without a problem.
    EXPECT_FALSE(zarnic::DecompressFiles(q(archivePath()), q(target.path()), &restoring));
    EXPECT_EQ(restoring.log, "begin Desfac baza de date... 2;1;2;end");
}

TEST_F(BackupArchiveTest, ACorruptSecondEntryFailsAndLeavesNoHalfFile) {
    const std::string first = tableLikeBytes(50000, 4);
    writeFile(source.file("1.dbf"), first);
    writeFile(source.file("2.dbf"), tableLikeBytes(300000, 5));
    writeFile(source.file("3.dbf"), "third");
    archiveSource();
    std::string bytes = readFile(archivePath());
    const std::vector<ParsedEntry> entries = parseArchive(bytes);
    ASSERT_EQ(entries.size(), 3u);
    // The middle is far from the 2 header bytes and the 4 of the trailer, so it is the deflate
    // data that gets damaged. XOR with a value other than 0 changes each of the eight bytes for
    // certain.
    const std::size_t middle = (entries[1].streamBegin + entries[1].streamEnd) / 2;
    for (std::size_t i = middle; i < middle + 8; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);

    EXPECT_TRUE(unpack(bytes));
    // Entries are counted from 1 in the messages, so this is entries[1].
    EXPECT_NE(problemText().find("entry 2 (2.dbf)"), std::string::npos) << problemText();
    // The damage hides where the third entry begins, so nothing after it is written either.
    EXPECT_EQ(folderContents(target.path()), (std::map<std::string, std::string>{{"1.dbf", first}}));
}

TEST_F(BackupArchiveTest, AnEntryOfTheWrongSizeFailsAndTheNextOneIsStillWritten) {
    // One more than the true 5, one fewer, and nothing. The stream itself is sound, so its end and
    // with it the start of the third entry are known; that is why the unpacking can go on here and
    // not after damaged data.
    for (const std::int64_t declared : {6, 4, 0}) {
        SCOPED_TRACE(declared);
        fs::remove_all(target.path());
        fs::create_directory(target.path());
        writeFile(target.file("2.dbf"), "kept");
        EXPECT_TRUE(
            unpack(archiveOf({entry("1.dbf", "one"), entry("2.dbf", "fivee", declared), entry("3.dbf", "three")})));
        EXPECT_NE(problemText().find("entry 2 (2.dbf): inflates to 5 bytes"), std::string::npos) << problemText();
        // An existing file of that name is not replaced by a wrong one.
        EXPECT_EQ(folderContents(target.path()),
                  (std::map<std::string, std::string>{{"1.dbf", "one"}, {"2.dbf", "kept"}, {"3.dbf", "three"}}));
    }
}

// A few bytes made to fill the disk: an entry that expands as no file of a data folder does,
// or far past its declared size, is stopped at once, and nothing of it or after it is written.
TEST_F(BackupArchiveTest, AnEntryMadeToFillTheDiskIsStoppedAtOnce) {
    // 64 MiB of zeros deflate at about 1000 to 1, to some 65 KB. The declared size is true, so it
    // is the rate of expansion that must stop the entry.
    const std::string zeros(64 * 1024 * 1024, '\0');
    // The second case declares 10 bytes for 3 MiB. A stream of five bytes declared as 4 or 0 is
    // inflated to its end and the next entry is still read; one this far over is given up, and
    // with it the place where the next entry starts.
    const struct {
        const char* what;
        std::string archive;
        const char* mentions;
    } cases[] = {
        {"zeros of their declared size", archiveOf({entry("Cereri.dbf", zeros), entry("Benef.dbf", "kept?")}),
         "entry 1 (Cereri.dbf): expands more than 500 times"},
        {"more than declared", archiveOf({entry("Benef.dbf", tableLikeBytes(3 * 1024 * 1024, 9), 10), entry("C.dbf", "c")}),
         "entry 1 (Benef.dbf): inflates to more than its declared 10 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(target.path());
        fs::create_directory(target.path());
        EXPECT_TRUE(unpack(c.archive));  // an entry failed
        EXPECT_NE(problemText().find(c.mentions), std::string::npos) << problemText();
        EXPECT_NE(problemText().find("nothing more is unpacked"), std::string::npos) << problemText();
        // The good entry behind the stopped one is missing as well, and no partly written file is
        // left.
        EXPECT_TRUE(folderContents(target.path()).empty());
    }
}

TEST_F(BackupArchiveTest, ATruncatedArchiveKeepsTheEntriesBeforeTheCut) {
    const std::string first = entry("1.dbf", tableLikeBytes(20000, 6));
    const std::string whole = archiveOf({first, entry("2.dbf", tableLikeBytes(20000, 7))});
    // The count takes the first four bytes, so this is the offset of the second entry.
    const std::size_t firstEnd = 4 + first.size();
    // Byte 6 is in the middle of the name length at 4 to 7, and byte 11 in the name that starts at
    // 8. At firstEnd - 2 the deflate data is complete, but without the whole Adler-32 the file is
    // not kept.
    const struct {
        std::size_t cut;
        std::size_t filesLeft;
    } cases[] = {
        {0, 0},
        {2, 0},                     // inside the count
        {6, 0},                     // inside the first name length
        {11, 0},                    // inside the first name
        {4 + first.size() / 2, 0},  // inside the first stream
        {firstEnd - 2, 0},          // inside the first trailer
        {firstEnd, 1},              // right after the first entry
        {firstEnd + 6, 1},          // inside the second name
        {whole.size() - 1, 1},      // the last byte of the second trailer missing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cut);
        fs::remove_all(target.path());
        fs::create_directory(target.path());
        // True even for the cut right after the first entry: the count still says 2, so the
        // missing entry is a failure and not the end.
        EXPECT_TRUE(unpack(whole.substr(0, c.cut)));
        EXPECT_EQ(folderContents(target.path()).size(), c.filesLeft);
    }
}

TEST_F(BackupArchiveTest, NegativeOrOversizedFieldsEndTheUnpack) {
    const std::string good = entry("1.dbf", "one");
    // A count of -1 or 7FFFFFFF is turned down before the first entry, though that one is good. A
    // count of 2 for one entry is noticed only when the second is looked for, so the first has
    // been written by then. The broken second entries likewise leave one file.
    const struct {
        const char* what;
        std::string bytes;
        std::size_t filesLeft;
    } cases[] = {
        {"negative count", archiveOf({good}, -1), 0},
        {"huge count", archiveOf({good}, 0x7fffffff), 0},
        {"count beyond the entries", archiveOf({good}, 2), 1},
        {"negative name length", archiveOf({le32(-5) + "1.dbf" + le32(3) + zlibStream("one")}), 0},
        {"name length beyond the end", archiveOf({le32(0x7ffffff0) + "1.dbf" + le32(3) + zlibStream("one")}), 0},
        {"negative size", archiveOf({good, le32(5) + "2.dbf" + le32(-3) + zlibStream("two")}), 1},
        {"not a zlib stream", archiveOf({good, le32(5) + "2.dbf" + le32(3) + "two-and-more-bytes"}), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(target.path());
        fs::create_directory(target.path());
        EXPECT_TRUE(unpack(c.bytes));
        EXPECT_EQ(folderContents(target.path()).size(), c.filesLeft);
    }
}

TEST_F(BackupArchiveTest, EveryEntryLandsInsideTheTargetFolder) {
    const TestFolder outer;
    // The target is a folder inside outer, so a name that climbed one level up would leave its
    // file where the last check looks.
    const std::string inside = outer.file("data");
    fs::create_directory(inside);
    writeFile(scratch.file("a.zrn"), archiveOf({
                                         entry("../evil.txt", "1"),
                                         entry("..", "refused"),
                                         entry("..\\up\\evil2.txt", "2"),
                                         entry("", "refused"),
                                         entry("/tmp/evil3.txt", "3"),
                                         entry("sub/", "refused"),
                                         entry(".", "refused"),
                                         entry("last.dbf", "4"),
                                     }));
    QStringList found;
    // True because of the refused entries; the others are written all the same, since a bad name
    // does not hide where the next entry begins.
    EXPECT_TRUE(
        zarnic::DecompressFiles(q(scratch.file("a.zrn")), q(inside), nullptr, "Desfac baza de date...", &found));
    // One problem each for "..", the empty name, "sub/" and ".", the names that leave nothing to
    // call a file.
    EXPECT_EQ(found.size(), 4) << found.join(" | ").toStdString();
    EXPECT_EQ(folderContents(inside),
              (std::map<std::string, std::string>{
                  {"evil.txt", "1"}, {"evil2.txt", "2"}, {"evil3.txt", "3"}, {"last.dbf", "4"}}));
    // Only the folder data itself.
    EXPECT_EQ(folderContents(outer.path()).size(), 1u);
}

// Python's zlib writes and reads the layout on its own; each side reads what the other wrote.
TEST_F(BackupArchiveTest, InteroperatesWithAnIndependentImplementation) {
    ZARNIC_LINUX_ONLY("python3");
    const std::string script = scratch.file("zrn.py");
    // read gives all the bytes left to decompressobj, which stops at the end of the stream and
    // keeps what follows in unused_data, where the next entry begins. eof tells that the trailer
    // was reached and agreed. A failed assert ends the script with a status other than 0, which
    // the test checks. write sorts as the listing does, without regard to letter case.
    writeFile(script, R"PY(import os, struct, sys, zlib

def write(archive, folder):
    names = sorted(os.listdir(folder), key=lambda n: (n.lower(), n))
    with open(archive, "wb") as out:
        out.write(struct.pack("<i", len(names)))
        for name in names:
            data = open(os.path.join(folder, name), "rb").read()
            stored = name.encode("cp1250")
            out.write(struct.pack("<i", len(stored)) + stored + struct.pack("<i", len(data)))
            out.write(zlib.compress(data, 9))

def read(archive, folder):
    rest = open(archive, "rb").read()
    (count,), rest = struct.unpack("<i", rest[:4]), rest[4:]
    for _ in range(count):
        (length,), rest = struct.unpack("<i", rest[:4]), rest[4:]
        name, rest = rest[:length].decode("cp1250"), rest[length:]
        (size,), rest = struct.unpack("<i", rest[:4]), rest[4:]
        stream = zlib.decompressobj()
        data = stream.decompress(rest)
        assert stream.eof and len(data) == size, name
        rest = stream.unused_data
        open(os.path.join(folder, name), "wb").write(data)
    assert not rest

(write if sys.argv[1] == "write" else read)(sys.argv[2], sys.argv[3])
)PY");
    const std::map<std::string, std::string> files = {
        {"Absente.dbf", tableLikeBytes(600000, 8)},
        {kCedillaName, "template"},
        {"Zarnic.set", "[CONST]\r\n"},
    };
    for (const auto& [name, bytes] : files) writeFile(source.file(name), bytes);

    ASSERT_EQ(runCommand("/usr/bin/python3 " + shellQuote(script) + " write " + shellQuote(archivePath()) + " " +
                         shellQuote(source.path())),
              0);
    // The first direction: Python wrote the archive and the program unpacks it.
    EXPECT_FALSE(zarnic::DecompressFiles(q(archivePath()), q(target.path())));
    EXPECT_EQ(folderContents(target.path()), files);

    const TestFolder pythonOut;
    // The second direction: the same source files, now archived by the program over the archive
    // Python made.
    archiveSource();
    ASSERT_EQ(runCommand("/usr/bin/python3 " + shellQuote(script) + " read " + shellQuote(archivePath()) + " " +
                         shellQuote(pythonOut.path())),
              0);
    EXPECT_EQ(folderContents(pythonOut.path()), files);
}

TEST_F(BackupArchiveTest, TheFolderWorkingFilesNeverGoIntoAnArchive) {
    writeFile(source.file("Cereri.dbf"), "rows");
    writeFile(source.file("Zarnic.lck"), "ZRNSTAMP\nEND\n");
    writeFile(source.file("Cereri.dbf.zpk"), "scratch copy");
    std::optional<QStringList> files = zarnic::IncarcaFisiere(q(source.path()));
    ASSERT_TRUE(files);
    // The lock file and the .zpk copy are passed over without making the listing fail, unlike the
    // journal further down.
    EXPECT_EQ(*files, QStringList{q(source.file("Cereri.dbf"))});

    QString problem;
    // Asked for by name, a working file makes the whole archive fail; it is not left out quietly,
    // and no archive of the remaining file is made.
    EXPECT_FALSE(zarnic::CompressFiles(q(archivePath()), {q(source.file("Cereri.dbf")), q(source.file("Zarnic.lck"))},
                                       nullptr, &problem));
    EXPECT_NE(problem.toStdString().find("Zarnic.lck"), std::string::npos) << problem.toStdString();
    EXPECT_FALSE(fs::exists(archivePath()));

    // A journal means the tables hold half an operation: the folder is not archived as it is.
    writeFile(source.file("Zarnic.jnl"), "journal");
    EXPECT_FALSE(zarnic::IncarcaFisiere(q(source.path()), &problem));
    EXPECT_NE(problem.toStdString().find("Zarnic.jnl"), std::string::npos) << problem.toStdString();
    // The message also has to tell the user the way out, not just the name of the file.
    EXPECT_NE(problem.toStdString().find("open the folder with the program first"), std::string::npos);
}

TEST_F(BackupArchiveTest, TheFolderWorkingFilesNeverComeOutOfAnArchive) {
    // Lock and scratch files, as archives of earlier versions hold them, are left out quietly.
    EXPECT_FALSE(unpack(archiveOf({entry("Zarnic.lck", "stamps"), entry("Cereri.dbf", "rows"),
                                   entry("CERERI.DBF.ZPK", "scratch")})))
        << problemText();
    // CERERI.DBF.ZPK is left out as well, so the ending is recognised in any letter case.
    EXPECT_EQ(folderContents(target.path()), (std::map<std::string, std::string>{{"Cereri.dbf", "rows"}}));

    // A journal is refused, whatever folder part its stored name has, and the rest still comes out.
    for (const std::string stored : {"Zarnic.jnl", "ZARNIC.JNL", "..\\Zarnic.jnl"}) {
        SCOPED_TRACE(stored);
        fs::remove_all(target.path());
        fs::create_directory(target.path());
        // True, unlike for the lock and scratch files above: a journal in an archive is reported
        // as a failed entry.
        EXPECT_TRUE(unpack(archiveOf({entry(stored, "journal bytes"), entry("Benef.dbf", "children")})));
        EXPECT_NE(problemText().find("the journal of an interrupted operation is never restored"), std::string::npos)
            << problemText();
        EXPECT_EQ(folderContents(target.path()), (std::map<std::string, std::string>{{"Benef.dbf", "children"}}));
    }
}

TEST_F(BackupArchiveTest, AnEntryIsNeverWrittenThroughALink) {
    ZARNIC_LINUX_ONLY("symbolic links");
    const TestFolder elsewhere;
    writeFile(elsewhere.file("victim.dbf"), "elsewhere");
    // One link leads to a file whose bytes would be overwritten, the other to a name where a new
    // file would appear. Opening the target in the usual way would follow both.
    fs::create_symlink(elsewhere.file("victim.dbf"), target.file("Cereri.dbf"));
    fs::create_symlink(elsewhere.file("new.dbf"), target.file("Benef.dbf"));  // leads nowhere yet

    EXPECT_TRUE(unpack(archiveOf({entry("Cereri.dbf", "restored"), entry("Benef.dbf", "restored too"),
                                  entry("Absente.dbf", "plain")})));
    EXPECT_NE(problemText().find("entry 1 (Cereri.dbf)"), std::string::npos) << problemText();
    EXPECT_NE(problemText().find("symbolic link"), std::string::npos) << problemText();
    EXPECT_NE(problemText().find("entry 2 (Benef.dbf)"), std::string::npos) << problemText();
    // The victim keeps its bytes and new.dbf was not made.
    EXPECT_EQ(folderContents(elsewhere.path()), (std::map<std::string, std::string>{{"victim.dbf", "elsewhere"}}));
    // The link itself stays too: the entry is refused, and does not take the link's place.
    EXPECT_TRUE(fs::is_symlink(target.file("Cereri.dbf")));
    EXPECT_EQ(readFile(target.file("Absente.dbf")), "plain");
}

// Backup mode keeps every whole entry it read; the command still learns the archive is wrong.
TEST_F(BackupArchiveTest, BytesAfterTheCountedEntriesAreReportedAndTheEntriesKept) {
    const std::string one = entry("1.dbf", "one");
    const std::string two = entry("2.dbf", "two");
    // With the count lowered to 1, the whole second entry is surplus and is not unpacked, although
    // it is sound. A count of 0 is taken at its word: nothing is written, and the one entry counts
    // as bytes after the last.
    const struct {
        const char* what;
        std::string bytes;
        const char* mentions;
        std::map<std::string, std::string> written;
    } cases[] = {
        {"a lowered count", archiveOf({one, two}, 1), "bytes after the last of the 1 entries", {{"1.dbf", "one"}}},
        {"garbage after the last entry", archiveOf({one}) + "junk", "4 bytes after the last of the 1 entries",
         {{"1.dbf", "one"}}},
        {"a zero count", archiveOf({one}, 0), "after the last of the 0 entries", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(target.path());
        fs::create_directory(target.path());
        EXPECT_TRUE(unpack(c.bytes));
        EXPECT_NE(problemText().find(c.mentions), std::string::npos) << problemText();
        EXPECT_EQ(folderContents(target.path()), c.written);
    }
}

// What the clerk is told of each kind of damage: the entries that were not written, by name, and
// those that damage hid; the entries before the damage are kept.
TEST_F(BackupArchiveTest, TheReportNamesWhatCouldNotBeRead) {
    const std::string one = entry("Cereri.dbf", tableLikeBytes(20000, 11));
    const std::string two = entry("Benef.dbf", tableLikeBytes(20000, 12));
    const std::string three = entry("Log.dbf", "log");
    const std::string whole = archiveOf({one, two, three});
    std::string flipped = whole;
    // The stream begins at 22: 4 bytes of count, 4 of length, 10 for Cereri.dbf and 4 of size. 40
    // further is past the 2-byte header and far from the trailer.
    flipped[4 + 4 + 10 + 4 + 40] ^= 0x08;  // one bit inside the first entry's deflate data
    // The number of hidden files is worked out from the count: 3 less the damaged first leaves 2,
    // and after a cut in the second it leaves 1. That cut lies 30 bytes into the entry, behind its
    // 17-byte head, so the name Benef.dbf can still be told. 4000 times 'g' reads as a count of
    // 1734829927, so no name can be trusted and the report speaks of the beginning of the copy.
    const struct {
        const char* what;
        std::string bytes;
        QStringList written;
        QString unreadable;
    } cases[] = {
        {"a bit flipped in the first entry", flipped, {}, "Cereri.dbf si inca 2 fisiere de dupa el"},
        {"empty", "", {}, "nici un fisier (inceputul salvarii este deteriorat)"},
        {"zero-filled", std::string(whole.size(), '\0'), {}, "nici un fisier (inceputul salvarii este deteriorat)"},
        {"cut inside the second entry", whole.substr(0, 4 + one.size() + 30), {"Cereri.dbf"},
         "Benef.dbf si inca un fisier de dupa el"},
        {"garbage", std::string(4000, 'g'), {}, "nici un fisier (inceputul salvarii este deteriorat)"},
        {"the middle entry of the wrong size", archiveOf({one, entry("Benef.dbf", "benef", 3), three}),
         {"Cereri.dbf", "Log.dbf"}, "Benef.dbf"},
        {"bytes after the counted entries", archiveOf({one, two}, 1), {"Cereri.dbf"},
         "partea de dupa cele 1 fisiere pe care le numara salvarea"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(target.path());
        fs::create_directory(target.path());
        writeFile(archivePath(), c.bytes);

        // OpenBackupCopy returns a report and not just a flag, from which unreadablePart makes the
        // text for the user.
        const zarnic::UnpackReport report = zarnic::OpenBackupCopy(q(archivePath()), q(target.path()));

        EXPECT_FALSE(report.whole());
        EXPECT_EQ(report.written, c.written);
        EXPECT_EQ(zarnic::unreadablePart(report), c.unreadable);
        // The report must agree with the disk: no file is there that it does not list as written.
        EXPECT_EQ(static_cast<qsizetype>(folderContents(target.path()).size()), c.written.size());
    }
    // The archive the damaged ones were cut from, untouched: it must give a whole report and an
    // empty text, so the texts above are due to the damage.
    writeFile(archivePath(), whole);
    const zarnic::UnpackReport report = zarnic::OpenBackupCopy(q(archivePath()), q(target.path()));
    EXPECT_TRUE(report.whole());
    EXPECT_EQ(zarnic::unreadablePart(report), QString());
}

// On Windows "Cereri.dbf" and "CERERI.DBF" are one file: the later entry would replace the earlier.
TEST_F(BackupArchiveTest, ANameHeldTwiceInAnyLetterCaseIsWrittenOnce) {
    // The second entry differs from the first in letter case only, the third is the same name
    // again, and the fourth shows that the unpacking goes on after both.
    writeFile(archivePath(), archiveOf({entry("Cereri.dbf", "first"), entry("CERERI.DBF", "second"),
                                        entry("Cereri.dbf", "third"), entry("Benef.dbf", "benef")}));

    const zarnic::UnpackReport report = zarnic::OpenBackupCopy(q(archivePath()), q(target.path()));

    EXPECT_EQ(report.written, (QStringList{"Cereri.dbf", "Benef.dbf"}));
    // The later names are listed as they are spelled in the archive and in its order, one for each
    // entry left out.
    EXPECT_EQ(report.namesTwice, (QStringList{"CERERI.DBF", "Cereri.dbf"}));
    EXPECT_NE(report.problems.join(" | ").indexOf("entry 2 (CERERI.DBF): the archive holds a file of this name"), -1)
        << report.problems.join(" | ").toStdString();
    // The first entry's bytes stay. On a file system that tells the two names apart, CERERI.DBF
    // would show here as a file of its own, so it is the unpacker that holds it back.
    EXPECT_EQ(folderContents(target.path()),
              (std::map<std::string, std::string>{{"Benef.dbf", "benef"}, {"Cereri.dbf", "first"}}));
}
