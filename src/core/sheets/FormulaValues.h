// The results of a sheet's formulas, as far as this engine computes them, so that a saved
// workbook carries them beside its formulas: a preview, a converter or any reader that does
// not calculate shows a total, not an empty cell.
//
// Computed: numbers, references to cells of the same sheet (an empty cell counts 0), ranges
// inside SUM, + - * / with their usual precedence, unary signs and parentheses. A formula that
// goes beyond that (another sheet, another function, a text in arithmetic, a division by zero,
// a cycle, nesting past kMaxDepth) has no result here: it is saved without one, and every
// reader still recalculates on load. A result reflects the cells as they stand when asked.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace zarnic::sheets {

class Worksheet;

class FormulaValues {
public:
    // Deeper nesting than any model needs, shallow enough that a hostile chain of formulas
    // cannot exhaust the stack.
    static constexpr int kMaxDepth = 64;

    explicit FormulaValues(const Worksheet& sheet) : sheet_(sheet) {}

    // The number the formula of cell (row, column) gives; none when that cell holds no formula
    // or its formula is beyond what is computed here.
    std::optional<double> valueOf(int row, int column);

private:
    class Parser;

    // A referenced cell's number: its value, its formula's result, 0 when empty; none for text.
    std::optional<double> cellNumber(int row, int column, int depth);
    // SUM over the rectangle: numbers and formula results; text and empty cells are skipped.
    std::optional<double> rangeSum(int firstRow, int firstColumn, int lastRow, int lastColumn, int depth);
    std::optional<double> formulaResult(int row, int column, std::string_view formula, int depth);

    const Worksheet& sheet_;
    // Results already computed (none: beyond this engine), and the cells being computed.
    std::unordered_map<std::int64_t, std::optional<double>> known_;
    std::unordered_set<std::int64_t> pending_;
};

}  // namespace zarnic::sheets
