// The program's templates as a word processor saves them once a clerk has edited them
// ("Editeaza modelul"): LibreOffice Writer rewrites every paragraph into groups spread over
// several lines, and a decision filled from the saved template must still read whole.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/documents/EmbeddedFiles.h"
#include "core/documents/TRTFReplace.h"
#include "support/DocumentText.h"
#include "support/LinuxOnly.h"

using namespace zarnic;
using zarnic::testing::convertedDocument;
using zarnic::testing::documentText;

namespace {

// Both names are in capitals, so they read the same whether or not the filler raises a value to
// capitals, and a case-sensitive search finds them.
const QString kSecretary = "SECRETARUL TESTULUI";
const QString kReferent = "REFERENTUL TESTULUI";

// Every group closes, and the document's own closes last: a reader stops at that brace.
::testing::AssertionResult bracesBalanced(const QByteArray& rtf) {
    // Number of groups open at the current byte: "{a{b}}" goes 1, 2, 1, 0. The closing-brace
    // branch counts down inside its condition, so the branch after it tests the new depth. Only
    // white space may follow the brace that brings it to 0.
    qsizetype depth = 0;
    for (qsizetype at = 0; at < rtf.size(); ++at) {
        const char c = rtf[at];
        // Stepping over the next byte also handles "\\\\": the second backslash is used up here
        // and cannot escape a brace that follows it.
        if (c == '\\') ++at;  // an escaped brace is text
        else if (c == '{') ++depth;
        else if (c == '}' && --depth == 0 && !rtf.mid(at + 1).trimmed().isEmpty())
            return ::testing::AssertionFailure() << "the document ends at byte " << at << " of " << rtf.size();
        else if (depth < 0) return ::testing::AssertionFailure() << "a group closes that never opened";
    }
    if (depth != 0) return ::testing::AssertionFailure() << depth << " groups left open";
    return ::testing::AssertionSuccess();
}

// One arg() call fills both %1 places, padded to two digits: child 4 is "COPIL04 TEST - C.N.P.
// 6150101123404". The padding keeps the number at thirteen digits for every count used here, and
// gives each child a text of its own to search for.
QString childName(int k) { return QString("COPIL%1 TEST - C.N.P. 61501011234%1").arg(k, 2, 10, QChar('0')); }

// Fills `model` with every placeholder a decision or report supplies and `children` children.
QByteArray filled(const QString& model, const QString& document, int children) {
    TRTFReplace filler;
    filler.RTFSursa = model;
    filler.RTFDest = document;
    // EXPECT, not ASSERT, because gtest's ASSERT macros return without a value and this function
    // returns bytes.
    EXPECT_TRUE(filler.BeginDocument());
    // Names supplied once, unlike [COPIL] below. No value holds a "[", so the test can take any
    // "[" in the finished text for a placeholder left unfilled.
    const char* const ordinary[][2] = {
        {"[JUDET]", "ARAD"},          {"[TIPLOC]", "ORASUL"},      {"[LOCALIT]", "LIPOVA"},
        {"[PRIMAR]", "PRIMARUL TESTULUI"}, {"[NRD]", "41"},        {"[ANUL]", "2016"},
        {"[DATAD]", "03.11.2016"},    {"[TIPLOCART]", "orasului"}, {"[STARTDATA]", "01.12.2016"},
        {"[LUNAREC]", "Noiembrie.2016"}, {"[LUNA]", "12.2016"},   {"[ANSCOLAR]", "2016 - 2017"},
        {"[CNPS]", "2800101123456"},  {"[DLUI]", "doamnei"},       {"[NUMES]", "POPA"},
        {"[PRENUMES]", "MARIA"},      {"[LOCS]", "LIPOVA"},        {"[MOTIV]", "ABSENTE"},
        {"[REFERAT]", "12/01.11.2016"}, {"[VALTIC]", "50"},        {"[NRC]", "7"},
        {"[DATAC]", "01.09.2016"},    {"[NRBENEF]", "4"},          {"[ADRESAS]", "strada Unirii nr.5"},
        {"[NRCERERI]", "1"},          {"[VALOARE]", "-200"},       {"[NRREF]", "12"},
        {"[DATAREF]", "01.11.2016"},  {"[NumarCopii]", "4 copii"}, {"[NumarTichete]", "un tichet"},
        {"[NumarCereri]", "o cerere"},
    };
    for (const auto& [name, value] : ordinary) filler.AddPair(name, value);
    filler.AddPair("[SECRETAR]", kSecretary);
    filler.AddPair("[REFERENT]", kReferent);
    // Adding the same name again does not replace the earlier value: it adds one more, and the
    // list paragraph is repeated to use them in this order.
    for (int k = 1; k <= children; ++k) filler.AddPair("[COPIL]", childName(k));
    EXPECT_TRUE(filler.ProcessBody());
    EXPECT_TRUE(filler.FinishDocument());
    // Read back only after FinishDocument, which completes the file. A document that cannot be
    // opened gives an empty array.
    QFile file(document);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `resource` names the embedded model, the extracted file and the test case, so it must be unique
// and made of characters gtest accepts in a test name.
struct SavedTemplate {
    const char* resource;
    QStringList closing;  // the last words of the document, in their order
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// SavedTemplate; without it a failure would print the raw bytes of the struct.
void PrintTo(const SavedTemplate& t, std::ostream* out) { *out << t.resource; }

class SavedTemplateTest : public ::testing::TestWithParam<SavedTemplate> {};

TEST_P(SavedTemplateTest, FillsWholeForAnyNumberOfChildren) {
    ZARNIC_LINUX_ONLY("LibreOffice to save the templates and read the documents");
    QTemporaryDir folder;
    const QString original = folder.filePath(QString(GetParam().resource) + ".rtf");
    ExtractResource(GetParam().resource, "MODEL", original);
    // The saved copy is also an rtf, so a folder of its own keeps it apart from the extracted
    // original.
    ASSERT_TRUE(QDir(folder.path()).mkdir("saved"));
    const QString saved = convertedDocument(original, "rtf", "rtf", folder.filePath("saved"));
    ASSERT_FALSE(saved.isEmpty()) << "LibreOffice did not save the template";

    // With 1 child there is nothing to repeat; 4 and 20 make the list grow. Each count fills the
    // same saved template into a document of its own.
    for (const int children : {1, 4, 20}) {
        SCOPED_TRACE(::testing::Message() << children << " children");
        const QString document = folder.filePath(QString("document%1.rtf").arg(children));
        // filled() writes the document that documentText reads next, so it has to run first.
        EXPECT_TRUE(bracesBalanced(filled(saved, document, children)));
        const QString text = documentText(document);
        ASSERT_FALSE(text.isEmpty()) << "LibreOffice could not read the document";
        // The position only moves forward, through the children and on into the closing words, so
        // finding each text also proves the order.
        qsizetype at = 0;
        for (int k = 1; k <= children; ++k) {
            at = text.indexOf(childName(k), at);
            // A miss must end the test here: `at` would be -1, which indexOf takes as a position
            // counted from the end.
            ASSERT_GE(at, 0) << childName(k).toStdString() << " is missing or out of order";
            // Each child on a paragraph of its own.
            EXPECT_TRUE(text.mid(at + childName(k).size()).startsWith(QChar(10))) << childName(k).toStdString();
        }
        // The search goes on from the last child, so the closing words count only when they come
        // after the list.
        for (const QString& words : GetParam().closing) {
            at = text.indexOf(words, at);
            ASSERT_GE(at, 0) << "the document stops before \"" << words.toStdString() << "\"";
        }
        EXPECT_FALSE(text.contains('[')) << "a placeholder was left";
    }
}

const QStringList kDecisionClosing = {"PRIMAR,", "PRIMARUL TESTULUI", "SECRETAR,", kSecretary};
const QStringList kReportClosing = {"Verificat,", "referent social", kReferent};

INSTANTIATE_TEST_SUITE_P(Templates, SavedTemplateTest,
                         ::testing::Values(SavedTemplate{"DispSuspend", kDecisionClosing},
                                           SavedTemplate{"DispModif", kDecisionClosing},
                                           SavedTemplate{"DispIncet", kDecisionClosing},
                                           SavedTemplate{"DispIncetR", kDecisionClosing},
                                           SavedTemplate{"DispResping", kDecisionClosing},
                                           SavedTemplate{"RefSuspend", kReportClosing},
                                           SavedTemplate{"RefModif", kReportClosing},
                                           SavedTemplate{"RefIncet", kReportClosing},
                                           SavedTemplate{"RefResping", kReportClosing}),
                         [](const auto& info) { return std::string(info.param.resource); });

}  // namespace
