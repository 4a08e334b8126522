#include "UpdateFiles.h"

#include <QRegularExpression>
#include <QStringList>

#include "platform/FileNames.h"
#include "platform/MachineInfo.h"

namespace zarnic {

UpdateChannel builtInUpdateChannel() { return {ZARNIC_UPDATE_SERVER, ZARNIC_UPDATE_PUBLIC_KEY}; }

QUrl updateListUrl(const QString& server, const QString& product, const QString& county, const QString& locality,
                   const QString& installedVersion) {
    QUrl url(server);
    url.setPath("/demo/UpList.php");
    // Every byte outside the unreserved set encoded, so "&", "=", "+" and spaces in a
    // locality reach the server as typed.
    const auto item = [](const char* key, const QString& value) {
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

QString downloadFileName(const QString& address, const QString& ownName) {
    static const QRegularExpression plain("^[A-Za-z0-9._ -]+$");
    const QString name = address.mid(address.lastIndexOf('/') + 1);
    // The list is the same for every system: a name Windows would take for another file, or a
    // device, is refused everywhere.
    if (!plain.match(name).hasMatch() || name.contains("..") || !platform::isPortableFileName(name)) return {};
    for (const QString& taken : {ownName, pendingUpdateSignatureName()})
        if (name.compare(taken, Qt::CaseInsensitive) == 0) return {};
    return name;
}

}  // namespace zarnic
