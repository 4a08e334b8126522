/*
 * Checks how cell references in formulas and range lists follow inserted rows, and how formulas
 * are rewritten when copied to another place. Inserting moves the cells that are referred to, so
 * references with $ move too. Copying moves the formula itself, so only the parts without $
 * change.
 */
#include <gtest/gtest.h>

#include "core/sheets/CellReferences.h"

using namespace zarnic::sheets;

namespace {

struct ShiftCase {
    const char* formula;
    // True when the formula stands on the sheet that gets the rows, so that references without a
    // sheet name point there.
    bool onSheet;
    // True for a formula in the model row, whose ranges ending at that row must not grow.
    bool inCopiedRow;
    const char* expected;
};

// Two copies of row 13 of sheet "Anexa4" are placed below it.
class ShiftFormula : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftFormula, FollowsTheInsertedRows) {
    const ShiftCase& c = GetParam();
    const RowInsertion insertion{"Anexa4", 13, 2};
    EXPECT_EQ(shiftFormula(c.formula, insertion, c.onSheet, c.inCopiedRow), c.expected);
}

// The copies take rows 14 and 15, so references below row 13 move by 2. A range that ends at row
// 13 grows to 15, but a single D13 stays. Sheet names match in any case. Past the last row,
// 1048576, a single cell becomes #REF!, while the end of a range is held at the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShiftFormula,
    ::testing::Values(
        ShiftCase{"SUM(D11:D13)", true, false, "SUM(D11:D15)"},  // a total grows over the copies
        ShiftCase{"SUM(D13:D13)", true, false, "SUM(D13:D15)"},
        ShiftCase{"SUM(D13:D13)", true, true, "SUM(D13:D13)"},  // the model row's own range stays
        ShiftCase{"SUM(D$11:D13)", true, true, "SUM(D$11:D13)"},
        ShiftCase{"SUM(D12:D20)", true, true, "SUM(D12:D22)"},
        ShiftCase{"D14+$D$20", true, false, "D16+$D$22"},
        ShiftCase{"D13*E12", true, false, "D13*E12"},
        ShiftCase{"SUM(D14:D16)", true, false, "SUM(D16:D18)"},
        ShiftCase{"SUM(14:15)", true, false, "SUM(16:17)"},
        ShiftCase{"SUM(A:A)", true, false, "SUM(A:A)"},
        ShiftCase{"\"D14\"&D14", true, false, "\"D14\"&D16"},  // text is not a reference
        ShiftCase{"\"say \"\"D14\"\"\"&D14", true, false, "\"say \"\"D14\"\"\"&D16"},
        ShiftCase{"LOG10(D14)+ATAN2(1,2)", true, false, "LOG10(D16)+ATAN2(1,2)"},
        ShiftCase{"D14", false, false, "D14"},  // another sheet's own cell
        ShiftCase{"Anexa4!D14+anexa4!$D$13", false, false, "Anexa4!D16+anexa4!$D$13"},
        ShiftCase{"'Anexa4'!D14:D20", false, false, "'Anexa4'!D16:D22"},
        ShiftCase{"Alta!D14+D14", true, false, "Alta!D14+D16"},
        ShiftCase{"[1]Anexa4!D14", false, false, "[1]Anexa4!D14"},  // another workbook
        ShiftCase{"Tabel1[Suma]+D14", true, false, "Tabel1[Suma]+D16"},
        ShiftCase{"IF(TRUE,1.5E3,A1048576)", true, false, "IF(TRUE,1.5E3,#REF!)"},
        ShiftCase{"SUM(A1:A1048575)", true, false, "SUM(A1:A1048576)"}));

struct TranslateCase {
    const char* formula;
    int rows;
    int columns;
    const char* expected;
};

class TranslateFormula : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(TranslateFormula, MovesRelativeReferencesOnly) {
    const TranslateCase& c = GetParam();
    EXPECT_EQ(translateFormula(c.formula, c.rows, c.columns), c.expected);
}

// With 2 rows and 1 column, D13 becomes E15, E$2 becomes F$2 and $F3 becomes $F5. A move off any
// edge of the sheet gives #REF! for that reference alone.
INSTANTIATE_TEST_SUITE_P(Cases, TranslateFormula,
                         ::testing::Values(TranslateCase{"D13*E13", 3, 0, "D16*E16"},
                                           TranslateCase{"D13*$E$1+E$2+$F3", 2, 1, "E15*$E$1+F$2+$F5"},
                                           TranslateCase{"SUM(A1:B2)", 0, 2, "SUM(C1:D2)"},
                                           TranslateCase{"A1+B2", -1, 0, "#REF!+B1"},
                                           TranslateCase{"XFD1", 0, 1, "#REF!"},
                                           TranslateCase{"Alta!B2", 1, 0, "Alta!B3"}));

TEST(CellNames, ReadAndWriteWithinTheSheetLimits) {
    EXPECT_EQ(columnName(1), "A");
    EXPECT_EQ(columnName(28), "AB");
    // The letters count in base 26 without a zero: X, F and D give 24*676 + 6*26 + 4 = 16384, the
    // last column.
    EXPECT_EQ(columnName(16384), "XFD");
    int row = 0, column = 0;
    EXPECT_TRUE(parseCellName("XFD1048576", row, column));
    EXPECT_EQ(row, 1048576);
    EXPECT_EQ(column, 16384);
    for (const char* bad : {"A0", "XFE1", "A1048577", "1A", "$A$1", "", "A", "AAAA1"})
        EXPECT_FALSE(parseCellName(bad, row, column)) << bad;
}

TEST(RangeLists, GrowOrMoveEachRange) {
    const RowInsertion insertion{"S", 5, 3};
    // Unlike in a formula, a single cell in the inserted row grows as well: E5 becomes E5:E8.
    // Parts that are not ranges are kept as they stand.
    EXPECT_EQ(shiftRangeList("A5:H5 B7 C1:C4 D2:D9 E5 F4", insertion), "A5:H8 B10 C1:C4 D2:D12 E5:E8 F4");
    EXPECT_EQ(shiftRangeList("nonsense A6", insertion), "nonsense A9");
}

}  // namespace
