/*
 * Pins how text moves between UTF-8 and the one-byte pages that a dBASE driver id selects. The
 * parameterized cases check encoding alone, where a character may turn into a near one or into a
 * question mark. The two plain tests then check that decoding a byte and encoding the result gives
 * that byte back, and that encoding obeys a character limit.
 */
#include <gtest/gtest.h>

#include "storage/CodePage.h"

using zarnic::storage::CodePage;

namespace {

struct EncodeCase {
    const char* name;
    std::uint8_t driverId;
    const char* utf8;
    const char* expected;  // bytes in the page
};

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

}  // namespace

TEST_P(EncodeTest, WritesTheNearestCharacterThePageHas) {
    const EncodeCase& c = GetParam();
    // Both strings of a case end at their first zero byte, so a case cannot cover a NUL inside the
    // text.
    EXPECT_EQ(CodePage::forDriverId(c.driverId).encode(c.utf8), std::string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, EncodeTest,
    ::testing::Values(EncodeCase{"Ascii", 0xC8, "POPESCU ION", "POPESCU ION"},
                      EncodeCase{"CapitalSCommaBelow", 0xC8, "\xC8\x98tefan", "\xAAtefan"},                 // Ș -> Ş (0xAA)
                      EncodeCase{"SmallSAndTCommaBelow", 0xC8, "\xC8\x99i \xC8\x9B", "\xBAi \xFE"},           // ș ț -> ş ţ
                      EncodeCase{"RomanianVowels", 0xC8, "\xC4\x83\xC3\xA2\xC3\xAE", "\xE3\xE2\xEE"},  // ă â î as themselves
                      EncodeCase{"Cp1252DropsAccents", 0x03, "\xC4\x83\xC8\x99", "as"},                     // Windows-1252 lacks ă and ş
                      EncodeCase{"Cp1252KeepsACircumflex", 0x03, "\xC3\xA2", "\xE2"},                            // but has â
                      EncodeCase{"NoNearLetter", 0xC8, "\xE4\xB8\xAD", "?"},                           // no letter near a CJK sign
                      EncodeCase{"MalformedUtf8", 0xC8, "\xFF\xFE", "??"},                              // malformed UTF-8 is not dropped
                      EncodeCase{"UnknownPageIs1250", 0x00, "\xC8\x9B", "\xFE"}),
    [](const ::testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });                          // unknown id: Windows-1250

TEST(CodePageTest, DecodesEveryByteOfThePageAndEncodesItBack) {
    for (const std::uint8_t id : {0xC8, 0x03, 0x64, 0x02, 0x01}) {
        const CodePage& page = CodePage::forDriverId(id);
        for (int b = 0x20; b < 0x100; ++b) {
            if (b == 0x7F) continue;
            const std::string original(1, static_cast<char>(b));
            const std::string utf8 = page.decode(original);
            if (utf8 == "\xEF\xBF\xBD") continue;  // a byte the page leaves unassigned
            // The byte is printed in decimal, so a failure at 0xAA reads "byte 170".
            EXPECT_EQ(page.encode(utf8), original) << page.name() << " byte " << b;
        }
    }
}

TEST(CodePageTest, EncodeStopsAtTheCharacterLimit) {
    // The limit counts characters, not UTF-8 bytes: four two-byte letters are eight bytes of
    // input, and a limit of 3 yields three page bytes.
    EXPECT_EQ(CodePage::windows1250().encode("\xC8\x99\xC8\x99\xC8\x99\xC8\x99", 3), "\xBA\xBA\xBA");
    EXPECT_EQ(CodePage::windows1250().encode("ABCDEF", 0), "");
}
