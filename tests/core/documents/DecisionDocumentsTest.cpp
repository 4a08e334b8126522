// What the decisions, reports and request form say, filled from the program's own templates
// with the values of a small data folder and read back through LibreOffice: the words around
// each value must read as a clerk writes them.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/documents/DecisionDocuments.h"
#include "core/documents/EmbeddedFiles.h"
#include "core/documents/TRTFReplace.h"
#include "support/DocumentText.h"
#include "support/LinuxOnly.h"
#include "support/RecordsFixture.h"

namespace zarnic::testing {
namespace {

struct AddressCase {
    const char* name;
    QString street;
    QString expected;
};

class AddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, NamesTheStreetOnce) {
    // The two empty parts between the block and the apartment must leave neither a label nor an
    // extra blank, so "bloc A2" is followed directly by "ap.12".
    EXPECT_EQ(FormatAddress(GetParam().street, "5", "A2", "", "", "12"), GetParam().expected);
}

// A street that already begins with its kind is kept as written, whether short or long, in lower
// case or with cedilla letters; others get "strada" in front. "STR.FANTANELE" counts as having a
// kind even without a blank, while "STRAJA" does not, so matching the first letters is not enough.
INSTANTIATE_TEST_SUITE_P(
    Streets, AddressTest,
    ::testing::Values(AddressCase{"plain", "UNIRII", "strada UNIRII nr.5 bloc A2 ap.12"},
                      AddressCase{"str", "STR. FÂNTÂNELE", "STR. FÂNTÂNELE nr.5 bloc A2 ap.12"},
                      AddressCase{"str_no_blank", "STR.FANTANELE", "STR.FANTANELE nr.5 bloc A2 ap.12"},
                      AddressCase{"strada", "STRADA MARE", "STRADA MARE nr.5 bloc A2 ap.12"},
                      AddressCase{"bd", "BD. REPUBLICII", "BD. REPUBLICII nr.5 bloc A2 ap.12"},
                      AddressCase{"bulevardul", "BULEVARDUL UNIRII", "BULEVARDUL UNIRII nr.5 bloc A2 ap.12"},
                      AddressCase{"calea", "CALEA VICTORIEI", "CALEA VICTORIEI nr.5 bloc A2 ap.12"},
                      AddressCase{"sos_cedilla", QString::fromUtf8("ŞOS. GIURGIULUI"),
                                  QString::fromUtf8("ŞOS. GIURGIULUI nr.5 bloc A2 ap.12")},
                      AddressCase{"aleea", "AL. ROZELOR", "AL. ROZELOR nr.5 bloc A2 ap.12"},
                      AddressCase{"piata", QString::fromUtf8("PIAŢA UNIRII"),
                                  QString::fromUtf8("PIAŢA UNIRII nr.5 bloc A2 ap.12")},
                      AddressCase{"intrarea", "INTRAREA MORII", "INTRAREA MORII nr.5 bloc A2 ap.12"},
                      AddressCase{"lower_case", "Str. Morii", "Str. Morii nr.5 bloc A2 ap.12"},
                      // A name that only begins with a kind's letters is a name.
                      AddressCase{"name_like_a_kind", "ALBINELOR", "strada ALBINELOR nr.5 bloc A2 ap.12"},
                      AddressCase{"name_like_str", "STRAJA", "strada STRAJA nr.5 bloc A2 ap.12"}),
    CaseName{});

// The last two digits decide on "de": 1 to 19 go without it, so 101 and 119 read like 1 and 19 in
// the plural, while 20, 100 and 120 take it. Zero goes without it, and exactly 1 uses the singular
// phrase in place of the number.
TEST(CountedNoun, AgreesWithTheNumber) {
    const std::pair<qint64, QString> cases[] = {{1, "un copil"},      {2, "2 copii"},       {19, "19 copii"},
                                                {20, "20 de copii"},  {21, "21 de copii"},  {100, "100 de copii"},
                                                {101, "101 copii"},   {119, "119 copii"},   {120, "120 de copii"},
                                                {0, "0 copii"}};
    for (const auto& [count, expected] : cases) EXPECT_EQ(countedNoun(count, "un copil", "copii"), expected) << count;
}

// A data folder with the program's templates, one request of LIPOVA and its session.
class DocumentWordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString path = QString::fromStdString(folder.path());
        session.state.dataFolder = session.state.localDataFolder = path;
        session.state.programFolder = program.path();
        // The session only points to the folder's settings and database. The folder is declared
        // before it and so outlives it.
        session.settings = &folder.settings();
        session.db = &folder.db();
        session.schoolYear = 2016;
        session.schoolYearText = "2016 - 2017";
        // Writes the templates into the data folder, which has to happen before a test fills a
        // document from them.
        ExtractMissingFiles(program.path(), path, folder.settings());
        authority.countyIndex = 1;  // ARAD
        authority.locality = "LIPOVA";
        authority.voucherValue = 133;
        session.saveAuthority(authority);
    }

    qint64 addRequest(qint64 children) {
        const qint64 request = folder.addRequest(
            {.number = 57, .schoolYear = 2016, .declared = children, .inPayment = children, .surname = "POPA"});
        for (qint64 i = 0; i < children; ++i)
            folder.addChild(request, ChildStatus::InPlata, "POPA", QString("COPIL%1").arg(i), "5150101123456");
        return request;
    }
    // The reference is the report's number and date around a slash, as in "12/01.11.2016"; a bare
    // "/" means that neither is known. It is set by a separate update after the row exists. The
    // value follows from the vouchers: 2 give 2 x 133 = 266 lei.
    qint64 addDecision(qint64 request, const QString& kind, qint64 vouchers, const QString& reference = "/") {
        const qint64 decision =
            folder.addDecisionRow(request, kind, 41, QDate(2016, 11, 3), vouchers, vouchers * 133);
        folder.db().execute("UPDATE Dispozitii SET REFERAT = ? WHERE IDDISP = ?", {text(reference), whole(decision)});
        folder.listChildren(decision, request);
        return decision;
    }
    void setLocalityType(int index) {
        authority.localityTypeIndex = index;
        // The documents are built from the session, so a change to the authority has to be saved
        // there before the next document is made.
        session.saveAuthority(authority);
    }

    // The document as LibreOffice reads it, its lines joined by blanks.
    QString textOf(const std::optional<DocumentSource>& source) {
        // Matches none of the expected wordings, so a missing document shows up as a failed
        // comparison with a readable text instead of an access to an empty optional.
        if (!source) return "no document for this decision";
        TRTFReplace filler;
        // Each call fills a file of its own, document1.rtf, document2.rtf and so on, so a test
        // that reads several documents never reads back an earlier one.
        filler.RTFDest = QDir(program.path()).filePath(QString("document%1.rtf").arg(++documents));
        fillDocument(filler, source->templatePath, source->placeholders);
        // Runs of blanks and line breaks become one blank, so expected texts may span lines of the
        // template, but a doubled blank in a document goes unnoticed.
        return documentText(filler.RTFDest).simplified();
    }
    QString decisionText(qint64 decision, qint64 request, bool recovers = false) {
        return textOf(individualDecisionDocument(session, decision, request, recovers));
    }
    QString reportText(qint64 decision, qint64 request) { return textOf(reportDocument(session, decision, request)); }

    RecordsFolder folder;
    QTemporaryDir program;
    Session session;
    AuthorityData authority;
    int documents = 0;
};

TEST_F(DocumentWordsTest, TheMayorIsOfTheLocalityInTheGenitive) {
    ZARNIC_LINUX_ONLY("LibreOffice to read the documents");
    const qint64 request = addRequest(2);
    const qint64 decision = addDecision(request, DecisionKind::Suspendare, 1);
    // The index chooses the type, and the sentence needs its genitive, as in "comunei" for 0. The
    // comma after LIPOVA belongs to the expected text, so nothing may slip in between.
    const std::pair<int, QString> cases[] = {{0, "Primarul comunei LIPOVA, "},
                                             {1, QString::fromUtf8("Primarul orașului LIPOVA, ")},
                                             {2, "Primarul municipiului LIPOVA, "}};
    for (const auto& [type, expected] : cases) {
        setLocalityType(type);
        // The same decision is written anew for each type; only the saved authority differs
        // between rounds.
        const QString text = decisionText(decision, request);
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        // The heading keeps the type as the administration names it.
        EXPECT_TRUE(text.contains(localityTypes().at(type) + " LIPOVA PRIMAR")) << text.toStdString();
    }
}

// One child or two: each document says it as a sentence does.
TEST_F(DocumentWordsTest, CountsAgreeWithTheirNouns) {
    ZARNIC_LINUX_ONLY("LibreOffice to read the documents");
    struct Case {
        qint64 children;
        QString suspension, termination, suspensionReport, terminationReport;
    };
    // The vouchers equal the children in both cases. One gives "un copil" and "un tichet"; two
    // give "2 copii" and "un număr de 2 tichete", so the words before the number change as well as
    // the noun.
    const Case cases[] = {
        {1, QString::fromUtf8("în baza cererii pentru un copil se menține"),
         "din 14.09.2015 pentru un copil, ", "pentru un tichet, ", "pentru un tichet, "},
        {2, QString::fromUtf8("în baza cererii pentru 2 copii se menține"), "din 14.09.2015 pentru 2 copii, ",
         QString::fromUtf8("pentru un număr de 2 tichete, "), QString::fromUtf8("pentru un număr de 2 tichete, ")},
    };
    for (const Case& c : cases) {
        const qint64 request = addRequest(c.children);
        const qint64 suspension = addDecision(request, DecisionKind::Suspendare, c.children);
        const qint64 termination = addDecision(request, DecisionKind::Incetare, c.children);
        const std::pair<QString, QString> documents[] = {
            {decisionText(suspension, request), c.suspension},
            {decisionText(termination, request), c.termination},
            {reportText(suspension, request), c.suspensionReport},
            {reportText(termination, request), c.terminationReport},
        };
        for (const auto& [text, expected] : documents) {
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
            // Catches a bare 1 before a plural anywhere in the document, not only in the expected
            // phrase. The word boundary keeps numbers such as 21 from matching.
            EXPECT_FALSE(text.contains(QRegularExpression("\\b1 (copii|tichete)"))) << text.toStdString();
        }
    }
}

// What the decision knows is written where the templates once left dots for the clerk.
TEST_F(DocumentWordsTest, ReportNumberAndRecoveredVouchersAreFilledIn) {
    ZARNIC_LINUX_ONLY("LibreOffice to read the documents");
    const qint64 request = addRequest(2);
    // The reference is split at the slash: 12 becomes the report's number and 01.11.2016 its date,
    // in the report as well as in the decision.
    const qint64 decision = addDecision(request, DecisionKind::Incetare, 2, "12/01.11.2016");

    const QString report = reportText(decision, request);
    EXPECT_TRUE(report.contains("Nr. 12 din 01.11.2016 ")) << report.toStdString();

    // The last argument asks for the wording that recovers vouchers. Its total has to agree with
    // the count and the value of one voucher: 2 x 133 = 266.
    const QString recovery = decisionText(decision, request, true);
    EXPECT_TRUE(recovery.contains(
        QString::fromUtf8("respectiv un număr de 2 tichete a câte 133 lei, în sumă totală de 266 lei.")))
        << recovery.toStdString();
    EXPECT_TRUE(recovery.contains(QString::fromUtf8("asistență socială nr. 12 din 01.11.2016,")))
        << recovery.toStdString();
}

// A decision written without a report number leaves the clerk the dots to fill in by hand.
TEST_F(DocumentWordsTest, AReportWithoutNumberLeavesItsDots) {
    ZARNIC_LINUX_ONLY("LibreOffice to read the documents");
    const qint64 request = addRequest(1);
    // The slash is also the default of addDecision; it is written out here because it is what the
    // test is about.
    const QString report = reportText(addDecision(request, DecisionKind::Suspendare, 1, "/"), request);
    EXPECT_TRUE(report.contains("Nr. .......... din .......... ")) << report.toStdString();
}

TEST_F(DocumentWordsTest, ACommonDecisionHasNoIndividualDocument) {
    const qint64 request = addRequest(1);
    // Only whether a document exists is asked, and none is read back, so this test needs no
    // LibreOffice. A monthly grant has no individual document, while an establishment does have a
    // report.
    EXPECT_FALSE(individualDecisionDocument(session, addDecision(request, DecisionKind::Acordare, 1), request, false));
    EXPECT_TRUE(reportDocument(session, addDecision(request, DecisionKind::Stabilire, 1), request));
}

}  // namespace
}  // namespace zarnic::testing
