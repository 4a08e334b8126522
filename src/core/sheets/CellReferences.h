// Cell names and the references inside formulas and range lists, and how they follow rows
// inserted into a sheet. Pure text work: nothing here knows a workbook.
#pragma once

#include <string>
#include <string_view>

namespace zarnic::sheets {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// 1 -> "A", 28 -> "AB".
std::string columnName(int column);
// (5, 3) -> "C5".
std::string cellName(int row, int column);
// "C5" -> (5, 3); false for anything else, including names outside the sheet's limits.
bool parseCellName(std::string_view name, int& row, int& column);

// `count` copies of row `row` of sheet `sheet` are placed right below it. References below the
// row move down; a range that reaches the row from elsewhere grows over the copies, so that a
// total under a model row adds up every copy.
struct RowInsertion {
    std::string sheet;
    int row = 0;
    int count = 0;
};

// `formula` (without its "=") after the insertion. `onSheet`: the formula lives on the sheet
// that changed, so its unqualified references are that sheet's. `inCopiedRow`: the formula is in
// the copied row itself, where a range ending on the row stays as it is (each copy keeps its own).
std::string shiftFormula(std::string_view formula, const RowInsertion& insertion, bool onSheet, bool inCopiedRow);
// `formula` as it reads when its cell is copied `rows` down and `columns` right: relative
// references move, absolute ones ($) stay; one that leaves the sheet becomes #REF!.
std::string translateFormula(std::string_view formula, int rows, int columns);
// A space-separated list of cells and ranges ("A1 B3:D9") after the insertion, on its own sheet:
// a cell of the copied row counts as a range ending there, and grows over the copies.
std::string shiftRangeList(std::string_view list, const RowInsertion& insertion);

}  // namespace zarnic::sheets
