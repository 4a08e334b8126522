/*
 * Gives tests a throwaway directory, whole-file reads and writes, and shell commands whose results
 * can be checked. runCommandCapturing ties these together: stdout comes back through runCommand's
 * pipe, while stderr goes to a file in a scratch folder and is read before that folder is removed.
 */
#include "support/TestFolder.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/wait.h>

namespace zarnic::testing {

TestFolder::TestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarnic-test-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so path_ is set only after it succeeds.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TestFolder::~TestFolder() {
    // With an error_code, remove_all reports failure without throwing from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int runCommand(const std::string& command, std::string* output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buffer{};
    std::string text;
    std::size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), n);
    const int status = pclose(pipe);
    if (output) *output = text;
    // A command ended by a signal gives -1, as a failed popen does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

CommandResult runCommandCapturing(const std::string& command) {
    const TestFolder scratch;
    const std::string errFile = scratch.file("stderr");
    CommandResult r{};
    // The redirection binds to the last command of the line, which for onAFillingDevice is the
    // exec'd one.
    r.status = runCommand(command + " 2>" + shellQuote(errFile), &r.out);
    r.err = readFile(errFile);
    return r;
}

std::string onAFillingDevice(int blocks, const std::string& command) {
    // The signal a process gets for such a write would end it before the write can fail.
    return "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; exec " + command;
}

std::map<std::string, std::string> folderContents(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        files[item.path().filename().string()] = item.is_regular_file() ? readFile(item.path().string()) : "<folder>";
    return files;
}

std::string shellQuote(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        // Closes the quote, adds an escaped one and reopens: it's becomes 'it'\''s'.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

std::string errorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace zarnic::testing
