/*
 * Has programs other than the one under test read a saved workbook, and turns their output into Qt
 * values that tests can compare. Both readers run a child process through runCommandCapturing and
 * work in temporary folders that vanish on return. One writes a Python script to disk and parses
 * the JSON it prints; the other has soffice convert to CSV and splits the files it leaves. A
 * failed command is recorded as a test failure, yet the reader still returns.
 */
#include "IndependentReaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/TestFolder.h"

namespace zarnic::testing {

namespace {

// Debian's interpreter, which is where python3-openpyxl is installed.
const char* kOpenpyxlDump = R"(
import datetime, json, sys
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[int(sys.argv[2]) - 1]
cells, styles = {}, {}
for row in sheet.iter_rows():
    for cell in row:
        value = cell.value
        if isinstance(value, (datetime.datetime, datetime.date)):
            value = value.isoformat()
        if value is not None:
            cells[cell.coordinate] = value
        if cell.has_style:
            styles[cell.coordinate] = {"bold": bool(cell.font.b), "border": cell.border.left.style or "",
                                       "format": cell.number_format}
heights = {str(i): d.height for i, d in sheet.row_dimensions.items() if d.height is not None}
print(json.dumps({"cells": cells, "styles": styles, "heights": heights,
                  "merged": sorted(str(r) for r in sheet.merged_cells.ranges)}))
)";

}  // namespace

QJsonObject readWithOpenpyxl(const std::string& path, int sheet) {
    QTemporaryDir folder;
    const QString script = folder.filePath("dump.py");
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    file.write(kOpenpyxlDump);
    file.close();
    const CommandResult result = runCommandCapturing("/usr/bin/python3 " + shellQuote(script.toStdString()) + " " +
                                                     shellQuote(path) + " " + std::to_string(sheet));
    // EXPECT rather than ASSERT, which GoogleTest allows only in functions returning void. If the
    // output does not parse, the caller gets an empty object.
    EXPECT_EQ(result.status, 0) << result.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(result.out)).object();
}

std::vector<std::vector<QStringList>> readWithLibreOffice(const std::vector<std::string>& paths) {
    QTemporaryDir profile;
    QTemporaryDir output;
    // A profile of its own keeps the run apart from a LibreOffice already in use. 44 and 34 are
    // the character codes of comma and double quote, which the parsing below counts on.
    std::string command = "soffice --headless --norestore -env:UserInstallation=file://" + profile.path().toStdString() +
                          " --convert-to csv:\"Text - txt - csv (StarCalc)\":44,34,76 --outdir " +
                          shellQuote(output.path().toStdString());
    for (const std::string& path : paths) command += " " + shellQuote(path);
    const CommandResult result = runCommandCapturing(command);
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::vector<QStringList>> tables;
    for (const std::string& path : paths) {
        // The CSV takes the workbook's base name, Lista.xlsx giving Lista.csv, so the workbooks of
        // one call need different base names.
        QFile csv(QDir(output.path()).filePath(QFileInfo(QString::fromStdString(path)).completeBaseName() + ".csv"));
        EXPECT_TRUE(csv.open(QIODevice::ReadOnly)) << "LibreOffice did not convert " << path << ": " << result.err;
        std::vector<QStringList> rows;
        for (const QByteArray& line : csv.readAll().split('\n')) {
            // Drops the piece after the final newline. A blank sheet row among wider ones still
            // arrives as commas, so rows[3] stays sheet row 4.
            if (line.isEmpty()) continue;
            // Simple enough for the fixtures: no field holds a comma or a quote.
            QStringList fields = QString::fromUtf8(line).split(',');
            for (QString& field : fields) field.remove('"');
            rows.push_back(fields);
        }
        tables.push_back(rows);
    }
    return tables;
}

}  // namespace zarnic::testing
