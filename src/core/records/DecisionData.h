// What every decision dialog gathers about one decision, and the report reference it rests on.
#pragma once

#include <QDate>
#include <QString>

namespace zarnic {

struct DecisionData {
    qint64 number = 0;   // NRD
    QDate date;          // DATAD
    QDate startDate;     // STARTDATA
    QString reference;   // REFERAT: "12/05.10.2016", or "/" without a report number

    friend bool operator==(const DecisionData&, const DecisionData&) = default;
};

// The report reference text: the cleaned number, "/", and the date as "dd.MM.yyyy"; "/" alone
// when the number is empty.
QString reportReference(const QString& cleanedNumber, const QDate& reportDate);

// What a stored reference text shows of its report: the number is the text before its last "/"
// (all of it when it has none), the date the "dd.MM.yyyy" after it (null when that is not a date).
// Rows written before the reference was asked for hold an empty text or one of another shape.
struct ReportReferenceParts {
    QString number;
    QDate date;
};
ReportReferenceParts splitReportReference(const QString& reference);

}  // namespace zarnic
