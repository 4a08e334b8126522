// A program that removes its own executable as it ends, so that the next copy written in its
// place is a fresh one.
#pragma once

#include <QString>

namespace zarnic::platform {

// Arranges for `executable` (this running program's file) to be gone once the program has
// ended; call it last. False when that could not be arranged.
bool removeOwnExecutable(const QString& executable);

}  // namespace zarnic::platform
