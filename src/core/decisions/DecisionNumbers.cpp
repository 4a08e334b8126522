#include "DecisionNumbers.h"

#include <stdexcept>

#include "core/records/RowValues.h"

namespace zarnic {

std::optional<QString> DecisionNumberUsedBy(storage::Database& db, qint64 number, const QDate& date) {
    const int year = date.year();
    const auto rows = db.query("SELECT c.NUMES, c.PRENUMES FROM Dispozitii d JOIN Cereri c ON c.IDCERERE = d.IDCERERE "
                               "WHERE d.NRD = ? AND d.DATAD >= ? AND d.DATAD < ? ORDER BY d.IDDISP, d.IDCERERE LIMIT 1",
                               {whole(number), zarnic::date(QDate(year, 1, 1)), zarnic::date(QDate(year + 1, 1, 1))})
                          .rows;
    if (rows.empty()) return std::nullopt;
    const QString applicant = textOf(rows.front()[0]) + " " + textOf(rows.front()[1]);
    if (applicant.trimmed().isEmpty()) return std::nullopt;
    return applicant;
}

QString DecisionNumberRefusal(const QString& number, const QString& applicant, DecisionDialog dialog) {
    const QString atApplicant = dialog == DecisionDialog::Individual ? "la cererea lui " : "la cererea lui";
    return "Numarul " + number + " mai exista anul acesta " + atApplicant + applicant + " !";
}

void RequireDecisionNumberUnused(storage::Database& db, const DecisionData& data, DecisionDialog dialog) {
    if (const auto applicant = DecisionNumberUsedBy(db, data.number, data.date))
        throw std::runtime_error(
            DecisionNumberRefusal(QString::number(data.number), *applicant, dialog).toStdString());
}

}  // namespace zarnic
