// A program removing its own file: gone once the program has ended, the folder otherwise as it
// was (on Windows, the batch file that did it is gone too), wherever the folder is and whatever
// letters its name and the program's hold.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TestFolder.h"

using zarnic::testing::ChildProcess;
using zarnic::testing::folderContents;
using zarnic::testing::TestFolder;

namespace {

namespace fs = std::filesystem;

struct Place {
    const char* name;
    std::string folder;   // below the test's folder, UTF-8; empty: the test's folder itself
    std::string program;  // the copy's file name; empty: the worker's own
};

void PrintTo(const Place& place, std::ostream* out) { *out << place.name; }

class SelfRemoval : public ::testing::TestWithParam<Place> {};

fs::path utf8Path(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

// The names alone: a program left behind would fill a failure's report with its bytes.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : folderContents(folder)) names.push_back(name);
    return names;
}

TEST_P(SelfRemoval, TheProgramsFileIsGoneAfterItEnds) {
    const Place& place = GetParam();
    const TestFolder root;
    const std::string folder = place.folder.empty() ? root.path() : root.path() + "/" + place.folder;
    fs::create_directories(utf8Path(folder));
    const fs::path source(ZARNIC_SELF_REMOVAL_WORKER);
    const std::u8string ownName = source.filename().u8string();
    const std::string name = place.program.empty() ? std::string(ownName.begin(), ownName.end()) : place.program;
    fs::copy_file(source, utf8Path(folder + "/" + name));
    zarnic::testing::writeFile(folder + "/Zarnic.set", "kept");

    ChildProcess program(folder + "/" + name, {});
    ASSERT_EQ(program.wait(), 0);
    // The removal may finish after the program has ended (on Windows it can only then).
    const std::vector<std::string> expected{"Zarnic.set"};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (namesIn(folder) != expected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(namesIn(folder), expected);
    EXPECT_EQ(zarnic::testing::readFile(folder + "/Zarnic.set"), "kept");
}

#ifdef _WIN32
const char* const kExecutableSuffix = ".exe";
#else
const char* const kExecutableSuffix = "";
#endif

INSTANTIATE_TEST_SUITE_P(
    Folders, SelfRemoval,
    ::testing::Values(Place{"TemporaryFolder", "", ""},
                      // ș and ț, which neither the ANSI nor the OEM code page has, and what
                      // cmd.exe reads as its own: the batch file names none of them.
                      Place{"RomanianLetters", "Grădinița Șțăîâ ȘȚĂÎÂ & (nr. 2)", ""},
                      Place{"RomanianProgramName", "Actualizări",
                            std::string("Actualizare ș ț (2)") + kExecutableSuffix}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
