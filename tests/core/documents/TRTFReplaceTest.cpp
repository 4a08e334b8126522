/*
 * Runs small RTF templates through TRTFReplace and compares the documents it writes byte for byte
 * with the expected RTF. Most tests are tables of cases: the fixture wraps a body in a fixed
 * header and closing brace, or takes a whole model, then writes it to disk, fills it and reads the
 * result back. The filler's calls go in a fixed order: BeginDocument, the pairs, ProcessBody,
 * FinishDocument. The remaining tests drive the filler directly, to look at the header and the end
 * of a model, at templates that are refused, and at the choice of a destination file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/documents/TRTFReplace.h"

using namespace zarnic;

namespace {

// A template folder with one template, filled through the four calls a print makes.
class TRTFReplaceTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each has an empty folder, removed afterwards.
    // The cases of one table share it and overwrite the same model and document.
    QTemporaryDir folder;

    QString path(const QString& name) const { return folder.filePath(name); }

    // Replaces whatever the file held, and closes it on return, so the filler reads complete
    // bytes. A failed ASSERT leaves only this helper; the calling test goes on.
    static void write(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Read as text, so that a difference shows as text.
    static std::string read(const QString& file) {
        // A file that is missing and one that is empty both read as an empty string.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    // The body lines of a template between a fixed header and the closing brace.
    std::string fill(const QByteArray& body, const std::vector<std::pair<QString, QString>>& pairs) {
        // The newline puts the closing brace on a line of its own, after the last line of the
        // body.
        return fillTemplate(kHeader + body + "\n}\n", pairs);
    }
    std::string fillTemplate(const QByteArray& model, const std::vector<std::pair<QString, QString>>& pairs) {
        write(path("model.rtf"), model);
        TRTFReplace filler;
        filler.RTFSursa = path("model.rtf");
        filler.RTFDest = path("document.rtf");
        EXPECT_TRUE(filler.BeginDocument());
        // The order of the pairs matters: values given under one name are used up in the order
        // they were added.
        for (const auto& [name, value] : pairs) filler.AddPair(name, value);
        EXPECT_TRUE(filler.ProcessBody());
        EXPECT_TRUE(filler.FinishDocument());
        return read(path("document.rtf"));
    }

    // Only declared here: a QByteArray cannot be initialised inside the class as a plain static
    // const member, so the definition follows the class.
    static const QByteArray kHeader;
};

// The font table is closed but the document's own group is left open; fill() adds the brace that
// closes it. The trailing newline makes the body start on a new line.
const QByteArray TRTFReplaceTest::kHeader = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\n";

TEST_F(TRTFReplaceTest, RepeatedPlaceholderRepeatsItsLine) {
    // Each place takes the next value, and the line is repeated until the values run out. A place
    // left over in the last copy gets the last value again: two places and three children give
    // "ANA, ION" and then "DAN, DAN".
    const std::vector<std::pair<QString, QString>> children = {
        {"[COPIL]", "ANA"}, {"[COPIL]", "ION"}, {"[COPIL]", "DAN"}};
    struct Case {
        const char* name;
        QByteArray body;
        std::vector<std::pair<QString, QString>> pairs;
        QByteArray expected;
    };
    // A name with no value stays as written instead of being blanked. Lines without the list
    // placeholder appear once, before or after all the copies.
    const Case cases[] = {
        {"one place, three children", "\\pard [COPIL]\\par", children,
         "\\pard ANA\\par\n\\pard ION\\par\n\\pard DAN\\par\n"},
        {"two places, three children", "\\pard [COPIL], [COPIL]\\par", children,
         "\\pard ANA, ION\\par\n\\pard DAN, DAN\\par\n"},
        {"no child supplied", "\\pard [COPIL]\\par", {{"[NUMES]", "POPA"}}, "\\pard [COPIL]\\par\n"},
        {"lines around a list", "\\pard [NUMES]\\par\n\\pard [COPIL]\\par\n\\pard sf\\par",
         {{"[NUMES]", "POPA"}, {"[COPIL]", "ANA"}, {"[COPIL]", "ION"}},
         "\\pard POPA\\par\n\\pard ANA\\par\n\\pard ION\\par\n\\pard sf\\par\n"},
        {"an ordinary placeholder fills every place", "\\pard [NUMES] [NUMES]\\par", {{"[NUMES]", "POPA"}},
         "\\pard POPA POPA\\par\n"},
        {"empty lines are dropped", "\\pard a\\par\n\n\\pard b\\par", {}, "\\pard a\\par\n\\pard b\\par\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each expected text already ends in a newline, so only the brace line is added.
        EXPECT_EQ(fill(c.body, c.pairs), (kHeader + c.expected + "}\n").toStdString());
    }
}

// Word processors part a placeholder's letters with formatting. It is still found: its value
// takes the place of its first letter, in that letter's formatting, and the formatting
// between its letters stays where it was, so every group still closes.
TEST_F(TRTFReplaceTest, PlaceholderPartedByFormattingIsFound) {
    // In the first case "[NU" is bold and "MES]" italic: the value goes where "[" stood, in bold,
    // and the italic group stays behind empty as "{\\i }". Removing that group together with the
    // letters would risk dropping a brace that another part of the document needs.
    struct Case {
        const char* name;
        QByteArray body;
        QByteArray expected;
    };
    // The row "right after a control word" expects a space that the template lacks: "\\b" directly
    // followed by "POPA" would read as one control word. In "a name begun and left before it",
    // "[NU" stays as text and the match starts at the second bracket. "[Nu" with "MES]" is not all
    // capitals, so the value keeps its own case.
    const Case cases[] = {
        {"parted by groups", "\\pard {\\b [NU}{\\i MES]} x\\par", "\\pard {\\b POPA}{\\i } x\\par"},
        {"parted by a control word", "\\pard [NU\\insrsid123 MES]\\par", "\\pard POPA\\insrsid123 \\par"},
        {"parted by revision marks",
         "\\pard {\\rtlch\\fcs1 \\insrsid1 [NU}{\\rtlch\\fcs1 \\revised\\insrsid2 MES]}\\par",
         "\\pard {\\rtlch\\fcs1 \\insrsid1 POPA}{\\rtlch\\fcs1 \\revised\\insrsid2 }\\par"},
        {"parted by a bookmark", "\\pard [NU{\\*\\bkmkstart nume}MES]{\\*\\bkmkend nume}\\par",
         "\\pard POPA{\\*\\bkmkstart nume}{\\*\\bkmkend nume}\\par"},
        {"parted over two lines", "\\pard {\\b [NU}{\\loch\nMES]}\\par", "\\pard {\\b POPA}{\\loch\n}\\par"},
        {"the letters as written decide the capitals", "\\pard {\\b [Nu}{\\i MES]}\\par",
         "\\pard {\\b Popa}{\\i }\\par"},
        {"right after a control word", "\\pard\\b[NUMES]\\par", "\\pard\\b POPA\\par"},
        {"a name begun and left before it", "\\pard [NU[NUMES]\\par", "\\pard [NUPOPA\\par"},
        // What a reader skips or shows between the letters is no formatting: the name stays.
        {"a bookmark's name is not text", "\\pard [NU{\\*\\bkmkstart MES]}\\par",
         "\\pard [NU{\\*\\bkmkstart MES]}\\par"},
        {"a character written as a control", "\\pard [NU\\tab MES]\\par", "\\pard [NU\\tab MES]\\par"},
        {"a paragraph end", "\\pard [NU\\par MES]\\par", "\\pard [NU\\par MES]\\par"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value is in mixed case, so POPA in an expected text also shows that a parted name in
        // capitals still raises it.
        EXPECT_EQ(fill(c.body, {{"[NUMES]", "Popa"}}), (kHeader + c.expected + "\n}\n").toStdString());
    }
}

// The paragraph a list repeats is taken whole, with every group it opens or closes, however
// a word processor spread it over lines.
TEST_F(TRTFReplaceTest, ListRepeatsItsWholeParagraph) {
    // A copy must open and close the same number of groups, or every copy would shift the nesting
    // of what follows. Where a paragraph closes a group opened earlier, the repeated stretch
    // therefore reaches back to that opening: in the second case "Copiii:" is repeated along with
    // the child.
    struct Case {
        const char* name;
        QByteArray body;
        QByteArray expected;
    };
    // The first row repeats from "\\pard{\\f5" to the "\\par" on the third line, while "\\pard
    // Art. 2" on that same line stays behind the last copy. With two places in one group the
    // stretch holds both, so one copy uses up ANA and ION. A table row is repeated from "\\trowd"
    // to "\\row", as a row cut in the middle would not be a row.
    const Case cases[] = {
        {"its line closes a group opened on the line before",
         "\\pard Copiii:\\par\n\\pard{\\f5\n\\tab [COPIL]}\n\\par \\pard Art. 2\\par",
         "\\pard Copiii:\\par\n\\pard{\\f5\n\\tab ANA}\n\\par \n\\pard{\\f5\n\\tab ION}\n\\par \\pard Art. 2\\par\n"},
        {"its paragraph end is inside a group opened before the paragraph",
         "\\pard {\\b Copiii:\\par\n[COPIL]}\\par\n\\pard b\\par",
         "\\pard {\\b Copiii:\\par\nANA}\\par\n\\pard {\\b Copiii:\\par\nION}\\par\n\\pard b\\par\n"},
        {"a paragraph in a group of its own", "\\pard a\\par\n{\\pard [COPIL]\\par}\n\\pard b\\par",
         "\\pard a\\par\n{\\pard ANA\\par\n\\pard ION\\par}\n\\pard b\\par\n"},
        {"two places of the list in one group", "\\pard {\\b [COPIL]\\par\n[COPIL]}\\par",
         "\\pard {\\b ANA\\par\nION}\\par\n"},
        {"its group opens where the body begins", "{\\pard \\tab [COPIL]\n}\\pard x\\par",
         "{\\pard \\tab ANA\n}\\pard x\\par\n{\\pard \\tab ION\n}\\pard x\\par\n"},
        {"a table row", "\\pard Copiii:\\par\n\\trowd\\cellx3000\\pard\\intbl [COPIL]\\cell\\row\n\\pard b\\par",
         "\\pard Copiii:\\par\n\\trowd\\cellx3000\\pard\\intbl ANA\\cell\\row"
         "\n\\trowd\\cellx3000\\pard\\intbl ION\\cell\\row\n\\pard b\\par\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fill(c.body, {{"[COPIL]", "ANA"}, {"[COPIL]", "ION"}}), (kHeader + c.expected + "}\n").toStdString());
    }
}

// The body ends at the brace that closes the document, counted as a reader counts braces.
TEST_F(TRTFReplaceTest, DocumentEndsAtItsOwnClosingBrace) {
    struct Case {
        const char* name;
        QByteArray model;
        QByteArray expected;
    };
    // If "\\}" counted as a brace, the first body would end there and [NUMES] would never be
    // filled. In the second model two groups are still open at the end, the bold one and the
    // document, so two closing braces are added.
    const Case cases[] = {
        {"an escaped brace is text", "{\\rtf1\\ansi\n\\pard a\\} b\\par\n\\pard [NUMES]\\par\n}\n",
         "{\\rtf1\\ansi\n\\pard a\\} b\\par\n\\pard POPA\\par\n}\n"},
        {"a template cut short has its groups closed", "{\\rtf1\\ansi\n\\pard {\\b [NUMES]\\par\n",
         "{\\rtf1\\ansi\n\\pard {\\b POPA\\par\n}\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These models bring their own braces, so they bypass fill() and its header.
        EXPECT_EQ(fillTemplate(c.model, {{"[NUMES]", "Popa"}}), c.expected.toStdString());
    }
}

TEST_F(TRTFReplaceTest, ValuesFollowTheCapitalsRuleAndCarryNoRtf) {
    struct Case {
        const char* name;
        QByteArray placeholderInTemplate;
        QString value;
        QByteArray expected;
    };
    const Case cases[] = {
        {"capitals in the template", "[NUMES]", "Exemplu", "EXEMPLU"},
        {"mixed case in the template", "[Numes]", "Exemplu", "Exemplu"},
        {"four characters or fewer keep the value", "[AB]", "ab", "ab"},
        {"five characters in capitals raise it", "[NRD]", "ab", "AB"},
        {"empty value", "[NUMES]", "", ".........."},
        {"braces become parentheses", "[Numes]", "a{b}c", "a(b)c"},
        {"a backslash stays text", "[Numes]", "a\\par b", "a\\\\par b"},
        {"control characters become blanks", "[Numes]", "a\nb\tc", "a b c"},
        {"Romanian letters are escaped", "[Numes]", QString::fromUtf8("Ştefănescu ţ"),
         "\\u350?tef\\u259?nescu \\u355?"},
        {"capitals raise Romanian letters too", "[NUMES]", QString::fromUtf8("ştefan"), "\\u350?TEFAN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three names get the same value, so one table can test whichever placeholder the case
        // puts in the body.
        EXPECT_EQ(fill("\\pard " + c.placeholderInTemplate + "\\par", {{"[NUMES]", c.value}, {"[NRD]", c.value}, {"[AB]", c.value}}),
                  (kHeader + "\\pard " + c.expected + "\\par\n}\n").toStdString());
    }
}

TEST_F(TRTFReplaceTest, HeaderAndClosingLineAreKept) {
    // The header runs up to the first "\\pard", even in the middle of a line, so the [NUMES]
    // before it stays. "[numes]" in small letters keeps "Popa" as typed. The last line closes the
    // document right after its placeholder, and text follows that brace.
    write(path("model.rtf"),
          "{\\rtf1\\ansi [NUMES]{\\fonttbl{\\f0 Times;}}\n"
          "{\\stylesheet} \\pard\\plain [NUMES]\\par\n"
          "{\\b [numes]}\\par [NUMES]}\n"
          "after the document\n");
    TRTFReplace filler;
    filler.RTFSursa = path("model.rtf");
    filler.RTFDest = path("document.rtf");
    ASSERT_TRUE(filler.BeginDocument());
    filler.AddPair("[NUMES]", "Popa");
    ASSERT_TRUE(filler.ProcessBody());
    ASSERT_TRUE(filler.FinishDocument());
    // The body starts on a line of its own, the closing brace is moved to a separate line, and
    // what came after it in the model is dropped.
    EXPECT_EQ(read(path("document.rtf")),
              "{\\rtf1\\ansi [NUMES]{\\fonttbl{\\f0 Times;}}\n"  // the header is copied unchanged
              "{\\stylesheet}\n"
              "\\pard\\plain POPA\\par\n"
              "{\\b Popa}\\par POPA\n"
              "}\n");
}

TEST_F(TRTFReplaceTest, TemplatesThatMakeNoDocument) {
    // `exists` tells a missing template from an empty one, since both have no bytes.
    struct Case {
        const char* name;
        QByteArray bytes;  // empty: no file at all
        bool exists;
    };
    const Case cases[] = {
        {"missing", "", false},
        {"empty", "", true},
        {"no paragraph", "{\\rtf1\\ansi [NUMES]}\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left its model here, which would hide a missing one.
        QFile::remove(path("model.rtf"));
        if (c.exists) write(path("model.rtf"), c.bytes);
        TRTFReplace filler;
        filler.RTFSursa = path("model.rtf");
        filler.RTFDest = path("document.rtf");
        EXPECT_FALSE(filler.BeginDocument());
        // Refusal has to come before the destination is created, so no empty document is left
        // behind.
        EXPECT_FALSE(QFile::exists(path("document.rtf")));
    }
}

TEST_F(TRTFReplaceTest, ChooseDestSkipsDocumentsAWordProcessorHolds) {
    // Two kinds of lock file mark a document as open: ".~lock.<name>#" from LibreOffice and
    // "~$<name>" from Word. Number 0 has the first and number 1 the second, so both are passed
    // over; number 2 exists without a lock and is taken.
    const QString base = path("DIndiv");
    write(base + "0.rtf", "old");
    write(path(".~lock.DIndiv0.rtf#"), "lock");
    write(base + "1.rtf", "old");
    write(path("~$DIndiv1.rtf"), "lock");
    write(base + "2.rtf", "old, closed");
    TRTFReplace filler;
    ASSERT_TRUE(filler.ChooseDest(base));
    EXPECT_EQ(filler.RTFDest, base + "2.rtf");
    EXPECT_FALSE(QFile::exists(base + "2.rtf"));  // freed for the new document
    EXPECT_EQ(read(base + "0.rtf"), "old");
    EXPECT_EQ(read(base + "1.rtf"), "old");

    // Every number from 0 to 99 is now held. There is no file with number 100, so the failure
    // below shows that the search stops at 99.
    for (int k = 0; k < 100; ++k) {
        write(base + QString::number(k) + ".rtf", "held");
        write(path(".~lock.DIndiv" + QString::number(k) + ".rtf#"), "lock");
    }
    // A marker value: a failed choice must leave the destination as it was.
    filler.RTFDest = "unchanged";
    EXPECT_FALSE(filler.ChooseDest(base));
    EXPECT_EQ(filler.RTFDest, "unchanged");
}

}  // namespace
