// What the operating system tells about this machine and its user.
#pragma once

#include <QString>

namespace zarnic::platform {

// The folder of the per-machine settings file and of its TEMP folder: the Windows folder
// on Windows, the program's configuration folder elsewhere (created when missing).
QString machineFolder();
// The name of the account the program runs under, as the operating system keeps it (not as the
// environment says); empty when neither knows one.
QString accountName();
// "<computer name> - <account name>"; the name is "Unknown" when the system gives none.
QString userIdentity();
// The suffix executables carry on this system (".exe" on Windows, empty elsewhere).
QString executableSuffix();

}  // namespace zarnic::platform
