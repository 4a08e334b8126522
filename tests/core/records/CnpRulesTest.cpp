/*
 * Checks the rules for a 13-digit personal code (validity, the birth date and sex read from it)
 * and for numbers typed under a limit on integer and decimal digits. The validity tests mostly
 * start from twelve digits and add the last one with the helpers below, so that a failure points
 * at the rule being tested. The keystroke tests hand over a text, caret and selection with one
 * key, then compare the state that comes back. The larger groups are tables run through
 * parameterized tests; rows share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <QString>
#include <ostream>

#include "core/records/CnpRules.h"

using namespace zarnic;

namespace {

// The control digit computed here from the published key, apart from the code under test.
int weightedSum(const QString& first12) {
    const QString key = QStringLiteral("279146358279");
    int sum = 0;
    // Subtracting u'0' turns a character into its digit value without checking it, so callers must
    // pass at least twelve characters, all digits. For 180010140123 the products are 2, 56, 0, 0,
    // 4, 0, 3, 20, 0, 2, 14 and 27, which add up to 128.
    for (int i = 0; i < 12; ++i) sum += (first12.at(i).unicode() - u'0') * (key.at(i).unicode() - u'0');
    return sum;
}

QString withControlDigit(const QString& first12) {
    const int remainder = weightedSum(first12) % 11;
    // For 180010140123 the sum 128 leaves 7, giving 1800101401237. A remainder of 10 would append
    // two characters, so it becomes 1; remainders 1 and 10 therefore share the same last digit.
    return first12 + QString::number(remainder == 10 ? 1 : remainder);
}

// The digit must be 0 to 9, or the result grows past thirteen characters and would be refused for
// its length instead of its control digit.
QString withLastDigit(const QString& code, int digit) { return code.left(12) + QString::number(digit); }

}  // namespace

// GoogleTest finds PrintTo by argument-dependent lookup, so an overload has to sit in the
// namespace of the type it prints. These macros open Qt's own namespace when Qt is built with one.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QDate& d, std::ostream* os) { *os << d.toString(Qt::ISODate).toStdString(); }
QT_END_NAMESPACE

namespace zarnic {
inline void PrintTo(const EditState& s, std::ostream* os) {
    *os << '"' << s.text.toStdString() << "\" at " << s.start << " selecting " << s.length;
}
}  // namespace zarnic

// --- validity ---------------------------------------------------------------------------------

TEST(CnpValidityTest, AManBornOnNewYear1980IsValidOnlyWithItsControlDigit) {
    for (const char* countyAndSequence : {"40123", "12999", "52000"}) {
        // Seven characters for sex and birth date plus five from the list make the twelve that
        // withControlDigit needs.
        const QString code = withControlDigit(QStringLiteral("1800101") + QLatin1String(countyAndSequence));
        EXPECT_TRUE(isCnpValid(code, false)) << code.toStdString();
        for (int digit = 0; digit <= 9; ++digit) {
            // The correct digit passed just above, so it is skipped here and the other nine must
            // fail.
            if (withLastDigit(code, digit) == code) continue;
            EXPECT_FALSE(isCnpValid(withLastDigit(code, digit), false)) << withLastDigit(code, digit).toStdString();
        }
    }
}

TEST(CnpValidityTest, RemainderTenWantsOneAsTheLastDigit) {
    int found = 0;
    // Sequence 001 is one hit: 295031512001 has the weighted sum 175, and 175 % 11 is 10, so the
    // code must end in 1.
    for (int sequence = 0; sequence < 1000; ++sequence) {
        // a woman born on 15 March 1995 in county 12
        const QString first12 = QStringLiteral("295031512%1").arg(sequence, 3, 10, QChar(u'0'));
        if (weightedSum(first12) % 11 != 10) continue;
        ++found;
        EXPECT_TRUE(isCnpValid(first12 + u'1', false)) << first12.toStdString();
        // Zero is what keeping just the units digit of 10 would give, so it is tested as a wrong
        // answer.
        EXPECT_FALSE(isCnpValid(first12 + u'0', false)) << first12.toStdString();
    }
    // Without this check the test would pass even if no sequence left remainder 10 and the loop
    // body had tested nothing.
    EXPECT_GT(found, 0);
}

struct ValidityCase {
    const char* name;
    const char* first12;  // completed with its correct control digit
    bool valid;

    // Shows the row's name in failure messages; otherwise GoogleTest would fall back to dumping
    // the bytes of the struct.
    friend void PrintTo(const ValidityCase& c, std::ostream* os) { *os << c.name; }
};

class CnpValidityTableTest : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(CnpValidityTableTest, DependsOnTheFirstDigitAndTheBirthDate) {
    const ValidityCase& c = GetParam();
    // The control digit is right in all rows, so a refusal can come only from the first digit or
    // the date.
    EXPECT_EQ(isCnpValid(withControlDigit(QString::fromLatin1(c.first12)), false), c.valid);
}

// First digits 1 and 2 put the year in the 1900s, 5 and 6 in the 2000s, while 0, 3 and 4 are
// refused. The leap day rows depend on that century: 500022940123 means 29 February 2000, which
// exists, but 100022940123 means 1900, which was not a leap year. The lambda turns row names into
// test names, so a new name must be unique and hold just letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Codes, CnpValidityTableTest,
    ::testing::Values(ValidityCase{"WomanBornIn1900s", "280010140123", true},
                      ValidityCase{"BoyBornIn2000s", "515071240123", true},
                      ValidityCase{"GirlBornIn2000s", "615071240123", true},
                      ValidityCase{"ResidentSeven", "780010140123", true},
                      ValidityCase{"ResidentEight", "880010140123", true},
                      ValidityCase{"ForeignerNine", "980010140123", true},
                      ValidityCase{"FirstDigitZero", "080010140123", false},
                      ValidityCase{"FirstDigitThree", "380010140123", false},
                      ValidityCase{"FirstDigitFour", "480010140123", false},
                      ValidityCase{"TwentyNinthFebruary2001", "501022940123", false},
                      ValidityCase{"TwentyNinthFebruary2000", "500022940123", true},
                      ValidityCase{"TwentyNinthFebruary1900", "100022940123", false},
                      ValidityCase{"ThirtiethFebruary", "180023040123", false},
                      ValidityCase{"MonthThirteen", "180130140123", false},
                      ValidityCase{"DayZero", "180010040123", false}),
    [](const ::testing::TestParamInfo<ValidityCase>& info) { return std::string(info.param.name); });

TEST(CnpValidityTest, WantsExactlyThirteenDigits) {
    const QString code = withControlDigit(QStringLiteral("180010140123"));
    EXPECT_FALSE(isCnpValid(code.left(12), false));
    EXPECT_FALSE(isCnpValid(code + u'0', false));
    // The copy matters because replace() changes the string in place, and the next check needs the
    // code intact.
    EXPECT_FALSE(isCnpValid(QString(code).replace(9, 1, u'x'), false));  // a code read from a table
    EXPECT_FALSE(isCnpValid(QString(code).replace(12, 1, u' '), false));
}

// The flag excuses an empty code and nothing else: a single digit is still refused with it set.
TEST(CnpValidityTest, AnEmptyCodeIsValidOnlyWhenAccepted) {
    EXPECT_TRUE(isCnpValid(QString(), true));
    EXPECT_FALSE(isCnpValid(QString(), false));
    EXPECT_FALSE(isCnpValid(QStringLiteral("1"), true));
}

// --- birth date and sex -------------------------------------------------------------------------

struct BirthDateCase {
    const char* name;
    const char* code;
    // Two kinds of failure are told apart: a null date when there are fewer than seven characters
    // or a letter among them, and 1 January 1900 when seven digits name a day that does not exist.
    QDate expected;

    friend void PrintTo(const BirthDateCase& c, std::ostream* os) { *os << c.name; }
};

class CnpBirthDateTest : public ::testing::TestWithParam<BirthDateCase> {};

TEST_P(CnpBirthDateTest, ReadsCharactersTwoToSeven) {
    EXPECT_EQ(cnpBirthDate(QString::fromLatin1(GetParam().code)), GetParam().expected);
}

// The date is read without judging the whole code: seven characters suffice, and a first digit of
// 3, which validity refuses, still yields a year in the 1900s. For 6150712 the 6 selects the 2000s
// and 15, 07, 12 give 12 July 2015.
INSTANTIATE_TEST_SUITE_P(
    Codes, CnpBirthDateTest,
    ::testing::Values(BirthDateCase{"GirlOf2015", "6150712401234", QDate(2015, 7, 12)},
                      BirthDateCase{"SevenCharactersAreEnough", "6150712", QDate(2015, 7, 12)},
                      BirthDateCase{"BoyOf2000s", "5050101", QDate(2005, 1, 1)},
                      BirthDateCase{"ManOf1900s", "1800101", QDate(1980, 1, 1)},
                      BirthDateCase{"ThreeCountsAs1900s", "3800101", QDate(1980, 1, 1)},
                      BirthDateCase{"NineCountsAs1900s", "9991231", QDate(1999, 12, 31)},
                      BirthDateCase{"SixCharacters", "180010", QDate()},
                      BirthDateCase{"Empty", "", QDate()},
                      BirthDateCase{"LetterInTheDate", "18a0101", QDate()},
                      BirthDateCase{"NoSuchDay", "1800230", QDate(1900, 1, 1)},
                      BirthDateCase{"NoSuchMonth", "1801301", QDate(1900, 1, 1)},
                      BirthDateCase{"NoSuchLeapDay", "5010229", QDate(1900, 1, 1)}),
    [](const ::testing::TestParamInfo<BirthDateCase>& info) { return std::string(info.param.name); });

// Odd and even do not decide it, since 3 counts as feminine. An empty code falls to the masculine
// answer.
TEST(CnpSexTest, FollowsTheFirstDigit) {
    for (const char* code : {"", "1800101", "5150712", "7", "9"})
        EXPECT_EQ(cnpSex(QString::fromLatin1(code)), QStringLiteral("masculin")) << code;
    for (const char* code : {"2800101", "6150712", "8", "3", "4"})
        EXPECT_EQ(cnpSex(QString::fromLatin1(code)), QStringLiteral("feminin")) << code;
}

// --- numeric mask and value ---------------------------------------------------------------------

struct MaskCase {
    // Most digits allowed before the point, not counting a minus sign; 0 sets no limit.
    int maskInt;
    // Most digits allowed after the point. Zero forbids a point when maskInt is positive, but with
    // both masks at 0 decimals are unlimited.
    int maskZec;
    const char* candidate;
    bool fits;

    friend void PrintTo(const MaskCase& c, std::ostream* os) {
        *os << '"' << c.candidate << "\" with " << c.maskInt << "." << c.maskZec;
    }
};

class NumericMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(NumericMaskTest, LimitsIntegerAndDecimalDigits) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(fitsNumericMask(QString::fromLatin1(c.candidate), c.maskInt, c.maskZec), c.fits)
        << c.candidate << " with " << c.maskInt << "." << c.maskZec;
}

// Unfinished texts such as an empty one, a lone minus or "133." must fit, because they occur while
// a number is being typed. A double zero is refused even with no mask, yet "05" fits. These rows
// have no name function, so GoogleTest numbers them.
INSTANTIATE_TEST_SUITE_P(Candidates, NumericMaskTest,
                         ::testing::Values(MaskCase{2, 0, "12", true}, MaskCase{2, 0, "123", false},
                                           MaskCase{2, 0, "1.5", false}, MaskCase{3, 2, "133.50", true},
                                           MaskCase{3, 2, "133.505", false}, MaskCase{3, 2, "1334", false},
                                           MaskCase{3, 2, "1334.5", false}, MaskCase{3, 2, "133.", true},
                                           MaskCase{3, 2, ".50", true}, MaskCase{2, 0, "-12", true},
                                           MaskCase{2, 0, "-123", false}, MaskCase{2, 0, "", true},
                                           MaskCase{2, 0, "-", true}, MaskCase{2, 0, "05", true},
                                           MaskCase{3, 2, "00", false}, MaskCase{3, 2, "-00", false},
                                           MaskCase{0, 0, "00", false}, MaskCase{0, 0, "123456789.123", true},
                                           MaskCase{0, 2, "12345.67", true}, MaskCase{0, 2, "1.234", false}));

TEST(NumericValueTest, ReadsTheTextAsADecimalNumber) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"", 0}, {"0", 0}, {"7", 7}, {"133.50", 133.5}, {".5", 0.5}, {"-.5", -0.5}, {"-12", -12},
                 {"5.", 5}, {"-", 0}, {"1.2.3", 0}, {"12a", 0}, {"1,5", 0}, {"inf", 0}, {"nan", 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(numericValue(QString::fromLatin1(c.text)), c.value) << c.text;
}

// --- keys in the code field ---------------------------------------------------------------------

struct CnpKeyCase {
    const char* name;
    EditState before;
    QChar key;
    // When the third value is left out, as in {"1801", 4}, nothing is selected after the key.
    EditState after;

    friend void PrintTo(const CnpKeyCase& c, std::ostream* os) { *os << c.name; }
};

class CnpKeystrokeTest : public ::testing::TestWithParam<CnpKeyCase> {};

TEST_P(CnpKeystrokeTest, ChangesTheCodeAsTheKeyRulesSay) {
    const CnpKeyCase& c = GetParam();
    EXPECT_EQ(cnpKeystroke(c.before, c.key), c.after);
}

// The selection is removed before the digit is judged. A full code thus accepts a digit over one
// selected character, and "12-3" with the 2 selected becomes "1-3" although the 5 is then refused
// before the minus. A letter or a point is turned away earlier and leaves the selection alone.
INSTANTIATE_TEST_SUITE_P(
    Keys, CnpKeystrokeTest,
    ::testing::Values(
        CnpKeyCase{"DigitAtTheEnd", {"180", 3, 0}, u'1', {"1801", 4}},
        CnpKeyCase{"DigitInTheMiddle", {"1801", 2, 0}, u'9', {"18901", 3}},
        CnpKeyCase{"DigitReplacesTheSelection", {"18012", 1, 2}, u'5', {"1512", 2}},
        CnpKeyCase{"LoneZeroMakesRoom", {"0", 1, 0}, u'5', {"5", 1}},
        CnpKeyCase{"LoneZeroBeforeTheCaret", {"0", 0, 0}, u'5', {"5", 1}},
        CnpKeyCase{"FullCodeTakesNoMore", {"1800101401234", 13, 0}, u'5', {"1800101401234", 13, 0}},
        CnpKeyCase{"FullCodeTakesAReplacement", {"1800101401234", 0, 1}, u'2', {"2800101401234", 1}},
        CnpKeyCase{"NothingGoesBeforeAMinus", {"12-3", 2, 0}, u'5', {"12-3", 2, 0}},
        CnpKeyCase{"SelectionGoesEvenBeforeAMinus", {"12-3", 1, 1}, u'5', {"1-3", 1}},
        CnpKeyCase{"LetterChangesNothing", {"12", 0, 2}, u'a', {"12", 0, 2}},
        CnpKeyCase{"PointChangesNothing", {"12", 2, 0}, u'.', {"12", 2, 0}},
        CnpKeyCase{"BackspaceDeletesBeforeTheCaret", {"123", 2, 0}, kBackspaceKey, {"13", 1}},
        CnpKeyCase{"BackspaceAtTheStart", {"123", 0, 0}, kBackspaceKey, {"123", 0, 0}},
        CnpKeyCase{"BackspaceDeletesTheSelection", {"12345", 1, 3}, kBackspaceKey, {"15", 1}},
        CnpKeyCase{"DeleteDeletesAfterTheCaret", {"123", 1, 0}, kDeleteKey, {"13", 1}},
        CnpKeyCase{"DeleteAtTheEnd", {"123", 3, 0}, kDeleteKey, {"123", 3, 0}},
        CnpKeyCase{"DeleteDeletesTheSelection", {"12345", 1, 3}, kDeleteKey, {"15", 1}}),
    [](const ::testing::TestParamInfo<CnpKeyCase>& info) { return std::string(info.param.name); });

// --- characters in the numeric field ------------------------------------------------------------

struct NumericKeyCase {
    const char* name;
    EditState before;
    QChar key;
    int maskInt;
    int maskZec;
    EditState after;  // {} when the key must leave the field as it was
    // Not the same as a refusal: Delete is ignored silently, while Backspace on the last digit
    // changes the text to "0" and still beeps.
    bool beep;

    friend void PrintTo(const NumericKeyCase& c, std::ostream* os) { *os << c.name; }
};

class NumericKeystrokeTest : public ::testing::TestWithParam<NumericKeyCase> {};

TEST_P(NumericKeystrokeTest, KeepsTheTextANumberWithinItsMask) {
    const NumericKeyCase& c = GetParam();
    // The final 10 is the length limit, reached by the row that adds an eleventh digit to
    // "1234567890" with no mask set.
    const NumericKeyResult result = numericKeystroke(c.before, c.key, c.maskInt, c.maskZec, 10);
    // A default EditState has a null text, while one built from "" is empty but not null, so a row
    // could still expect an emptied field.
    EXPECT_EQ(result.after, c.after.text.isNull() ? c.before : c.after);
    EXPECT_EQ(result.beep, c.beep);
}

// A key is judged by the text it would leave. Backspace over the point of "12.5" would leave
// "125", too long for two integer digits, and a point typed before "123" would leave three
// decimals where two are allowed. Typing is stricter than the mask check: "05" and "-12" fit mask
// 2.0, but a leading zero or a minus cannot be typed there.
INSTANTIATE_TEST_SUITE_P(
    Keys, NumericKeystrokeTest,
    ::testing::Values(
        NumericKeyCase{"LetterRefused", {"12", 2, 0}, u'a', 0, 0, {}, true},
        NumericKeyCase{"SpaceRefused", {"12", 2, 0}, u' ', 0, 0, {}, true},
        NumericKeyCase{"RefusedLetterKeepsTheSelection", {"12", 0, 2}, u'a', 2, 0, {}, true},
        NumericKeyCase{"DeleteIgnoredSilently", {"12", 0, 0}, kDeleteKey, 2, 0, {}, false},
        NumericKeyCase{"DigitTyped", {"1", 1, 0}, u'2', 2, 0, {"12", 2}, false},
        NumericKeyCase{"ThirdDigitOverMaskTwo", {"12", 2, 0}, u'3', 2, 0, {}, true},
        NumericKeyCase{"SecondDecimal", {"133.5", 5, 0}, u'0', 3, 2, {"133.50", 6}, false},
        NumericKeyCase{"ThirdDecimal", {"133.50", 6, 0}, u'5', 3, 2, {}, true},
        NumericKeyCase{"DigitReplacesTheSelection", {"45", 0, 2}, u'7', 2, 0, {"7", 1}, false},
        NumericKeyCase{"PointWithoutDecimals", {"12", 2, 0}, u'.', 3, 0, {}, true},
        NumericKeyCase{"SecondPoint", {"1.5", 3, 0}, u'.', 3, 2, {}, true},
        NumericKeyCase{"PointReplacesTheSelectedPoint", {"1.5", 1, 1}, u'.', 3, 2, {"1.5", 2}, false},
        NumericKeyCase{"PointLeavingTooManyDecimals", {"123", 0, 0}, u'.', 3, 2, {}, true},
        NumericKeyCase{"PointAfterTheZero", {"0", 1, 0}, u'.', 3, 2, {"0.", 2}, false},
        NumericKeyCase{"MinusWithIntegerMask", {"12", 0, 0}, u'-', 2, 0, {}, true},
        NumericKeyCase{"RefusedMinusKeepsTheSelection", {"45", 0, 2}, u'-', 2, 0, {}, true},
        NumericKeyCase{"MinusAtTheStart", {"12", 0, 0}, u'-', 0, 0, {"-12", 1}, false},
        NumericKeyCase{"SecondMinus", {"-12", 3, 0}, u'-', 0, 0, {}, true},
        NumericKeyCase{"MinusInsideTheNumber", {"12", 1, 0}, u'-', 0, 0, {}, true},
        NumericKeyCase{"MinusAfterALeadingZero", {"0.5", 1, 0}, u'-', 0, 2, {"-", 1}, false},
        NumericKeyCase{"DigitReplacesTheZero", {"0", 1, 0}, u'7', 2, 0, {"7", 1}, false},
        NumericKeyCase{"DigitBeforeTheZero", {"0", 0, 0}, u'7', 2, 0, {"7", 1}, false},
        NumericKeyCase{"MinusReplacesTheZero", {"0", 0, 0}, u'-', 0, 0, {"-", 1}, false},
        NumericKeyCase{"DigitBeforeTheMinus", {"-5", 0, 0}, u'3', 0, 0, {}, true},
        NumericKeyCase{"LeadingZero", {"5", 0, 0}, u'0', 2, 0, {}, true},
        NumericKeyCase{"LeadingZeroAfterTheMinus", {"-5", 1, 0}, u'0', 0, 0, {}, true},
        NumericKeyCase{"ZeroInsideTheNumber", {"15", 1, 0}, u'0', 3, 0, {"105", 2}, false},
        NumericKeyCase{"ZeroBeforeThePoint", {".5", 0, 0}, u'0', 1, 1, {"0.5", 1}, false},
        NumericKeyCase{"DoubleZero", {"0.5", 0, 0}, u'0', 2, 2, {}, true},
        NumericKeyCase{"DigitOverTheLengthLimit", {"1234567890", 10, 0}, u'1', 0, 0, {}, true},
        NumericKeyCase{"BackspaceDeletesBeforeTheCaret", {"12", 2, 0}, kBackspaceKey, 2, 0, {"1", 1}, false},
        NumericKeyCase{"BackspaceOfTheLastDigit", {"7", 1, 0}, kBackspaceKey, 2, 0, {"0", 1}, true},
        NumericKeyCase{"BackspaceOfTheZero", {"0", 1, 0}, kBackspaceKey, 2, 0, {}, true},
        NumericKeyCase{"BackspaceOfTheWholeSelection", {"133.5", 0, 5}, kBackspaceKey, 3, 2, {"0", 1}, true},
        NumericKeyCase{"BackspaceOfPartOfTheText", {"133.5", 1, 2}, kBackspaceKey, 3, 2, {"1.5", 1}, false},
        NumericKeyCase{"BackspaceAtTheStart", {"12", 0, 0}, kBackspaceKey, 2, 0, {}, false},
        NumericKeyCase{"BackspaceAtTheStartBeforeAMinus", {"-5", 0, 0}, kBackspaceKey, 0, 0, {}, true},
        NumericKeyCase{"BackspaceJoiningTooManyDigits", {"12.5", 3, 0}, kBackspaceKey, 2, 1, {}, true},
        NumericKeyCase{"BackspaceOfASelectedPoint", {"12.5", 2, 1}, kBackspaceKey, 2, 1, {}, true},
        NumericKeyCase{"BackspaceLeavingDoubleZero", {"100", 1, 0}, kBackspaceKey, 3, 0, {}, true}),
    [](const ::testing::TestParamInfo<NumericKeyCase>& info) { return std::string(info.param.name); });
