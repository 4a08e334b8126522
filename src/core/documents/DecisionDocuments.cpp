/*
 * Turns stored requests and decisions into the name and value pairs that fill the office's
 * document templates, and writes the RTF ones. The placeholder builders read the decision's rows,
 * the request's row and the children through small query helpers, then format dates, counts and
 * addresses as Romanian text. The document functions pair such a list with a template path chosen
 * by the decision's kind, and give no document when the kind has none. Filling is a separate last
 * step: a destination is chosen first, then the model is opened, the pairs are added in list
 * order, and the body is processed and finished. The functions share no changing state; what they
 * need comes in as the database, the session or the filler.
 */
#include "DecisionDocuments.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

#include "core/documents/EmbeddedFiles.h"
#include "core/documents/TRTFReplace.h"
#include "core/records/DecisionData.h"
#include "core/records/DomainRules.h"
#include "core/records/RowValues.h"
#include "core/services/Settings.h"

namespace zarnic {

namespace {

using storage::Value;

// An invalid QDate formats to an empty string, so a date that is not there prints as a blank in
// each document.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
// The least number of child slots the request form gets; it does not cap the children, see
// requestFormPlaceholders.
constexpr int kRequestFormChildSlots = 4;

QString dateText(const Value& v) { return dateOf(v).toString(kDateFormat); }

// Takes the month as QDate counts it, from 1 to 12.
QString monthName(int month) {
    static const QStringList names = {"Ianuarie", "Februarie", "Martie",     "Aprilie",   "Mai",       "Iunie",
                                      "Iulie",    "August",    "Septembrie", "Octombrie", "Noiembrie", "Decembrie"};
    // value() gives an empty string outside the list, where operator[] would assert: 1 reads index
    // 0, "Ianuarie", and 13 gives a blank.
    return names.value(month - 1);
}

// "doamnei" for a woman's personal numeric code (2 or 6 first), "domnului" otherwise.
QString addressing(const QString& cnp) {
    // An empty code starts with neither digit, so a blank applicant also gets "domnului".
    return cnp.startsWith(u'2') || cnp.startsWith(u'6') ? QStringLiteral("doamnei") : QStringLiteral("domnului");
}

// The locality type as "Primarul ... [LOCALIT]" needs it: "comunei", "orașului", "municipiului".
QString localityTypeArticulated(const AuthorityData& authority) {
    // The order must match the numbering of localityTypeIndex, which is used directly as the
    // position in this list.
    static const QStringList genitives = {"comunei", QString::fromUtf8("orașului"), "municipiului"};
    // An index outside the list gives an empty text instead of failing.
    return genitives.value(authority.localityTypeIndex);
}

// A count of vouchers as the reports and the recovery say it: "un tichet", "un număr de 2 tichete".
QString countedChildren(qint64 count) { return countedNoun(count, "un copil", "copii"); }

// One voucher is handled here because its phrase drops "un număr de"; countedNoun is therefore not
// called with 1 and its singular can stay empty. 25 gives "un număr de 25 de tichete", 0 gives "un
// număr de 0 tichete".
QString countedVouchers(qint64 count) {
    return count == 1 ? QStringLiteral("un tichet")
                      : QString::fromUtf8("un număr de ") + countedNoun(count, QString(), "tichete");
}

// One row of Dispozitii as the documents need it. decisionRow fills it by position, so a change in
// the order of these fields must be made there too.
struct DecisionRow {
    // DATAD, the decision's own date.
    QDate date;
    // STARTDATA, the date the decision takes effect from; the months printed in the documents are
    // derived from it.
    QDate start;
    // NRD, the number printed on the document, not the IDDISP key used in the queries.
    qint64 number = 0;
    QString reason;
    // REFERAT, number and date in one text; splitReportReference takes them apart.
    QString reference;
};

// The decision's vouchers and their value, over all its rows (a common decision's requests).
struct DecisionTotals {
    // Sum of NRTIC.
    qint64 vouchers = 0;
    // Sum of VALOARE.
    qint64 value = 0;
};

// Sums by IDDISP alone, without the request, so a common decision gives the total of all its
// requests.
DecisionTotals decisionTotals(storage::Database& db, qint64 decisionId) {
    // An aggregate without GROUP BY returns exactly one row even when nothing matches, so front()
    // has a row to read; for an unknown decision its sums are NULL.
    const auto totals =
        db.query("SELECT SUM(NRTIC), SUM(VALOARE) FROM Dispozitii WHERE IDDISP = ?", {whole(decisionId)}).rows;
    return {integerOf(totals.front()[0]), integerOf(totals.front()[1])};
}

// The report's own number and date, as the lines "Nr. ... din ..." of the documents give them.
Placeholders reportReferencePlaceholders(const QString& reference) {
    // A reference whose date cannot be read leaves [DATAREF] blank, since an invalid date formats
    // to nothing.
    const ReportReferenceParts parts = splitReportReference(reference);
    return {{"[NRREF]", parts.number}, {"[DATAREF]", parts.date.toString(kDateFormat)}};
}

// The comparison in ORDER BY yields 1 for the selected request's row and 0 for the others, so
// descending order puts that row first and LIMIT 1 keeps it. When the request is not in the
// decision, another row of it is taken, and its MOTIV and REFERAT come along.
DecisionRow decisionRow(storage::Database& db, qint64 decisionId, qint64 requestId) {
    // The selected request's row of the decision, or any row of it (a common decision's rows
    // share their number and dates).
    const auto rows = db.query("SELECT NRD, DATAD, STARTDATA, MOTIV, REFERAT FROM Dispozitii WHERE IDDISP = ? "
                               "ORDER BY IDCERERE = ? DESC LIMIT 1",
                               {whole(decisionId), whole(requestId)})
                          .rows;
    // A vanished decision stops the document, unlike an unknown request, which only prints blanks.
    if (rows.empty())
        throw DocumentError("Dispozitia nu mai exista in tabela Dispozitii: a fost stearsa intre timp, poate de pe alt "
                            "calculator.\rInchideti fereastra si deschideti-o din nou, ca sa vedeti dispozitiile de acum.");
    const auto& r = rows.front();
    // The query selects NRD first but the struct starts with the two dates, hence the indexes out
    // of sequence.
    return {dateOf(r[1]), dateOf(r[2]), integerOf(r[0]), textOf(r[3]), textOf(r[4])};
}

// The one list of columns behind both the SELECT and the lookup by name, so a value's position
// cannot drift from its name. A column needed by a new placeholder has to be added here before
// column() can find it.
const char* const kRequestColumns[] = {"NUMES", "PRENUMES", "CNPS",   "LOCS",   "NRC",  "DATAC", "NRBENEF",
                                       "STRADAS", "STRNRS", "BLOCS",  "SCARAS", "ETAJS", "APTS", "BITIP",
                                       "BISERIA", "BINR",   "JUDS",   "TELS",   "BENEF", "TVENIT", "VENITM"};

// Returns the values in the order of kRequestColumns, with the same length whether or not the
// request exists; column() indexes the result relying on that.
std::vector<Value> requestRow(storage::Database& db, qint64 requestId) {
    std::string columns;
    // The names are joined straight into the SQL text, so the list may hold only fixed column
    // names; the request's key is bound as a parameter.
    for (const char* c : kRequestColumns) columns += std::string(columns.empty() ? "" : ", ") + c;
    const auto rows = db.query("SELECT " + columns + " FROM Cereri WHERE IDCERERE = ?", {whole(requestId)}).rows;
    // A common decision's report prints no applicant: an unknown request gives blanks.
    return rows.empty() ? std::vector<Value>(std::size(kRequestColumns)) : rows.front();
}

// Returns a reference into the row, so the row must outlive its use.
const Value& column(const std::vector<Value>& row, const char* name) {
    for (std::size_t i = 0; i < std::size(kRequestColumns); ++i)
        if (qstrcmp(kRequestColumns[i], name) == 0) return row[i];
    // Reached only when the code asks for a name that is not in kRequestColumns; failing loudly
    // keeps a misspelt name from printing as a blank.
    throw std::logic_error(std::string("no request column ") + name);
}

QString requestText(const std::vector<Value>& row, const char* name) { return textOf(column(row, name)); }

QString address(const std::vector<Value>& row) {
    return FormatAddress(requestText(row, "STRADAS"), requestText(row, "STRNRS"), requestText(row, "BLOCS"),
                         requestText(row, "SCARAS"), requestText(row, "ETAJS"), requestText(row, "APTS"));
}

// Keeps a missing number apart from zero: Null prints nothing, a stored 0 prints "0".
QString wholeText(const Value& v) { return v.kind == Value::Kind::Null ? QString() : QString::number(integerOf(v)); }

// The decision's children, by name: "POPA ANA - C.N.P. 6150101123456".
QStringList decisionChildren(storage::Database& db, qint64 decisionId) {
    // The names come from DispBenef, the child list kept with the decision, while the request form
    // reads the request's own children from Benef; the two can differ.
    QStringList children;
    for (const auto& r : db.query("SELECT NUMEB, PRENUMEB, CNPB FROM DispBenef WHERE IDDISP = ? "
                                  "ORDER BY NUMEB COLLATE RO, PRENUMEB COLLATE RO",
                                  {whole(decisionId)})
                             .rows)
        children << textOf(r[0]) + " " + textOf(r[1]) + " - C.N.P. " + textOf(r[2]);
    return children;
}

// Adds one entry per child, all under the same name, so a Placeholders list may hold repeated
// names and must not be turned into a map. No children means no [COPIL] entry at all.
void addChildren(Placeholders& placeholders, const QStringList& children) {
    for (const QString& child : children) placeholders.push_back({"[COPIL]", child});
}

// Tries to create a file instead of asking for permissions, which may not tell the whole truth on
// Windows or network folders. The probe gets a unique name and is deleted when it goes out of
// scope.
bool writableFolder(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath("probe_XXXXXX"));
    return probe.open();
}

}  // namespace

namespace {

// Whether the stored street begins with its kind ("STR. FANTANELE", "BD. REPUBLICII"), which
// the address then does not name twice.
bool namesStreetKind(const QString& street) {
    // The first word, its letters folded to plain capitals: "ŞOS." and "Sos." name the same kind.
    const QString word = street.trimmed().section(QRegularExpression("[ .]"), 0, 0);
    // Decomposing splits "Ş" into "S" and a combining mark; dropping the marks and raising the
    // case turns "Şos" into "SOS", while a hyphen stays, as in "B-DUL".
    QString folded;
    for (const QChar c : word.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) folded += c.toUpper();
    // The whole first word is compared, not a prefix, so "ALBA" is not taken for "AL". New entries
    // must be in capitals, without diacritics, dots or spaces.
    static const QSet<QString> kinds = {"STR",       "STRADA",  "STRADELA", "BD",     "BLD",       "BDUL",
                                        "B-DUL",     "BULEVARDUL", "CALEA", "SOS",    "SOSEAUA",   "AL",
                                        "ALEEA",     "PIATA",   "P-TA",     "PTA",    "INTRAREA",  "INTR",
                                        "SPL",       "SPLAIUL", "DRUMUL",   "FUNDATURA", "PASAJUL", "PRELUNGIREA",
                                        "ULITA"};
    return kinds.contains(folded);
}

}  // namespace

QString countedNoun(qint64 count, const QString& one, const QString& plural) {
    // Only the exact count 1 uses the singular; 101 goes on to the plural.
    if (count == 1) return one;
    // Romanian puts "de" between a number and its noun from twenty on, except after 1 to 19
    // in the last two digits: 20 de copii, 101 copii, 120 de copii.
    const qint64 lastTwo = (count < 0 ? -count : count) % 100;
    // Even hundreds take "de" as well, but zero does not: 100 gives "100 de copii", 0 gives "0
    // copii", and 119 leaves 19, so "119 copii".
    const bool withDe = lastTwo >= 20 || (lastTwo == 0 && count != 0);
    return QString::number(count) + (withDe ? " de " : " ") + plural;
}

QString FormatAddress(const QString& street, const QString& number, const QString& block, const QString& staircase,
                      const QString& floor, const QString& apartment) {
    // The label is left empty when the street already carries its kind, so "STR. UNIRII" does not
    // become "strada STR. UNIRII".
    const char* streetLabel = namesStreetKind(street) ? "" : "strada ";
    // The pairs hold references to the parameters, not copies, and are used only within this call.
    // Their order is the order of the printed address.
    const std::pair<const char*, const QString&> parts[] = {{streetLabel, street},  {" nr.", number},
                                                           {" bloc ", block},     {" scara ", staircase},
                                                           {" etaj ", floor},     {" ap.", apartment}};
    QString text;
    // Blank parts are skipped with their labels. The outer trim removes the leading space of a
    // label that comes first: with no street, number 5 and apartment 12 the text is "nr.5 ap.12".
    for (const auto& [label, value] : parts)
        if (!value.trimmed().isEmpty()) text = (text + label + value.trimmed()).trimmed();
    return text;
}

// recoversVouchers matters only for a termination; the other kinds ignore it. The common kinds
// return workbook names, so a caller that fills RTF must rule them out first.
QString decisionTemplateFile(const QString& kind, bool recoversVouchers) {
    if (kind == DecisionKind::Stabilire) return "DispStabilire.xlsx";
    if (kind == DecisionKind::Acordare) return "DispAcordare.xlsx";
    if (kind == DecisionKind::Suspendare) return "DispSuspendare.rtf";
    if (kind == DecisionKind::Incetare) return recoversVouchers ? "DispIncetareR.rtf" : "DispIncetare.rtf";
    if (kind == DecisionKind::Modificare) return "DispModificare.rtf";
    return {};
}

QString reportTemplateFile(const QString& kind) {
    if (kind == DecisionKind::Stabilire) return "RefStabilire.rtf";
    if (kind == DecisionKind::Acordare) return "RefAcordare.rtf";
    if (kind == DecisionKind::Suspendare) return "RefSuspendare.rtf";
    if (kind == DecisionKind::Incetare) return "RefIncetare.rtf";
    if (kind == DecisionKind::Modificare) return "RefModificare.rtf";
    return {};
}

bool isCommonDecision(const QString& kind) { return kind == DecisionKind::Stabilire || kind == DecisionKind::Acordare; }

// Takes TIPD from whichever row comes first, which relies on all the rows of a decision sharing
// one kind. The empty result for an unknown decision leads the template functions to an empty file
// name, and so to no document.
QString decisionKind(storage::Database& db, qint64 decisionId) {
    const auto rows = db.query("SELECT TIPD FROM Dispozitii WHERE IDDISP = ? LIMIT 1", {whole(decisionId)}).rows;
    return rows.empty() ? QString() : textOf(rows.front()[0]);
}

namespace {

// What every decision document says of the decision, the authority and the selected request.
Placeholders decisionFacts(storage::Database& db, const AuthorityData& authority, qint64 decisionId,
                           qint64 requestId) {
    // Read first, so a deleted decision throws before any other value is gathered.
    const DecisionRow decision = decisionRow(db, decisionId, requestId);
    const std::vector<Value> request = requestRow(db, requestId);
    // The month before the start, for [LUNAREC]. addMonths crosses the year: a start of 01.01.2024
    // gives "Decembrie.2023". An invalid start stays invalid and prints a blank.
    const QDate before = decision.start.addMonths(-1);
    // [ANUL] tests the date itself because year() of an invalid date is 0 and would be printed,
    // whereas toString already gives a blank.
    Placeholders placeholders = {
        {"[JUDET]", authority.county()},
        {"[TIPLOC]", authority.localityType()},
        {"[LOCALIT]", authority.locality},
        {"[PRIMAR]", authority.mayor},
        {"[SECRETAR]", authority.secretary},
        {"[NRD]", QString::number(decision.number)},
        {"[ANUL]", decision.date.isValid() ? QString::number(decision.date.year()) : QString()},
        {"[DATAD]", decision.date.toString(kDateFormat)},
        {"[TIPLOCART]", localityTypeArticulated(authority)},
        {"[STARTDATA]", decision.start.toString(kDateFormat)},
        {"[LUNAREC]", before.isValid() ? monthName(before.month()) + "." + QString::number(before.year()) : QString()},
        {"[CNPS]", requestText(request, "CNPS")},
        {"[DLUI]", addressing(requestText(request, "CNPS"))},
        {"[NUMES]", requestText(request, "NUMES")},
        {"[PRENUMES]", requestText(request, "PRENUMES")},
        {"[LOCS]", requestText(request, "LOCS")},
        {"[MOTIV]", decision.reason},
        {"[REFERAT]", decision.reference},
        {"[VALTIC]", plainNumber(authority.voucherValue)},
        {"[NRC]", wholeText(column(request, "NRC"))},
        {"[DATAC]", dateText(column(request, "DATAC"))},
        {"[NRBENEF]", wholeText(column(request, "NRBENEF"))},
        {"[ADRESAS]", address(request)},
    };
    // This count belongs to the request, not to the decision's child list. It is tested for Null
    // so that a missing count prints a blank instead of "0 copii". The reference points into
    // request, which lives to the end of the function.
    const Value& children = column(request, "NRBENEF");
    // The totals span the whole decision even though the other values describe the selected
    // request.
    const DecisionTotals totals = decisionTotals(db, decisionId);
    placeholders.push_back(
        {"[NumarCopii]", children.kind == Value::Kind::Null ? QString() : countedChildren(integerOf(children))});
    placeholders.push_back({"[NumarTichete]", countedVouchers(totals.vouchers)});
    placeholders.push_back({"[VALOARE]", QString::number(totals.value)});
    for (Placeholder& p : reportReferencePlaceholders(decision.reference)) placeholders.push_back(std::move(p));
    return placeholders;
}

// Returns the first entry with that name and throws when there is none, so a name dropped from
// decisionFacts shows up as an error, not as an empty cell.
QString valueOf(const Placeholders& placeholders, const QString& name) {
    for (const Placeholder& p : placeholders)
        if (p.name == name) return p.value;
    throw std::logic_error("no placeholder " + name.toStdString());
}

}  // namespace

Placeholders individualDecisionPlaceholders(storage::Database& db, const AuthorityData& authority,
                                            qint64 decisionId, qint64 requestId) {
    Placeholders placeholders = decisionFacts(db, authority, decisionId, requestId);
    // The children go after the facts, since their number varies and the list order is the order
    // in which the pairs are supplied.
    addChildren(placeholders, decisionChildren(db, decisionId));
    return placeholders;
}

Placeholders commonDecisionPlaceholders(storage::Database& db, const AuthorityData& authority,
                                        const QString& schoolYearText, qint64 decisionId, qint64 requestId) {
    // All the facts are gathered and only the workbook's own tags are picked from them, so both
    // kinds of decision print the same value for the same name.
    const Placeholders facts = decisionFacts(db, authority, decisionId, requestId);
    Placeholders placeholders;
    // The order of these names is the order of replacement in the sheet, which is why [ANSCOLAR]
    // is added between two groups instead of at the end.
    for (const char* name : {"[JUDET]", "[TIPLOC]", "[LOCALIT]", "[PRIMAR]", "[SECRETAR]", "[VALTIC]", "[NRD]",
                             "[ANUL]", "[DATAD]", "[TIPLOCART]", "[STARTDATA]"})
        placeholders.push_back({name, valueOf(facts, name)});
    placeholders.push_back({"[ANSCOLAR]", schoolYearText});
    for (const char* name : {"[REFERAT]", "[ADRESAS]"}) placeholders.push_back({name, valueOf(facts, name)});
    return placeholders;
}

Placeholders reportPlaceholders(storage::Database& db, const AuthorityData& authority,
                                const QString& schoolYearText, qint64 decisionId, qint64 requestId) {
    const DecisionRow decision = decisionRow(db, decisionId, requestId);
    const std::vector<Value> request = requestRow(db, requestId);
    // [LUNA] is the starting month in digits, "10.2024" for a start of 01.10.2024, unlike the
    // named previous month of the decision documents.
    Placeholders placeholders = {
        {"[JUDET]", authority.county()},
        {"[TIPLOC]", authority.localityType()},
        {"[LOCALIT]", authority.locality},
        {"[REFERENT]", authority.clerk},
        {"[NRD]", QString::number(decision.number)},
        {"[DATAD]", decision.date.toString(kDateFormat)},
        {"[ANSCOLAR]", schoolYearText},
        {"[STARTDATA]", decision.start.toString(kDateFormat)},
        {"[LUNA]", decision.start.toString("MM.yyyy")},
        {"[CNPS]", requestText(request, "CNPS")},
        {"[DLUI]", addressing(requestText(request, "CNPS"))},
        {"[NUMES]", requestText(request, "NUMES")},
        {"[PRENUMES]", requestText(request, "PRENUMES")},
        {"[LOCS]", requestText(request, "LOCS")},
        {"[NRC]", wholeText(column(request, "NRC"))},
        {"[MOTIV]", decision.reason},
        {"[ADRESAS]", address(request)},
    };
    addChildren(placeholders, decisionChildren(db, decisionId));
    // DispBenef has a row per child, so DISTINCT is needed: a request with three children counts
    // once. COUNT returns a row with 0 when nothing matches.
    const auto requests =
        db.query("SELECT COUNT(DISTINCT IDCERERE) FROM DispBenef WHERE IDDISP = ?", {whole(decisionId)}).rows;
    const qint64 requestCount = integerOf(requests.front()[0]);
    const DecisionTotals totals = decisionTotals(db, decisionId);
    placeholders.push_back({"[NRCERERI]", QString::number(requestCount)});
    // In the report this name carries the decision's voucher total, while in the decision
    // documents [NRBENEF] is the count stored with the request. The two lists cannot be swapped.
    placeholders.push_back({"[NRBENEF]", QString::number(totals.vouchers)});
    placeholders.push_back({"[VALOARE]", QString::number(totals.value)});
    placeholders.push_back({"[NumarCereri]", countedNoun(requestCount, "o cerere", "cereri")});
    // A report's children are its vouchers: one a month for each child the decision counts.
    placeholders.push_back({"[NumarCopii]", countedChildren(totals.vouchers)});
    // The same total is given twice in words, for a sentence about children and one about
    // vouchers: 3 gives "3 copii" and "un număr de 3 tichete".
    placeholders.push_back({"[NumarTichete]", countedVouchers(totals.vouchers)});
    for (Placeholder& p : reportReferencePlaceholders(decision.reference)) placeholders.push_back(std::move(p));
    return placeholders;
}

Placeholders requestFormPlaceholders(storage::Database& db, const AuthorityData& authority,
                                     const QString& schoolYearText, qint64 requestId) {
    const std::vector<Value> request = requestRow(db, requestId);
    // Holds one aid as text; it marks [BEN1] or [BEN2] with "X", and any other value leaves a
    // space in both.
    const QString otherAid = requestText(request, "BENEF");
    // [TVENIT] is converted directly, without the blank that wholeText gives for Null. [VENITM]
    // always shows two decimals with a point: 1250.5 prints "1250.50".
    Placeholders placeholders = {
        {"[UAT]", authority.unit},
        {"[NRC]", wholeText(column(request, "NRC"))},
        {"[NUMES]", requestText(request, "NUMES")},
        {"[PRENUMES]", requestText(request, "PRENUMES")},
        {"[CNPS]", requestText(request, "CNPS")},
        {"[BITIP]", requestText(request, "BITIP")},
        {"[BISERIA]", requestText(request, "BISERIA")},
        {"[BINR]", requestText(request, "BINR")},
        {"[STRADAS]", requestText(request, "STRADAS")},
        {"[StrNrS]", requestText(request, "STRNRS")},
        {"[BlocS]", requestText(request, "BLOCS")},
        {"[ScaraS]", requestText(request, "SCARAS")},
        {"[EtajS]", requestText(request, "ETAJS")},
        {"[AptS]", requestText(request, "APTS")},
        {"[LocS]", requestText(request, "LOCS")},
        {"[JudS]", requestText(request, "JUDS")},
        {"[TelS]", requestText(request, "TELS")},
        {"[BEN1]", otherAid == OtherAid::Vmg ? "X" : " "},
        {"[BEN2]", otherAid == OtherAid::Asf ? "X" : " "},
        {"[ANSCOLAR]", schoolYearText},
        {"[TVENIT]", QString::number(integerOf(column(request, "TVENIT")))},
        {"[VENITM]", QString::number(realOf(column(request, "VENITM")), 'f', 2)},
        {"[DATAC]", dateText(column(request, "DATAC"))},
    };
    // Counts the slots filled so far, by children first and then by dashes; the lambda below
    // raises it through its reference.
    int slot = 0;
    const auto slotPlaceholders = [&](const QString& surname, const QString& firstName, const QString& cnp,
                                      const QString& kindergarten) {
        // Raised before use, so the first child fills [NUMEB1], not [NUMEB0].
        const QString k = QString::number(++slot);
        placeholders.push_back({"[NUMEB" + k + "]", surname});
        placeholders.push_back({"[PRENUMEB" + k + "]", firstName});
        placeholders.push_back({"[CNPB" + k + "]", cnp});
        placeholders.push_back({"[GRADINITA" + k + "]", kindergarten});
    };
    // Children take the slots in name order. With two of them, slots 3 and 4 are then filled with
    // "-" so that their tags do not stay in the printed form. A fifth child gets [NUMEB5] and so
    // on, and no dashes are added.
    for (const auto& r : db.query("SELECT NUMEB, PRENUMEB, CNPB, GRADINITA FROM Benef WHERE IDCERERE = ? "
                                  "ORDER BY NUMEB COLLATE RO, PRENUMEB COLLATE RO",
                                  {whole(requestId)})
                             .rows)
        slotPlaceholders(textOf(r[0]), textOf(r[1]), textOf(r[2]), textOf(r[3]));
    while (slot < kRequestFormChildSlots) slotPlaceholders("-", "-", "-", "-");
    return placeholders;
}

std::optional<DocumentSource> individualDecisionDocument(const Session& session, qint64 decisionId, qint64 requestId,
                                                        bool recoversVouchers) {
    const QString kind = decisionKind(*session.db, decisionId);
    const QString file = decisionTemplateFile(kind, recoversVouchers);
    // The second test is needed because a common decision does have a template name, but it is a
    // workbook that the RTF filler cannot use.
    if (file.isEmpty() || isCommonDecision(kind)) return std::nullopt;
    return DocumentSource{QDir(session.state.dataFolder).filePath(file),
                          individualDecisionPlaceholders(*session.db, session.authority(), decisionId, requestId)};
}

std::optional<DocumentSource> reportDocument(const Session& session, qint64 decisionId, qint64 requestId) {
    // Common decisions are not excluded here, as their reports are RTF too. An unknown decision
    // has an empty kind and returns nothing, before reportPlaceholders could throw for the missing
    // row.
    const QString file = reportTemplateFile(decisionKind(*session.db, decisionId));
    if (file.isEmpty()) return std::nullopt;
    return DocumentSource{QDir(session.state.dataFolder).filePath(file),
                          reportPlaceholders(*session.db, session.authority(), session.schoolYearText, decisionId,
                                             requestId)};
}

DocumentSource requestFormDocument(const Session& session, qint64 requestId) {
    // The office's own edits to the form's template are what prints; the program's copy
    // stands in only while the data folder has none.
    const QString edited = QDir(session.state.dataFolder).filePath("Cerere.rtf");
    // Checked at each call, so a template put into the data folder is used from the next print on.
    const QString model = QFileInfo(edited).isFile()
                              ? edited
                              : ExtractTemporaryCopy(session.state.programFolder, "Cerere", "Cere", ".rtf");
    return {model, requestFormPlaceholders(*session.db, session.authority(), session.schoolYearText, requestId)};
}

QString documentFolder(const RunState& state) {
    // The program folder is probed anew at each call; the machine folder is returned without a
    // probe, so a failure there appears only when the document is written.
    return writableFolder(state.programFolder) ? state.programFolder : state.machineFolder;
}

// Builds the error without throwing it; the caller throws.
DocumentError missingModelError(const QString& modelPath) {
    return DocumentError("Nu gasesc modelul de listare " + QDir::toNativeSeparators(modelPath) +
                         " !\rPorniti din nou programul: la pornire el scrie in dosarul de date modelele care lipsesc.");
}

// The caller must have set filler.RTFDest beforehand, as fillNumberedDocument does through
// ChooseDest; here it is only read for the messages.
void fillDocument(TRTFReplace& filler, const QString& templatePath, const Placeholders& placeholders) {
    filler.RTFSursa = templatePath;
    // Tested before the document is begun, so that a missing model gets its own message and not
    // the one for a damaged model or an unwritable document.
    if (!QFileInfo(templatePath).isFile()) throw missingModelError(templatePath);
    if (!filler.BeginDocument())
        throw DocumentError("Nu pot face documentul " + QDir::toNativeSeparators(filler.RTFDest) + " din modelul " +
                            QDir::toNativeSeparators(templatePath) + " !\rModelul este gol sau deteriorat, "
                            "sau documentul nu poate fi scris.\rStergeti modelul din dosarul de date (programul il "
                            "scrie din nou la pornire) si verificati ca dosarul documentului poate fi scris.");
    // The pairs must be in place before ProcessBody runs. They are added in list order, repeated
    // names included.
    for (const Placeholder& p : placeholders) filler.AddPair(p.name, p.value);
    // When ProcessBody fails, FinishDocument is not called; both failures give the same message.
    if (!filler.ProcessBody() || !filler.FinishDocument())
        throw DocumentError("Nu pot scrie documentul " + QDir::toNativeSeparators(filler.RTFDest) +
                            " !\rVerificati ca discul nu este plin si ca aveti drept de scriere in dosar, apoi "
                            "reincercati.");
}

QString fillNumberedDocument(const QString& templatePath, const QString& base, const Placeholders& placeholders) {
    TRTFReplace filler;
    // Has to come before fillDocument, which writes to the destination chosen here. On failure
    // there is no chosen name to report, so the message names the first candidate, base0.rtf.
    if (!filler.ChooseDest(base))
        throw DocumentError("Nu pot scrie documentul " + QDir::toNativeSeparators(base) +
                            "0.rtf !\rInchideti documentele deschise si reincercati!");
    fillDocument(filler, templatePath, placeholders);
    // Reached only when the document was completed, since each failure above throws.
    return filler.RTFDest;
}

}  // namespace zarnic
