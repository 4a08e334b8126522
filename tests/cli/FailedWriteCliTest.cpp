// zarnic-cli on a disk that refuses a write or a flush: every such failure ends the command
// with a message and a failing status, and no operation is left half done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "support/LinuxOnly.h"
#include "support/TestFolder.h"

using zarnic::testing::CommandResult;
using zarnic::testing::runCommandCapturing;
using zarnic::testing::shellQuote;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;
namespace fs = std::filesystem;

namespace {

class FailedWriteCliTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(cli("init " + dir()).status, 0); }
    static std::string command(const std::string& arguments) { return std::string(ZARNIC_CLI) + " " + arguments; }
    static CommandResult cli(const std::string& arguments) { return runCommandCapturing(command(arguments)); }
    std::string dir() const { return shellQuote(data.path()); }
    std::string requestCount() const {
        return cli("sql " + dir() + " " + shellQuote("SELECT COUNT(*) FROM Cereri")).out;
    }
    static void expectOneLineSaying(const CommandResult& r, const std::string& says) {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    }

    TestFolder data;
    TestFolder scratch;
};

}  // namespace

// The limit a shell's ulimit -f sets, with the signal the system sends for a write past it
// left as it comes (it ends the process unless the program itself sets it aside).
TEST_F(FailedWriteCliTest, AWritePastTheFileSizeLimitIsReported) {
    ZARNIC_LINUX_ONLY("ulimit");
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_DFL);  // what the shell hands on to the program
#endif
    std::string script;
    for (int i = 0; i < 300; ++i)
        script += "INSERT INTO Cereri (IDCERERE, NUMES) VALUES (" + std::to_string(i) + ", 'POPESCU');\n";
    writeFile(scratch.file("rows.sql"), script);
    const int blocks = static_cast<int>(fs::file_size(data.file("Cereri.dbf")) / 512) + 1;
    struct Case {
        const char* name;
        std::string arguments;
    };
    const Case cases[] = {
        {"an operation", "run " + dir() + " " + shellQuote(scratch.file("rows.sql"))},
        {"an archive", "archive " + dir() + " " + shellQuote(scratch.file("data.zrn"))},
    };
    // A file of the folder larger than the limit: its copy for the archive cannot be written.
    writeFile(data.file("Anexa3.xlsx"), std::string(static_cast<std::size_t>(blocks) * 512 + 4096, 'x'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandResult r =
            runCommandCapturing("ulimit -f " + std::to_string(blocks) + "; exec " + command(c.arguments));
        expectOneLineSaying(r, std::strerror(EFBIG));
        EXPECT_EQ(requestCount(), "COUNT(*)\n0\n");
        EXPECT_FALSE(fs::exists(scratch.file("data.zrn")));
    }
}

// A disk that takes the writes but cannot make them durable: the flush of the folder, which
// makes a new journal's name durable, fails, and the operation with it.
TEST_F(FailedWriteCliTest, AFailedFlushOfTheFolderIsReported) {
    ZARNIC_LINUX_ONLY("LD_PRELOAD");
#ifdef ZARNIC_FAILING_FLUSH
    const auto insertFlushingBadly = [&](const std::string& failingFolder) {
        return runCommandCapturing("LD_PRELOAD=" + shellQuote(ZARNIC_FAILING_FLUSH) + " ZARNIC_FAILING_FLUSH=" +
                                   shellQuote(failingFolder) + " " +
                                   command("sql " + dir() + " " + shellQuote("INSERT INTO Cereri (IDCERERE) VALUES (1)")));
    };
    const std::string folder = fs::canonical(data.path()).string();
    const CommandResult r = insertFlushingBadly(folder);
    expectOneLineSaying(r, std::strerror(EIO));
    EXPECT_NE(r.err.find(folder), std::string::npos) << r.err;
    EXPECT_EQ(requestCount(), "COUNT(*)\n0\n");  // rolled back by the next program to open the folder
    // Flushes of another folder failing leave the operation alone.
    EXPECT_EQ(insertFlushingBadly(fs::canonical(scratch.path()).string()).status, 0);
    EXPECT_EQ(requestCount(), "COUNT(*)\n1\n");
#endif
}
