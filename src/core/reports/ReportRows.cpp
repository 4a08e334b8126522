/*
 * Builds the rows behind the printed lists and sheets: the monthly attendance sheet of a
 * kindergarten, the annexes of a decision and the county list. Most functions run one query and
 * return it through rowsOf as a SheetQuery, whose field list describes the selected columns by
 * position. commonDecisionAnnex instead places cells itself while it reads the children one at a
 * time, and depends on the query keeping each request's children together. Nothing here writes to
 * the database. Names are sorted with the RO collation, and identifiers break ties between equal
 * applicants so that the order stays stable.
 */
#include "ReportRows.h"

#include "core/documents/DecisionDocuments.h"
#include "core/records/DomainRules.h"
#include "core/records/RowValues.h"

namespace zarnic::reports {

namespace {

using sheets::SheetQuery;
using storage::Value;
using Type = SheetQuery::FieldType;

const QString kMonthFormat = QStringLiteral("MM.yyyy");

// The fields must name the selected columns in the same order and number; nothing here compares
// the two lists.
SheetQuery rowsOf(storage::Database& db, const std::string& sql, const std::vector<Value>& params,
                  std::vector<SheetQuery::Field> fields) {
    SheetQuery query;
    query.fields = std::move(fields);
    query.rows = db.query(sql, params).rows;
    return query;
}

QString fullName(const Value& surname, const Value& firstName) { return textOf(surname) + " " + textOf(firstName); }

}  // namespace

// Grouping lists each kindergarten once, however many children attend it. Children and requests of
// any status count, so a kindergarten whose children have all left is still offered.
QStringList kindergartensOfYear(storage::Database& db, int schoolYear) {
    QStringList names;
    for (const auto& r : db.query("SELECT A.GRADINITA FROM Benef A JOIN Cereri B ON B.IDCERERE = A.IDCERERE "
                                  "WHERE B.ANSCOLAR = ? GROUP BY A.GRADINITA ORDER BY A.GRADINITA COLLATE RO",
                                  {whole(schoolYear)})
                             .rows)
        names << textOf(r.at(0));
    return names;
}

// Gives the previous, current and next month: on 15 January 2016 they are 12.2015, 01.2016 and
// 02.2016.
QStringList centraliserMonths(const QDate& today) {
    const QDate month(today.year(), today.month(), 1);
    return {month.addMonths(-1).toString(kMonthFormat), month.toString(kMonthFormat),
            month.addMonths(1).toString(kMonthFormat)};
}

// Attendance is looked up under the month after the one shown: "12.2015" is read as 01.12.2015 and
// gives the key "01.2016". Text that is no month gives an empty key.
QString attendanceKeyOf(const QString& monthText) {
    const QDate month = QDate::fromString("01." + monthText.trimmed(), "dd." + kMonthFormat);
    return month.isValid() ? month.addMonths(1).toString(kMonthFormat) : QString();
}

// The LEFT JOIN keeps children with no attendance row for the month, with the three absence
// columns blank. Terminated children and children of terminated requests are left out. The
// attendance key is bound first because its placeholder, inside the join, comes before those of
// the WHERE.
SheetQuery centraliserRows(storage::Database& db, int schoolYear, const QString& kindergarten,
                           const QString& monthText) {
    // A child has one attendance row a month; should an old folder hold two, the first entered
    // counts, and the child is still listed once.
    return rowsOf(db,
                  "SELECT A.IDBENEF, A.NUMEB, A.PRENUMEB, A.CNPB, B.NUMES, B.PRENUMES, B.CNPS, "
                  "C.ABSNEMOTIV, C.ABSMOTIV, C.ABSMED "
                  "FROM Benef A JOIN Cereri B ON B.IDCERERE = A.IDCERERE "
                  "LEFT JOIN Absente C ON C.IDABS = "
                  "(SELECT MIN(IDABS) FROM Absente WHERE IDBENEF = A.IDBENEF AND LUNA = ?) "
                  "WHERE A.GRADINITA = ? AND B.ANSCOLAR = ? AND A.STATUTB <> ? AND B.STATUT <> ? "
                  "ORDER BY A.NUMEB COLLATE RO, A.PRENUMEB COLLATE RO, A.IDBENEF",
                  {text(attendanceKeyOf(monthText)), text(kindergarten), whole(schoolYear), text(ChildStatus::Incetat),
                   text(RequestStatus::Incetare)},
                  {{"IDBENEF", Type::Number},
                   {"NUMEB", Type::Character},
                   {"PRENUMEB", Type::Character},
                   {"CNPB", Type::Character},
                   {"NUMES", Type::Character},
                   {"PRENUMES", Type::Character},
                   {"CNPS", Type::Character},
                   {"ABSNEMOTIV", Type::Number},
                   {"ABSMOTIV", Type::Number},
                   {"ABSMED", Type::Number}});
}

QString DecisionEntry::text() const { return "NR." + QString::number(number) + " / " + date.toString("dd.MM.yyyy"); }

// A common decision has one Dispozitii row per request under the same IDDISP, so grouping reduces
// it to one entry. The newest date comes first, then the lower number.
std::vector<DecisionEntry> grantDecisionsOfYear(storage::Database& db, int schoolYear) {
    std::vector<DecisionEntry> entries;
    for (const auto& r : db.query("SELECT A.IDDISP, A.NRD, A.DATAD FROM Dispozitii A "
                                  "JOIN Cereri B ON B.IDCERERE = A.IDCERERE "
                                  "WHERE A.TIPD = ? AND B.ANSCOLAR = ? "
                                  "GROUP BY A.IDDISP, A.NRD, A.DATAD ORDER BY A.DATAD DESC, A.NRD, A.IDDISP",
                                  {text(DecisionKind::Acordare), whole(schoolYear)})
                             .rows)
        entries.push_back({integerOf(r[0]), integerOf(r[1]), dateOf(r[2])});
    return entries;
}

// Any one row will do, since the rows of a common decision share its number and date. An unknown
// decision gives a default entry, so callers should check what they get.
DecisionEntry decisionEntry(storage::Database& db, qint64 decisionId) {
    const auto rows = db.query("SELECT NRD, DATAD FROM Dispozitii WHERE IDDISP = ? LIMIT 1", {whole(decisionId)}).rows;
    if (rows.empty()) return {};
    return {decisionId, integerOf(rows[0][0]), dateOf(rows[0][1])};
}

// The voucher value is worked out from the decision's own amount and count, not taken from the
// request, whose VALTIC may have been repriced since. The cast keeps the decimals: 325 for 2
// vouchers gives 162.5, where whole-number division would give 162. ORDER BY 1 sorts by the joined
// name.
SheetQuery annex4Rows(storage::Database& db, qint64 decisionId) {
    // A row without vouchers has no voucher value: NULL, an empty cell, rather than a division
    // by zero.
    return rowsOf(db,
                  "SELECT A.NUMES || ' ' || A.PRENUMES AS NUMES, A.CNPS, B.DATAD, B.NRTIC, "
                  "CAST(B.VALOARE AS REAL) / NULLIF(B.NRTIC, 0) AS VALTIC, B.VALOARE "
                  "FROM Dispozitii B JOIN Cereri A ON A.IDCERERE = B.IDCERERE "
                  "WHERE B.IDDISP = ? ORDER BY 1 COLLATE RO, A.IDCERERE",
                  {whole(decisionId)},
                  {{"NUMES", Type::Character},
                   {"CNPS", Type::Character},
                   {"DATAD", Type::Date},
                   {"NRTIC", Type::Number},
                   {"VALTIC", Type::Number},
                   {"VALOARE", Type::Number}});
}

// Reads the children from DispBenef, as recorded with the decision, so later changes in Benef do
// not alter the list. ORDER BY 6 and 1 mean the applicant's and the child's joined names; moving a
// selected column means renumbering them.
SheetQuery beneficiaryRows(storage::Database& db, qint64 decisionId) {
    return rowsOf(db,
                  "SELECT A.NUMEB || ' ' || A.PRENUMEB AS NUMEBEN, A.CNPB, A.GRADINITA, B.NRC, B.DATAC, "
                  "B.NUMES || ' ' || B.PRENUMES AS NUMESOL, B.CNPS "
                  "FROM DispBenef A JOIN Cereri B ON B.IDCERERE = A.IDCERERE "
                  "WHERE A.IDDISP = ? AND A.STATUTB = ? ORDER BY 6 COLLATE RO, B.IDCERERE, 1 COLLATE RO",
                  {whole(decisionId), text(ChildStatus::InPlata)},
                  {{"NUMEBEN", Type::Character},
                   {"CNPB", Type::Character},
                   {"GRADINITA", Type::Character},
                   {"NRC", Type::Number},
                   {"DATAC", Type::Date},
                   {"NUMESOL", Type::Character},
                   {"CNPS", Type::Character}});
}

// Unlike beneficiaryRows, this takes the children from Benef with their present status, so a child
// suspended since the decision is no longer listed. NRTIC belongs to the whole request and repeats
// on the row of each of its children.
SheetQuery countyRows(storage::Database& db, qint64 decisionId) {
    return rowsOf(db,
                  "SELECT A.NUMES, A.PRENUMES, A.CNPS, A.VALTIC, B.NRTIC, B.DATAD, C.NUMEB, C.PRENUMEB, C.CNPB "
                  "FROM Dispozitii B JOIN Cereri A ON A.IDCERERE = B.IDCERERE "
                  "JOIN Benef C ON C.IDCERERE = B.IDCERERE "
                  "WHERE B.IDDISP = ? AND C.STATUTB = ? "
                  "ORDER BY A.NUMES COLLATE RO, A.PRENUMES COLLATE RO, A.IDCERERE, "
                  "C.NUMEB COLLATE RO, C.PRENUMEB COLLATE RO",
                  {whole(decisionId), text(ChildStatus::InPlata)},
                  {{"NUMES", Type::Character},
                   {"PRENUMES", Type::Character},
                   {"CNPS", Type::Character},
                   {"VALTIC", Type::Number},
                   {"NRTIC", Type::Number},
                   {"DATAD", Type::Date},
                   {"NUMEB", Type::Character},
                   {"PRENUMEB", Type::Character},
                   {"CNPB", Type::Character}});
}

// Only the month is meaningful: the day is cut to the length of the shorter month, so 31 March
// 2015 gives 28 February 2015.
QDate grantedMonth(const QDate& decisionDate) { return decisionDate.addMonths(-1); }

// The prefixes are tried once each, in this order and with exact case: "PRIMARIA U.A.T. X" becomes
// "X", but "U.A.T. PRIMARIA X" keeps "PRIMARIA X".
QString countyListUnitName(const QString& unit) {
    QString name = unit.trimmed();
    for (const QString& prefix : {QStringLiteral("PRIMARIA "), QStringLiteral("U.A.T. ")})
        if (name.startsWith(prefix)) name = name.mid(prefix.size()).trimmed();
    return name;
}

CommonDecisionAnnex commonDecisionAnnex(storage::Database& db, qint64 decisionId) {
    CommonDecisionAnnex annex;
    const DecisionEntry entry = decisionEntry(db, decisionId);
    annex.title = "ANEXA la DISPOZITIA NR." + QString::number(entry.number) + " / " +
                  (entry.date.isValid() ? QString::number(entry.date.year()) : QString());

    // A request's count and value are known once its last child is read: its row is written
    // then, after its children's.
    int row = kAnnexFirstRow - 1;
    int requestRow = 0;
    int listedChildren = 0;
    double voucherValue = 0;
    // Fills the count and value into the request's own row, above its children. The product is
    // rounded once, on the total: 3 children at 16.5 give 49.5, written as 50. With no children
    // listed it does nothing, which covers the call made before the first request.
    const auto closeRequest = [&] {
        if (listedChildren == 0) return;
        annex.cells.push_back({requestRow, 6, {}, listedChildren, true});
        annex.cells.push_back({requestRow, 7, {}, qRound64(listedChildren * voucherValue), true});
    };
    qint64 currentRequest = -1;
    // Read row by row: a whole year's children, every column of them, need not be held at once.
    const auto addRow = [&](const std::vector<Value>& r) {
        // A new request takes a row of its own and its first child the next one, hence the second
        // increment below. A request with two children fills three rows.
        ++row;
        const qint64 request = integerOf(r[3]);
        if (request != currentRequest) {
            // Must run before requestRow, voucherValue and listedChildren are overwritten, as they
            // still describe the previous request.
            closeRequest();
            requestRow = row;
            annex.cells.push_back({row, 1, fullName(r[5], r[6])});
            annex.cells.push_back({row, 2, textOf(r[7])});
            annex.cells.push_back(
                {row, 5, FormatAddress(textOf(r[8]), textOf(r[9]), textOf(r[10]), textOf(r[11]), textOf(r[12]), textOf(r[13]))});
            currentRequest = request;
            voucherValue = realOf(r[4]);
            listedChildren = 0;
            ++annex.requests;
            ++row;
        }
        annex.cells.push_back({row, 3, fullName(r[0], r[1])});
        annex.cells.push_back({row, 4, textOf(r[2])});
        ++listedChildren;
        ++annex.children;
    };
    // Sorting by IDCERERE after the applicant's name keeps the children of two applicants with the
    // same name apart; mixed together, they would open the same request several times. Children of
    // every recorded status are listed.
    db.forEachRow("SELECT A.NUMEB, A.PRENUMEB, A.CNPB, B.IDCERERE, B.VALTIC, B.NUMES, B.PRENUMES, B.CNPS, "
                  "B.STRADAS, B.STRNRS, B.BLOCS, B.SCARAS, B.ETAJS, B.APTS "
                  "FROM DispBenef A JOIN Cereri B ON B.IDCERERE = A.IDCERERE "
                  "WHERE A.IDDISP = ? "
                  "ORDER BY B.NUMES COLLATE RO, B.PRENUMES COLLATE RO, B.IDCERERE, "
                  "A.NUMEB COLLATE RO, A.PRENUMEB COLLATE RO",
                  {whole(decisionId)}, nullptr, addRow);
    // No further row closes the last request, so it is done here; for a decision without children
    // nothing is added and only the title remains.
    closeRequest();
    return annex;
}

}  // namespace zarnic::reports
