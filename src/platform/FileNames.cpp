#include "FileNames.h"

#include <QRegularExpression>

namespace zarnic::platform {

bool isPortableFileName(const QString& name) {
    if (name.isEmpty() || name == "." || name == "..") return false;
    if (name.endsWith('.') || name.endsWith(' ')) return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || QStringLiteral("<>:\"|?*/\\").contains(c)) return false;
    // Windows takes these for devices whatever extension follows, blanks before it included.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|CONIN\\$|CONOUT\\$|COM[0-9¹²³]|LPT[0-9¹²³]) *(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return !device.match(name).hasMatch();
}

}  // namespace zarnic::platform
