// One worksheet part (xl/worksheets/sheetN.xml). The cells live in rows kept in row order,
// each row's cells in column order, so that finding a cell is a binary search and inserting
// row copies is one pass. Everything around the cells (views, merged ranges, conditional
// formats, validations, page setup, extensions) stays in the part's own XML tree and is
// written back as it was, with its references moved when rows are inserted.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CellReferences.h"
#include "ZipArchive.h"

namespace zarnic::sheets {

class CellStyles;
class FormulaValues;
class SharedStrings;

enum class CellKind : std::uint8_t { Empty, SharedText, InlineText, Integer, Real, Boolean, Error, Date, Formula };

// What few cells carry beyond a value: a formula's attributes (array ranges and the like), rich
// inline text, and attributes of the cell this program does not use. Shared between copies.
struct CellExtras {
    std::vector<std::pair<std::string, std::string>> formulaAttributes;
    std::string richInline;  // the inner XML of <is> when it holds formatted runs
    std::string cellAttributes;  // written back as they were, e.g. ` cm="1"`
};

struct Cell {
    int column = 0;
    int style = 0;
    CellKind kind = CellKind::Empty;
    std::uint32_t sharedIndex = 0;  // SharedText
    // A sheet holds hundreds of thousands of cells: a cell keeps one number.
    union {
        std::int64_t integer = 0;  // Integer, Boolean
        double real;  // Real
    };
    std::string text;  // InlineText, Error, Date (ISO text) and Formula (without "=")
    std::shared_ptr<const CellExtras> extras;
};

struct Row {
    int index = 0;
    std::string attributes;  // the row's own attributes as written, e.g. ` ht="20" customHeight="1"`
    std::vector<Cell> cells;
};

struct CellRange {
    int firstRow, firstColumn, lastRow, lastColumn;
};

class Worksheet {
public:
    // Throws SheetError naming `part` when the part is damaged or out of the sheet's limits;
    // shared-text indexes are checked against `sharedStrings`.
    Worksheet(const std::string& xml, const std::string& part, const SharedStrings& sharedStrings);

    int lastRow() const { return lastRow_; }
    int lastColumn() const { return lastColumn_; }
    const Cell* find(int row, int column) const;
    // The cell, made (empty, unstyled) when missing. Row and column must be inside the limits.
    Cell& cellAt(int row, int column);
    const std::vector<Row>& rows() const { return rows_; }

    // Places the copies of the insertion's row below it and moves what follows.
    void insertRowCopies(const RowInsertion& insertion);
    // Gives the row the height its wrapped texts need to show whole on paper, when it has less:
    // each text cell whose format wraps takes the lines a greedy word wrap makes of it over its
    // column's width (a merged range's summed widths), counted for capitals, which are the widest
    // letters clerks type, and each line 1.3 times its font's size. A text of one line fits the row
    // the model drew for it. Spreadsheet programs do not grow a row themselves on opening a file.
    void fitRowHeight(int row, const CellStyles& styles, const SharedStrings& sharedStrings);
    // Moves this sheet's references to the sheet that took an insertion: formulas in cells,
    // conditional formats, validations. `onSheet`: this is that sheet.
    void followInsertion(const RowInsertion& insertion, bool onSheet);

    // The part's text, row by row, each formula with the result FormulaValues computes for it.
    // The sheet must not change until the pieces are all made.
    PartPieces xmlPieces() const;
    std::size_t sharedTextCells() const;

private:
    void readRows(const pugi::xml_node& sheetData, const std::string& part, const SharedStrings& sharedStrings);
    void readMerges(const pugi::xml_node& mergeCells, const std::string& part);
    void readColumnWidths(const pugi::xml_node& root);
    double columnWidth(int column) const;
    // The merged ranges that start on `row`, in column order.
    std::pair<const CellRange*, const CellRange*> mergesStartingOn(int row);
    void moveMerges(const RowInsertion& insertion);
    void appendRow(std::string& out, const Row& row, FormulaValues& results) const;
    void appendCell(std::string& out, int row, const Cell& cell, FormulaValues& results) const;

    std::unique_ptr<pugi::xml_document> document_;
    std::string rowTag_ = "row";  // with the part's namespace prefix
    std::string cellTag_ = "c";
    std::string prefix_;
    std::vector<Row> rows_;
    std::vector<CellRange> merges_;
    // merges_ by first row and column, made when a row is first fitted after merges_ changed.
    std::vector<CellRange> mergesByRow_;
    bool mergesByRowCurrent_ = false;
    struct ColumnWidth {
        int first, last;
        double width;
    };
    std::vector<ColumnWidth> columnWidths_;  // the <cols> spans, in column order
    double defaultColumnWidth_ = 8.43;
    double defaultRowHeight_ = 0;  // none when the sheet states none
    int lastRow_ = 0;
    int lastColumn_ = 0;
};

}  // namespace zarnic::sheets
