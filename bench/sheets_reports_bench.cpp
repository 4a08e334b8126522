// zarnic-bench-sheet-reports: the spreadsheet reports of a large municipality's school year, from the
// click to the saved workbook, against python3-openpyxl filling the same model with the same
// rows, in the same run. Three reports: the establishment list of the whole school year (about
// 5,000 requests and 8,000 children at scale 1), and annex 4 and the beneficiary list of a grant
// to the same requests. Each reports the median of RUNS makings on each side, their ratio, the
// growth of this process's peak memory while making (after a first making has loaded the tables'
// caches, and with freed memory handed back), and the workbook's unzipped size.
//
// The openpyxl side is given the rows already read and times itself from opening the model to
// the saved file (its interpreter's start and import are not counted); our side reads the rows
// from the tables within its time.
//
//   zarnic-bench-sheet-reports [FOLDER] [RUNS]   (FOLDER: default ZARNIC_BENCH_DIR or /tmp/zarnic-bench,
//                                          made by zarnic-bench-generate; RUNS: default 3)
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "BenchFolder.h"
#include "ProcessMemory.h"
#include "core/documents/DecisionDocuments.h"
#include "core/documents/EmbeddedFiles.h"
#include "core/reports/ReportRows.h"
#include "core/reports/SpreadsheetReports.h"
#include "core/services/Session.h"
#include "core/services/Settings.h"
#include "platform/Desktop.h"
#include "storage/Database.h"

namespace {

using zarnic::storage::Value;
namespace bench = zarnic::bench;
namespace reports = zarnic::reports;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "zarnic-bench-sheet-reports: %s\n", why.c_str());
    std::exit(1);
}



// Runs a program to its end; fails the benchmark when it does not succeed.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        fail("failed: " + (program + " " + arguments.join(' ')).toStdString() + "\n" +
             process.readAllStandardError().toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

QJsonValue jsonOf(const Value& v) {
    switch (v.kind) {
    case Value::Kind::Integer: return double(v.integer);
    case Value::Kind::Real: return v.real;
    case Value::Kind::Text: return QString::fromStdString(v.text);
    default: return QJsonValue::Null;
    }
}

QJsonArray tagsJson(const std::vector<std::pair<QString, QString>>& tags) {
    QJsonArray list;
    for (const auto& [tag, value] : tags) list.append(QJsonArray{tag, value});
    return list;
}

QJsonObject fillJson(const zarnic::sheets::SheetQuery& rows) {
    QJsonArray fields;
    for (const auto& f : rows.fields) {
        const char* type = f.type == zarnic::sheets::SheetQuery::FieldType::Character ? "text"
                           : f.type == zarnic::sheets::SheetQuery::FieldType::Date    ? "date"
                                                                                       : "number";
        fields.append(QJsonArray{QString::fromStdString(f.name), type});
    }
    QJsonArray list;
    for (const auto& row : rows.rows) {
        QJsonArray values;
        for (const Value& v : row) values.append(jsonOf(v));
        list.append(values);
    }
    return {{"fields", fields}, {"rows", list}};
}

struct Report {
    const char* name;
    QString model;                      // in the data folder
    std::function<QString()> make;      // our side: returns the saved workbook
    std::function<QJsonObject()> job;   // the openpyxl side's job, same tags and rows
    std::size_t rows = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string source = bench::largeFolderArgument(argc, argv);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (!QFile::exists(QString::fromStdString(source + "/Cereri.dbf")))
        fail("no data folder at " + source + " (make one with zarnic-bench-generate)");

    // A private copy: the two common decisions are added to it.
    bench::ScratchFolder scratch("zarnic-bench-sheet-reports");
    scratch.copyFilesOf(source);
    const QString folder = QString::fromStdString(scratch.path());
    zarnic::storage::Database db(scratch.path());
    const std::int64_t year = bench::kBenchSchoolYear;
    const auto nextDecision = [&] {
        return db.query("SELECT MAX(IDDISP) + 1 FROM Dispozitii").rows.at(0).at(0).integer;
    };
    // Every request of the year established by one decision, then granted its month by another,
    // each with its children listed, as the common decisions write them.
    const auto addCommonDecision = [&](const char* kind, const char* date, const char* childStatus) {
        const std::int64_t id = nextDecision();
        db.atomically([&] {
            db.execute("INSERT INTO Dispozitii (IDDISP, IDCERERE, NRD, DATAD, TIPD, NRTIC, STARTDATA, VALOARE, MOTIV, "
                       "REFERAT) SELECT ?, IDCERERE, 900, ?, ?, NRBENEF, ?, TAJUTOR, '', 'REF. 1' FROM Cereri "
                       "WHERE ANSCOLAR = ?",
                       bench::Params{id, date, kind, date, year});
            db.execute("INSERT INTO DispBenef (IDDISP, IDCERERE, IDBENEF, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA) "
                       "SELECT ?, B.IDCERERE, B.IDBENEF, B.STATUTB, B.NUMEB, B.PRENUMEB, B.CNPB, B.GRADINITA "
                       "FROM Benef B JOIN Cereri C ON C.IDCERERE = B.IDCERERE WHERE C.ANSCOLAR = ? AND "
                       "B.STATUTB LIKE ?",
                       bench::Params{id, year, childStatus});
        });
        return id;
    };
    const std::int64_t establishment = addCommonDecision("STABILIRE", "2017-10-02", "%");
    const std::int64_t grant = addCommonDecision("ACORDARE", "2018-01-08", "IN PLATA");
    const std::int64_t firstRequest =
        db.query("SELECT MIN(IDCERERE) FROM Cereri WHERE ANSCOLAR = ?", bench::Params{year}).rows.at(0).at(0).integer;

    zarnic::Settings settings(folder, folder);
    zarnic::Session session;
    session.state.programFolder = folder + "/program";
    session.state.dataFolder = folder;
    session.settings = &settings;
    session.db = &db;
    session.schoolYear = int(year);
    session.schoolYearText = "2017 - 2018";
    zarnic::AuthorityData authority;
    authority.unit = "PRIMARIA MUNICIPIULUI";
    authority.locality = "MUNICIPIU";
    authority.voucherValue = 50;
    session.saveAuthority(authority);
    QDir().mkpath(session.state.programFolder);
    zarnic::ExtractMissingFiles(session.state.programFolder, session.state.dataFolder, settings);
    zarnic::platform::recordOpenedDocuments(true);

    const auto tagValues = [](const zarnic::Placeholders& placeholders) {
        std::vector<std::pair<QString, QString>> tags;
        for (const auto& p : placeholders) tags.push_back({p.name, p.value});
        return tags;
    };
    const QDate grantDate = reports::decisionEntry(db, grant).date;
    const QDate grantedMonth = reports::grantedMonth(grantDate);

    std::vector<Report> list = {
        {"establishment list", "DispStabilire.xlsx",
         [&] { return reports::MakeCommonDecisionList(session, establishment, firstRequest, nullptr); },
         [&] {
             auto tags = tagValues(zarnic::commonDecisionPlaceholders(db, session.authority(), session.schoolYearText,
                                                                      establishment, firstRequest));
             const reports::CommonDecisionAnnex annex = reports::commonDecisionAnnex(db, establishment);
             tags.push_back({"[NRBEN]", QString::number(annex.children)});
             QJsonArray cells;
             for (const auto& c : annex.cells)
                 cells.append(QJsonArray{c.row, c.column, c.isNumber ? QJsonValue(double(c.number)) : QJsonValue(c.text)});
             return QJsonObject{{"tags", tagsJson(tags)},
                                {"annex", QJsonObject{{"title", annex.title},
                                                      {"copies", annex.requests + annex.children - 1},
                                                      {"cells", cells}}}};
         }},
        {"annex 4 of a grant", "Anexa4.xlsx",
         [&] { return reports::MakeAnnex4(session, grant, reports::Annex4Variant::Annex4).workbook; },
         [&] {
             return QJsonObject{
                 {"tags", tagsJson({{"[UAT]", authority.unit},
                                    {"[CUI]", authority.fiscalCode},
                                    {"[ADRESA]", authority.locality},
                                    {"[LUNA]", grantedMonth.toString("MM")},
                                    {"[ANUL]", QString::number(grantedMonth.year())}})},
                 {"fill", fillJson(reports::annex4Rows(db, grant))}};
         }},
        {"beneficiary list of a grant", "AJPIS.xlsx", [&] { return reports::MakeBeneficiaryList(session, grant).workbook; },
         [&] {
             return QJsonObject{{"tags", tagsJson({{"[UAT]", authority.unit},
                                                   {"[LUNA]", grantDate.toString("MM")},
                                                   {"[ANUL]", QString::number(grantDate.year())}})},
                                {"fill", fillJson(reports::beneficiaryRows(db, grant))}};
         }},
    };

    const QString script = QStringLiteral(ZARNIC_BENCH_SOURCE_DIR "/openpyxl_reports.py");
    std::printf("%-28s %8s %10s %12s %8s %14s %14s %8s\n", "report", "rows", "ours ms", "openpyxl ms", "ratio",
                "peak grow KiB", "unzipped KiB", "x size");
    for (Report& r : list) {
        const QString made = r.make();  // once before measuring: caches warm on both sides
        zarnic::platform::takeOpenedDocuments();
        // What the first making freed goes back to the system, so that the peak's growth is
        // what one making needs besides the tables' caches, which outlive it.
        malloc_trim(0);
        bench::resetPeak();
        const long before = bench::peakKiB();
        const double ours = bench::medianMs(runs, [&] { r.make(); });
        const long grown = bench::peakKiB() - before;
        zarnic::platform::takeOpenedDocuments();

        const QString jobFile = folder + "/job.json";
        {
            QFile job(jobFile);
            if (!job.open(QIODevice::WriteOnly)) fail("cannot write the job");
            job.write(QJsonDocument(r.job()).toJson(QJsonDocument::Compact));
        }
        const QString model = QDir(folder).filePath(r.model);
        const QString theirs = folder + "/openpyxl.xlsx";
        std::vector<double> theirTimes;
        for (int i = 0; i < runs; ++i)
            theirTimes.push_back(run("/usr/bin/python3", {script, model, jobFile, theirs}).trimmed().toDouble() * 1000);
        const double openpyxl = bench::median(theirTimes);
        const long unzipped =
            run("/usr/bin/python3", {"-c", "import sys, zipfile; print(sum(i.file_size for i in "
                                           "zipfile.ZipFile(sys.argv[1]).infolist()))",
                                     made})
                .trimmed()
                .toLong() /
            1024;
        const std::size_t rows =
            run("/usr/bin/python3", {"-c", "import sys, openpyxl; print(sum(ws.max_row for ws in "
                                           "openpyxl.load_workbook(sys.argv[1]).worksheets))",
                                     made})
                .trimmed()
                .toULong();
        std::printf("%-28s %8zu %10.1f %12.1f %8.3f %14ld %14ld %8.2f\n", r.name, rows, ours, openpyxl,
                    ours / openpyxl, grown, unzipped, unzipped > 0 ? double(grown) / unzipped : 0.0);
    }
    return 0;
}
