// What programs other than ours read in a workbook we wrote: python3-openpyxl (cells as stored,
// styles, merged ranges) and LibreOffice (values after its own recalculation).
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace zarnic::testing {

// The active sheet as openpyxl loads it: {"cells": {"A1": value}, "merged": ["A3:B3"],
// "styles": {"A1": {"bold": b, "border": "thin", "format": "0.00"}}, "heights": {"3": 20.0}}.
// Formulas read as "=SUM(...)", date-formatted numbers as ISO date-times. An error (openpyxl
// refused the file) fails the calling test.
QJsonObject readWithOpenpyxl(const std::string& path, int sheet = 1);

// Each workbook's first sheet as LibreOffice shows it after recalculating, converted to CSV in
// one run of soffice: one table of rows of cell texts per workbook.
std::vector<std::vector<QStringList>> readWithLibreOffice(const std::vector<std::string>& paths);

}  // namespace zarnic::testing
