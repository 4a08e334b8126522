/*
 * Checks that an RTF template is filled with name and value pairs line by line, and that a free
 * file name is picked for the result. The filler takes a source and a destination path, then
 * BeginDocument, the pairs, ProcessBody and FinishDocument, in that order. Expected documents are
 * compared as whole texts, so a change in line breaks fails as surely as a wrong value. Choosing
 * the destination is tested apart from filling, with lock files laid beside the documents.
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
    QTemporaryDir folder;

    QString path(const QString& name) const { return folder.filePath(name); }

    static void write(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Read as text, so that a difference shows as text.
    static std::string read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    // The body lines of a template between a fixed header and the closing brace.
    std::string fill(const QByteArray& body, const std::vector<std::pair<QString, QString>>& pairs) {
        // The header has the first line to itself and the closing brace the last, so a case
        // describes only what lies between them. Both files are rewritten on each call within a
        // test.
        write(path("model.rtf"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\n" + body + "\n}\n");
        TRTFReplace filler;
        filler.RTFSursa = path("model.rtf");
        filler.RTFDest = path("document.rtf");
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this
        // function returns a string.
        EXPECT_TRUE(filler.BeginDocument());
        // The order of the pairs matters: a name added several times forms a list that its
        // placeholders use up from first to last.
        for (const auto& [name, value] : pairs) filler.AddPair(name, value);
        EXPECT_TRUE(filler.ProcessBody());
        EXPECT_TRUE(filler.FinishDocument());
        return read(path("document.rtf"));
    }

    static const QByteArray kHeader;
};

// Must stay the same text as the header written in fill(), since the expected documents are built
// from it.
const QByteArray TRTFReplaceTest::kHeader = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\n";

TEST_F(TRTFReplaceTest, RepeatedPlaceholderRepeatsItsLine) {
    const std::vector<std::pair<QString, QString>> children = {
        {"[COPIL]", "ANA"}, {"[COPIL]", "ION"}, {"[COPIL]", "DAN"}};
    struct Case {
        const char* name;
        QByteArray body;
        std::vector<std::pair<QString, QString>> pairs;
        QByteArray expected;
    };
    // A line is repeated until the list is used up. With two places and three children the first
    // copy takes ANA and ION, the second takes DAN, and as nothing is left for its second place,
    // DAN is written again. A placeholder with no pair stays in the text as it is. A name with a
    // single value fills each of its places without repeating the line.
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
        EXPECT_EQ(fill(c.body, c.pairs), (kHeader + c.expected + "}\n").toStdString());
    }
}

// The placeholder is matched in any letter case, and its spelling in the template decides the
// value's: [NUMES] raises it, [Numes] keeps it. The length that counts includes the brackets, so
// [AB] has four characters and keeps "ab", while [NRD] has five and gives "AB".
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
        // The same value is offered under all three names, so the template's placeholder alone
        // decides which pair is used.
        EXPECT_EQ(fill("\\pard " + c.placeholderInTemplate + "\\par", {{"[NUMES]", c.value}, {"[NRD]", c.value}, {"[AB]", c.value}}),
                  (kHeader + "\\pard " + c.expected + "\\par\n}\n").toStdString());
    }
}

TEST_F(TRTFReplaceTest, HeaderAndClosingLineAreKept) {
    // The placeholder on the first line lies in the header and is not filled. On the second line
    // the text before \pard is split off to a line of its own and the blank between them goes. The
    // last brace also moves to its own line, and what follows the document is dropped. The
    // lower-case [numes] keeps the value as given.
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
    EXPECT_EQ(read(path("document.rtf")),
              "{\\rtf1\\ansi [NUMES]{\\fonttbl{\\f0 Times;}}\n"  // the header is copied unchanged
              "{\\stylesheet}\n"
              "\\pard\\plain POPA\\par\n"
              "{\\b Popa}\\par POPA\n"
              "}\n");
}

// BeginDocument must refuse before it creates the destination, so that a failed print leaves no
// empty document behind. The last case is RTF with text but no \pard or \par.
TEST_F(TRTFReplaceTest, TemplatesThatMakeNoDocument) {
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
        QFile::remove(path("model.rtf"));
        if (c.exists) write(path("model.rtf"), c.bytes);
        TRTFReplace filler;
        filler.RTFSursa = path("model.rtf");
        filler.RTFDest = path("document.rtf");
        EXPECT_FALSE(filler.BeginDocument());
        EXPECT_FALSE(QFile::exists(path("document.rtf")));
    }
}

// Numbers are tried from 0 upward. A lock file beside a document, in either the .~lock or the ~$
// form, means it is open: 0 and 1 are passed over untouched. Number 2 exists without a lock, so it
// is deleted and its name is taken.
TEST_F(TRTFReplaceTest, ChooseDestSkipsDocumentsAWordProcessorHolds) {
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

    // With 0 to 99 all locked there is no name to give: no number above 99 is tried.
    for (int k = 0; k < 100; ++k) {
        write(base + QString::number(k) + ".rtf", "held");
        write(path(".~lock.DIndiv" + QString::number(k) + ".rtf#"), "lock");
    }
    // A recognisable value, to show that a failed choice leaves the earlier destination as it was.
    filler.RTFDest = "unchanged";
    EXPECT_FALSE(filler.ChooseDest(base));
    EXPECT_EQ(filler.RTFDest, "unchanged");
}

}  // namespace
