// The value of one spreadsheet cell as the reports see it.
#pragma once

#include <QString>
#include <QtGlobal>

#include <variant>

namespace zarnic::sheets {

// Empty, text, whole number or real number (a date is a real: days since 1899-12-30,
// shown as a date by a date-formatted cell).
using CellValue = std::variant<std::monostate, QString, qint64, double>;

}  // namespace zarnic::sheets
