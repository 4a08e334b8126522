// Fetching the offered file and keeping it for the main program. The file arrives under its
// own name beside the updater, never larger than the list says (SIZE= kilobytes and one
// block); it is kept only when its signature checks out, and then as "UpZarnic" with its
// signature in "UpZarnic.sig" (written first, so the main program never finds the file
// without it). Whatever fails leaves nothing behind but an update kept earlier.
#pragma once

#include "core/net/UpdateList.h"
#include "core/net/UpdateTransfer.h"

namespace zarnic {

// Newer when the update is kept; Stopped, ConnectionFailed (no answer, an error page, too
// large, a bad signature) or WriteFailed (an unsafe or unwritable name) otherwise.
UpdateCode downloadUpdate(UpdateTransfer& transfer, const UpdateOffer& offer, const QString& folder,
                          const QString& ownName, const QByteArray& publicKey);

// The most bytes a file of `sizeKb` kilobytes may have: one block of slack for the rounding.
// A list without a readable size allows 10000 kilobytes.
qint64 downloadLimit(qint64 sizeKb);

}  // namespace zarnic
