// A temporary folder for one test, removed when the test ends.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace zarnic::testing {

class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// Runs a command line; returns its exit status and what it printed on stdout.
int runCommand(const std::string& command, std::string* output = nullptr);

struct CommandResult {
    int status;
    std::string out;
    std::string err;
};
// Runs a command line and keeps what it printed on stdout and on stderr apart.
CommandResult runCommandCapturing(const std::string& command);

// A shell command line running command on a device that takes only the first blocks * 512
// bytes of any file it writes, as a disk that fills does: later writes fail (EFBIG).
// Needs no privilege, unlike a small file system.
std::string onAFillingDevice(int blocks, const std::string& command);

// Name -> bytes of every entry of a folder ("<folder>" for a subfolder).
std::map<std::string, std::string> folderContents(const std::string& folder);
// One argument of a command line for runCommand: sh's quoting, or on Windows the quoting a
// program's command line is split by.
std::string shellQuote(const std::string& text);
// What the action throws (its what()), or "(no error)" when it throws nothing.
std::string errorText(const std::function<void()>& action);

}  // namespace zarnic::testing
