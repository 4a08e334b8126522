/*
 * Joins a report's number and date into one reference text and splits such a text again.
 */
#include "DecisionData.h"

namespace zarnic {

QString reportReference(const QString& cleanedNumber, const QDate& reportDate) {
    if (cleanedNumber.isEmpty()) return QStringLiteral("/");
    return cleanedNumber + "/" + reportDate.toString(QStringLiteral("dd.MM.yyyy"));
}

ReportReferenceParts splitReportReference(const QString& reference) {
    // The last slash, so a number holding one stays whole: "12/A/05.10.2016" gives "12/A".
    const qsizetype slash = reference.lastIndexOf(u'/');
    if (slash < 0) return {reference.trimmed(), QDate()};
    return {reference.left(slash).trimmed(),
            QDate::fromString(reference.mid(slash + 1).trimmed(), QStringLiteral("dd.MM.yyyy"))};
}

}  // namespace zarnic
