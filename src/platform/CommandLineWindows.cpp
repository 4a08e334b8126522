// The Windows half of the command line's needs: the console's echo turned off while a line is
// read in its wide form, so that every letter typed arrives whole.
#include "CommandLine.h"

#include <iostream>
#include <stdexcept>
#include <string>

#include <windows.h>

namespace zarnic::platform {

void failWritesPastTheSizeLimit() {}  // no file-size limit a process could meet

std::optional<QString> readSecretLine(const QString& prompt) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD shown = 0;
    if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &shown)) {
        // A pipe or a file: the line's bytes are UTF-8, as everything the program reads.
        std::string line;
        if (!std::getline(std::cin, line)) return std::nullopt;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return QString::fromUtf8(line);
    }
    if (!SetConsoleMode(input, (shown & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT))
        throw std::runtime_error("consola nu poate ascunde ce se scrie; parola nu este citita");
    std::cerr << prompt.toStdString() << std::flush;
    std::wstring line;
    bool ended = false;
    for (;;) {
        wchar_t buffer[256];
        DWORD got = 0;
        if (!ReadConsoleW(input, buffer, 256, &got, nullptr) || got == 0) {
            ended = line.empty();
            break;
        }
        line.append(buffer, got);
        if (line.back() == L'\n') break;
    }
    SetConsoleMode(input, shown);
    std::cerr << '\n';  // the Enter that was not echoed
    if (ended) return std::nullopt;
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.pop_back();
    return QString::fromStdWString(line);
}

}  // namespace zarnic::platform
