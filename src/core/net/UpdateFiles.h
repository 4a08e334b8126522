// The update's road between the two programs, and where it comes from. The updater fetches
// the list from the supplier's endpoint and the file it offers into a name of its own beside
// itself ("UpZarnic.part-" and a random tail), whatever name the list gives the file; only
// once the file checks out with its signed statement does it become the update the main
// program looks for at its next start, with the statement beside it. The main program checks
// it again before it starts it. No other file of the program folder is written or removed
// on a list's word.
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

// A fresh name for a download on its way: "UpZarnic.part-" and twelve random letters and digits.
QString newDownloadPartName();
// Removes every download left on its way in `folder` (an updater ended by the system, a
// crash); returns how many went. A part another updater still writes stays where the system
// keeps an open file from going. Both programs call it as they start.
int removeUpdateLeftovers(const QString& folder);

// The address a FILE= value names, when it is an http or https address with a host; an
// empty address otherwise (a local file, a data: address, a relative one).
QUrl downloadAddress(const QString& listed);

}  // namespace zarnic
