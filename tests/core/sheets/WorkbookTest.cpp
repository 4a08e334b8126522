/*
 * Exercises Workbook through its public calls. Packages built by fixtureBytes are opened, edited
 * and saved, and the outcome is checked on the same object, on a second Workbook opened from the
 * output, in the raw XML that zipEntries returns, or with openpyxl and LibreOffice. Two models
 * carry much of the work: typedCells holds cells of different types, and reportModel holds a row
 * to copy, surrounded by references that must move, grow or stay. Rows, columns and sheets are
 * numbered from 1. The helpers near the end damage a good package in one chosen place, so that
 * opening it must fail with SheetError.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>

#include <optional>

#include "IndependentReaders.h"
#include "WorkbookFixture.h"
#include "core/sheets/Workbook.h"
#include "support/LinuxOnly.h"
#include "support/TestFolder.h"

using namespace zarnic::sheets;
using namespace zarnic::testing;

namespace {

const std::string kSheet1 = "xl/worksheets/sheet1.xml";

// Text, shared and inline, with a rich inline run; whole and real numbers; a boolean; a styled
// empty cell; a formula.
FixtureWorkbook typedCells() {
    FixtureWorkbook book;
    book.sharedStrings = {"Nume", " spatiu "};
    // The values of t="s" cells are positions in sharedStrings, so A1 is "Nume" and B1 is " spatiu
    // ". D1 splits one word over two runs, only the first of them bold.
    book.sheets[0].sheetData =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
        R"(<c r="C1" t="inlineStr"><is><t>Inline</t></is></c>)"
        R"(<c r="D1" t="inlineStr"><is><r><rPr><b/></rPr><t>Bo</t></r><r><t>ld</t></r></is></c></row>)"
        R"(<row r="2"><c r="A2"><v>42</v></c><c r="B2"><v>2.5</v></c><c r="C2" t="b"><v>1</v></c>)"
        R"(<c r="D2" s="1"/><c r="E2"><f>A2*2</f><v>84</v></c></row>)";
    return book;
}

TEST(WorkbookCells, ReadWithTheirTypes) {
    const Workbook book(fixtureBytes(typedCells()), "typed");
    EXPECT_EQ(book.sheetCount(), 1);
    EXPECT_EQ(book.sheetName(1), "Foaie1");
    // The extent has to come from the cells, E2 being the furthest, because the fixture declares
    // its dimension as A1.
    EXPECT_EQ(book.lastRow(), 2);
    EXPECT_EQ(book.lastColumn(), 5);
    EXPECT_EQ(book.cell(1, 1), CellValue(QString("Nume")));
    EXPECT_EQ(book.cell(1, 2), CellValue(QString(" spatiu ")));
    EXPECT_EQ(book.cell(1, 3), CellValue(QString("Inline")));
    EXPECT_EQ(book.cell(1, 4), CellValue(QString("Bold")));
    EXPECT_EQ(book.cell(2, 1), CellValue(qint64(42)));
    EXPECT_EQ(book.cell(2, 2), CellValue(2.5));
    // A boolean comes back as a whole number; CellValue is not expected to keep it apart from 1.
    EXPECT_EQ(book.cell(2, 3), CellValue(qint64(1)));
    EXPECT_EQ(book.cell(2, 4), CellValue());
    // A formula cell reads as empty even though the file stores 84 for it; its text is available
    // through formula().
    EXPECT_EQ(book.cell(2, 5), CellValue());
    EXPECT_EQ(book.formula(2, 5), "A2*2");
    // An unused cell within the sheet's limits is empty, not an error. Only positions past the
    // limits throw, as OutsideTheSheetThrow shows.
    EXPECT_EQ(book.cell(9, 9), CellValue());
}

TEST(WorkbookCells, KeepTheirTypesThroughSaving) {
    ZARNIC_LINUX_ONLY("python3-openpyxl");
    TestFolder folder;
    Workbook book(fixtureBytes(typedCells()), "typed");
    // Row 3 does not exist yet, so these writes also create it. The texts cover XML escapes, outer
    // spaces, a line break and _x0041_, which the format would read as an escaped "A" if it were
    // written as it stands. The last three entries overwrite a formula, clear a cell and repeat a
    // text the workbook already has.
    const std::vector<std::pair<std::pair<int, int>, CellValue>> written = {
        {{3, 1}, QString("Ştefan & <Ana>")}, {{3, 2}, qint64(-7)}, {{3, 3}, 0.1}, {{3, 4}, QString("  margini ")},
        {{3, 5}, QString("linia 1\nlinia 2")}, {{3, 6}, QString("_x0041_ literal")}, {{2, 5}, qint64(5)},
        {{1, 1}, CellValue()}, {{3, 7}, QString("Nume")}};
    for (const auto& [at, value] : written) book.setCell(at.first, at.second, value);
    book.save(QString::fromStdString(folder.file("typed.xlsx")));

    const Workbook again(QString::fromStdString(folder.file("typed.xlsx")));
    for (const auto& [at, value] : written) EXPECT_EQ(again.cell(at.first, at.second), value) << at.first << "," << at.second;
    EXPECT_EQ(again.cell(1, 4), CellValue(QString("Bold")));
    // Writing 5 into E2 must remove its formula, or the next recalculation would replace the
    // value.
    EXPECT_TRUE(again.formula(2, 5).isEmpty());
    // A text already in the table is used again, not added twice.
    const std::string strings = zipEntries(readFile(folder.file("typed.xlsx")))["xl/sharedStrings.xml"];
    EXPECT_EQ(strings.find("<t>Nume</t>", strings.find("<t>Nume</t>") + 1), std::string::npos);

    // A second opinion from a separate reader: an error made alike in writing and reading would go
    // unnoticed in the round trip above.
    const QJsonObject cells = readWithOpenpyxl(folder.file("typed.xlsx"))["cells"].toObject();
    EXPECT_EQ(cells["A3"].toString(), "Ştefan & <Ana>");
    EXPECT_EQ(cells["B3"].toInt(), -7);
    EXPECT_DOUBLE_EQ(cells["C3"].toDouble(), 0.1);
    EXPECT_EQ(cells["D3"].toString(), "  margini ");
    EXPECT_EQ(cells["E3"].toString(), "linia 1\nlinia 2");
    EXPECT_EQ(cells["D1"].toString(), "Bold");
    // A1 was cleared, so the reader must find no value there, not even an empty text.
    EXPECT_FALSE(cells.contains("A1"));
}

// The engine must not add a shared strings part to a workbook that came without one. A1 replaces
// an inline text in place, while B2 needs a new row as well as a new cell.
TEST(WorkbookCells, NewTextsGoInlineWhenTheWorkbookHasNoSharedTexts) {
    FixtureWorkbook fixture;
    fixture.withSharedStrings = false;
    fixture.sheets[0].sheetData = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>[LUNA]</t></is></c></row>)";
    Workbook book(fixtureBytes(fixture), "inline");
    book.setCell(1, 1, QString("Martie"));
    book.setCell(2, 2, QString("nou"));
    const auto parts = zipEntries(book.toBytes());
    EXPECT_EQ(parts.count("xl/sharedStrings.xml"), 0u);
    EXPECT_NE(parts.at(kSheet1).find(R"(<c r="A1" t="inlineStr"><is><t>Martie</t></is></c>)"), std::string::npos);
    const Workbook again(book.toBytes(), "again");
    EXPECT_EQ(again.cell(2, 2), CellValue(QString("nou")));
}

// The limits are 1048576 rows and 16384 columns, counted from 1, and there is one sheet, so each
// position here is just outside.
TEST(WorkbookCells, OutsideTheSheetThrow) {
    Workbook book(fixtureBytes(typedCells()), "typed");
    EXPECT_THROW(book.setCell(0, 1, qint64(1)), SheetError);
    EXPECT_THROW(book.setCell(1, 16385, qint64(1)), SheetError);
    EXPECT_THROW(book.cell(1048577, 1), SheetError);
    EXPECT_THROW(book.setActiveSheet(2), SheetError);
    // The copies alone would fit, filling rows 2 to 1048576, but the existing row 2 would be
    // pushed to 1048577.
    EXPECT_THROW(book.insertRowCopies(1, 1048575), SheetError);
}

// A model like the reports': headings, a styled model row 3 with a merged pair and a formula,
// a total in row 5 whose range ends at the model row, a signature row 6 with its own merge,
// a print area, a conditional format and a validation over the model row, a hyperlink, a page
// break below the model row, and a second sheet that refers to the total.
FixtureWorkbook reportModel() {
    FixtureWorkbook book;
    book.sharedStrings = {"Nr.", "Nume", "Suma", "TOTAL", "#NUME", "Semnatura"};
    book.sheets[0].name = "Anexa 4";
    // Rows 2 and 4 are left out on purpose. E5 sums from the empty row 2, so its range begins
    // above the model row, while the range in D5 begins and ends on it. F3 is an array formula,
    // whose ref attribute has to follow the cell along with the formula text.
    book.sheets[0].sheetData =
        R"(<row r="1"><c r="A1" s="1" t="s"><v>0</v></c><c r="B1" s="1" t="s"><v>1</v></c><c r="D1" s="1" t="s"><v>2</v></c></row>)"
        R"(<row r="3" ht="24" customHeight="1"><c r="A3" s="1"><v>1</v></c><c r="B3" s="1" t="s"><v>4</v></c><c r="C3" s="1"/>)"
        R"(<c r="D3" s="3"><v>10</v></c><c r="E3" s="3"><f>D3*2</f></c><c r="F3"><f t="array" ref="F3">D3:E3*1</f></c></row>)"
        R"(<row r="5"><c r="C5" t="s"><v>3</v></c><c r="D5" s="3"><f>SUM(D3:D3)</f></c><c r="E5"><f>SUM(E2:E3)</f></c></row>)"
        R"(<row r="6"><c r="A6" t="s"><v>5</v></c><c r="D6"><f>D5/2</f></c></row>)";
    // The validation covers two separate ranges, D3 and D6, so one attribute must both grow and
    // move. The conditional format mixes a relative D3 with a fixed row in D$5.
    book.sheets[0].afterSheetData =
        R"(<mergeCells count="2"><mergeCell ref="B3:C3"/><mergeCell ref="A6:B6"/></mergeCells>)"
        R"(<conditionalFormatting sqref="D3:D3"><cfRule type="expression" dxfId="0" priority="1"><formula>D3&gt;D$5</formula></cfRule></conditionalFormatting>)"
        R"(<dataValidations count="1"><dataValidation type="whole" sqref="D3 D6"><formula1>0</formula1><formula2>D5</formula2></dataValidation></dataValidations>)"
        R"(<hyperlinks><hyperlink ref="A6" display="x" location="'Anexa 4'!A1"/></hyperlinks>)"
        R"(<rowBreaks count="1" manualBreakCount="1"><brk id="4" max="16383" man="1"/></rowBreaks>)";
    // A1 names the first sheet and must follow its rows. B1 has a plain D5, which means this
    // sheet's own cell and must stay.
    book.sheets.push_back({"Rezumat", R"(<row r="1"><c r="A1"><f>'Anexa 4'!D5+'Anexa 4'!D3</f></c><c r="B1"><f>D5</f></c></row>)", "", ""});
    // The print area reaches row 6 and has to grow with the copies; Antet covers only row 1 and
    // must not change.
    book.definedNames = R"(<definedName name="_xlnm.Print_Area" localSheetId="0">'Anexa 4'!$A$1:$E$6</definedName>)"
                        R"(<definedName name="Antet">'Anexa 4'!$A$1:$D$1</definedName>)";
    book.withCalcChain = true;
    return book;
}

TEST(RowCopies, RepeatTheRowAndMoveEverythingBelow) {
    Workbook book(fixtureBytes(reportModel()), "model");
    // Three copies go in below row 3, as rows 4 to 6. What stood in row 5 moves to row 8, and row
    // 6 moves to row 9.
    book.insertRowCopies(3, 3);
    EXPECT_EQ(book.lastRow(), 9);
    for (int row = 3; row <= 6; ++row) {
        EXPECT_EQ(book.cell(row, 2), CellValue(QString("#NUME"))) << row;
        EXPECT_EQ(book.cell(row, 4), CellValue(qint64(10))) << row;
        // Relative references shift with each copy, so row 5 gets D5*2, and its array formula
        // becomes D5:E5*1.
        EXPECT_EQ(book.formula(row, 5), QString("D%1*2").arg(row));
        EXPECT_EQ(book.formula(row, 6), QString("D%1:E%1*1").arg(row));
    }
    EXPECT_EQ(book.cell(8, 3), CellValue(QString("TOTAL")));
    // A range that ends on the model row takes in the copies: D3:D3 becomes D3:D6 and E2:E3
    // becomes E2:E6. A single reference below the insertion only moves, so D5/2 turns into D8/2.
    EXPECT_EQ(book.formula(8, 4), "SUM(D3:D6)");
    EXPECT_EQ(book.formula(8, 5), "SUM(E2:E6)");
    EXPECT_EQ(book.formula(9, 4), "D8/2");
    book.setActiveSheet(2);
    // The edit was made on the first sheet, yet a formula on the second one has to follow: D5 lies
    // below the copies and moves to D8, D3 does not move.
    EXPECT_EQ(book.formula(1, 1), "'Anexa 4'!D8+'Anexa 4'!D3");
    EXPECT_EQ(book.formula(1, 2), "D5");

    const auto parts = zipEntries(book.toBytes());
    const std::string& sheet = parts.at(kSheet1);
    // These pieces are compared as text, so attribute order counts. The merges show the expected
    // sequence, the old ones first with A6:B6 moved to A9:B9, then one per copy. In "D3 D6" the
    // first range grows and the second moves, giving "D3:D6 D9"; the break after row 4 moves to 7,
    // and even the absolute D$5 becomes D$8.
    for (const char* expected :
         {R"(<dimension ref="A1:F9"/>)", R"(<row r="4" ht="24" customHeight="1"><c r="A4" s="1"><v>1</v></c>)",
          R"(<mergeCell ref="B3:C3"/><mergeCell ref="A9:B9"/><mergeCell ref="B4:C4"/><mergeCell ref="B5:C5"/><mergeCell ref="B6:C6"/>)",
          R"(<mergeCells count="5">)", R"(sqref="D3:D6")", R"(<formula>D3&gt;D$8</formula>)", R"(sqref="D3:D6 D9")",
          R"(<formula2>D8</formula2>)", R"(<hyperlink ref="A9")", R"(<brk id="7")",
          R"(<c r="F5"><f t="array" ref="F5">D5:E5*1</f></c>)"})
        EXPECT_NE(sheet.find(expected), std::string::npos) << expected;
    const std::string& workbook = parts.at("xl/workbook.xml");
    EXPECT_NE(workbook.find("'Anexa 4'!$A$1:$E$9"), std::string::npos);
    EXPECT_NE(workbook.find("'Anexa 4'!$A$1:$D$1"), std::string::npos);
    // Asks the program that opens the file to recalculate, which matters for formulas saved
    // without a result.
    EXPECT_NE(workbook.find(R"(fullCalcOnLoad="1")"), std::string::npos);
}

// Numbers, a text, a styled empty cell, formulas that others use, and two formulas that refer to
// each other; the formula under test goes in A3.
std::optional<double> resultOf(const std::string& formula) {
    // A fresh workbook is built for every formula. The text goes into the XML unescaped, so it
    // must not contain & or <.
    FixtureWorkbook book;
    book.sharedStrings = {"text"};
    // Formulas are given without stored results, so values have to be worked out: A2 is 2*2 = 4
    // and B2 is 4+3.5 = 7.5. C2 uses MAX, which the engine does not compute, and D2 and E2 form a
    // circle.
    book.sheets[0].sheetData =
        R"(<row r="1"><c r="A1"><v>2</v></c><c r="B1"><v>3.5</v></c><c r="C1" t="s"><v>0</v></c><c r="D1" s="1"/>)"
        R"(<c r="E1" t="b"><v>1</v></c></row>)"
        R"(<row r="2"><c r="A2"><f>A1*2</f></c><c r="B2"><f>A2+B1</f></c><c r="C2"><f>MAX(A1:B1)</f></c>)"
        R"(<c r="D2"><f>E2</f></c><c r="E2"><f>D2+1</f></c></row>)"
        R"(<row r="3"><c r="A3"><f>)" + formula + R"(</f></c></row>)";
    return Workbook(fixtureBytes(book), "formulas").formulaValue(3, 1);
}

TEST(FormulaResults, SumsAndArithmeticOverTheSheetAreComputed) {
    const std::vector<std::pair<std::string, double>> computed = {
        {"SUM(A1:B2)", 2 + 3.5 + 4 + 7.5},          // over numbers and the results of formulas
        {"SUM(B2:A1)", 17},                         // corners in either order
        {"SUM(A1:D1)", 5.5},                        // text and empty cells are left out
        {"SUM($A$1:B$1,A2,10)", 19.5},              // absolute corners, several arguments
        {"SUM(A1)+SUM(D1,0)", 2},                   // a lone cell; an empty one
        {"A1*2+B1", 7.5},                           // precedence
        {"-(A1+B1)/2", -2.75},                      // signs and parentheses
        {" A1 - 1.5e1 ", -13},                      // spaces, an exponent
        {"D1+E1", 1},                               // an empty cell is 0, TRUE is 1
        {"sum(A2:A2)*2", 8},                        // the function in any letter case
        {std::string(40, '(') + "1" + std::string(40, ')'), 1},
    };
    // The assertion ends the test on a missing result, so the dereference below it never meets an
    // empty optional.
    for (const auto& [formula, expected] : computed) {
        const std::optional<double> result = resultOf(formula);
        ASSERT_TRUE(result.has_value()) << formula;
        EXPECT_DOUBLE_EQ(*result, expected) << formula;
    }
}

// Such formulas yield an empty optional, neither a guess nor an exception. Among them are text in
// arithmetic, a sum that reaches C2 with its MAX, division by a computed zero, the circle through
// D2, A3 referring to itself, column XFE just past the last one, and 1E400, which is too large for
// a double. Forty nested parentheses are computed above, but a hundred are refused here.
TEST(FormulaResults, WhatGoesBeyondSumsAndArithmeticHasNone) {
    const std::vector<std::string> beyond = {
        "C1+1",     "SUM(A1:C2)", "A1/0",  "A1/(B1-3.5)",  "Foaie1!A1", "'Foaie1'!A1+1", "MAX(A1:B1)",
        "D2",       "SUM(A:A)",   "SUM(A1:B1", "A1+",      "A1 B1",     "\"2\"+1",       "A1:B1*2",
        "A3+1",     "XFE1",       "1E400*1",   std::string(100, '(') + "1" + std::string(100, ')')};
    for (const std::string& formula : beyond)
        EXPECT_FALSE(resultOf(formula).has_value()) << formula;
}

TEST(Saving, StoresTheResultOfEveryFormulaItComputes) {
    Workbook book(fixtureBytes(reportModel()), "model");
    book.insertRowCopies(3, 3);
    // Column D receives 3.75, 5, 6.25 and 7.5, which add up to 22.5. Column E doubles each, hence
    // 45, and D9 halves the total to 11.25.
    for (int row = 3; row <= 6; ++row) book.setCell(row, 4, 1.25 * row);
    // The totals have grown over the copies and add up what was written into them.
    EXPECT_EQ(book.formulaValue(8, 4), 22.5);
    EXPECT_EQ(book.formulaValue(8, 5), 45.0);
    EXPECT_EQ(book.formulaValue(9, 4), 11.25);
    // F3 holds an array formula, which gets no result, and C8 holds the text TOTAL, which is no
    // formula at all.
    EXPECT_FALSE(book.formulaValue(3, 6).has_value());
    EXPECT_FALSE(book.formulaValue(8, 3).has_value());

    const auto parts = zipEntries(book.toBytes());
    const std::string& sheet = parts.at(kSheet1);
    // A computed formula is saved with its value, as in E4, where D4 is 5 and the result 10. The
    // array formula in F4 must appear without a value element.
    for (const char* expected :
         {R"(<c r="E4" s="3"><f>D4*2</f><v>10</v></c>)", R"(<c r="D8" s="3"><f>SUM(D3:D6)</f><v>22.5</v></c>)",
          R"(<c r="E8"><f>SUM(E2:E6)</f><v>45</v></c>)", R"(<c r="D9"><f>D8/2</f><v>11.25</v></c>)",
          R"(<c r="F4"><f t="array" ref="F4">D4:E4*1</f></c>)"})
        EXPECT_NE(sheet.find(expected), std::string::npos) << expected;
    // Another sheet's reference is left to the reader; the sheet's own empty cell counts 0.
    const std::string& summary = parts.at("xl/worksheets/sheet2.xml");
    EXPECT_NE(summary.find(R"(<f>'Anexa 4'!D8+'Anexa 4'!D3</f></c>)"), std::string::npos) << summary;
    EXPECT_NE(summary.find(R"(<f>D5</f><v>0</v>)"), std::string::npos) << summary;
}

TEST(RowCopies, CountOfZeroOrLessChangesNothing) {
    Workbook book(fixtureBytes(reportModel()), "model");
    // The baseline is the engine's own output, not the fixture, because saving already adds
    // formula results to the sheet.
    const std::string before = zipEntries(book.toBytes()).at(kSheet1);
    book.insertRowCopies(3, 0);
    book.insertRowCopies(3, -2);
    EXPECT_EQ(zipEntries(book.toBytes()).at(kSheet1), before);
}

TEST(Saving, KeepsUnknownPartsAndDropsTheCalculationChain) {
    FixtureWorkbook fixture = reportModel();
    std::string binary;
    // The factor is odd, so the low byte runs through all 256 values before repeating; zero bytes
    // and line ends are among them and must survive unchanged.
    for (int i = 0; i < 3000; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
    fixture.extraParts = {{"docProps/custom.xml", "<Properties>nu stiu ce este</Properties>"}, {"xl/media/blob.bin", binary}};
    Workbook book(fixtureBytes(fixture), "model");
    book.insertRowCopies(3, 2);
    std::vector<std::string> order;
    const auto parts = zipEntries(book.toBytes(), &order);
    std::vector<std::string> originalOrder;
    // fixtureBytes gives the same parts for the same description, so building it again yields the
    // input to compare with.
    const auto original = zipEntries(fixtureBytes(fixture), &originalOrder);
    for (const char* kept : {"docProps/custom.xml", "xl/media/blob.bin", "xl/styles.xml"})
        EXPECT_EQ(parts.at(kept), original.at(kept)) << kept;
    // The chain has to go from three places at once: the part itself, its relationship and its
    // content type. A leftover mention would point to a part that is no longer there.
    EXPECT_EQ(parts.count("xl/calcChain.xml"), 0u);
    EXPECT_EQ(parts.at("xl/_rels/workbook.xml.rels").find("calcChain"), std::string::npos);
    EXPECT_EQ(parts.at("[Content_Types].xml").find("calcChain"), std::string::npos);
    // With the chain taken out, the order must match exactly, which also shows that saving adds no
    // parts of its own.
    originalOrder.erase(std::find(originalOrder.begin(), originalOrder.end(), "xl/calcChain.xml"));
    EXPECT_EQ(order, originalOrder);
}

// The length of the extra field of an entry's local header (large-archive sizes live there).
std::uint16_t localExtraFieldLength(const std::string& bytes, const std::string& entry) {
    const std::string signature("PK\x03\x04", 4);
    // In a local header the name starts at byte 30 and the length of the extra field is at bytes
    // 28 and 29, low byte first. The name is compared as well as the signature, since those four
    // bytes may also turn up inside compressed data.
    for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4))
        if (bytes.compare(at + 30, entry.size(), entry) == 0)
            return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at + 28]) |
                                              static_cast<unsigned char>(bytes[at + 29]) << 8);
    ADD_FAILURE() << "no local header for " << entry;
    return 0;
}

TEST(Saving, PartsFarLargerThanOneReadAreWrittenWhole) {
    Workbook book(fixtureBytes(reportModel()), "model");
    const int copies = 4000;
    // The model row and its copies fill rows 3 to 4003, so the total from row 5 ends up in row
    // 4005.
    book.insertRowCopies(3, copies);
    for (int row = 3; row <= 3 + copies; ++row) book.setCell(row, 2, QString("Beneficiar %1").arg(row));
    const std::string bytes = book.toBytes();

    // Read back, its sizes and checksums checked against what the archive declares.
    const Workbook again(bytes, "again");
    for (const int row : {3, 4, 1000, 2 + copies, 3 + copies})
        EXPECT_EQ(again.cell(row, 2), CellValue(QString("Beneficiar %1").arg(row))) << row;
    EXPECT_EQ(again.formula(3 + copies, 5), QString("D%1*2").arg(3 + copies));
    EXPECT_EQ(again.cell(5 + copies, 3), CellValue(QString("TOTAL")));
    const auto parts = zipEntries(bytes);
    const std::string& sheet = parts.at(kSheet1);
    // Start and end are both checked: losing the first or last block of the output would show here
    // even if the middle were right.
    EXPECT_EQ(sheet.rfind("<?xml ", 0), 0u);
    EXPECT_NE(sheet.find(R"(<mergeCell ref="B4003:C4003"/>)"), std::string::npos);
    EXPECT_EQ(sheet.substr(sheet.size() - 12), "</worksheet>");
    EXPECT_EQ(parts.at("xl/sharedStrings.xml").substr(parts.at("xl/sharedStrings.xml").size() - 6), "</sst>");
    // Their sizes are known before they are written: no large-archive fields.
    for (const std::string& entry : {kSheet1, std::string("xl/sharedStrings.xml"), std::string("xl/workbook.xml")})
        EXPECT_EQ(localExtraFieldLength(bytes, entry), 0) << entry;
}

TEST(Saving, ReplacesTheFileWholeOrLeavesItAlone) {
    TestFolder folder;
    const std::string path = folder.file("out.xlsx");
    // The target already exists, so this save has to replace a file and not merely create one.
    writeFile(path, "old contents");
    Workbook book(fixtureBytes(reportModel()), "model");
    book.save(QString::fromStdString(path));
    EXPECT_EQ(Workbook(QString::fromStdString(path)).sheetCount(), 2);
    // Saving does not create the missing folder. It must throw and leave nothing behind at that
    // path.
    EXPECT_THROW(book.save(QString::fromStdString(folder.file("missing/out.xlsx"))), SheetError);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.file("missing/out.xlsx"))));
}

TEST(Saving, IndependentReadersSeeTheCopiesAndTheirTotals) {
    ZARNIC_LINUX_ONLY("python3-openpyxl and LibreOffice");
    TestFolder folder;
    Workbook book(fixtureBytes(reportModel()), "model");
    book.insertRowCopies(3, 3);
    for (int row = 3; row <= 6; ++row) {
        book.setCell(row, 1, qint64(row - 2));
        book.setCell(row, 2, QString("Nume%1").arg(row));
        book.setCell(row, 4, 1.25 * row);
    }
    const std::string path = folder.file("filled.xlsx");
    book.save(QString::fromStdString(path));

    const QJsonObject dump = readWithOpenpyxl(path);
    const QJsonObject cells = dump["cells"].toObject();
    const QJsonObject styles = dump["styles"].toObject();
    for (int row = 3; row <= 6; ++row) {
        const QString n = QString::number(row);
        EXPECT_EQ(cells["B" + n].toString(), "Nume" + n);
        EXPECT_EQ(cells["E" + n].toString(), "=D" + n + "*2");
        // The copies inherit the look of row 3 through its style numbers: style 1 gives bold and
        // thin borders, style 3 the money format, and the height of 24 belongs to the row itself.
        EXPECT_TRUE(styles["B" + n].toObject()["bold"].toBool()) << row;
        EXPECT_EQ(styles["A" + n].toObject()["border"].toString(), "thin") << row;
        EXPECT_EQ(styles["D" + n].toObject()["format"].toString(), "#,##0.00") << row;
        EXPECT_DOUBLE_EQ(dump["heights"].toObject()[n].toDouble(), 24.0) << row;
    }
    EXPECT_EQ(cells["D8"].toString(), "=SUM(D3:D6)");
    QStringList merged;
    for (const QJsonValue& range : dump["merged"].toArray()) merged << range.toString();
    // The expected list is ordered by text, so A9:B9 comes first here although it stands second in
    // the file.
    EXPECT_EQ(merged, QStringList({"A9:B9", "B3:C3", "B4:C4", "B5:C5", "B6:C6"}));

    const auto tables = readWithLibreOffice({path});
    ASSERT_EQ(tables.size(), 1u);
    const std::vector<QStringList>& rows = tables[0];
    ASSERT_GE(rows.size(), 9u);
    // These tables count from 0, so rows[7][3] is D8. Texts appear as displayed: D8 has the money
    // format and shows 22.50, while E8 has no style and shows a bare 45.
    EXPECT_EQ(rows[7][2], "TOTAL");
    EXPECT_EQ(rows[7][3], "22.50");  // 1.25 x (3 + 4 + 5 + 6)
    EXPECT_EQ(rows[7][4], "45");
    EXPECT_EQ(rows[8][3], "11.25");
    EXPECT_EQ(rows[5][4], "15.00");
}

// Bytes of the fixture with the declared inflated size of one entry changed (nearly 4 GiB unless
// told), in its local header and in the central directory.
std::string withDeclaredSize(std::string bytes, const std::string& entry, std::uint32_t size = 0xF0F0F000u) {
    // The inflated size sits at byte 22 of a local header and byte 24 of a central record, with
    // the names at 30 and 46. Both are changed so that the two records still agree with each other
    // and only the data contradicts them.
    for (const auto& [signature, sizeOffset, nameOffset] :
         {std::tuple{std::string("PK\x03\x04", 4), 22, 30}, std::tuple{std::string("PK\x01\x02", 4), 24, 46}}) {
        for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4)) {
            if (bytes.compare(at + nameOffset, entry.size(), entry) != 0) continue;
            // Written low byte first: 0x10 becomes 10 00 00 00.
            for (int i = 0; i < 4; ++i) bytes[at + sizeOffset + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        }
    }
    return bytes;
}

// The fixture is taken by value, so replacing the first sheet's rows leaves the caller's copy as
// it was.
std::string withPart(FixtureWorkbook fixture, const std::string& sheetData) {
    fixture.sheets[0].sheetData = sheetData;
    return fixtureBytes(fixture);
}

// Only the entry goes; content types and relationships still mention it, so the package refers to
// a part it does not have.
std::string withoutEntry(const std::string& bytes, const std::string& name) {
    std::vector<std::string> order;
    const auto parts = zipEntries(bytes, &order);
    std::vector<std::pair<std::string, std::string>> kept;
    for (const std::string& entry : order)
        if (entry != name) kept.emplace_back(entry, parts.at(entry));
    return zipOf(kept);
}

std::string withEntry(const std::string& bytes, const std::string& name, const std::string& contents) {
    std::vector<std::string> order;
    auto parts = zipEntries(bytes, &order);
    parts[name] = contents;
    std::vector<std::pair<std::string, std::string>> entries;
    // Follows the original order and therefore only replaces: a name that was not in the archive
    // would not be written.
    for (const std::string& entry : order) entries.emplace_back(entry, parts.at(entry));
    return zipOf(entries);
}

// The workbook stored uncompressed with one byte of a part it only carries over changed, so
// that the part no longer matches its checksum.
std::string withDamagedCarriedPart(const std::string& bytes) {
    std::vector<std::string> order;
    auto parts = zipEntries(bytes, &order);
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& entry : order) entries.emplace_back(entry, parts.at(entry));
    entries.emplace_back("docProps/custom.xml", "<Properties>carried over</Properties>");
    // Stored without compression, the text can be found literally in the archive. Changing one
    // letter keeps the length, so only the checksum can reveal it.
    std::string stored = zipOf(entries, true);
    stored[stored.find("carried over")] = 'C';
    return stored;
}

TEST(DamagedWorkbooks, AreRefusedWithAnError) {
    const FixtureWorkbook fixture = typedCells();
    const std::string good = fixtureBytes(fixture);
    std::string deep;
    // The elements are opened and never closed, so the parser meets the full depth before it can
    // notice a mismatched end tag.
    for (int i = 0; i < 100000; ++i) deep += "<x>";
    // Each case starts from a good workbook or plain bytes and has one thing wrong. Its label also
    // serves as the workbook's name. The last case packs 65 MiB of spaces into the shared strings,
    // which deflate to a small fraction of that.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty file", ""},
        {"not a zip", "PK this is no workbook at all"},
        {"truncated zip", good.substr(0, good.size() / 2)},
        {"truncated end", good.substr(0, good.size() - 10)},
        {"no content types", withoutEntry(good, "[Content_Types].xml")},
        {"no package relationships", withoutEntry(good, "_rels/.rels")},
        {"no workbook", withoutEntry(good, "xl/workbook.xml")},
        {"no workbook relationships", withoutEntry(good, "xl/_rels/workbook.xml.rels")},
        {"no sheet part", withoutEntry(good, kSheet1)},
        {"no shared strings", withoutEntry(good, "xl/sharedStrings.xml")},
        {"bad XML", withEntry(good, kSheet1, "<worksheet><sheetData><row>")},
        {"not a worksheet", withEntry(good, kSheet1, "<chartsheet/>")},
        {"deep nesting", withEntry(good, kSheet1, "<worksheet><sheetData/><extLst>" + deep + "</extLst></worksheet>")},
        {"bad cell reference", withPart(fixture, R"(<row r="1"><c r="A0"><v>1</v></c></row>)")},
        {"cell in another row", withPart(fixture, R"(<row r="1"><c r="A2"><v>1</v></c></row>)")},
        {"row past the sheet", withPart(fixture, R"(<row r="1048577"><c><v>1</v></c></row>)")},
        {"column past the sheet", withPart(fixture, R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)")},
        {"rows out of order", withPart(fixture, R"(<row r="2"/><row r="1"/>)")},
        {"missing shared text", withPart(fixture, R"(<row r="1"><c r="A1" t="s"><v>99</v></c></row>)")},
        {"bad number", withPart(fixture, R"(<row r="1"><c r="A1"><v>12abc</v></c></row>)")},
        {"huge declared size", withDeclaredSize(good, kSheet1)},
        {"declared size too small", withDeclaredSize(good, kSheet1, 0x10)},
        {"damaged carried part", withDamagedCarriedPart(good)},
        {"zip bomb", withEntry(good, "xl/sharedStrings.xml", std::string(65u << 20, ' ') + "<sst/>")}};
    for (const auto& [what, bytes] : cases) {
        try {
            // Opening alone must find the damage, even in a part that is only carried over, since
            // nothing is read from the workbook afterwards.
            Workbook book(bytes, what);
            ADD_FAILURE() << what << ": opened";
        } catch (const SheetError& error) {
            // The message must contain the name given at opening, so that a user can tell which
            // file was refused.
            EXPECT_NE(std::string(error.what()).find(what), std::string::npos) << what << ": " << error.what();
        }
    }
}

TEST(DamagedWorkbooks, AFileThatIsNoWorkbookIsRefused) {
    TestFolder folder;
    writeFile(folder.file("note.xlsx"), "plain text");
    // Opening by path reports both unreadable contents and a missing file as SheetError, so
    // callers need to handle only one type.
    EXPECT_THROW(Workbook(QString::fromStdString(folder.file("note.xlsx"))), SheetError);
    EXPECT_THROW(Workbook(QString::fromStdString(folder.file("missing.xlsx"))), SheetError);
}

}  // namespace
