/*
 * Pins down the text rules with tables of input and expected result. Each test loops over its own
 * table and prints the failing input, so a new rule usually needs just one more row. The functions
 * are pure and share no state, so the tests can run in any order. The check functions answer only
 * yes or no, which is why many refused rows break a single rule.
 */
#include <gtest/gtest.h>

#include "core/services/TextRules.h"

using namespace zarnic;

namespace {

struct TextCase {
    const char* in;
    const char* out;
};

// The results follow from the order of the steps. The ends are trimmed first, then each double
// quote turns into a space, and runs of spaces shrink to one at the end. A quote at an end
// therefore leaves a space that is not trimmed: "abc" in quotes gives " abc ". Trimming takes tabs
// and line ends as well, but inside the text a tab stays.
TEST(TextRulesTest, CleanText) {
    const TextCase cases[] = {
        {"  ana   maria  ", "ana maria"},
        {"ION POP", "ION POP"},
        {"", ""},
        {"   ", ""},
        {"abc \"", "abc "},  // the quote at the very end leaves one trailing space
        {"\"abc\"", " abc "},
        {"a\"\"b", "a b"},
        {"a  \"  b", "a b"},
        {"a\tb", "a\tb"},  // only spaces are runs
        {"\t x  y \n", "x y"},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Windows-1250 has only the cedilla forms of these letters, so the comma-below forms could not be
// written in it. Other letters, such as Ă and Â, pass unchanged.
TEST(TextRulesTest, StoredText) {
    const TextCase cases[] = {
        {"ȚÂR", "ŢÂR"},                    // the comma-below letters become the stored cedilla ones
        {"ȘTEFĂNESCU", "ŞTEFĂNESCU"},
        {"șoțî", "şoţî"},
        {"ŞTEFAN", "ŞTEFAN"},              // already as stored
        {"ION-POP", "ION-POP"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(StoredText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// AND goes only where a closing bracket directly meets an opening one. "(A) (B)" with a blank
// between them stays as it is, so the parts must be put together without blanks.
TEST(TextRulesTest, JoinFilters) {
    const TextCase cases[] = {
        {"(A)(B)", "(A) AND (B)"},
        {"(A)", "(A)"},
        {"(A)(B)(C)", "(A) AND (B) AND (C)"},
        {"  (STATUT='ACORDARE')(ANSCOLAR=2015)  ", "(STATUT='ACORDARE') AND (ANSCOLAR=2015)"},
        {"(A) (B)", "(A) (B)"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(JoinFilters(c.in), QString(c.out)) << c.in;
}

// The search runs from left to right and goes on after each replacement, so "aa" in "aaa" matches
// once and leaves "ba". An empty search text changes nothing, and case matters.
TEST(TextRulesTest, ReplaceAll) {
    const struct {
        const char* text;
        const char* searched;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"abcabc", "b", "x", "axcaxc"},
        {"aaa", "a", "aa", "aaaaaa"},  // the replacement is not searched again
        {"aaaa", "aa", "b", "bb"},
        {"aaa", "aa", "b", "ba"},
        {"abc", "", "x", "abc"},
        {"ABC", "b", "x", "ABC"},
        {"[NUMES] si [NUMES]", "[NUMES]", "POP", "POP si POP"},
        {"[NUMES]", "[NUMES]", "", ""},
        {"", "a", "b", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.searched, c.replacement), QString(c.result)) << c.text << " / " << c.searched;
}

// The last digit is a control digit. The digits before it are multiplied by the weights 7, 5, 3,
// 2, 1, 7, 5, 3, 2, aligned at the right, and the sum times 10 is taken modulo 11. For 12345674
// the sum is 95, and 950 modulo 11 is 4. For 230 it is 12, and 120 modulo 11 is 10, which counts
// as 0.
TEST(TextRulesTest, CheckFiscalCode) {
    const std::pair<const char*, bool> cases[] = {
        {"12345674", true},
        {"RO12345674", true},
        {"ro 1234 5674", true},
        {" RO 12345674 ", true},
        {"CUI 124", true},
        {"124", true},
        {"1234567897", true},
        {"230", true},  // control 10 counts as 0
        {"12345675", false},
        {"231", false},
        {"123", false},
        {"12", false},
        {"RO12", false},
        {"RO", false},
        {"", false},
        {"12345678901", false},
        {"123456A74", false},
        {"12345674X", false},
    };
    for (const auto& [code, valid] : cases) EXPECT_EQ(CheckFiscalCode(code), valid) << code;
}

// Spaces, brackets and dots are ignored. What remains must be ten digits that start with 01, 02,
// 03 or 07, so the international form with +40 is refused.
TEST(TextRulesTest, CheckPhone) {
    const std::pair<const char*, bool> cases[] = {
        {"0712 345 678", true}, {"0712345678", true},     {"0312345678", true},    {"0212345678", true},
        {"0112345678", true},   {"(0264) 123.456", true}, {"0812345678", false},   {"0012345678", false},
        {"071234567", false},   {"07123456789", false},   {"+40712345678", false}, {"", false},
    };
    for (const auto& [phone, valid] : cases) EXPECT_EQ(CheckPhone(phone), valid) << phone;
}

TEST(TextRulesTest, CheckEmail) {
    const std::pair<const char*, bool> cases[] = {
        {"abc@abcde.com", true},         {"a.b_c-d@abc-d.ro", true},   {"abc@ab.co", true}, {"ABC@EXEMPLU.RO", true},
        {"ana@mail.primaria.ro", true},  {"ion@x.info", true},         {"ion@primaria-1.sector2.ro", true},
        {"abc@abcde.museum", true},                                    // a last label longer than three letters
        {"ab@abcde.com", false},                                       // two characters before the at sign
        {"@abcde.com", false},           {"abc@abcde.c", false},       // a last label of one letter
        {"abc@a.co", false},                                           // a domain of four characters
        {"abc@abcdef", false},                                         // no dot
        {"abc@ab@cd.com", false},                                      // a second at sign
        {"abc@abcde.ro1", false},        {"abc@abcde.r-o", false},     // a last label not of letters alone
        {"abc@abc..ro", false},          {"abc@.abcd.ro", false},      {"abc@abcd.ro.", false},  // empty labels
        {"abc@-abcd.ro", false},         {"abc@abcd-.ro", false},      // a hyphen at a label's edge
        {"abc@ab_cd.ro", false},                                       // "_" is no domain character
        {"abc def@abcde.com", false},    {"abc+x@abcde.com", false},   {"abc", false},      {"", false},
    };
    for (const auto& [address, valid] : cases) EXPECT_EQ(CheckEmail(address), valid) << address;
    // Both addresses have valid lengths and fail only because of ă, so the letter test must be
    // limited to plain ASCII. A test for Unicode letters would accept them.
    EXPECT_FALSE(CheckEmail(QString::fromUtf8("ăbc@abcde.com")));
    EXPECT_FALSE(CheckEmail(QString::fromUtf8("abc@ăbcde.com")));
}

// Months count from 1, so 0 and 13 lie just outside the list and give empty text instead of an
// index error. The year is padded to four digits, and an invalid date gives empty text.
TEST(TextRulesTest, MonthNamesAndFormatMonth) {
    ASSERT_EQ(monthNames().size(), 12);
    EXPECT_EQ(monthName(1), "Ianuarie");
    EXPECT_EQ(monthName(2), "Februarie");
    EXPECT_EQ(monthName(5), "Mai");
    EXPECT_EQ(monthName(12), "Decembrie");
    EXPECT_EQ(monthName(0), "");
    EXPECT_EQ(monthName(13), "");
    EXPECT_EQ(FormatMonth(QDate(2015, 9, 1)), "Septembrie.2015");
    EXPECT_EQ(FormatMonth(QDate(2026, 1, 31)), "Ianuarie.2026");
    EXPECT_EQ(FormatMonth(QDate(999, 12, 1)), "Decembrie.0999");
    EXPECT_EQ(FormatMonth(QDate()), "");
}

}  // namespace
