#include "FileNames.h"

#include <QRegularExpression>

namespace zarnic::platform {

bool isPortableFileName(const QString& name) {
    if (name.isEmpty() || name == "." || name == "..") return false;
    if (name.endsWith('.') || name.endsWith(' ')) return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || QStringLiteral("<>:\"|?*/\\").contains(c)) return false;
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|CONIN\\$|CONOUT\\$|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return !device.match(name).hasMatch();
}

}  // namespace zarnic::platform
