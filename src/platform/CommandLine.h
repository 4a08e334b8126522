// What a command-line program needs of the system beyond its arguments: writes past the
// process's file-size limit that fail as any write does, and secret lines read from a
// terminal without showing them.
#pragma once

#include <QString>
#include <optional>

namespace zarnic::platform {

// A write past the file-size limit of the process (ulimit -f) then fails with EFBIG and is
// reported like a full disk, instead of the system ending the program by a signal before it
// has said a word. Call it first thing; Windows has no such limit.
void failWritesPastTheSizeLimit();

// The next line of standard input, without its line end; nullopt when the input ends first.
// From a terminal (a console on Windows) the prompt is shown on standard error and what is
// typed is not echoed. From a pipe or a file the line is taken as it comes, with no prompt,
// so that scripts can give it. Throws std::runtime_error when a terminal cannot stop echoing.
std::optional<QString> readSecretLine(const QString& prompt);

}  // namespace zarnic::platform
