// A workbook as an independent reader sees it: python3-openpyxl reads its cells (values as
// stored, formulas as written, and the results stored beside formulas), LibreOffice recalculates
// it into CSV. The small models the report tests fill are made by the same script.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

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
