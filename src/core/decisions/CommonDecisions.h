// Common decisions: the establishment ("STABILIRE") of every request of the school year without
// a decision, and the monthly grant ("ACORDARE") of every request in payment; the checks made
// before anything is written and the report numbering they advance. Each decision is written as
// one atomic operation of the data folder, with one prepared insert per request and set-based
// updates.
#pragma once

#include <optional>
#include <vector>

#include <QDate>
#include <QString>

#include "core/records/DecisionData.h"
#include "core/records/RequestOperations.h"
#include "core/services/Progress.h"

namespace zarnic {

// Requests of the school year with STATUT "FARA DISPOZITIE".
int CountRequestsWithoutDecision(storage::Database& db, int schoolYear);

// The decision dialog's report fields are remembered as soon as it is confirmed, whether or not
// a decision follows: CONST/REFDATA := the report date, and the report counter "REFNR" := the
// whole number typed + 1 (a number that is not whole counts as 0).
void SaveReportNumbering(const Settings& settings, storage::Database& db, const QString& reportNumber,
                         const QDate& reportDate);

// The first decision of the whole database dated after `date`, with its applicant; none when
// there is none or its applicant text is blank.
struct NewerDecision {
    qint64 number = 0;
    QDate date;
    QString applicant;  // "NUMES PRENUMES"
};
std::optional<NewerDecision> FindNewerDecision(storage::Database& db, const QDate& date);

// The first request of the school year without a decision (ascending NRC) whose declared and
// entered children differ or whose aid is 0.
struct IncompleteRequest {
    qint64 requestId = 0;
    qint64 number = 0;      // NRC
    QString applicant;      // "NUMES PRENUMES"
    qint64 declared = 0;    // NRBENEF
    qint64 entered = 0;     // NRBENEFP
    // "Venitul mediu depasteste plafonul legal!" when the counts agree, else the two counts.
    QString reason() const;
};
std::optional<IncompleteRequest> FindIncompleteRequest(storage::Database& db, int schoolYear);

// The first suspended child (ascending IDBENEF) of a suspended request of the school year that
// has no attendance stored under the paid month `paidMonth` ("MM.yyyy").
struct SuspendedWithoutAttendance {
    qint64 requestId = 0;
    qint64 childId = 0;
    qint64 requestNumber = 0;  // NRC
    QString applicant;         // "NUMES PRENUMES"
    QString child;             // "NUMEB PRENUMEB"
};
std::optional<SuspendedWithoutAttendance> FindSuspendedChildWithoutAttendance(storage::Database& db, int schoolYear,
                                                                              const QString& paidMonth);

// The requests each decision covers, in ascending IDCERERE: without a decision; in payment
// (neither "INCETARE" nor "FARA DISPOZITIE", TAJUTORP > 0).
std::vector<qint64> RequestsWithoutDecision(storage::Database& db, int schoolYear);
std::vector<qint64> RequestsInPayment(storage::Database& db, int schoolYear);

// Writes the establishment for the given requests under one new IDDISP, puts every request of
// the school year without a decision into payment, and records the children of the covered
// requests. Advances `progress` (may be null) once per request. Returns the IDDISP.
// Both common decisions are refused with nothing written unless the given requests are still
// exactly those the decision covers and none of the school year's requests stops it (an
// incomplete request; a suspended child without attendance for the month granted), or when the
// decision's number is used already in the calendar year.
qint64 AddEstablishment(const RequestScope& scope, const std::vector<qint64>& requests, const DecisionData& data,
                        Progress* progress);
// Writes the monthly grant for the given requests under one new IDDISP with the children in
// payment; no request changes. Returns the IDDISP.
qint64 AddMonthlyGrant(const RequestScope& scope, const std::vector<qint64>& requests, const DecisionData& data,
                       Progress* progress);

}  // namespace zarnic
