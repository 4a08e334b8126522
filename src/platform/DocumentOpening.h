// The system's own way of opening a document with the program associated with it, one file per
// system. Through the system's shell rather than Qt's desktop services, so that the command-line
// program, which fills documents and never shows them, does not load Qt's graphical library.
#pragma once

#include <QString>

namespace zarnic::platform {

bool openWithAssociatedProgram(const QString& path);

}  // namespace zarnic::platform
