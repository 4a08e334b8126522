// The rows of the spreadsheet reports, read with one statement each (joins the engine answers
// by key lookups), and the small rules of their choices and headings. Nothing here touches a
// workbook, so every list can be checked on a small folder.
#pragma once

#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>

#include "core/sheets/SheetQuery.h"
#include "storage/Database.h"

namespace zarnic::reports {

// ---- Attendance centraliser ----

// The kindergartens named by the children of the school year's requests, by name.
QStringList kindergartensOfYear(storage::Database& db, int schoolYear);
// The months offered for the centraliser, "MM.yyyy": the one before today's, today's and the
// next, in that order.
QStringList centraliserMonths(const QDate& today);
// Attendance is stored under the month after the one it counts: the key ("MM.yyyy") that holds
// the attendance of `monthText` ("MM.yyyy"); empty when the text is not a month.
QString attendanceKeyOf(const QString& monthText);
// One row per child of the kindergarten in the school year who is not ended, of a request
// that is not ended, with the month's absences (none when no attendance was entered), by
// child's name. Fields: IDBENEF, NUMEB, PRENUMEB, CNPB, NUMES, PRENUMES, CNPS, ABSNEMOTIV,
// ABSMOTIV, ABSMED.
sheets::SheetQuery centraliserRows(storage::Database& db, int schoolYear, const QString& kindergarten,
                                   const QString& monthText);

// ---- Grant decisions and their lists ----

struct DecisionEntry {
    qint64 id = -1;     // IDDISP
    qint64 number = 0;  // NRD
    QDate date;         // DATAD
    QString text() const;  // "NR.12 / 05.10.2016"
    friend bool operator==(const DecisionEntry&, const DecisionEntry&) = default;
};
// The grant decisions of the school year, one entry each, newest first (then by number).
std::vector<DecisionEntry> grantDecisionsOfYear(storage::Database& db, int schoolYear);
// The entry of one decision; an unknown decision gives id -1.
DecisionEntry decisionEntry(storage::Database& db, qint64 decisionId);

// Annex 4 and the electronic list: one row per request of the decision, by holder's name.
// Fields: NUMES (holder's full name), CNPS, DATAD, NRTIC, VALTIC (one voucher's value),
// VALOARE.
sheets::SheetQuery annex4Rows(storage::Database& db, qint64 decisionId);
// The beneficiary list: the children the decision found in payment, by applicant's name.
// Fields: NUMEBEN, CNPB, GRADINITA, NRC, DATAC, NUMESOL, CNPS.
sheets::SheetQuery beneficiaryRows(storage::Database& db, qint64 decisionId);
// The county list: the children now in payment of the decision's requests, by applicant's
// name. Fields: NUMES, PRENUMES, CNPS, VALTIC, NRTIC, DATAD, NUMEB, PRENUMEB, CNPB.
sheets::SheetQuery countyRows(storage::Database& db, qint64 decisionId);

// The vouchers a grant decision hands out are those of the month before it.
QDate grantedMonth(const QDate& decisionDate);
// The authority's name as the county list prints it: without a leading "PRIMARIA " or
// "U.A.T. ", trimmed.
QString countyListUnitName(const QString& unit);

// ---- The annex of a common decision ----

// One written cell of the annex sheet.
struct AnnexCell {
    int row = 0;
    int column = 0;
    QString text;        // columns 1 to 5
    qint64 number = 0;   // columns 6 and 7
    bool isNumber = false;
    friend bool operator==(const AnnexCell&, const AnnexCell&) = default;
};
struct CommonDecisionAnnex {
    int requests = 0;   // request rows
    int children = 0;   // child rows
    QString title;      // "ANEXA la DISPOZITIA NR.12 / 2016"
    // From row 4 on, each request's row (applicant, code, address, its count of children and
    // their value) followed by one row per child, requests by applicant's name, in writing order.
    std::vector<AnnexCell> cells;
};
inline constexpr int kAnnexFirstRow = 4;
CommonDecisionAnnex commonDecisionAnnex(storage::Database& db, qint64 decisionId);

}  // namespace zarnic::reports
