#include "DecisionData.h"

namespace zarnic {

QString reportReference(const QString& cleanedNumber, const QDate& reportDate) {
    if (cleanedNumber.isEmpty()) return QStringLiteral("/");
    return cleanedNumber + "/" + reportDate.toString(QStringLiteral("dd.MM.yyyy"));
}

}  // namespace zarnic
