// The update list the supplier's endpoint answers with: plain text, one item a line, a section
// per product ("[71]"), in it the versions newest first, each with its change lines ("//"),
// its file (FILE=), the file's size in kilobytes (SIZE=, for the progress bar only) and the
// supplier's signed statement of that file (SIG=, ReleaseStatement.h), which alone says what
// the file is.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace zarnic {

// What one check of the list found. `newer` holds only when a newer version was listed and a
// file was named for it; the rest is what the news dialog and the download need.
struct UpdateOffer {
    bool errorPage = false;      // the answer is a server's error page ("<!" first)
    bool productListed = false;  // the product's section was found
    bool newer = false;
    qint64 newestVersion = 0;    // scaled (value x 10000); 0 when the section lists none
    QStringList changes;
    QString fileAddress;         // the last FILE= read
    qint64 sizeKb = -1;          // SIZE=: -1 when absent, 10000 when unreadable
    QByteArray signature;        // SIG= read after the last FILE=, as listed
};

// Reads `list` for `product` against the installed version (scaled). Reading stops at the
// first version not newer than the installed one and at the next section, so what a list
// gives for a version must stand before the first version the user already has.
UpdateOffer readUpdateList(const QByteArray& list, const QString& product, qint64 installedVersion);

// A decimal number with "." as separator, scaled by 10000; 0 when it cannot be read.
qint64 scaledVersion(const QString& text);
// "1.0046": a scaled version as every window shows it.
QString versionText(qint64 scaled);

}  // namespace zarnic
