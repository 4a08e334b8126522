#include "support/TestFolder.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace zarnic::testing {

TestFolder::TestFolder() {
    // A fresh name made here rather than by mkdtemp, which Windows lacks: create_directory
    // says whether this test made the folder, so two tests never share one.
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = std::filesystem::temp_directory_path() / ("zarnic-test-" + std::to_string(random() % 1000000000));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            const std::u8string name = candidate.generic_u8string();
            path_.assign(name.begin(), name.end());
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TestFolder::~TestFolder() {
    // With an error_code, remove_all reports failure without throwing from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {
// Paths are UTF-8 here as in the program; Windows would read a narrow one in the ANSI code page.
std::filesystem::path utf8(const std::string& path) { return std::filesystem::path(std::u8string(path.begin(), path.end())); }
}  // namespace

std::string readFile(const std::string& path) {
    std::ifstream in(utf8(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(utf8(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int runCommand(const std::string& command, std::string* output) {
#ifdef _WIN32
    // cmd /c takes away the first and the last quote of its line: the whole line is quoted
    // once more, so a quoted program name keeps its quotes.
    // The wide form, so that Romanian letters in the command reach the program as typed.
    const std::filesystem::path line = utf8("\"" + command + "\"");
    FILE* pipe = _wpopen(line.c_str(), L"rb");
#else
    FILE* pipe = popen(command.c_str(), "r");
#endif
    if (!pipe) return -1;
    std::array<char, 4096> buffer{};
    std::string text;
    std::size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), n);
    if (output) *output = text;
#ifdef _WIN32
    return _pclose(pipe);
#else
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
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
    for (const auto& item : std::filesystem::directory_iterator(utf8(folder))) {
        const std::u8string stored = item.path().filename().u8string();
        const std::string name(stored.begin(), stored.end());
        files[name] = item.is_regular_file() ? readFile(folder + "/" + name) : "<folder>";
    }
    return files;
}

std::string shellQuote(const std::string& text) {
#ifdef _WIN32
    // As a Windows program splits its command line: backslashes double only before a quote.
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    return out.append(2 * backslashes, '\\') + "\"";
#else
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
#endif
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
