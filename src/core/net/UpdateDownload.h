// Fetching the offered file and keeping it for the main program.
//
// Nothing is fetched until the SIG= statement checks out with the supplier's key and names a
// newer release of this product within the size ceiling; the signed size, not SIZE=, bounds
// the download, and its deadline grows with that size from a floor. The bytes go into a
// fresh name of the updater's own ("UpZarnic.part-..."), never the name the list gives, and
// that file is removed on every way out but one: when its length and SHA-256 are the signed
// ones, the statement is written to "UpZarnic.sig" and the file renamed to "UpZarnic". An
// update kept earlier is replaced only then. Should the updater be ended on the way (the
// system at log-off), the part is what is left, and removeUpdateLeftovers clears it at the
// next start of either program.
#pragma once

#include <chrono>

#include "core/net/UpdateList.h"
#include "core/net/UpdateTransfer.h"

namespace zarnic {

// Where the update goes, and what it must be newer than.
struct InstalledProgram {
    QString folder;
    QString product;
    qint64 version = 0;  // scaled
};

// How long a download of a given size may take: the floor, and a second more for every
// `bytesPerSecond` bytes (a slow line's pace, far below any office's).
struct DownloadPace {
    std::chrono::milliseconds floor{std::chrono::minutes(2)};
    qint64 bytesPerSecond = 64 * 1024;
};
std::chrono::milliseconds downloadDeadline(qint64 size, const DownloadPace& pace);

// Newer when the update is kept; Stopped, ConnectionFailed (no answer, a late or oversized
// one, a statement that does not check out or is refused, bytes other than the signed ones)
// or WriteFailed (the part or the update cannot be written) otherwise.
UpdateCode downloadUpdate(UpdateTransfer& transfer, const UpdateOffer& offer, const InstalledProgram& installed,
                          const QByteArray& publicKey, const DownloadPace& pace = {});

}  // namespace zarnic
