// The rows of the spreadsheet reports on small folders: who is listed, in which order, with
// which month, and how a common decision's annex is laid out.
#include <gtest/gtest.h>

#include "core/reports/ReportRows.h"
#include "support/RecordsFixture.h"

namespace zarnic::reports {
namespace {

using testing::RecordsFolder;
using testing::RequestRow;

// The texts of one field of the rows, in their order.
QStringList columnOf(const sheets::SheetQuery& query, const std::string& field) {
    // A field's place in `fields` is also its place in each row, so the rows must hold their
    // values in field order. `at` throws on a row that is too short.
    for (std::size_t i = 0; i < query.fields.size(); ++i)
        if (query.fields[i].name == field) {
            QStringList texts;
            for (const auto& row : query.rows) texts << textOf(row.at(i));
            return texts;
        }
    // A plain ADD_FAILURE marks the test as failed and lets it run on; the ASSERT macros cannot be
    // used in a function that returns a value.
    ADD_FAILURE() << "no field " << field;
    return {};
}

// The defaults make a granted request of the 2015 school year. What is not set here, such as the
// applicant's code 1800101123453 and the request's date, keeps the value that RequestRow or the
// folder gives it.
RequestRow request(const QString& surname, const QString& firstName, qint64 number, int schoolYear = 2015,
                   const QString& status = RequestStatus::Acordare) {
    RequestRow r;
    r.surname = surname;
    r.firstName = firstName;
    r.number = number;
    r.schoolYear = schoolYear;
    r.status = status;
    return r;
}

// ---- Attendance centraliser ----

class CentraliserRows : public ::testing::Test {
protected:
    RecordsFolder folder;
    QStringList listed(const QString& kindergarten = "GRADINITA 1", const QString& month = "10.2015") {
        return columnOf(centraliserRows(folder.db(), 2015, kindergarten, month), "NUMEB");
    }
};

// Of the seven children three remain: CRISAN has ended, DOBRE goes to another kindergarten, ENE
// belongs to an ended request and FILIP to another school year. A suspended child stays on the
// list. No attendance is stored here, so the listing does not depend on it.
TEST_F(CentraliserRows, ListsTheKindergartensChildrenStillReceivingVouchersByName) {
    const qint64 paying = folder.addRequest(request("POPA", "ION", 1));
    folder.addChild(paying, ChildStatus::InPlata, "ZAMFIR", "ANA");
    folder.addChild(paying, ChildStatus::Suspendat, "BARBU", "DAN");
    folder.addChild(paying, ChildStatus::Incetat, "CRISAN", "ION");
    folder.addChild(paying, ChildStatus::InPlata, "BARBU", "ALIN");
    folder.addChild(paying, ChildStatus::InPlata, "DOBRE", "EMA", "5150101123456", "GRADINITA 2");
    // The child below is in payment; it is the status of its request that keeps it off the list.
    const qint64 ended = folder.addRequest(request("ENE", "VASILE", 2, 2015, RequestStatus::Incetare));
    folder.addChild(ended, ChildStatus::InPlata, "ENE", "MARA");
    // Request number 1 is used again in another school year, so a number alone does not tell
    // requests apart.
    const qint64 otherYear = folder.addRequest(request("FILIP", "DAN", 1, 2016));
    folder.addChild(otherYear, ChildStatus::InPlata, "FILIP", "RARES");

    const auto rows = centraliserRows(folder.db(), 2015, "GRADINITA 1", "10.2015");
    // The two BARBU children were added DAN first, ALIN later. The expected first names, ALIN then
    // DAN, show that the first name decides between equal surnames.
    EXPECT_EQ(columnOf(rows, "NUMEB"), QStringList({"BARBU", "BARBU", "ZAMFIR"}));
    EXPECT_EQ(columnOf(rows, "PRENUMEB"), QStringList({"ALIN", "DAN", "ANA"}));
    EXPECT_EQ(columnOf(rows, "NUMES"), QStringList({"POPA", "POPA", "POPA"}));
    EXPECT_EQ(columnOf(rows, "CNPS"), QStringList(3, "1800101123453"));
}

// The sheet for 12.2015 must read the rows stored under 01.2016, across the change of year. A
// child with no attendance row keeps its place, with empty absences.
TEST_F(CentraliserRows, TakesTheAttendanceStoredUnderTheFollowingMonth) {
    const qint64 r = folder.addRequest(request("POPA", "ION", 1));
    const qint64 ana = folder.addChild(r, ChildStatus::InPlata, "POPA", "ANA");
    const qint64 dan = folder.addChild(r, ChildStatus::InPlata, "POPA", "DAN");
    // EMA gets no attendance row, which stands for a child not yet counted. An inner join to the
    // attendance would lose her.
    const qint64 ema = folder.addChild(r, ChildStatus::InPlata, "POPA", "EMA");
    // Counted in December 2015, stored under January 2016.
    folder.addAttendanceRow(r, ana, "01.2016", 0, {18, 2, 1, 3});
    // The 9s are a decoy: they would appear in the absence columns if the sheet's own month were
    // used as the key.
    folder.addAttendanceRow(r, ana, "12.2015", 0, {20, 9, 9, 9});
    // A month without absences writes 0s, which the sheet shows empty.
    folder.addAttendanceRow(r, dan, "01.2016", 0, {20, 0, 0, 0});

    const auto rows = centraliserRows(folder.db(), 2015, "GRADINITA 1", "12.2015");
    // Adding the two columns puts three surnames before three first names, so one comparison
    // checks both.
    EXPECT_EQ(columnOf(rows, "NUMEB") + columnOf(rows, "PRENUMEB"),
              QStringList({"POPA", "POPA", "POPA", "ANA", "DAN", "EMA"}));
    // ANA's stored row {18, 2, 1, 3} gives 2 here, 1 in ABSMOTIV and 3 in ABSMED. The query keeps
    // DAN's stored 0 apart from EMA's missing value; blanking a 0 is left to the sheet.
    EXPECT_EQ(columnOf(rows, "ABSNEMOTIV"), QStringList({"2", "0", ""}));
    EXPECT_EQ(columnOf(rows, "ABSMOTIV"), QStringList({"1", "0", ""}));
    EXPECT_EQ(columnOf(rows, "ABSMED"), QStringList({"3", "0", ""}));
    EXPECT_EQ(columnOf(rows, "IDBENEF"),
              QStringList({QString::number(ana), QString::number(dan), QString::number(ema)}));
}

// Joining children to attendance could give ANA two lines. She must have one, with the 4 of the
// row added first, not the later 7 and not their sum of 11.
TEST_F(CentraliserRows, AChildWithTwoRowsOfOneMonthIsListedOnceWithTheFirst) {
    const qint64 r = folder.addRequest(request("POPA", "ION", 1));
    const qint64 ana = folder.addChild(r, ChildStatus::InPlata, "POPA", "ANA");
    folder.addAttendanceRow(r, ana, "11.2015", 0, {20, 4, 0, 0});
    folder.addAttendanceRow(r, ana, "11.2015", 0, {20, 7, 0, 0});
    EXPECT_EQ(columnOf(centraliserRows(folder.db(), 2015, "GRADINITA 1", "10.2015"), "ABSNEMOTIV"),
              QStringList({"4"}));
}

// GRADINITA 2 is reached through two requests and must still appear once. GRADINITA 9 is known
// only from a 2016 request, and a year without requests gives an empty list.
TEST_F(CentraliserRows, OffersOnlyTheKindergartensOfTheSchoolYearOnceEachByName) {
    const qint64 a = folder.addRequest(request("POPA", "ION", 1));
    folder.addChild(a, ChildStatus::InPlata, "POPA", "ANA", "5150101123456", "GRADINITA 2");
    folder.addChild(a, ChildStatus::InPlata, "POPA", "DAN", "5150101123456", "GRADINITA 1");
    const qint64 b = folder.addRequest(request("ENE", "ION", 2));
    folder.addChild(b, ChildStatus::InPlata, "ENE", "ANA", "5150101123456", "GRADINITA 2");
    const qint64 other = folder.addRequest(request("FILIP", "ION", 1, 2016));
    folder.addChild(other, ChildStatus::InPlata, "FILIP", "ANA", "5150101123456", "GRADINITA 9");
    EXPECT_EQ(kindergartensOfYear(folder.db(), 2015), QStringList({"GRADINITA 1", "GRADINITA 2"}));
    EXPECT_EQ(kindergartensOfYear(folder.db(), 2017), QStringList());
}

TEST(CentraliserMonths, AreTheMonthBeforeTodaysTodaysAndTheNext) {
    // The 31st is the hard case: February has no such day, yet the next month must be 02.2016 and
    // not March. The year also changes on the way back to 12.2015.
    EXPECT_EQ(centraliserMonths(QDate(2016, 1, 31)), QStringList({"12.2015", "01.2016", "02.2016"}));
    EXPECT_EQ(centraliserMonths(QDate(2015, 12, 1)), QStringList({"11.2015", "12.2015", "01.2016"}));
    EXPECT_EQ(attendanceKeyOf("12.2015"), "01.2016");
    EXPECT_EQ(attendanceKeyOf("09.2015"), "10.2015");
    // A month that does not exist gives an empty key, where December rolls over to January.
    EXPECT_EQ(attendanceKeyOf("13.2015"), "");
}

// ---- Grant decisions ----

class GrantDecisions : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so the folder must stay above the
    // three requests that are added to it.
    RecordsFolder folder;
    qint64 popa = folder.addRequest(request("POPA", "ION", 1));
    qint64 ene = folder.addRequest(request("ENE", "ANA", 2));
    qint64 barbu = folder.addRequest(request("BARBU", "DAN", 3));

    // One grant decision for the given requests, as the common decision writes it.
    qint64 grant(qint64 number, const QDate& date, const std::vector<qint64>& requests, qint64 vouchers = 2,
                 qint64 value = 266) {
        // The id returned for one request is handed on to the next, which keeps the rows in one
        // decision. The first row is given -1 because there is no id yet; with no requests, -1 is
        // also the result.
        qint64 id = -1;
        for (qint64 r : requests) id = folder.addDecisionRow(r, DecisionKind::Acordare, number, date, vouchers, value, id);
        return id;
    }
};

// The October decision has three rows, one for each request, and must give one entry. Of the two
// decisions dated 01.09.2016, number 3 comes before number 9 although it was added later.
TEST_F(GrantDecisions, AreOfferedOnceEachNewestFirst) {
    const qint64 october = grant(12, QDate(2016, 10, 5), {popa, ene, barbu});
    const qint64 septemberLate = grant(9, QDate(2016, 9, 1), {popa});
    const qint64 septemberEarly = grant(3, QDate(2016, 9, 1), {ene});
    // This decision and the next one are dated after October, so either would head the list if the
    // kind or the school year were not checked.
    folder.addDecisionRow(popa, DecisionKind::Stabilire, 1, QDate(2016, 11, 1));
    folder.addDecisionRow(folder.addRequest(request("FILIP", "ION", 1, 2016)), DecisionKind::Acordare, 40,
                          QDate(2016, 12, 1));

    // The school year is that of the requests, not of the decision's date: a decision of
    // 05.10.2016 is offered under 2015 because its requests are from 2015.
    const auto entries = grantDecisionsOfYear(folder.db(), 2015);
    // An ASSERT, because the lines below index the entries and must not run on a shorter list.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].id, october);
    EXPECT_EQ(entries[0].text(), "NR.12 / 05.10.2016");
    EXPECT_EQ(entries[1].id, septemberEarly);
    EXPECT_EQ(entries[2].id, septemberLate);
    EXPECT_TRUE(grantDecisionsOfYear(folder.db(), 2017).empty());
}

// The requests are granted in the order POPA, ENE, BARBU and expected by name. The updates give
// each row its own count and value, so a value taken from the wrong row shows.
TEST_F(GrantDecisions, Annex4ListsOneRowPerRequestByHolderName) {
    const qint64 d = grant(12, QDate(2016, 10, 5), {popa, ene, barbu});
    // A request whose vouchers were all taken back gives no voucher value rather than a failure.
    folder.db().execute("UPDATE Dispozitii SET NRTIC = 0, VALOARE = 0 WHERE IDCERERE = ?", {whole(ene)});
    folder.db().execute("UPDATE Dispozitii SET NRTIC = 3, VALOARE = 300 WHERE IDCERERE = ?", {whole(barbu)});
    const auto rows = annex4Rows(folder.db(), d);
    EXPECT_EQ(columnOf(rows, "NUMES"), QStringList({"BARBU DAN", "ENE ANA", "POPA ION"}));
    EXPECT_EQ(columnOf(rows, "NRTIC"), QStringList({"3", "0", "2"}));
    // The value of one voucher follows from the row's own total and count: 300 / 3 = 100 and 266 /
    // 2 = 133. With 0 vouchers there is nothing to divide by, and the cell stays empty.
    EXPECT_EQ(columnOf(rows, "VALTIC"), QStringList({"100", "", "133"}));
    EXPECT_EQ(columnOf(rows, "VALOARE"), QStringList({"300", "0", "266"}));
    EXPECT_EQ(columnOf(rows, "DATAD"), QStringList(3, "2016-10-05"));
}

// The list rests on what was recorded about the children at the decision. DAN was already
// suspended then and is left out; ANA was in payment then and stays, whatever her status is now.
TEST_F(GrantDecisions, BeneficiaryListHoldsTheChildrenInPaymentAtTheDecision) {
    const qint64 ana = folder.addChild(popa, ChildStatus::InPlata, "POPA", "ANA", "6150101123456", "GRADINITA 3");
    folder.addChild(popa, ChildStatus::Suspendat, "POPA", "DAN");
    folder.addChild(ene, ChildStatus::InPlata, "ENE", "EMA");
    const qint64 d = grant(12, QDate(2016, 10, 5), {popa, ene});
    // Must come after the children are added and before the update below, since this call records
    // their status as it is at this moment.
    folder.listChildren(d, popa);
    folder.listChildren(d, ene);
    // What changed since does not matter: the list is of the decision.
    folder.db().execute("UPDATE Benef SET STATUTB = ? WHERE IDBENEF = ?", {text(ChildStatus::Suspendat), whole(ana)});

    const auto rows = beneficiaryRows(folder.db(), d);
    // The rows follow the applicant's name, and the columns below must keep the same order: ENE,
    // added second, comes first with request number 2.
    EXPECT_EQ(columnOf(rows, "NUMESOL"), QStringList({"ENE ANA", "POPA ION"}));
    EXPECT_EQ(columnOf(rows, "NUMEBEN"), QStringList({"ENE EMA", "POPA ANA"}));
    EXPECT_EQ(columnOf(rows, "CNPB"), QStringList({"5150101123456", "6150101123456"}));
    EXPECT_EQ(columnOf(rows, "GRADINITA"), QStringList({"GRADINITA 1", "GRADINITA 3"}));
    EXPECT_EQ(columnOf(rows, "NRC"), QStringList({"2", "1"}));
    EXPECT_EQ(columnOf(rows, "DATAC"), QStringList(2, "2015-09-14"));
}

// The opposite rule to the beneficiary list: the child's present status counts, so no children are
// recorded for the decision here, and ANA, suspended afterwards, disappears.
TEST_F(GrantDecisions, CountyListHoldsTheChildrenInPaymentNow) {
    folder.addChild(popa, ChildStatus::InPlata, "POPA", "DAN");
    const qint64 ana = folder.addChild(popa, ChildStatus::InPlata, "POPA", "ANA");
    folder.addChild(barbu, ChildStatus::InPlata, "BARBU", "EMA");
    folder.addChild(ene, ChildStatus::InPlata, "ENE", "ION");
    // ENE is left out of the decision, so her child must be missing from the list although it is
    // in payment.
    const qint64 d = grant(12, QDate(2016, 10, 5), {popa, barbu});
    folder.db().execute("UPDATE Benef SET STATUTB = ? WHERE IDBENEF = ?", {text(ChildStatus::Suspendat), whole(ana)});

    const auto rows = countyRows(folder.db(), d);
    EXPECT_EQ(columnOf(rows, "NUMES"), QStringList({"BARBU", "POPA"}));
    // Two surnames, then two first names: BARBU EMA and POPA DAN.
    EXPECT_EQ(columnOf(rows, "NUMEB") + columnOf(rows, "PRENUMEB"), QStringList({"BARBU", "POPA", "EMA", "DAN"}));
    // One voucher's value again, from the defaults of `grant`: 266 / 2 = 133.
    EXPECT_EQ(columnOf(rows, "VALTIC"), QStringList({"133", "133"}));
}

TEST(GrantedMonth, IsTheMonthBeforeTheDecision) {
    EXPECT_EQ(grantedMonth(QDate(2016, 1, 10)), QDate(2015, 12, 10));
    // February 2016 has no 31st, so the day is brought back to the month's last, the 29th.
    EXPECT_EQ(grantedMonth(QDate(2016, 3, 31)), QDate(2016, 2, 29));
}

// A leading PRIMARIA or U.A.T. goes only when it is a whole word with a name after it:
// PRIMARIAVECHE stays, and so does PRIMARIA alone, without its space. Spaces around the name are
// trimmed.
TEST(CountyListUnitName, DropsALeadingPrimariaOrUat) {
    const std::pair<QString, QString> cases[] = {
        {"PRIMARIA BUZAU", "BUZAU"},
        {"U.A.T. RAMNICU SARAT", "RAMNICU SARAT"},
        {"  PRIMARIA  VADU PASII ", "VADU PASII"},
        {"COMUNA MERENI", "COMUNA MERENI"},
        {" PRIMARIA", "PRIMARIA"},
        {"PRIMARIAVECHE", "PRIMARIAVECHE"},
        {"", ""},
    };
    for (const auto& [unit, name] : cases) EXPECT_EQ(countyListUnitName(unit), name) << unit.toStdString();
}

// ---- The annex of a common decision ----

struct Line {
    // The row number in the sheet; the annex's table begins at row 4.
    int row;
    QStringList cells;  // columns 1 to 7, empty where nothing is written
    // EXPECT_EQ on two vectors of lines needs an equality for their elements.
    friend bool operator==(const Line&, const Line&) = default;
    // GoogleTest finds this function through the type's namespace and prints a failing line as its
    // row and its seven cells, not as raw bytes.
    friend void PrintTo(const Line& l, std::ostream* os) {
        *os << l.row << ": " << l.cells.join("|").toStdString();
    }
};

// The written cells gathered into rows, in row order.
std::vector<Line> linesOf(const CommonDecisionAnnex& annex) {
    // A map sorts by row number, so the annex may give its cells in any order.
    std::map<int, QStringList> rows;
    for (const AnnexCell& c : annex.cells) {
        QStringList& cells = rows[c.row];
        // The first cell of a row finds an empty list, which is widened to seven blanks before it
        // is indexed. A column outside 1 to 7 would fall outside the list.
        if (cells.isEmpty()) cells = QStringList(7, QString());
        EXPECT_TRUE(cells[c.column - 1].isEmpty()) << "cell written twice at " << c.row << "," << c.column;
        // Numbers become text here, so the expected lines can hold plain strings such as "300".
        cells[c.column - 1] = c.isNumber ? QString::number(c.number) : c.text;
    }
    std::vector<Line> lines;
    for (const auto& [row, cells] : rows) lines.push_back({row, cells});
    return lines;
}

// Three request rows and five child rows fill rows 4 to 11. Requests go by the applicant's name,
// and the children under each by their own name, though both were added in another order.
TEST(CommonDecisionAnnexLayout, RequestRowsWithTheirCountsFollowedByTheirChildren) {
    RecordsFolder folder;
    const qint64 popa = folder.addRequest(request("POPA", "ION", 1));
    const qint64 ene = folder.addRequest(request("ENE", "ANA", 2));
    const qint64 barbu = folder.addRequest(request("BARBU", "DAN", 3));
    // Only ENE gets an address, with no block, staircase or floor. The expected text names just
    // the parts that are filled; the other two applicants have an empty cell.
    folder.db().execute("UPDATE Cereri SET STRADAS = 'UNIRII', STRNRS = '5', APTS = '12' WHERE IDCERERE = ?",
                        {whole(ene)});
    // BARBU's vouchers are worth 150, so two children give 2 x 150 = 300. The others keep 133: 2 x
    // 133 = 266 for POPA and 133 for ENE.
    folder.db().execute("UPDATE Cereri SET VALTIC = 150 WHERE IDCERERE = ?", {whole(barbu)});
    folder.addChild(popa, ChildStatus::InPlata, "POPA", "MARA", "6150101000001");
    folder.addChild(popa, ChildStatus::InPlata, "POPA", "ALEX", "5150101000002");
    folder.addChild(ene, ChildStatus::InPlata, "ENE", "IOANA", "6150101000003");
    folder.addChild(barbu, ChildStatus::InPlata, "BARBU", "RARES", "5150101000004");
    folder.addChild(barbu, ChildStatus::InPlata, "BARBU", "EMA", "6150101000005");
    qint64 d = -1;
    // The decision rows hold 0 vouchers and 0 value, so the counts and values in the annex must
    // come from the listed children and the request's voucher value.
    for (qint64 r : {popa, ene, barbu}) d = folder.addDecisionRow(r, DecisionKind::Stabilire, 7, QDate(2015, 10, 1), 0, 0, d);
    for (qint64 r : {popa, ene, barbu}) folder.listChildren(d, r);

    const CommonDecisionAnnex annex = commonDecisionAnnex(folder.db(), d);
    EXPECT_EQ(annex.requests, 3);
    EXPECT_EQ(annex.children, 5);
    EXPECT_EQ(annex.title, "ANEXA la DISPOZITIA NR.7 / 2015");
    const std::vector<Line> expected = {
        {4, {"BARBU DAN", "1800101123453", "", "", "", "2", "300"}},
        {5, {"", "", "BARBU EMA", "6150101000005", "", "", ""}},
        {6, {"", "", "BARBU RARES", "5150101000004", "", "", ""}},
        {7, {"ENE ANA", "1800101123453", "", "", "strada UNIRII nr.5 ap.12", "1", "133"}},
        {8, {"", "", "ENE IOANA", "6150101000003", "", "", ""}},
        {9, {"POPA ION", "1800101123453", "", "", "", "2", "266"}},
        {10, {"", "", "POPA ALEX", "5150101000002", "", "", ""}},
        {11, {"", "", "POPA MARA", "6150101000001", "", "", ""}},
    };
    EXPECT_EQ(linesOf(annex), expected);
}

// Grouping by the applicant's name would merge these two families. The decision rows and the
// children are added out of order, so that the grouping cannot come right by chance.
TEST(CommonDecisionAnnexLayout, ApplicantsOfOneNameStaySeparateByRequest) {
    RecordsFolder folder;
    const qint64 first = folder.addRequest(request("POPA", "ION", 1));
    const qint64 second = folder.addRequest(request("POPA", "ION", 2));
    folder.addChild(second, ChildStatus::InPlata, "POPA", "ANA");
    folder.addChild(first, ChildStatus::InPlata, "POPA", "ZOE");
    folder.addChild(second, ChildStatus::InPlata, "POPA", "BIA");
    qint64 d = -1;
    for (qint64 r : {second, first}) d = folder.addDecisionRow(r, DecisionKind::Acordare, 8, QDate(2016, 1, 4), 0, 0, d);
    for (qint64 r : {second, first}) folder.listChildren(d, r);

    const std::vector<Line> lines = linesOf(commonDecisionAnnex(folder.db(), d));
    ASSERT_EQ(lines.size(), 5u);
    // Cells count from 0, so index 5 is column 6, the number of children, and index 2 is column 3,
    // the child's name.
    EXPECT_EQ(lines[0].cells[5], "1");  // the first request: ZOE
    EXPECT_EQ(lines[1].cells[2], "POPA ZOE");
    EXPECT_EQ(lines[2].cells[5], "2");
    EXPECT_EQ(lines[3].cells[2], "POPA ANA");
    EXPECT_EQ(lines[4].cells[2], "POPA BIA");
}

// A request with no listed child gets no row and is not counted, even though the decision includes
// it.
TEST(CommonDecisionAnnexLayout, ADecisionWithoutChildrenWritesOnlyItsTitle) {
    RecordsFolder folder;
    const qint64 d = folder.addDecisionRow(folder.addRequest(request("POPA", "ION", 1)), DecisionKind::Acordare, 9,
                                           QDate(2016, 2, 1));
    const CommonDecisionAnnex annex = commonDecisionAnnex(folder.db(), d);
    EXPECT_EQ(annex.requests + annex.children, 0);
    EXPECT_TRUE(annex.cells.empty());
    EXPECT_EQ(annex.title, "ANEXA la DISPOZITIA NR.9 / 2016");
}

// ---- Romanian names ----

// Every list of a grant decision, and the kindergarten's centraliser, in Romanian alphabetical
// order: Ă after A, Ş after every S, Ţ after every T.
TEST(RomanianNames, EveryListOrdersThemAlphabetically) {
    RecordsFolder folder;
    qint64 d = -1;
    qint64 number = 0;
    // The surnames are shuffled, so insertion order cannot pass for alphabetical order.
    for (const char* surname :
         {"ZAHARIA", "ŢUCĂ", "BOŢAN", "ŞERBAN", "CRIŞAN", "TUDOR", "BĂLAN", "SZABO", "CÂMPEAN", "BALAN"}) {
        const qint64 r = folder.addRequest(request(surname, "ION", ++number));
        folder.addChild(r, ChildStatus::InPlata, surname, "ANA");
        d = folder.addDecisionRow(r, DecisionKind::Acordare, 12, QDate(2016, 10, 5), 2, 266, d);
        folder.listChildren(d, r);
    }
    // Some lists hold surname and first name in one field. The first word is enough here because
    // each surname is a single word: "BALAN ION" gives BALAN.
    const auto surnames = [](const QStringList& names) {
        QStringList firstWords;
        for (const QString& name : names) firstWords << name.section(' ', 0, 0);
        return firstWords;
    };
    QStringList annexApplicants;
    // Child rows have an empty first cell; skipping them leaves the applicants in sheet order.
    for (const Line& line : linesOf(commonDecisionAnnex(folder.db(), d)))
        if (!line.cells[0].isEmpty()) annexApplicants << line.cells[0];

    const std::pair<const char*, QStringList> lists[] = {
        {"annex 4", surnames(columnOf(annex4Rows(folder.db(), d), "NUMES"))},
        {"beneficiary list, applicants", surnames(columnOf(beneficiaryRows(folder.db(), d), "NUMESOL"))},
        {"beneficiary list, children", surnames(columnOf(beneficiaryRows(folder.db(), d), "NUMEBEN"))},
        {"county list", columnOf(countyRows(folder.db(), d), "NUMES")},
        {"centraliser", columnOf(centraliserRows(folder.db(), 2015, "GRADINITA 1", "10.2015"), "NUMEB")},
        {"common decision annex", surnames(annexApplicants)},
    };
    // Ignoring the marks would put ŞERBAN before SZABO and ŢUCĂ before TUDOR. Sorting by character
    // code would put CÂMPEAN after CRIŞAN, and ŞERBAN and ŢUCĂ after ZAHARIA.
    const QStringList inOrder = {"BALAN", "BĂLAN", "BOŢAN", "CÂMPEAN", "CRIŞAN",
                                 "SZABO", "ŞERBAN", "TUDOR", "ŢUCĂ",    "ZAHARIA"};
    for (const auto& [list, names] : lists) EXPECT_EQ(names, inOrder) << list;
}

// The names share their first word, so the marked letter in the second word decides. By character
// code, ŞTEFAN would land after TEIUS.
TEST(RomanianNames, KindergartensAreOfferedAlphabetically) {
    RecordsFolder folder;
    const qint64 r = folder.addRequest(request("POPA", "ION", 1));
    for (const char* kindergarten : {"GRADINITA ŢIBANA", "GRADINITA ŞTEFAN", "GRADINITA TEIUS", "GRADINITA SALCIA"})
        folder.addChild(r, ChildStatus::InPlata, "POPA", "ANA", "5150101123456", kindergarten);
    EXPECT_EQ(kindergartensOfYear(folder.db(), 2015),
              QStringList({"GRADINITA SALCIA", "GRADINITA ŞTEFAN", "GRADINITA TEIUS", "GRADINITA ŢIBANA"}));
}

}  // namespace
}  // namespace zarnic::reports
