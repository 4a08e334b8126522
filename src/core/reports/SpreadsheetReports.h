// The spreadsheet reports: each fills its model workbook through TExpXLSOLE with the rows of
// ReportRows, saves it in the program's temporary folder and hands it to the user. Each
// returns the saved workbook's path; the lists of a month or a decision say besides when they
// found nothing to list.
//
// A missing model throws DocumentError with the sentence the user is shown; a database or
// workbook failure throws its own error. Nothing is written to the data folder.
#pragma once

#include <QString>

#include "core/services/Progress.h"
#include "core/services/Session.h"
#include "core/sheets/SheetQuery.h"

namespace zarnic::reports {

// The models of the data folder and the ones the program carries.
inline constexpr char kCentraliserModel[] = "Anexa2.xlsx";
inline constexpr char kAnnex4Model[] = "Anexa4.xlsx";
inline constexpr char kBeneficiaryListModel[] = "AJPIS.xlsx";
inline constexpr char kElectronicListResource[] = "AJPIS2016";
inline constexpr char kCountyListResource[] = "AJPISBZ";
inline constexpr char kRequestExportResource[] = "ExpC";
inline constexpr char kChildExportResource[] = "ExpB";

// What a list made: the workbook handed to the user and, when it found no row to list, the
// information the clerk is shown (the workbook then holds its headings over one blank row).
struct ReportResult {
    QString workbook;
    QString nothingListed;  // empty when rows were listed
};

// The establishment or grant decision's list: its model of the data folder with the
// decision's facts on the first sheet and the annex of its requests and children on the
// second. `requestId` is the request selected in the records window (its address fills
// [ADRESAS]).
QString MakeCommonDecisionList(const Session& session, qint64 decisionId, qint64 requestId, Progress* progress);
// The same list saved and not shown, for the command line.
QString SaveCommonDecisionList(const Session& session, qint64 decisionId, qint64 requestId, Progress* progress);

// The attendance centraliser of one kindergarten for the month `monthText` ("MM.yyyy").
ReportResult MakeCentraliser(const Session& session, const QString& kindergarten, const QString& monthText);

enum class Annex4Variant { Annex4 = 1, ElectronicList2016 = 2 };
ReportResult MakeAnnex4(const Session& session, qint64 decisionId, Annex4Variant variant);
ReportResult MakeBeneficiaryList(const Session& session, qint64 decisionId);
ReportResult MakeCountyList(const Session& session, qint64 decisionId);

// A grid's rows, as shown, into a fresh copy of the export model the program carries
// ("ExpC", "ExpB").
QString ExportGrid(const Session& session, const QString& modelResource, const sheets::SheetQuery& rows);

}  // namespace zarnic::reports
