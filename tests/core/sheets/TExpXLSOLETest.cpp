/*
 * Exercises the report filler from model to saved file: small workbooks are built in memory,
 * written to a folder of the test's own, opened as models, filled with tag values and query
 * records, then saved. The calls run in the order OpenModel, then edits to the selected sheet,
 * then SaveAndShow, which closes the workbook, so checks through cell and lastRow come before it.
 * What was saved is judged by reading it back, through Workbook, the unzipped sheet XML, openpyxl
 * or LibreOffice. The fixture also records which documents the desktop was asked to open.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

#include <regex>

#include "IndependentReaders.h"
#include "WorkbookFixture.h"
#include "core/sheets/TExpXLSOLE.h"
#include "core/sheets/Workbook.h"
#include "platform/Desktop.h"
#include "support/LinuxOnly.h"
#include "support/TestFolder.h"

using namespace zarnic::sheets;
using namespace zarnic::testing;
using zarnic::storage::Value;

namespace {

// A list model: a title with tags (one in lower case), headings, model row 4 with its marker in
// column G, a total row 5 and a signature row 6.
FixtureWorkbook listModel() {
    FixtureWorkbook book;
    // Cells marked t="s" hold a zero-based index into this list, so its order matters: A4 takes
    // entry 4, F4 entry 9 and the marker cell G4 entry 10. One test overwrites entry 10 and
    // another points a second sheet at entry 9, so append new strings instead of inserting them.
    book.sharedStrings = {"Lista pe luna [luna] anul [ANUL]", "[ANUL]", "Nr.", "Nume", "%NRCRT", "#NUME", " #suma ",
                          "#DATAC", "#NRTIC", "[UAT]", " #dbf ", "TOTAL", "Intocmit [UAT]"};
    book.sheets[0].name = "Lista";
    // The tests read style 1 back as bold and style 2 as a dd.mm.yyyy date. SUM(C4:C4) covers just
    // the model row, so the total is right only if the range widens as that row is copied: three
    // records need C4:C6.
    book.sheets[0].sheetData =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="D1" t="s"><v>1</v></c></row>)"
        R"(<row r="3"><c r="A3" s="1" t="s"><v>2</v></c><c r="B3" s="1" t="s"><v>3</v></c></row>)"
        R"(<row r="4"><c r="A4" s="1" t="s"><v>4</v></c><c r="B4" s="1" t="s"><v>5</v></c><c r="C4" s="3" t="s"><v>6</v></c>)"
        R"(<c r="D4" s="2" t="s"><v>7</v></c><c r="E4" s="1" t="s"><v>8</v></c><c r="F4" s="1" t="s"><v>9</v></c>)"
        R"(<c r="G4" t="s"><v>10</v></c></row>)"
        R"(<row r="5"><c r="B5" t="s"><v>11</v></c><c r="C5" s="3"><f>SUM(C4:C4)</f></c><c r="E5"><f>SUM(E3:E4)</f></c></row>)"
        R"(<row r="6"><c r="B6" t="s"><v>12</v></c></row>)";
    return book;
}

SheetQuery rowsOf(std::vector<std::vector<Value>> rows) {
    SheetQuery query;
    // The order here must match the values built by record. The types steer the conversion: text
    // that is no number leaves a Number cell empty, and a Date text becomes a day number.
    query.fields = {{"NUME", SheetQuery::FieldType::Character},
                    {"SUMA", SheetQuery::FieldType::Number},
                    {"DATAC", SheetQuery::FieldType::Date},
                    {"NRTIC", SheetQuery::FieldType::Number},
                    {"nume", SheetQuery::FieldType::Character}};  // the first "NUME" wins
    query.rows = std::move(rows);
    return query;
}

// A null date pointer gives a null value, while "" stays an empty text, so both kinds of missing
// date can be tested. The closing "nu" belongs to the duplicate field and would appear in column B
// if that field were chosen.
std::vector<Value> record(const char* name, Value sum, const char* date, Value tickets) {
    return {Value::of(name), std::move(sum), date ? Value::of(date) : Value::null(), std::move(tickets), Value::of("nu")};
}

// Gives each test a new folder that serves both as the home of its models and as the program
// folder, so saved reports land in TEMP beneath it.
class FillerTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = QString::fromStdString(folder.file("Lista.xlsx"));
        writeFile(folder.file("Lista.xlsx"), fixtureBytes(listModel()));
        zarnic::platform::recordOpenedDocuments(true);
        // Taking the list here drops anything recorded earlier, so a later take returns only what
        // the test itself caused to open.
        zarnic::platform::takeOpenedDocuments();
    }
    // Recording is a setting outside the fixture object, so it has to be switched off again for
    // whatever runs next.
    void TearDown() override { zarnic::platform::recordOpenedDocuments(false); }

    QString programFolder() const { return QString::fromStdString(folder.path()); }

    TestFolder folder;
    QString model;
};

TEST_F(FillerTest, FillsOneRowPerRecordBetweenTheHeadingsAndTheTotal) {
    ZARNIC_LINUX_ONLY("python3-openpyxl and LibreOffice");
    TExpXLSOLE filler(programFolder());
    ASSERT_TRUE(filler.OpenModel(model, false));
    // The model spells this tag [luna], so a match depends on ignoring case.
    filler.ReplaceTag("[LUNA]", QString("03"));
    filler.ReplaceTag("[ANUL]", qint64(2025));
    // The value contains its own tag. The expected cells keep "Comuna [UAT] Noua" as it is, which
    // means replaced text must not be searched again.
    filler.ReplaceTag("[UAT]", QString("Comuna [UAT] Noua"));
    // Each record covers another kind of input: complete values, then a zero sum with a null date
    // and null tickets, then a sum that is not a number with an empty date. All of the last two
    // records' sums and dates are expected to leave empty cells, the zero included.
    filler.FillFromQuery(rowsOf({record("Ionescu", Value::of(12.5), "2025-03-01", Value::of(3)),
                                 record("Popa", Value::of(0), nullptr, Value::null()),
                                 record("Radu", Value::of("nu e numar"), "", Value::of(2))}));
    EXPECT_EQ(filler.cell(1, 1), CellValue(QString("Lista pe luna 03 anul 2025")));
    EXPECT_EQ(filler.cell(1, 4), CellValue(qint64(2025)));  // a tag alone takes the value's type
    // Column A carries the running number that replaces %NRCRT, and column G is empty because the
    // marker is cleared in the copies too. 45717 is the spreadsheet day number of 2025-03-01:
    // 45658 for 1 January plus 31 and 28 days.
    const std::vector<std::vector<CellValue>> expected = {
        {qint64(1), QString("Ionescu"), 12.5, qint64(45717), qint64(3), QString("Comuna [UAT] Noua"), CellValue()},
        {qint64(2), QString("Popa"), CellValue(), CellValue(), CellValue(), QString("Comuna [UAT] Noua"), CellValue()},
        {qint64(3), QString("Radu"), CellValue(), CellValue(), qint64(2), QString("Comuna [UAT] Noua"), CellValue()}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 7; ++c) EXPECT_EQ(filler.cell(4 + r, 1 + c), expected[r][c]) << "row " << 4 + r << " column " << c + 1;
    // Three records need two copies of the model row, which push the total from row 5 to row 7 and
    // the signature from 6 to 8.
    EXPECT_EQ(filler.cell(7, 2), CellValue(QString("TOTAL")));
    EXPECT_EQ(filler.cell(8, 2), CellValue(QString("Intocmit Comuna [UAT] Noua")));

    const QString output = filler.SaveAndShow(true);
    EXPECT_FALSE(filler.isOpen());
    EXPECT_EQ(output, QDir(programFolder()).filePath("TEMP/XLSTmp0.xlsx"));
    EXPECT_EQ(zarnic::platform::takeOpenedDocuments(), QStringList{output});
    EXPECT_EQ(readFile(folder.file("Lista.xlsx")), fixtureBytes(listModel()));  // the model is never written

    const QJsonObject dump = readWithOpenpyxl(output.toStdString());
    const QJsonObject cells = dump["cells"].toObject();
    const QJsonObject styles = dump["styles"].toObject();
    EXPECT_EQ(cells["D4"].toString(), "2025-03-01T00:00:00");  // a date in a date-formatted cell
    EXPECT_EQ(cells["C7"].toString(), "=SUM(C4:C6)");
    for (const char* cell : {"B4", "B5", "B6"}) EXPECT_TRUE(styles[cell].toObject()["bold"].toBool()) << cell;
    // The backslashes belong to the stored format code, where they mark the dots as literal
    // characters.
    for (const char* cell : {"D4", "D5", "D6"}) EXPECT_EQ(styles[cell].toObject()["format"].toString(), "dd\\.mm\\.yyyy") << cell;

    const auto tables = readWithLibreOffice({output.toStdString()});
    ASSERT_EQ(tables.size(), 1u);
    const std::vector<QStringList>& rows = tables[0];
    ASSERT_GE(rows.size(), 7u);
    // Rows and columns count from zero here, so [3][3] is D4 and [6][2] is C7. After recalculation
    // the sums are 12.5 with two empty cells, shown as 12.50, and 3 + 2 = 5 tickets.
    EXPECT_EQ(rows[3][3], "01.03.2025");
    EXPECT_EQ(rows[4][2], "");
    EXPECT_EQ(rows[6][2], "12.50");
    EXPECT_EQ(rows[6][4], "5");
}

// With a single record the model row itself is filled and nothing is inserted, so the total stays
// in row 5 and its formula keeps the range C4:C4.
TEST_F(FillerTest, OneRecordFillsTheModelRowWithoutACopy) {
    TExpXLSOLE filler(programFolder());
    ASSERT_TRUE(filler.OpenModel(model, true));
    filler.FillFromQuery(rowsOf({record("Ionescu", Value::of(2), "2025-01-02", Value::of(1))}));
    EXPECT_EQ(filler.cell(4, 2), CellValue(QString("Ionescu")));
    EXPECT_EQ(filler.cell(5, 2), CellValue(QString("TOTAL")));
    EXPECT_EQ(filler.lastRow(), 6);
    const QString output = filler.SaveAndShow(false);
    EXPECT_TRUE(zarnic::platform::takeOpenedDocuments().isEmpty());
    const Workbook saved(output);
    EXPECT_EQ(saved.formula(5, 3), "SUM(C4:C4)");
}

TEST_F(FillerTest, NothingIsFilledWithoutAMarkerOrAnOpenQuery) {
    FixtureWorkbook noMarker = listModel();
    // Entry 10 is the text of G4; without it no row is marked as the model row.
    noMarker.sharedStrings[10] = "fara";
    writeFile(folder.file("FaraDbf.xlsx"), fixtureBytes(noMarker));
    // Two records are used because filling them would insert a row and move lastRow to 7; with one
    // record an unwanted fill would leave lastRow at 6.
    SheetQuery closed = rowsOf({record("A", Value::of(1), nullptr, Value::of(1)), record("B", Value::of(1), nullptr, Value::of(1))});
    closed.open = false;
    const SheetQuery open = rowsOf({record("A", Value::of(1), nullptr, Value::of(1)), record("B", Value::of(1), nullptr, Value::of(1))});
    for (const auto& [modelFile, query] : {std::pair{QString::fromStdString(folder.file("FaraDbf.xlsx")), open},
                                           std::pair{model, closed}}) {
        TExpXLSOLE filler(programFolder());
        ASSERT_TRUE(filler.OpenModel(modelFile, false));
        filler.ReplaceTag("[anul]", qint64(2024));
        filler.FillFromQuery(query);
        EXPECT_EQ(filler.lastRow(), 6);
        EXPECT_EQ(filler.cell(4, 2), CellValue(QString("#NUME")));
        // Tags are replaced independently of the fill, so the title still changes when no records
        // are written.
        EXPECT_EQ(filler.cell(1, 4), CellValue(qint64(2024)));
    }
}

TEST_F(FillerTest, AnEmptyQueryLeavesTheModelRowBlankWithItsLook) {
    TExpXLSOLE filler(programFolder());
    ASSERT_TRUE(filler.OpenModel(model, false));
    filler.ReplaceTag("[UAT]", QString("Zarnic"));
    filler.FillFromQuery(rowsOf({}));
    EXPECT_EQ(filler.lastRow(), 6);
    // The row is emptied, not deleted: tags, the running number and the marker all go, while
    // lastRow stays 6.
    for (int column = 1; column <= 7; ++column) EXPECT_EQ(filler.cell(4, column), CellValue()) << column;
    EXPECT_EQ(filler.cell(5, 2), CellValue(QString("TOTAL")));
    const std::string sheet = zipEntries(readFile(filler.SaveAndShow(false).toStdString())).at("xl/worksheets/sheet1.xml");
    // Cells without a value must still be written with their style number, or the blank row would
    // lose its look. The total keeps its formula and carries a stored result of 0.
    for (const char* kept : {R"(<c r="A4" s="1"/>)", R"(<c r="C4" s="3"/>)", R"(<c r="D4" s="2"/>)",
                             R"(<c r="F4" s="1"/>)", R"(<f>SUM(C4:C4)</f><v>0</v>)"})
        EXPECT_NE(sheet.find(kept), std::string::npos) << kept;
}

TEST_F(FillerTest, BothAutomationChoicesGiveTheSameWorkbook) {
    std::vector<std::map<std::string, std::string>> parts;
    for (const bool automation : {false, true}) {
        TExpXLSOLE filler(programFolder());
        ASSERT_TRUE(filler.OpenModel(model, automation));
        filler.ReplaceTag("[UAT]", QString("Zarnic"));
        filler.FillFromQuery(rowsOf({record("A", Value::of(1), "2024-12-31", Value::of(1)),
                                     record("B", Value::of(2.25), "2025-01-01", Value::of(4))}));
        // The unzipped parts are compared, by name and content, so differences in the archive's
        // own bookkeeping do not count.
        parts.push_back(zipEntries(readFile(filler.SaveAndShow(false).toStdString())));
    }
    EXPECT_EQ(parts[0], parts[1]);
}

TEST_F(FillerTest, AMissingModelOpensNothingAndLetsTheEarlierReportGo) {
    TExpXLSOLE filler(programFolder());
    ASSERT_TRUE(filler.OpenModel(model, false));
    // An unsaved change is pending when the next open fails. It must be dropped with the earlier
    // workbook, so no file may appear in TEMP.
    filler.SetCell(2, 2, QString("schimbat"));
    EXPECT_FALSE(filler.OpenModel(QString::fromStdString(folder.file("Lipsa.xlsx")), false));
    EXPECT_FALSE(filler.isOpen());
    EXPECT_THROW(filler.SaveAndShow(true), SheetError);
    EXPECT_THROW(filler.ReplaceTag("[UAT]", QString("x")), SheetError);
    EXPECT_THROW(filler.FillFromQuery(rowsOf({})), SheetError);
    EXPECT_THROW(filler.SetCell(1, 1, qint64(1)), SheetError);
    EXPECT_THROW(filler.InsertRowCopies(1, 1), SheetError);
    EXPECT_THROW(filler.SelectSheet(1), SheetError);
    EXPECT_THROW(filler.lastRow(), SheetError);
    EXPECT_FALSE(QFileInfo::exists(QDir(programFolder()).filePath("TEMP/XLSTmp0.xlsx")));
    EXPECT_TRUE(zarnic::platform::takeOpenedDocuments().isEmpty());
}

// A missing file makes OpenModel return false, but a file that exists and cannot be read throws.
// Keeping 300 bytes cuts off the end of the archive, where a zip holds its directory.
TEST_F(FillerTest, ADamagedModelIsAnErrorWithNothingOpen) {
    writeFile(folder.file("Stricat.xlsx"), fixtureBytes(listModel()).substr(0, 300));
    TExpXLSOLE filler(programFolder());
    EXPECT_THROW(filler.OpenModel(QString::fromStdString(folder.file("Stricat.xlsx")), false), SheetError);
    EXPECT_FALSE(filler.isOpen());
}

TEST_F(FillerTest, SelectSheetIgnoresSheetsThatDoNotExist) {
    FixtureWorkbook twoSheets = listModel();
    // This cell uses the same shared string as F4 on the first sheet. Replacing the tag on one
    // sheet must therefore not alter the shared entry, or the other sheet would change with it.
    twoSheets.sheets.push_back({"Anexa", R"(<row r="2"><c r="C2" t="s"><v>9</v></c></row>)", "", ""});
    writeFile(folder.file("Doua.xlsx"), fixtureBytes(twoSheets));
    TExpXLSOLE filler(programFolder());
    ASSERT_TRUE(filler.OpenModel(QString::fromStdString(folder.file("Doua.xlsx")), false));
    EXPECT_EQ(filler.sheetCount(), 2);
    filler.SelectSheet(2);
    EXPECT_EQ(filler.cell(2, 3), CellValue(QString("[UAT]")));
    // Sheets count from 1, so 3 and 0 are both out of range and leave sheet 2 selected; its last
    // row is 2, where the first sheet would give 6.
    filler.SelectSheet(3);
    filler.SelectSheet(0);
    EXPECT_EQ(filler.lastRow(), 2);
    filler.ReplaceTag("[UAT]", QString("Zarnic"));
    filler.SelectSheet(1);
    EXPECT_EQ(filler.cell(4, 6), CellValue(QString("[UAT]")));
    const Workbook saved(filler.SaveAndShow(false));
    EXPECT_EQ(saved.sheetCount(), 2);
}

// Row number -> the height the saved sheet gives it ("" when it states none).
std::map<int, std::string> rowHeights(const std::string& savedWorkbook) {
    const std::string sheet = zipEntries(readFile(savedWorkbook)).at("xl/worksheets/sheet1.xml");
    static const std::regex row(R"re(<row r="(\d+)"([^>]*)>)re");
    // The leading space is needed: customHeight="1" also ends in ht="1" and would otherwise be
    // taken for a height.
    static const std::regex height(R"re( ht="([^"]*)")re");
    std::map<int, std::string> heights;
    for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), row); it != std::sregex_iterator(); ++it) {
        // The match results point into this string, so it must be a named copy that outlives the
        // search.
        const std::string attributes = (*it)[2];
        std::smatch ht;
        heights[std::stoi((*it)[1])] = std::regex_search(attributes, ht, height) ? ht[1].str() : "";
        // A failed search leaves ht empty. A stated height must come with customHeight, which
        // marks it as set explicitly.
        if (!ht.empty()) {
            EXPECT_NE(attributes.find(R"(customHeight="1")"), std::string::npos) << attributes;
        }
    }
    return heights;
}

// Columns B 20 and C 10 digits wide in an 11-point default font: a line holds 14 capitals in B,
// 7 in C, 21 over B:C merged, 9 in B at 16 points; a line is 1.3 times its font's size.
TEST_F(FillerTest, AFilledRowGrowsToHoldItsWrappedText) {
    struct Case {
        const char* what;
        int column;
        const char* cellXml;  // the model's cells, %d their row
        bool mergedOverBC;
        // Pasted straight after the row number, so a value that is not empty must begin with a
        // space.
        const char* rowAttributes;
        const char* text;
        const char* height;  // "" when the row keeps no height of its own
    };
    // The expected heights are lines × font size × 1.3 plus 2 points: two lines at 11 points give
    // 28.6 + 2 = 30.6, two at 16 points 41.6 + 2 = 43.6. The 24-letter word breaks into four lines
    // of at most 7, hence 57.2 + 2 = 59.2. "ȘTEFĂNESCU ÎȚ" is 13 characters but 17 bytes in UTF-8,
    // so counting bytes would wrongly wrap it at 14.
    const Case cases[] = {
        {"short text", 2, R"(<c r="B%d" s="4"/>)", false, "", "ION POPA", ""},
        {"two lines", 2, R"(<c r="B%d" s="4"/>)", false, "", "POPESCU IONESCU MARIN", "30.6"},
        {"three lines", 2, R"(<c r="B%d" s="4"/>)", false, "", "POPESCU IONESCU MARIN VASILE", "44.9"},
        {"two lines' text on one line of a merged cell", 2, R"(<c r="B%d" s="4"/><c r="C%d" s="4"/>)", true, "",
         "POPESCU IONESCU MARIN", ""},
        {"an explicit line break", 2, R"(<c r="B%d" s="4"/>)", false, "", "ION\nPOPA", "30.6"},
        {"a cell that does not wrap", 2, R"(<c r="B%d" s="1"/>)", false, "", "POPESCU IONESCU MARIN VASILE", ""},
        {"a larger font", 2, R"(<c r="B%d" s="5"/>)", false, "", "ION POPA MARIN", "43.6"},
        {"a word longer than the line", 3, R"(<c r="C%d" s="4"/>)", false, "", "ZAMFIRESCUCONSTANTINESCU", "59.2"},
        {"Romanian letters count once", 2, R"(<c r="B%d" s="4"/>)", false, "", "ȘTEFĂNESCU ÎȚ", ""},
        {"a model row taller than the text", 2, R"(<c r="B%d" s="4"/>)", false, R"( ht="40" customHeight="1")",
         "POPESCU IONESCU MARIN", "40"},
        {"a model row lower than the text", 2, R"(<c r="B%d" s="4"/>)", false, R"( ht="20" customHeight="1")",
         "POPESCU IONESCU MARIN VASILE", "44.9"},
    };
    FixtureWorkbook book;
    book.sheets[0].beforeSheetData =
        R"(<sheetFormatPr defaultRowHeight="15"/><cols><col min="2" max="2" width="20" customWidth="1"/>)"
        R"(<col min="3" max="3" width="10" customWidth="1"/></cols>)";
    std::string merges;
    int row = 0;
    for (const Case& c : cases) {
        ++row;
        char cells[200];
        // The row is passed twice for the merged case, which has two cells; formats with one %d
        // ignore the extra argument. A case with three cells would need another.
        std::snprintf(cells, sizeof cells, c.cellXml, row, row);
        book.sheets[0].sheetData += "<row r=\"" + std::to_string(row) + "\"" + c.rowAttributes + ">" + cells + "</row>";
        if (c.mergedOverBC)
            merges += "<mergeCell ref=\"B" + std::to_string(row) + ":C" + std::to_string(row) + "\"/>";
    }
    book.sheets[0].afterSheetData = "<mergeCells>" + merges + "</mergeCells>";
    writeFile(folder.file("Randuri.xlsx"), fixtureBytes(book));

    TExpXLSOLE filler(programFolder());
    ASSERT_TRUE(filler.OpenModel(QString::fromStdString(folder.file("Randuri.xlsx")), false));
    // Counting restarts so that each case meets the row built for it above; all three loops must
    // walk the cases in the same order.
    row = 0;
    for (const Case& c : cases) filler.SetCell(++row, c.column, QString::fromUtf8(c.text));
    const std::map<int, std::string> heights = rowHeights(filler.SaveAndShow(false).toStdString());
    row = 0;
    for (const Case& c : cases) EXPECT_EQ(heights.at(++row), c.height) << c.what;
}

// Each copy of the model row is as tall as its own record's text needs, not as its neighbours'.
TEST_F(FillerTest, EachFilledRowGrowsToItsOwnRecord) {
    FixtureWorkbook book;
    book.sharedStrings = {"#NUME", "#DBF", "TOTAL"};
    book.sheets[0].beforeSheetData = R"(<cols><col min="2" max="2" width="20" customWidth="1"/></cols>)";
    book.sheets[0].sheetData = R"(<row r="2"><c r="B2" s="4" t="s"><v>0</v></c><c r="D2" t="s"><v>1</v></c></row>)"
                               R"(<row r="3"><c r="B3" s="4" t="s"><v>2</v></c></row>)";
    writeFile(folder.file("Copii.xlsx"), fixtureBytes(book));
    TExpXLSOLE filler(programFolder());
    ASSERT_TRUE(filler.OpenModel(QString::fromStdString(folder.file("Copii.xlsx")), false));
    SheetQuery query;
    query.fields = {{"NUME", SheetQuery::FieldType::Character}};
    query.rows = {{Value::of("ION POPA")}, {Value::of("POPESCU IONESCU MARIN VASILE")}, {Value::of("ENE ANA")}};
    filler.FillFromQuery(std::move(query));
    const std::map<int, std::string> heights = rowHeights(filler.SaveAndShow(false).toStdString());
    // Only the middle record, 27 characters long, needs three lines: 3 × 14.3 + 2 = 44.9. Row 5 is
    // the total, moved down from row 3 by two copies. Comparing whole maps also catches a surplus
    // row.
    EXPECT_EQ(heights, (std::map<int, std::string>{{2, ""}, {3, "44.9"}, {4, ""}, {5, ""}}));
}

// The grid export's model as the program carries it.
TEST_F(FillerTest, FillsTheChildrenExportModel) {
    ZARNIC_LINUX_ONLY("python3-openpyxl and LibreOffice");
    TExpXLSOLE filler(programFolder());
    ASSERT_TRUE(filler.OpenModel(ZARNIC_MODELS_FOLDER "/ExpB.xlsx", true));
    SheetQuery query;
    for (const char* name : {"NUMEB", "PRENUMEB", "CNPB", "STATUTS", "NUMES", "PRENUMES", "NRC", "DATAC", "GRADINITA"})
        query.fields.push_back({name, SheetQuery::FieldType::Character});
    // Positions 6 and 7 are NRC and DATAC in the list above; they must move along if a name is
    // added before them.
    query.fields[6].type = SheetQuery::FieldType::Number;
    query.fields[7].type = SheetQuery::FieldType::Date;
    query.rows = {{Value::of("ION"), Value::of("ANA"), Value::of("6150101123456"), Value::of("IN PLATA"), Value::of("ION"),
                   Value::of("MARIA"), Value::of(12), Value::of("2025-09-15"), Value::of("GRADINITA NR.1")},
                  {Value::of("POP"), Value::of("DAN"), Value::of("5150101123456"), Value::of("SUSPENDAT"), Value::of("POP"),
                   Value::of("ELENA"), Value::null(), Value::null(), Value::of("")}};
    filler.FillFromQuery(query);
    const QString output = filler.SaveAndShow(true);
    EXPECT_EQ(zarnic::platform::takeOpenedDocuments(), QStringList{output});

    const auto tables = readWithLibreOffice({output.toStdString()});
    ASSERT_EQ(tables.size(), 1u);
    const std::vector<QStringList>& rows = tables[0];
    ASSERT_GE(rows.size(), 5u);
    // The first column is the running number, which no field supplies. The 13-digit codes are
    // Character fields and must come back digit for digit, and the nulls of the second record must
    // show as empty texts.
    EXPECT_EQ(rows[3].mid(0, 10), QStringList({"1", "ION", "ANA", "6150101123456", "IN PLATA", "ION", "MARIA", "12",
                                               "15.09.2025", "GRADINITA NR.1"}));
    EXPECT_EQ(rows[4].mid(0, 10), QStringList({"2", "POP", "DAN", "5150101123456", "SUSPENDAT", "POP", "ELENA", "", "", ""}));
}

}  // namespace
