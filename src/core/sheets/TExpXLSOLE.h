// TExpXLSOLE: turns a model workbook (an .xlsx file with placeholder texts) and a set of rows
// into a finished workbook in the program's temporary folder, and hands it to the user.
//
// Model convention (cell text trimmed, any letter case): "[TAG]" anywhere in a cell is
// replaced by ReplaceTag; "#DBF" marks the model row (the marker cell is emptied); in the model
// row "#FIELD" takes the record's field and "%NRCRT" its running number; every other cell
// of the model row is copied unchanged into each data row; rows below move down.
//
// What the filler writes is never cut on paper: a row it fills (FillFromQuery, SetCell) grows to
// the height its wrapped texts need (Workbook::fitRowHeight), never below the model's.
//
// One report at a time: OpenModel starts it, SaveAndShow ends it. Every operation but
// OpenModel throws SheetError when no workbook is open; a damaged model or an output that
// cannot be written also throws SheetError. The model file itself is never written.
#pragma once

#include <QString>

#include <memory>

#include "CellValue.h"
#include "SheetError.h"
#include "SheetQuery.h"

namespace zarnic::sheets {

class Workbook;

class TExpXLSOLE {
public:
    // Output files are taken in programFolder/TEMP as "XLSTmp<n>.xlsx" (TempFileName).
    explicit TExpXLSOLE(QString programFolder);
    ~TExpXLSOLE();
    TExpXLSOLE(const TExpXLSOLE&) = delete;
    TExpXLSOLE& operator=(const TExpXLSOLE&) = delete;

    // False, with nothing open (a workbook of an earlier report is let go), when the model
    // file does not exist; else the model is open on its first sheet. The automation flag
    // (the TIPEXCEL setting) is accepted for its place in the callers: both values fill the
    // workbook through the same engine.
    bool OpenModel(const QString& modelPath, bool useAutomation);
    bool isOpen() const;
    // Makes sheet `sheet` (from 1) active when the workbook has that many; otherwise nothing.
    void SelectSheet(int sheet);
    // Every occurrence of `tag` (any letter case) in every cell of the active sheet: a cell
    // that is the tag alone takes the value with its type, otherwise the tag is replaced by
    // the value's text within the cell's text.
    void ReplaceTag(const QString& tag, const CellValue& value);
    // The row grows to hold the value when it wraps to more lines than the row has room for.
    void SetCell(int row, int column, const CellValue& value);
    // Inserts `count` copies of row `row` at that row (nothing when count <= 0).
    void InsertRowCopies(int row, int count);
    // Repeats and fills the model row once per row of `query` (see the model convention);
    // a query that is not open, or a sheet without "#DBF", fills nothing. A query without rows
    // leaves the model row blank, its cells' formats kept.
    void FillFromQuery(const SheetQuery& query);
    // The same with rows the caller no longer needs: each is let go once written, so that the
    // rows and the sheet filled from them are never held whole at once.
    void FillFromQuery(SheetQuery&& query);
    // Saves to the output file and closes the workbook; with `show`, opens the file with
    // the program the desktop associates with it. Returns the output file's path.
    QString SaveAndShow(bool show);

    // The number of sheets and the used extent of the active sheet (for the reports that
    // address cells themselves); the value of a cell of the active sheet.
    int sheetCount() const;
    int lastRow() const;
    int lastColumn() const;
    CellValue cell(int row, int column) const;

private:
    Workbook& open() const;
    // `handedOver`: the query's own rows, emptied as they are written; null to leave them.
    void fill(const SheetQuery& query, std::vector<std::vector<storage::Value>>* handedOver);

    QString programFolder_;
    QString outputPath_;
    std::unique_ptr<Workbook> workbook_;
};

}  // namespace zarnic::sheets
