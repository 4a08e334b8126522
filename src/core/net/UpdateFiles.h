// The update's road between the two programs, and where it comes from. The updater fetches
// the list from the supplier's endpoint, downloads the file it names beside itself and keeps
// it, once checked, under the name the main program looks for at its next start, with the
// signature beside it; the main program checks it again before it starts it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace zarnic {

// What a build is set to: the endpoint's scheme, host and port ("https://host") and the
// supplier's public key (base64 Ed25519). Both programs are built with the same.
struct UpdateChannel {
    QString server;
    QByteArray publicKey;
};
UpdateChannel builtInUpdateChannel();

// The GET of the update list: pr, nj, lc and ver, each percent-encoded, in that order.
QUrl updateListUrl(const QString& server, const QString& product, const QString& county, const QString& locality,
                   const QString& installedVersion);

// "UpGrade", "UpZarnic" and "UpZarnic.sig", with the system's executable suffix where it goes.
QString updaterFileName();
QString pendingUpdateFileName();
QString pendingUpdateSignatureName();

// The file name a FILE= address is downloaded under: its last path segment, when that is a
// plain file name (letters, digits, ".", "-", "_", " "; no "..", no "." or " " at its end, no
// Windows device name) and neither `ownName` (the updater's, which runs) nor the signature's.
// Empty when it is not.
QString downloadFileName(const QString& address, const QString& ownName);

}  // namespace zarnic
