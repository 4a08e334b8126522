// zarnic-cli archive and extract.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "support/LinuxOnly.h"
#include "support/TestFolder.h"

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

class ArchiveCliTest : public ::testing::Test {
protected:
    CommandResult cli(const std::string& arguments) { return runCommandCapturing(std::string(ZARNIC_CLI) + " " + arguments); }
    CommandResult cliOnAFillingDevice(int blocks, const std::string& arguments) {
        return runCommandCapturing(onAFillingDevice(blocks, std::string(ZARNIC_CLI) + " " + arguments));
    }
    std::string archive() const { return shellQuote(work.file("data.zrn")); }

    TestFolder data;
    TestFolder work;
};

}  // namespace

TEST_F(ArchiveCliTest, ArchiveThenExtractGivesBackTheNonEmptyFiles) {
    const std::map<std::string, std::string> saved = {
        {"Cereri.dbf", std::string(200000, 'C') + "rows"},
        {"LOG.DBF", std::string("\x03\x7c\x0c\x0f", 4)},
        {"Zarnic.set", "[CONST]\r\n"},
    };
    for (const auto& [name, bytes] : saved) writeFile(data.file(name), bytes);
    writeFile(data.file("empty.mdx"), "");
    fs::create_directory(data.file("TEMP"));

    const CommandResult written = cli("archive " + shellQuote(data.path()) + " " + archive());
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out + written.err, "");

    const std::string restored = work.file("new/Data");  // made by extract
    const CommandResult extracted = cli("extract " + archive() + " " + shellQuote(restored));
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_EQ(extracted.out + extracted.err, "");
    EXPECT_EQ(folderContents(restored), saved);
}

TEST_F(ArchiveCliTest, ExtractOfADamagedArchiveFails) {
    writeFile(data.file("a.dbf"), "first");
    writeFile(data.file("b.dbf"), std::string(100000, 'b'));
    ASSERT_EQ(cli("archive " + shellQuote(data.path()) + " " + archive()).status, 0);
    const std::string whole = readFile(work.file("data.zrn"));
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
        if (std::string(c.mentions) != "usage") {
            EXPECT_EQ(r.status, 1) << c.arguments;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
    EXPECT_FALSE(fs::exists(work.file("data.zrn")));
}

// The last write, the first, or any between failing: the command fails with the system's
// reason, and neither the archive nor a temporary file is left; an earlier archive stays.
TEST_F(ArchiveCliTest, AFillingDeviceFailsTheArchiveAndLeavesNone) {
    ZARNIC_LINUX_ONLY("ulimit");
    unsigned state = 7;
    std::string noise(60000, '\0');
    for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    writeFile(data.file("Cereri.dbf"), noise);
    writeFile(data.file("LOG.DBF"), noise.substr(0, 6000));
    const std::string folder = shellQuote(data.path());
    ASSERT_EQ(cli("archive " + folder + " " + shellQuote(work.file("whole.zrn"))).status, 0);
    const auto size = static_cast<int>(fs::file_size(work.file("whole.zrn")));
    fs::remove(work.file("whole.zrn"));
    ASSERT_GT(size, 128 * 512);  // the last write crosses the 64 KiB a limit of 128 blocks allows

    writeFile(work.file("data.zrn"), "earlier archive");
    const int lastBlock = (size - 1) / 512;
    // From one block up: the error line itself needs one.
    for (int blocks = 1; blocks <= lastBlock; blocks += blocks < lastBlock - 4 ? 9 : 1) {
        SCOPED_TRACE(blocks);
        const CommandResult r = cliOnAFillingDevice(blocks, "archive " + folder + " " + archive());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(std::strerror(EFBIG)), std::string::npos) << r.err;
        EXPECT_EQ(folderContents(work.path()), (std::map<std::string, std::string>{{"data.zrn", "earlier archive"}}));
    }
    const CommandResult enough = cliOnAFillingDevice(lastBlock + 1, "archive " + folder + " " + archive());
    EXPECT_EQ(enough.status, 0) << enough.err;
    EXPECT_EQ(fs::file_size(work.file("data.zrn")), static_cast<std::uintmax_t>(size));
}

TEST_F(ArchiveCliTest, ExtractReportsBytesAfterTheCountedEntriesAndKeepsThem) {
    writeFile(data.file("a.dbf"), "first");
    ASSERT_EQ(cli("archive " + shellQuote(data.path()) + " " + archive()).status, 0);
    writeFile(work.file("data.zrn"), readFile(work.file("data.zrn")) + "more");
    const CommandResult r = cli("extract " + archive() + " " + shellQuote(work.file("out")));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("4 bytes after the last of the 1 entries"), std::string::npos) << r.err;
    EXPECT_EQ(folderContents(work.file("out")), (std::map<std::string, std::string>{{"a.dbf", "first"}}));
}
