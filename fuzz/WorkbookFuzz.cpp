// libFuzzer target: any bytes given to the workbook engine either fail with SheetError or give
// a workbook whose every cell can be read, that takes row copies and a written cell, and whose
// saved form the engine reads again with the same sheets and extent.
//
// The first byte chooses what the rest is: 0, the whole .xlsx file; 1 to 4, one XML part (the
// sheet, the shared texts, the workbook, the workbook's relationships) put into a sound
// workbook, so that mutations reach the XML readers instead of failing the archive's checksums.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "core/sheets/Workbook.h"
#include "core/sheets/WorkbookFixture.h"

using zarnic::sheets::CellValue;
using zarnic::sheets::SheetError;
using zarnic::sheets::Workbook;

namespace {

struct SoundWorkbook {
    std::vector<std::string> order;
    std::map<std::string, std::string> parts;
};

const SoundWorkbook& soundWorkbook() {
    static const SoundWorkbook sound = [] {
        zarnic::testing::FixtureWorkbook fixture;
        fixture.sharedStrings = {"#DBF", "[LUNA]", "TOTAL"};
        fixture.sheets[0].sheetData = R"(<row r="1"><c r="A1" t="s"><v>1</v></c></row>)"
                                      R"(<row r="2" ht="20" customHeight="1"><c r="A2" s="1" t="s"><v>0</v></c><c r="B2"><v>2</v></c></row>)"
                                      R"(<row r="3"><c r="A3" t="s"><v>2</v></c><c r="B3"><f>SUM(B2:B2)</f></c></row>)";
        fixture.sheets[0].afterSheetData = R"(<mergeCells count="1"><mergeCell ref="A3:B3"/></mergeCells>)";
        fixture.definedNames = R"(<definedName name="_xlnm.Print_Area" localSheetId="0">Foaie1!$A$1:$B$3</definedName>)";
        fixture.withCalcChain = true;
        SoundWorkbook out;
        out.parts = zarnic::testing::zipEntries(zarnic::testing::fixtureBytes(fixture), &out.order);
        return out;
    }();
    return sound;
}

std::string workbookBytes(const std::uint8_t* data, std::size_t size) {
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    static const char* const kParts[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/workbook.xml",
                                         "xl/_rels/workbook.xml.rels"};
    const unsigned mode = data[0] % 5;
    if (mode == 0) return rest;
    const SoundWorkbook& sound = soundWorkbook();
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& name : sound.order)
        entries.emplace_back(name, name == kParts[mode - 1] ? rest : sound.parts.at(name));
    return zarnic::testing::zipOf(entries, true);
}

void exercise(Workbook& book) {
    std::vector<std::pair<int, int>> extents;
    for (int sheet = 1; sheet <= book.sheetCount(); ++sheet) {
        book.setActiveSheet(sheet);
        // Reading is bounded by what the file holds, which the engine bounds.
        const int rows = std::min(book.lastRow(), 200);
        const int columns = std::min(book.lastColumn(), 50);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
                book.cell(r, c);
                book.formula(r, c);
            }
    }
    book.setActiveSheet(1);
    try {
        book.insertRowCopies(std::max(1, std::min(book.lastRow(), 5)), 3);
        book.setCell(2, 2, CellValue(QString("fuzz")));
    } catch (const SheetError&) {
        // A sheet without cells, or one that is full.
    }
    for (int sheet = 1; sheet <= book.sheetCount(); ++sheet) {
        book.setActiveSheet(sheet);
        extents.emplace_back(book.lastRow(), book.lastColumn());
    }
    // What the engine wrote it must read again, unchanged in shape.
    Workbook again(book.toBytes(), "saved");
    if (again.sheetCount() != book.sheetCount()) __builtin_trap();
    for (int sheet = 1; sheet <= again.sheetCount(); ++sheet) {
        again.setActiveSheet(sheet);
        if (std::pair(again.lastRow(), again.lastColumn()) != extents[sheet - 1]) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string bytes = workbookBytes(data, size);
    std::unique_ptr<Workbook> book;
    try {
        book = std::make_unique<Workbook>(bytes, "fuzz");
    } catch (const SheetError&) {
        return 0;
    }
    exercise(*book);
    return 0;
}
