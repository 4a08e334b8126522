// zarnic-cli archive and extract.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "support/ChildProcess.h"
#include "support/LinuxOnly.h"
#include "support/TestFolder.h"

using zarnic::testing::ChildProcess;
using zarnic::testing::folderContents;
using zarnic::testing::onAFillingDevice;
using zarnic::testing::readFile;
using zarnic::testing::CommandResult;
using zarnic::testing::runCommandCapturing;
using zarnic::testing::shellQuote;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;
namespace fs = std::filesystem;

namespace {

// Runs the command-line program through the shell and judges it by its exit status, its two output
// streams and the files it leaves. A test fills the data folder, has it archived into the work
// folder, extracts from there into another folder under work, and compares contents. Failure tests
// damage the archive, pass bad arguments or limit how much the program may write. Googletest
// builds a new fixture for each test, so no test depends on the files of another.
class ArchiveCliTest : public ::testing::Test {
protected:
    // The arguments are joined to the program's path as they are, so callers must pass paths and
    // SQL text through shellQuote first.
    CommandResult cli(const std::string& arguments) { return runCommandCapturing(std::string(ZARNIC_CLI) + " " + arguments); }
    // The limit counts blocks of 512 bytes: 128 blocks allow 65536 bytes.
    CommandResult cliOnAFillingDevice(int blocks, const std::string& arguments) {
        return runCommandCapturing(onAFillingDevice(blocks, std::string(ZARNIC_CLI) + " " + arguments));
    }
    // Lies in work, not data, so the archive never becomes part of the folder being archived. It
    // is already quoted for the command line; direct file access needs work.file("data.zrn")
    // instead.
    std::string archive() const { return shellQuote(work.file("data.zrn")); }

    TestFolder data;
    TestFolder work;
};

}  // namespace

// The archive the program's own backup writes: every non-empty file, the tables without
// their index files (the production-index flag cleared), the folder's lock file left out.
TEST_F(ArchiveCliTest, ArchiveThenExtractGivesBackTheNonEmptyFiles) {
    ASSERT_EQ(cli("init " + shellQuote(data.path())).status, 0);
    ASSERT_EQ(cli("sql " + shellQuote(data.path()) + " " + shellQuote("INSERT INTO Cereri (IDCERERE, NUMES) VALUES (1, 'POP')")).status, 0);
    writeFile(data.file("Zarnic.set"), "[CONST]\r\n");
    writeFile(data.file("empty.rtf"), "");
    fs::create_directory(data.file("TEMP"));
    std::string cereri = readFile(data.file("Cereri.dbf"));
    // Taken before byte 28 is set and the index file is added below, so the restored folder
    // matches only if that byte comes back as it was here and CERERI.MDX is absent.
    std::map<std::string, std::string> saved = folderContents(data.path());
    saved.erase("empty.rtf");
    saved.erase("TEMP");
    saved.erase("Zarnic.lck");
    cereri[28] = 1;  // as a table with a production index has it
    writeFile(data.file("Cereri.dbf"), cereri);
    writeFile(data.file("CERERI.MDX"), "index");

    const CommandResult written = cli("archive " + shellQuote(data.path()) + " " + archive());
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out + written.err, "");

    const std::string restored = work.file("new/Data");  // made by extract
    const CommandResult extracted = cli("extract " + archive() + " " + shellQuote(restored));
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_EQ(extracted.out + extracted.err, "");
    EXPECT_EQ(folderContents(restored), saved);
    EXPECT_EQ(readFile(data.file("Cereri.dbf")), cereri);  // the folder itself is left as it was
}

// Two programs commit operations while archives are written: each archive holds the state one
// operation left, so the invariant every operation keeps (each N of A and B equals the rows of
// C) holds in all of them.
TEST_F(ArchiveCliTest, ArchivesBesideWritersHoldWholeOperations) {
    ASSERT_EQ(zarnic::testing::runCommand(std::string(ZARNIC_STORAGE_WORKER) + " " + shellQuote(data.path()) + " prepare"), 0);
    ChildProcess first(ZARNIC_STORAGE_WORKER, {data.path(), "loop"});
    ChildProcess second(ZARNIC_STORAGE_WORKER, {data.path(), "loop"});
    // A line from each writer shows that both have committed before the first archive is written;
    // otherwise the early rounds could run with no writer beside them.
    ASSERT_EQ(first.readLine(), "committed");
    ASSERT_EQ(second.readLine(), "committed");
    // The smallest and largest N both equal the row count of C only if each N does, so five
    // numbers check the whole invariant.
    const std::string counts = shellQuote("SELECT (SELECT COUNT(*) FROM C), (SELECT MIN(N) FROM A), (SELECT MAX(N) FROM A), "
                                          "(SELECT MIN(N) FROM B), (SELECT MAX(N) FROM B)");
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const CommandResult written = cli("archive " + shellQuote(data.path()) + " " + archive());
        ASSERT_EQ(written.status, 0) << written.err;
        const std::string copy = work.file("copy" + std::to_string(i));
        ASSERT_EQ(cli("extract " + archive() + " " + shellQuote(copy)).status, 0);
        const CommandResult read = cli("sql " + shellQuote(copy) + " " + counts);
        ASSERT_EQ(read.status, 0) << read.err;
        // The output is a heading line, then one line of values. With 12 rows in C that line is 12
        // five times, split by tabs: the text before the first tab is the count the others must
        // repeat. The count comes from the copy itself because the writers move on between rounds.
        const std::string values = read.out.substr(read.out.find('\n') + 1);
        const std::string rows = values.substr(0, values.find('\t'));
        EXPECT_EQ(values, rows + "\t" + rows + "\t" + rows + "\t" + rows + "\t" + rows + "\n");
    }
}

TEST_F(ArchiveCliTest, ExtractOfADamagedArchiveFails) {
    writeFile(data.file("a.dbf"), "first");
    writeFile(data.file("b.dbf"), std::string(100000, 'b'));
    ASSERT_EQ(cli("archive " + shellQuote(data.path()) + " " + archive()).status, 0);
    const std::string whole = readFile(work.file("data.zrn"));
    // Cutting 3 bytes off the end damages only the last entry. The whole a.dbf must stay
    // extracted, while b.dbf must not be left behind half written.
    writeFile(work.file("data.zrn"), whole.substr(0, whole.size() - 3));

    const CommandResult r = cli("extract " + archive() + " " + shellQuote(work.file("out")));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("entry 2 (b.dbf)"), std::string::npos) << r.err;
    EXPECT_EQ(folderContents(work.file("out")), (std::map<std::string, std::string>{{"a.dbf", "first"}}));
}

TEST_F(ArchiveCliTest, ErrorsAreOneLineAndAFailingStatus) {
    writeFile(data.file("a.dbf"), "rows");
    writeFile(work.file("none.dbf"), "");
    const TestFolder empty;
    writeFile(empty.file("zero.dbf"), "");
    struct Case {
        std::string arguments;
        const char* mentions;
    };
    const Case cases[] = {
        {"archive " + shellQuote(data.file("missing")) + " " + archive(), "missing"},
        {"archive " + shellQuote(empty.path()) + " " + archive(), "no file that is not empty"},
        {"archive " + shellQuote(data.path()) + " " + shellQuote(work.file("no/such/dir.zrn")), "dir.zrn"},
        {"extract " + shellQuote(work.file("missing.zrn")) + " " + shellQuote(work.file("out")), "missing.zrn"},
        {"extract " + shellQuote(work.file("none.dbf")) + " " + shellQuote(work.file("out")), "file count"},
        {"extract " + archive(), "usage"},
    };
    for (const Case& c : cases) {
        const CommandResult r = cli(c.arguments);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        // The usage case is held only to a non-zero status and the mention, not to status 1 or a
        // single line.
        if (std::string(c.mentions) != "usage") {
            EXPECT_EQ(r.status, 1) << c.arguments;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
    // The first two cases name data.zrn as the archive to write, and failing must not create it.
    EXPECT_FALSE(fs::exists(work.file("data.zrn")));
}

// The last write, the first, or any between failing: the command fails with the system's
// reason, and neither the archive nor a temporary file is left; an earlier archive stays.
TEST_F(ArchiveCliTest, AFillingDeviceFailsTheArchiveAndLeavesNone) {
    ZARNIC_LINUX_ONLY("ulimit");
    unsigned state = 7;
    std::string noise(60000, '\0');
    // Unsigned arithmetic wraps modulo 2^32, and the fixed start value gives the same bytes on
    // each run. The top eight bits are taken because the low bits of such a generator repeat in
    // short cycles. The first step gives 3429651764, whose top byte is 204.
    for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    writeFile(data.file("Cereri.dbf"), noise);
    // The two files hold 66000 bytes, only 464 above the 65536 checked below, so the contents must
    // be noise that would hardly shrink if packed.
    writeFile(data.file("LOG.DBF"), noise.substr(0, 6000));
    const std::string folder = shellQuote(data.path());
    ASSERT_EQ(cli("archive " + folder + " " + shellQuote(work.file("whole.zrn"))).status, 0);
    const auto size = static_cast<int>(fs::file_size(work.file("whole.zrn")));
    // Must go before the loop, which expects data.zrn to be the only file in work.
    fs::remove(work.file("whole.zrn"));
    ASSERT_GT(size, 128 * 512);  // the last write crosses the 64 KiB a limit of 128 blocks allows

    writeFile(work.file("data.zrn"), "earlier archive");
    // The largest limit that is still too small. For 66100 bytes it is 66099 / 512 = 129, and 129
    // blocks hold 66048 bytes, 52 short. Without the subtraction, a size that is an exact multiple
    // of 512 would give a limit that fits.
    const int lastBlock = (size - 1) / 512;
    // From one block up: the error line itself needs one.
    for (int blocks = 1; blocks <= lastBlock; blocks += blocks < lastBlock - 4 ? 9 : 1) {
        SCOPED_TRACE(blocks);
        const CommandResult r = cliOnAFillingDevice(blocks, "archive " + folder + " " + archive());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // A write past a file size limit fails with EFBIG, not with the error of a full disk.
        EXPECT_NE(r.err.find(std::strerror(EFBIG)), std::string::npos) << r.err;
        EXPECT_EQ(folderContents(work.path()), (std::map<std::string, std::string>{{"data.zrn", "earlier archive"}}));
    }
    // One block more is the smallest limit that fits, and now the earlier archive is replaced.
    const CommandResult enough = cliOnAFillingDevice(lastBlock + 1, "archive " + folder + " " + archive());
    EXPECT_EQ(enough.status, 0) << enough.err;
    EXPECT_EQ(fs::file_size(work.file("data.zrn")), static_cast<std::uintmax_t>(size));
}

TEST_F(ArchiveCliTest, ExtractReportsBytesAfterTheCountedEntriesAndKeepsThem) {
    writeFile(data.file("a.dbf"), "first");
    ASSERT_EQ(cli("archive " + shellQuote(data.path()) + " " + archive()).status, 0);
    // The counted entry is still whole, so a.dbf stays extracted although the status is 1.
    writeFile(work.file("data.zrn"), readFile(work.file("data.zrn")) + "more");
    const CommandResult r = cli("extract " + archive() + " " + shellQuote(work.file("out")));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("4 bytes after the last of the 1 entries"), std::string::npos) << r.err;
    EXPECT_EQ(folderContents(work.file("out")), (std::map<std::string, std::string>{{"a.dbf", "first"}}));
}
