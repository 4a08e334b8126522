// A workbook as an independent reader sees it: python3-openpyxl reads its cells (values as
// stored, formulas as written, and the results stored beside formulas) and the heights of its
// rows, LibreOffice recalculates it into CSV and prints it to PDF. The small models the report
// tests fill are made by the same script.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <optional>
#include <vector>

namespace zarnic::testing {

inline QString reportModelsScript() { return QStringLiteral(ZARNIC_TEST_SUPPORT_DIR "/report_models.py"); }

// Runs the script; its standard output, or nothing when it failed.
inline std::optional<QString> runReportModels(const QStringList& arguments) {
    QProcess python;
    // Debian's interpreter, which is where python3-openpyxl is installed.
    python.start("/usr/bin/python3", QStringList{reportModelsScript()} + arguments);
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(python.readAllStandardOutput());
}

// The small models of the data folder's reports, written into `folder`.
inline bool makeReportModels(const QString& folder) { return runReportModels({"make", folder}).has_value(); }

struct WorkbookCells {
    bool read = false;
    QMap<QString, QString> values;  // "Anexa!A4" -> its value ("=SUM(D11:D15)" for a formula)
    QMap<QString, QString> types;   // "s", "n", "d" (a date, its value "2015-09-14") or "f"
    QStringList merged;             // "Anexa!A9:C9"
    QStringList bold;               // "Anexa!A4"
    QMap<QString, QString> cached;  // a formula's cell -> the result stored beside it, empty when none

    QString operator[](const QString& cell) const { return values.value(cell); }
    // The values of one row, columns A onward up to `columns`.
    QStringList row(const QString& sheet, int row, int columns) const {
        QStringList cells;
        for (int c = 0; c < columns; ++c) cells << values.value(sheet + "!" + QChar('A' + c) + QString::number(row));
        return cells;
    }
};

inline WorkbookCells workbookCells(const QString& path) {
    WorkbookCells cells;
    const std::optional<QString> dump = runReportModels({"dump", path});
    if (!dump) return cells;
    cells.read = true;
    for (const QString& line : dump->split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split('\t');
        if (parts.size() == 3 && parts[0] == "cached") cells.cached[parts[1]] = parts[2];
        else if (parts.size() == 2 && parts[0] == "merged") cells.merged << parts[1];
        else if (parts.size() == 2 && parts[0] == "bold") cells.bold << parts[1];
        else if (parts.size() >= 3) {
            cells.types[parts[0]] = parts[1];
            cells.values[parts[0]] = parts.mid(2).join('\t');
        }
    }
    return cells;
}

// A row holding wrapped text as openpyxl reads it: the most lines one of its texts takes at its
// cell's width and font, the height those lines need (both counted by report_models.py) and the
// row's own height.
struct WrappedRow {
    int lines = 0;
    double needed = 0;
    double height = 0;
};

// Every such row of the workbook, by "Sheet!5"; empty when the script failed.
inline QMap<QString, WrappedRow> wrappedRows(const QString& path) {
    QMap<QString, WrappedRow> rows;
    const std::optional<QString> listed = runReportModels({"rows", path});
    if (!listed) return rows;
    for (const QString& line : listed->split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split('\t');
        if (parts.size() == 4) rows[parts[0]] = {parts[1].toInt(), parts[2].toDouble(), parts[3].toDouble()};
    }
    return rows;
}

// A word of a workbook LibreOffice printed to PDF, where pdftotext -bbox finds it: its page
// (from 1) and its top and bottom in points from the page's top.
struct PrintedWord {
    QString text;
    int page = 0;
    double top = 0;
    double bottom = 0;
};

// Every word of every page; empty when either program failed.
inline std::vector<PrintedWord> printedWords(const QString& workbook) {
    QTemporaryDir work;
    QProcess soffice;
    soffice.start("soffice", {"-env:UserInstallation=file://" + work.filePath("profile"), "--headless", "--convert-to",
                              "pdf", "--outdir", work.path(), workbook});
    if (!soffice.waitForFinished(120000) || soffice.exitCode() != 0) return {};
    const QString pdf = work.filePath(QFileInfo(workbook).completeBaseName() + ".pdf");
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-bbox", pdf, "-"});
    if (!pdftotext.waitForFinished(120000) || pdftotext.exitCode() != 0) return {};
    std::vector<PrintedWord> words;
    int page = 0;
    QXmlStreamReader xml(pdftotext.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("page")) ++page;
        if (xml.name() != QLatin1String("word")) continue;
        const QXmlStreamAttributes box = xml.attributes();
        const double top = box.value("yMin").toDouble(), bottom = box.value("yMax").toDouble();
        words.push_back({xml.readElementText(), page, top, bottom});
    }
    return words;
}

// The first sheet as LibreOffice computes it, one CSV line a row; empty when it failed.
inline QStringList recalculatedCsv(const QString& workbook) {
    QTemporaryDir work;
    QProcess soffice;
    soffice.start("soffice", {"-env:UserInstallation=file://" + work.filePath("profile"), "--headless",
                              "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", work.path(),
                              workbook});
    if (!soffice.waitForFinished(120000) || soffice.exitCode() != 0) return {};
    QFile csv(work.filePath(QFileInfo(workbook).completeBaseName() + ".csv"));
    if (!csv.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(csv.readAll()).split('\n');
}

}  // namespace zarnic::testing
