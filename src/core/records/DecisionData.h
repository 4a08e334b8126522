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

}  // namespace zarnic
