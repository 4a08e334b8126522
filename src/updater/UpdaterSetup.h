// What one run of the updater is built with: where it asks, the key it checks against, and
// its pauses (the start pause, the pause before the check, the status window's stay, the
// steps of its slide, the time a stalled exchange is given, the time the whole list may take,
// and the pace the download's deadline follows).
#pragma once

#include <QCryptographicHash>
#include <QString>

#include <chrono>

#include "core/net/UpdateDownload.h"
#include "core/net/UpdateFiles.h"

namespace zarnic::updater {

using std::chrono::milliseconds;

struct UpdaterSetup {
    UpdateChannel channel;
    milliseconds startPause{4000};
    milliseconds checkPause{5000};
    milliseconds closePause{4000};
    milliseconds slideStep{5};
    milliseconds stallTime{30000};
    milliseconds listDeadline{std::chrono::minutes(2)};
    DownloadPace downloadPace{};
};

// The name one user's running updater answers to: a second start finds it there, brings it
// forward and ends.
inline QString updaterInstanceName(const QString& homeFolder) {
    return "Actualizare-" + QCryptographicHash::hash(homeFolder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
}

// The update list is a few lines a version: anything past this is not one.
inline constexpr qint64 kUpdateListLimit = 1024 * 1024;

}  // namespace zarnic::updater
