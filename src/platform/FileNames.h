// File names that come from outside (archive entries, the update list): a name is taken only
// when every system stores it as it stands.
#pragma once

#include <QString>

namespace zarnic::platform {

// False for a name Windows would change or give a meaning of its own: a trailing dot or
// blank (dropped, so "Zarnic.jnl." would land as the journal), a device name with or without
// an extension ("CON", "nul.txt", "COM1", "PRN .bin"), a character Windows refuses or reads as a stream
// or a wildcard (< > : " | ? *), a control character, "." and "..", a folder separator.
bool isPortableFileName(const QString& name);

}  // namespace zarnic::platform
