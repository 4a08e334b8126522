// A workbook (.xlsx, Office Open XML) opened by the program's own engine: its sheets, their
// cells, the insertion of row copies, and saving. The engine understands the workbook, its
// relationships and content types, the worksheets and the shared texts, and reads of the styles
// what the height of a row depends on; every other part (the styles too, themes, drawings,
// printer settings, properties) is carried over byte for byte.
//
// Nothing in a workbook is ever run. What is read is bounded (archive size, entry count, each
// part's inflated size, XML nesting, row and column numbers): a damaged or hostile file
// throws SheetError, and nothing of it is kept.
//
// Saving writes a complete new container through QSaveFile, so the target is either the old file
// or the whole new one. The saved workbook asks its reader to recalculate every formula on
// load (fullCalcOnLoad) and carries no calculation chain, whose order would be stale; beside
// each formula it stores the result computed here (FormulaValues), for readers that do not
// calculate.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CellValue.h"
#include "SheetError.h"

namespace pugi {
class xml_document;
}

namespace zarnic::sheets {

class CellStyles;
class SharedStrings;
class Worksheet;
class ZipArchive;

class Workbook {
public:
    // Reads the workbook file at `path`.
    explicit Workbook(const QString& path);
    // Reads a workbook held in memory; `name` stands for it in error texts.
    Workbook(std::string bytes, const std::string& name);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    int sheetCount() const;
    QString sheetName(int sheet) const;
    // Sheets count from 1; a new workbook starts on sheet 1.
    int activeSheet() const { return active_ + 1; }
    void setActiveSheet(int sheet);

    // The used extent of the active sheet: its last row and column that hold a cell (a formatted
    // empty cell counts); 0 for an empty sheet.
    int lastRow() const;
    int lastColumn() const;
    // A formula's cell reads as empty: its result is formulaValue's, or the reader's to compute.
    CellValue cell(int row, int column) const;
    // The cell's formula without its "=", empty when it holds none.
    QString formula(int row, int column) const;
    // The result of the cell's formula over the active sheet's cells as they now stand, as a save
    // stores it; none when the cell holds no formula or one beyond FormulaValues.
    std::optional<double> formulaValue(int row, int column) const;
    // Keeps the cell's style; the value replaces whatever the cell held, formula included.
    // New texts go to the shared texts when the workbook has them, else inline.
    void setCell(int row, int column, const CellValue& value);
    // `count` copies of row `row` right below it, with its cells, styles, height and merged
    // ranges; rows below move down and every reference to them follows (formulas on every sheet,
    // defined names including the print area, merged ranges, conditional formats, validations,
    // hyperlinks). A range that ends on the row from elsewhere grows over the copies.
    void insertRowCopies(int row, int count);
    // Grows row `row` of the active sheet to the height its wrapped texts need on paper, when it
    // has less (Worksheet::fitRowHeight).
    void fitRowHeight(int row);

    // The workbook as a complete .xlsx file.
    std::string toBytes() const;
    // Writes the same bytes to `path` through QSaveFile.
    void save(const QString& path) const;

private:
    struct Sheet {
        QString name;
        std::string part;
        std::unique_ptr<Worksheet> cells;  // null for a chart or other sheet without cells
    };
    struct Relationship {
        std::string id;
        std::string type;  // the last segment of the relationship type: "worksheet", "calcChain"
        std::string target;  // the part's entry name in the archive
    };

    void load();
    // The workbook as a complete .xlsx file, handed to `sink` block by block.
    void writeBytes(const std::function<void(const char* data, std::size_t size)>& sink) const;
    std::vector<Relationship> readRelationships(const std::string& part, const std::string& relationshipsPart) const;
    std::string readPart(const std::string& part) const;
    const Worksheet& activeCells() const;
    Worksheet& activeCells();
    void checkCell(int row, int column) const;

    // A workbook without the sheet or cell an operation asked of it.
    SheetError notAsModel(const std::string& detail) const;

    std::string name_;
    std::unique_ptr<ZipArchive> archive_;
    std::unique_ptr<pugi::xml_document> contentTypes_;
    std::string workbookPart_;
    std::unique_ptr<pugi::xml_document> workbook_;
    std::string workbookRelationshipsPart_;
    std::unique_ptr<pugi::xml_document> workbookRelationships_;
    std::vector<Sheet> sheets_;
    std::unique_ptr<SharedStrings> sharedStrings_;
    std::string sharedStringsPart_;  // empty when the workbook has no shared texts
    std::unique_ptr<CellStyles> cellStyles_;
    std::string calcChainPart_;  // empty when there is none
    int active_ = 0;
};

}  // namespace zarnic::sheets
