/*
 * Builds the addresses and file names an update passes through, and clears unfinished downloads
 * out of a folder. newDownloadPartName and removeUpdateLeftovers share one prefix and tail length,
 * so the sweep recognises the names the other makes. Nothing is fetched here and no state is kept
 * between calls.
 */
#include "UpdateFiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include "platform/MachineInfo.h"

namespace zarnic {

namespace {

const QString kPartPrefix = QStringLiteral("UpZarnic.part-");
// Part of the sweep's pattern too: after a change, parts named with the old length are no longer
// removed.
constexpr int kPartTailLength = 12;

}  // namespace

UpdateChannel builtInUpdateChannel() { return {ZARNIC_UPDATE_SERVER, ZARNIC_UPDATE_PUBLIC_KEY}; }

QUrl updateListUrl(const QString& server, const QString& product, const QString& county, const QString& locality,
                   const QString& installedVersion) {
    QUrl url(server);
    url.setPath("/demo/UpList.php");
    // Every byte outside the unreserved set encoded, so "&", "=", "+" and spaces in a
    // locality reach the server as typed.
    const auto item = [](const char* key, const QString& value) {
        // Encodes the UTF-8 bytes, unlike the suggestion form's Windows-1250: "ș" becomes
        // "%C8%99".
        return QString::fromLatin1(key) + '=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    url.setQuery(QStringList{item("pr", product), item("nj", county), item("lc", locality), item("ver", installedVersion)}
                     .join('&'),
                 QUrl::StrictMode);
    return url;
}

QString updaterFileName() { return "UpGrade" + platform::executableSuffix(); }
QString pendingUpdateFileName() { return "UpZarnic" + platform::executableSuffix(); }
QString pendingUpdateSignatureName() { return "UpZarnic.sig"; }

QString newDownloadPartName() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = kPartPrefix;
    // sizeof counts the closing null, so one is taken off: 37 - 1 gives indexes 0 to 35.
    for (int i = 0; i < kPartTailLength; ++i)
        name += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
    return name;
}

int removeUpdateLeftovers(const QString& folder) {
    // Only names of the form this program gives: nothing else of the folder is touched.
    static const QRegularExpression part("^UpZarnic\\.part-[a-z0-9]{" + QString::number(kPartTailLength) + "}$",
                                         QRegularExpression::CaseInsensitiveOption);
    const QDir dir(folder);
    int removed = 0;
    // The wildcard only narrows the listing; "UpZarnic.part-abc" passes it but fails the pattern
    // and stays. A file that cannot be removed is not counted.
    for (const QString& name : dir.entryList({kPartPrefix + '*'}, QDir::Files | QDir::Hidden | QDir::System))
        if (part.match(name).hasMatch() && QFile::remove(dir.filePath(name))) ++removed;
    return removed;
}

// An empty result is the refusal: downloadUpdate tests for it before it creates a part.
QUrl downloadAddress(const QString& listed) {
    const QUrl url(listed);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) return {};
    return url;
}

}  // namespace zarnic
