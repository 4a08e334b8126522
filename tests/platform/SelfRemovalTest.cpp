// A program removing its own file: gone once the program has ended, the folder otherwise as it
// was (on Windows, the batch file that did it is gone too).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/ChildProcess.h"
#include "support/TestFolder.h"

using zarnic::testing::ChildProcess;
using zarnic::testing::folderContents;
using zarnic::testing::TestFolder;

namespace {

namespace fs = std::filesystem;

TEST(SelfRemoval, TheProgramsFileIsGoneAfterItEnds) {
    const TestFolder folder;
    const fs::path worker = fs::path(folder.path()) / fs::path(ZARNIC_SELF_REMOVAL_WORKER).filename();
    fs::copy_file(ZARNIC_SELF_REMOVAL_WORKER, worker);
    zarnic::testing::writeFile(folder.file("Zarnic.set"), "kept");
    ChildProcess program(worker.string(), {});
    ASSERT_EQ(program.wait(), 0);
    // The batch file retries until the ended program's file can go.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (folderContents(folder.path()).size() > 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::map<std::string, std::string> expected{{"Zarnic.set", "kept"}};
    EXPECT_EQ(folderContents(folder.path()), expected);
}

}  // namespace
