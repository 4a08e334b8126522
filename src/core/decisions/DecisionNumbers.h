// A decision number is used once a calendar year, whatever the request and type of the decision
// that holds it. The dialogs of the individual and the common decisions check it, and the
// operations that add those decisions check it again under the folder's lock, since another
// workstation may have used the number in between; both say so with the same text. (The
// modification a child operation makes takes its number unchecked.)
#pragma once

#include <optional>

#include <QDate>
#include <QString>

#include "core/records/DecisionData.h"
#include "storage/Database.h"

namespace zarnic {

// The applicant ("NUMES PRENUMES") of the first decision of any request and type numbered
// `number` with a DATAD in the calendar year of `date`; none when there is none or its applicant
// text is blank.
std::optional<QString> DecisionNumberUsedBy(storage::Database& db, qint64 number, const QDate& date);

// The dialog that refuses the number: the common decision's text runs "lui" into the name.
enum class DecisionDialog { Individual, Common };

// Why the number is refused: "Numarul 5 mai exista anul acesta la cererea lui POPA ANA !"
// (individual), "...la cererea luiPOPA ANA !" (common). `number` as the dialog shows it.
QString DecisionNumberRefusal(const QString& number, const QString& applicant, DecisionDialog dialog);

// Inside a writing operation: refuses the decision, with the text its dialog shows, when its
// number is used already in the calendar year of its date.
void RequireDecisionNumberUnused(storage::Database& db, const DecisionData& data, DecisionDialog dialog);

}  // namespace zarnic
