// The POSIX half of the command line's needs: SIGXFSZ ignored, echo off through termios.
#include "CommandLine.h"

#include <csignal>
#include <iostream>
#include <stdexcept>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace zarnic::platform {

namespace {

std::optional<QString> lineWithoutItsEnd(std::istream& in) {
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a file written on Windows
    return QString::fromUtf8(line);
}

}  // namespace

void failWritesPastTheSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

std::optional<QString> readSecretLine(const QString& prompt) {
    if (!::isatty(STDIN_FILENO)) return lineWithoutItsEnd(std::cin);
    termios shown{};
    if (::tcgetattr(STDIN_FILENO, &shown) != 0)
        throw std::runtime_error("terminalul nu poate ascunde ce se scrie; parola nu este citita");
    termios hidden = shown;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden) != 0)
        throw std::runtime_error("terminalul nu poate ascunde ce se scrie; parola nu este citita");
    std::cerr << prompt.toStdString() << std::flush;
    const std::optional<QString> line = lineWithoutItsEnd(std::cin);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
    std::cerr << '\n';  // the Enter that was not echoed
    return line;
}

}  // namespace zarnic::platform
