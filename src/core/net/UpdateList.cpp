/*
 * Turns the text of an update list into one offer in a single pass from top to bottom, ending as
 * soon as the rest cannot matter. readUpdateList finds the product's section and then sorts its
 * lines by their key; change lines add up, while a later file, size or signature replaces the
 * earlier one. Versions are compared as whole numbers, so the installed version passed in must
 * carry the same scale that scaledVersion gives.
 */
#include "UpdateList.h"

#include <QList>

#include <cmath>

namespace zarnic {

namespace {

// The rest of `line` after `key` when the line starts with it in any letter case.
bool takeKey(const QString& line, QLatin1StringView key, QString* rest) {
    if (!line.startsWith(key, Qt::CaseInsensitive)) return false;
    *rest = line.mid(key.size()).trimmed();
    return true;
}

}  // namespace

qint64 scaledVersion(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Far beyond any version; also keeps the scaling inside 64 bits.
    if (!ok || !std::isfinite(value) || std::fabs(value) > 1e12) return 0;
    // Rounded, not cut: a product such as 1.0046 x 10000 may land just under 10046 as a double,
    // and cutting would lose one step.
    return std::llround(value * 10000);
}

QString versionText(qint64 scaled) { return QString::number(static_cast<double>(scaled) / 10000.0, 'f', 4); }

UpdateOffer readUpdateList(const QByteArray& list, const QString& product, qint64 installedVersion) {
    UpdateOffer offer;
    const QList<QByteArray> lines = list.split('\n');
    if (!lines.isEmpty() && lines.first().trimmed().startsWith("<!")) {
        offer.errorPage = true;
        return offer;
    }
    // The closing bracket is part of the match, so product "7" does not stop at "[71]".
    const QString sectionStart = "[" + product + "]";
    qsizetype at = 0;
    while (at < lines.size() && !QString::fromUtf8(lines[at]).trimmed().startsWith(sectionStart)) ++at;
    if (at == lines.size()) return offer;
    offer.productListed = true;

    bool firstVersion = true;
    for (++at; at < lines.size(); ++at) {
        const QString line = QString::fromUtf8(lines[at]).trimmed();
        QString rest;
        if (takeKey(line, QLatin1StringView("VER="), &rest)) {
            const qint64 version = scaledVersion(rest);
            if (firstVersion) offer.newestVersion = version;
            firstVersion = false;
            // Change lines of every newer version passed on the way are kept. An unreadable
            // version scales to 0 and so ends the reading for any installed version of 0 or more.
            if (installedVersion >= version) break;
            offer.newer = true;
        } else if (takeKey(line, QLatin1StringView("//"), &rest)) {
            offer.changes << rest;
        } else if (takeKey(line, QLatin1StringView("FILE="), &rest)) {
            offer.fileAddress = rest;
            // A signature belongs to the file named before it.
            offer.signature.clear();
        } else if (takeKey(line, QLatin1StringView("SIZE="), &rest)) {
            bool ok = false;
            const qint64 size = rest.toLongLong(&ok);
            offer.sizeKb = ok && size >= 0 ? size : 10000;
        } else if (takeKey(line, QLatin1StringView("SIG="), &rest)) {
            offer.signature = rest.toLatin1();
        } else if (line.startsWith('[')) {
            break;
        }
    }
    // Without a file there is nothing to download, so the offer is withdrawn; newestVersion and
    // changes stay filled.
    if (offer.fileAddress.isEmpty()) offer.newer = false;
    return offer;
}

}  // namespace zarnic
