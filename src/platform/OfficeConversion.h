// Converting documents with the office suite installed on the machine (LibreOffice's
// soffice), run headless with a profile of its own in a temporary folder, so that it neither
// waits for nor disturbs a LibreOffice the user has open.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

namespace zarnic::platform {

// The office program: "soffice" on PATH (on Windows also LibreOffice's usual folder under
// Program Files); empty when none is installed.
QString officeProgram();

// Converts `files` to `format` (a LibreOffice target such as "xlsx") into outFolder, one
// file per input under the input's base name. Waits at most timeoutMs, then stops the
// program. False when it could not start, ran out of time or failed; a true result still
// says nothing of each file: the caller checks what came out. whileRunning, when given, is
// called again and again while the program runs.
bool convertWithOffice(const QString& program, const QStringList& files, const QString& format,
                       const QString& outFolder, int timeoutMs, const std::function<void()>& whileRunning = {});

}  // namespace zarnic::platform
