// What the operating system tells about this machine and its user.
#pragma once

#include <QString>

namespace zarnic::platform {

// The folder of the per-machine settings file and of its TEMP folder, made when missing: the
// user's local application-data folder + "Zarnic" on Windows (LOCALAPPDATA, else Qt's generic
// configuration folder, which is the same), the program's configuration folder elsewhere.
// On Windows, while it holds no settings file yet, the one an earlier program left in the
// Windows folder (or in the user's virtual store of it) is copied in, so that an office keeps
// its server and backup paths; an existing one is never replaced.
QString machineFolder();
// The name of the account the program runs under, as the operating system keeps it (not as the
// environment says); empty when neither knows one.
QString accountName();
// "<computer name> - <account name>"; the name is "Unknown" when the system gives none.
QString userIdentity();
// The suffix executables carry on this system (".exe" on Windows, empty elsewhere).
QString executableSuffix();
// The processors this process may run on, at least 1: its affinity mask (taskset, a cpuset, a
// job object), not the machine's count, which std::thread::hardware_concurrency gives - a
// program held to two processors of fifteen that sized a pool by it would start fifteen threads.
int usableProcessors();

}  // namespace zarnic::platform
