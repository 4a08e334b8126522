/*
 * Fills a model workbook with bracketed tags and rows, then saves it and returns its path. The
 * lists of a month or decision read their rows before opening the model, so a failing query stops
 * them early, and they end in handedOverList, which also words the notice for an empty list. The
 * common decision's list writes its second sheet cell by cell instead, and the grid export takes
 * its rows from the caller. Models come from the data folder or are extracted from the program for
 * the occasion. Each call builds its own TExpXLSOLE, and what the reports share reaches them
 * through the session.
 */
#include "SpreadsheetReports.h"

#include <QDir>
#include <QFile>

#include <optional>
#include <utility>
#include <vector>

#include "core/documents/DecisionDocuments.h"
#include "core/documents/EmbeddedFiles.h"
#include "core/reports/ReportRows.h"
#include "core/services/TextRules.h"
#include "core/sheets/TExpXLSOLE.h"
#include "platform/Desktop.h"

namespace zarnic::reports {

namespace {

using sheets::TExpXLSOLE;

// The answer is passed to OpenModel with every model. An excelFormat of 1, the default in
// AuthorityData, turns it on; any other value leaves it off.
bool usesAutomation(const Session& session) { return session.authority().excelFormat == 1; }

QString dataFile(const Session& session, const QString& name) { return QDir(session.state.dataFolder).filePath(name); }

// Turns OpenModel's false answer into the exception the user is shown, so the code after it can
// fill tags without checking whether a workbook is open.
void openModel(TExpXLSOLE& sheet, const Session& session, const QString& model) {
    if (!sheet.OpenModel(model, usesAutomation(session))) throw missingModelError(model);
}

// A model the program carries, copied into the temporary folder for one report and removed
// after it, however the report ends.
class TemporaryModel {
public:
    // The copy is made while path_ is initialised. If extraction throws, the object never exists
    // and its destructor does not run.
    TemporaryModel(const Session& session, const QString& resource, const QString& base)
        : path_(ExtractTemporaryCopy(session.state.programFolder, resource, base, ".xlsx")) {}
    ~TemporaryModel() { QFile::remove(path_); }
    // Copying is ruled out because two objects with the same path would both remove the file, the
    // first while the second still counts on it.
    TemporaryModel(const TemporaryModel&) = delete;
    TemporaryModel& operator=(const TemporaryModel&) = delete;
    const QString& path() const { return path_; }

private:
    QString path_;
};

// Pads with a zero to two places: 9 gives "09", 10 stays "10".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The decision's date as the lists' first row gives it; the decision's own when it lists none.
QDate listedDecisionDate(const sheets::SheetQuery& rows, const char* dateField, const QDate& decisionDate) {
    // Field i describes column i of each row, so the position found here also indexes the first
    // row. Text that is not an ISO date gives an invalid QDate, not the fallback, which is why
    // callers test isValid().
    for (std::size_t i = 0; i < rows.fields.size(); ++i)
        if (rows.fields[i].name == dateField && !rows.rows.empty())
            return QDate::fromString(QString::fromStdString(rows.rows.front()[i].text), Qt::ISODate);
    return decisionDate;
}

// A list's rows poured into its model and the workbook handed over; a list without rows tells
// the clerk what it found, in which list, and what to look at.
ReportResult handedOverList(TExpXLSOLE& sheet, sheets::SheetQuery&& rows, const QString& situation,
                            const QString& list, const QString& check) {
    // Must be noted before the rows are moved into the sheet; afterwards their emptiness would say
    // nothing about what was listed.
    const bool nothing = rows.rows.empty();
    sheet.FillFromQuery(std::move(rows));
    const QString workbook = sheet.SaveAndShow(true);
    if (!nothing) return {workbook, {}};
    return {workbook, "\rNu a fost nimic de listat: " + situation + " " + list + " s-a facut fara randuri. " + check};
}

const char kCheckDecision[] = "Verificati ca ati ales dispozitia de acordare potrivita.";

}  // namespace

QString MakeCommonDecisionList(const Session& session, qint64 decisionId, qint64 requestId, Progress* progress) {
    // Saving comes first and opening needs only the returned path, so a failure while saving
    // throws before anything is shown.
    const QString list = SaveCommonDecisionList(session, decisionId, requestId, progress);
    platform::openDocument(list);
    return list;
}

QString SaveCommonDecisionList(const Session& session, qint64 decisionId, qint64 requestId, Progress* progress) {
    const QString model = dataFile(session, decisionTemplateFile(decisionKind(*session.db, decisionId), false));
    TExpXLSOLE sheet(session.state.programFolder);
    openModel(sheet, session, model);
    for (const Placeholder& p :
         commonDecisionPlaceholders(*session.db, session.authority(), session.schoolYearText, decisionId, requestId))
        sheet.ReplaceTag(p.name, p.value);

    CommonDecisionAnnex annex = commonDecisionAnnex(*session.db, decisionId);
    // The stretch is as long as the number of children, since the loop below advances it once per
    // child row and not per request.
    ProgressStretch stretch(progress, "Creez Dispozitia...", annex.children);
    sheet.ReplaceTag("[NRBEN]", qint64{annex.children});
    sheet.SelectSheet(2);
    // The model already holds one row at kAnnexFirstRow, hence the minus one: 2 requests with 3
    // children need 5 rows, so 4 copies are inserted and rows 4 to 8 get filled.
    sheet.InsertRowCopies(kAnnexFirstRow, annex.requests + annex.children - 1);
    sheet.SetCell(1, 1, annex.title);
    int written = 0;
    // Each text is let go once written, and the list before saving: the annex and the sheet
    // filled from it are never held whole at once.
    for (AnnexCell& cell : annex.cells) {
        sheet.SetCell(cell.row, cell.column,
                      cell.isNumber ? sheets::CellValue(cell.number) : sheets::CellValue(std::exchange(cell.text, {})));
        // A child's row ends with its code.
        if (cell.column == 4) stretch.setPosition(++written);
    }
    // Swapping with an empty temporary releases the vector's storage; clear() would keep its
    // capacity through the save.
    std::vector<AnnexCell>().swap(annex.cells);
    sheet.SelectSheet(1);
    return sheet.SaveAndShow(false);
}

ReportResult MakeCentraliser(const Session& session, const QString& kindergarten, const QString& monthText) {
    // The month goes in as the clerk chose it. Attendance counted for "09.2016" is stored under
    // "10.2016", but [LUNA] below still prints 09.2016, the month counted.
    sheets::SheetQuery rows = centraliserRows(*session.db, session.schoolYear, kindergarten, monthText);
    TExpXLSOLE sheet(session.state.programFolder);
    openModel(sheet, session, dataFile(session, kCentraliserModel));
    const AuthorityData& authority = session.authority();
    sheet.ReplaceTag("[GRADINITA]", kindergarten);
    sheet.ReplaceTag("[JUDET]", authority.county());
    sheet.ReplaceTag("[LOCALIT]", authority.localityType() + " " + authority.locality);
    sheet.ReplaceTag("[LUNA]", monthText);
    sheet.ReplaceTag("[ANSCOLAR]", session.schoolYearText);
    return handedOverList(sheet, std::move(rows),
                          "la gradinita " + kindergarten + " nu este niciun copil in anul scolar " +
                              session.schoolYearText + " (copiii incetati si cei ai cererilor incetate nu se listeaza).",
                          "Centralizatorul pe luna " + monthText,
                          "Verificati in Evidenta gradinita trecuta la copii.");
}

ReportResult MakeAnnex4(const Session& session, qint64 decisionId, Annex4Variant variant) {
    sheets::SheetQuery rows = annex4Rows(*session.db, decisionId);
    const DecisionEntry entry = decisionEntry(*session.db, decisionId);
    // Taken before handedOverList moves the rows away. A decision dated 05.10.2016 gives
    // September, so the tags read 09 and 2016; one of January 2017 gives 12 and 2016. An invalid
    // date leaves both tags blank.
    const QDate month = grantedMonth(listedDecisionDate(rows, "DATAD", entry.date));
    // Declared before the sheet so that it is destroyed after it: the temporary model is removed
    // only once the TExpXLSOLE opened on it is gone. It stays empty for the Annex4 variant, which
    // uses the data folder's model.
    std::optional<TemporaryModel> carried;
    if (variant == Annex4Variant::ElectronicList2016) carried.emplace(session, kElectronicListResource, "AJPIS2");
    TExpXLSOLE sheet(session.state.programFolder);
    openModel(sheet, session, carried ? carried->path() : dataFile(session, kAnnex4Model));
    const AuthorityData& authority = session.authority();
    sheet.ReplaceTag("[UAT]", authority.unit);
    sheet.ReplaceTag("[CUI]", authority.fiscalCode);
    sheet.ReplaceTag("[ADRESA]", authority.locality);
    sheet.ReplaceTag("[LUNA]", month.isValid() ? twoDigits(month.month()) : QString());
    sheet.ReplaceTag("[ANUL]", month.isValid() ? QString::number(month.year()) : QString());
    return handedOverList(sheet, std::move(rows), "dispozitia " + entry.text() + " nu are nicio cerere.",
                          variant == Annex4Variant::Annex4 ? "Anexa 4" : "Lista electronica", kCheckDecision);
}

ReportResult MakeBeneficiaryList(const Session& session, qint64 decisionId) {
    sheets::SheetQuery rows = beneficiaryRows(*session.db, decisionId);
    // The decision's own month: the list names the children it found in payment.
    const DecisionEntry entry = decisionEntry(*session.db, decisionId);
    // No step back through grantedMonth here: a decision of 05.10.2016 prints month 10, where the
    // annex 4 list prints 09.
    const QDate date = entry.date;
    TExpXLSOLE sheet(session.state.programFolder);
    openModel(sheet, session, dataFile(session, kBeneficiaryListModel));
    sheet.ReplaceTag("[UAT]", session.authority().unit);
    sheet.ReplaceTag("[LUNA]", date.isValid() ? twoDigits(date.month()) : QString());
    sheet.ReplaceTag("[ANUL]", date.isValid() ? QString::number(date.year()) : QString());
    return handedOverList(sheet, std::move(rows),
                          "dispozitia " + entry.text() + " nu avea niciun copil in plata cand a fost data.",
                          "Lista beneficiarilor", kCheckDecision);
}

ReportResult MakeCountyList(const Session& session, qint64 decisionId) {
    sheets::SheetQuery rows = countyRows(*session.db, decisionId);
    const DecisionEntry entry = decisionEntry(*session.db, decisionId);
    // The rows hold only children still in payment, so they can be empty for a decision that once
    // had some; the month then comes from the decision's own entry.
    const QDate month = grantedMonth(listedDecisionDate(rows, "DATAD", entry.date));
    // As in MakeAnnex4, the model precedes the sheet so that its file outlives the workbook
    // object.
    const TemporaryModel model(session, kCountyListResource, "AJPIS4BZ");
    TExpXLSOLE sheet(session.state.programFolder);
    openModel(sheet, session, model.path());
    const AuthorityData& authority = session.authority();
    sheet.ReplaceTag("[UAT]", countyListUnitName(authority.unit));
    sheet.ReplaceTag("[PRIMAR]", authority.mayor);
    sheet.ReplaceTag("[SECRETAR]", authority.secretary);
    sheet.ReplaceTag("[INTOCMIT]", authority.clerk);
    // Drops the three characters "NR." from the entry's text: "NR.12 / 05.10.2016" is printed as
    // "12 / 05.10.2016".
    sheet.ReplaceTag("[DISP]", entry.text().mid(3));
    // An invalid date passes 1, keeping the argument within the months of a year; the year tag is
    // left blank in that case.
    sheet.ReplaceTag("[LUNASTR]", monthName(month.isValid() ? month.month() : 1));
    sheet.ReplaceTag("[ANUL]", month.isValid() ? QString::number(month.year()) : QString());
    return handedOverList(sheet, std::move(rows),
                          "cererile dispozitiei " + entry.text() + " nu mai au niciun copil in plata.",
                          "Lista pentru judet",
                          QString(kCheckDecision) + " Starea copiilor o vedeti in Evidenta.");
}

// Unlike the lists above, it replaces no tags and returns the bare path, so a grid without rows
// brings no notice.
QString ExportGrid(const Session& session, const QString& modelResource, const sheets::SheetQuery& rows) {
    // The copy is the user's to keep beside the workbook, as every export leaves it.
    const QString model = ExtractTemporaryCopy(session.state.programFolder, modelResource, "Exp", ".xlsx");
    TExpXLSOLE sheet(session.state.programFolder);
    openModel(sheet, session, model);
    sheet.FillFromQuery(rows);
    return sheet.SaveAndShow(true);
}

}  // namespace zarnic::reports
