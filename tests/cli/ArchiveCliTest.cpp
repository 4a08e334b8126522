// zarnic-cli archive and extract.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "support/TestFolder.h"

using zarnic::testing::folderContents;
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
