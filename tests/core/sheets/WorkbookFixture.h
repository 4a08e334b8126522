// Small workbooks written part by part from XML text, so that a test states exactly what the
// engine is given; and the parts of a workbook the engine wrote, for checking what it wrote.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zarnic::testing {

struct FixtureSheet {
    std::string name;
    std::string sheetData;  // the rows, e.g. <row r="1"><c r="A1" t="s"><v>0</v></c></row>
    std::string afterSheetData;  // mergeCells, conditionalFormatting, ... in schema order
    std::string beforeSheetData;  // sheetFormatPr, cols
};

struct FixtureWorkbook {
    std::vector<FixtureSheet> sheets{{"Foaie1", "", "", ""}};
    std::vector<std::string> sharedStrings;  // written only when `withSharedStrings`
    bool withSharedStrings = true;
    std::string definedNames;  // <definedName> elements
    bool withCalcChain = false;
    std::map<std::string, std::string> extraParts;  // name -> bytes, stored as they are
};

// Styles of every fixture, in an 11-point default font: 0 plain, 1 bold with thin borders, 2 a
// date format (dd.mm.yyyy), 3 a money format, 4 wrapped text, 5 wrapped text in 16 points.
std::string fixtureBytes(const FixtureWorkbook& workbook);
// Every entry of a zip file: name -> inflated bytes; names in archive order in `order`.
std::map<std::string, std::string> zipEntries(const std::string& bytes, std::vector<std::string>* order = nullptr);
// A zip of the given entries, deflated unless `stored`.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries, bool stored = false);

}  // namespace zarnic::testing
