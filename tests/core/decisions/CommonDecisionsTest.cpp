// Common decisions: the checks made before one, which requests an establishment or a monthly
// grant covers, what each writes, and that a failure halfway writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "core/decisions/CommonDecisions.h"
#include "core/records/AttendanceOperations.h"
#include "support/RecordsFixture.h"

using namespace zarnic;
using zarnic::testing::completedProgress;
using zarnic::testing::RecordingProgress;
using zarnic::testing::RecordsFolder;
using zarnic::testing::RequestRow;

namespace {

// Shared by the writing tests. expectedRow reads its expectations from here, and the monthly grant
// test takes the month of its attendance from the start date, so changing a value moves both sides
// together.
const DecisionData kDecision{7, QDate(2016, 10, 5), QDate(2016, 10, 1), "12/04.10.2016"};

// The number of children entered goes into inPayment, apart from the declared number, so that a
// test can make the two disagree. Fields not named here, such as the aid and the voucher value,
// keep the defaults of RequestRow.
RequestRow withoutDecision(qint64 number, qint64 declared, qint64 entered, int schoolYear = 2016) {
    return {.number = number,
            .schoolYear = schoolYear,
            .status = RequestStatus::FaraDispozitie,
            .pending = kPendingDecision,
            .declared = declared,
            .inPayment = entered};
}

// An inPayment below declared stands for suspended children: 2 and 1 is a request with one of its
// two children suspended.
RequestRow withStatus(const char* status, qint64 declared, qint64 inPayment, int schoolYear = 2016) {
    return {.schoolYear = schoolYear, .status = status, .declared = declared, .inPayment = inPayment};
}

// Every row of a decision, request by request: NRTIC, VALOARE and the columns every row shares.
struct DecisionRow {
    qint64 vouchers = 0;
    qint64 value = 0;
    QString kind;
    qint64 number = 0;
    QDate date;
    QDate startDate;
    QString reason;
    QString reference;
    // Compares all fields, which lets a test check a whole map of rows with one EXPECT_EQ.
    bool operator==(const DecisionRow&) const = default;
};

// The map has one entry for each request, so a second row for the same request would overwrite the
// first unseen. That is why the tests also check the row count of Dispozitii.
std::map<qint64, DecisionRow> decisionRows(RecordsFolder& f, qint64 decisionId) {
    std::map<qint64, DecisionRow> rows;
    // The columns are read by position: r[0] is the key, and the others fill DecisionRow in the
    // order its fields are declared. Adding a column means changing the query, the struct and this
    // list together.
    for (const auto& r : f.rows("SELECT IDCERERE, NRTIC, VALOARE, TIPD, NRD, DATAD, STARTDATA, MOTIV, REFERAT "
                                "FROM Dispozitii WHERE IDDISP = ?",
                                {whole(decisionId)}))
        rows[integerOf(r[0])] = {integerOf(r[1]), integerOf(r[2]), textOf(r[3]), integerOf(r[4]),
                                 dateOf(r[5]),    dateOf(r[6]),    textOf(r[7]), textOf(r[8])};
    return rows;
}

// The reason is expected to be empty, as neither kind of common decision tested here writes one.
DecisionRow expectedRow(const char* kind, qint64 vouchers, qint64 value) {
    return {vouchers, value, kind, kDecision.number, kDecision.date, kDecision.startDate, "", kDecision.reference};
}

}  // namespace

// ---- checks made before a common decision ----

TEST(CommonDecisionChecks, CountAndCoveredRequestsFollowStatusYearAndAmountInPayment) {
    RecordsFolder f;
    const qint64 without1 = f.addRequest(withoutDecision(1, 2, 2));
    f.addRequest(withoutDecision(2, 2, 2, 2015));
    // None of the declared children is entered, yet the request counts: whether it is complete is
    // the business of FindIncompleteRequest, not of this list.
    const qint64 without2 = f.addRequest(withoutDecision(3, 1, 0));
    const qint64 granted = f.addRequest(withStatus(RequestStatus::Acordare, 2, 2));
    const qint64 partlySuspended = f.addRequest(withStatus(RequestStatus::Suspendare, 2, 1));
    f.addRequest(withStatus(RequestStatus::Suspendare, 2, 0));  // every child suspended: nothing paid
    RequestRow terminated = withStatus(RequestStatus::Incetare, 2, 2);
    // With two children and 266 in payment, the status alone keeps this request out of the monthly
    // grant.
    terminated.aidInPayment = 266;
    f.addRequest(terminated);
    // An edited request without a decision may carry an amount in payment: still not covered.
    RequestRow editedWithoutDecision = withoutDecision(4, 1, 1);
    editedWithoutDecision.aidInPayment = 133;
    const qint64 without3 = f.addRequest(editedWithoutDecision);
    f.addRequest(withStatus(RequestStatus::Acordare, 2, 2, 2015));

    EXPECT_EQ(CountRequestsWithoutDecision(f.db(), 2016), 3);
    EXPECT_EQ(CountRequestsWithoutDecision(f.db(), 2017), 0);
    EXPECT_EQ(RequestsWithoutDecision(f.db(), 2016), (std::vector<qint64>{without1, without2, without3}));
    // The partly suspended request is covered because one child is still paid. The lists are
    // compared as vectors, so the order, here that of adding, is checked too.
    EXPECT_EQ(RequestsInPayment(f.db(), 2016), (std::vector<qint64>{granted, partlySuspended}));
    EXPECT_TRUE(RequestsInPayment(f.db(), 2017).empty());
}

TEST(CommonDecisionChecks, IncompleteRequestNamesTheFirstByNumberWithItsReason) {
    struct Case {
        const char* name;
        qint64 declared, entered, aid;
        QString reason;
    };
    // In the first two cases the aid is above zero, so the difference in counts alone makes the
    // request faulty. In the third the counts agree at 2 and the aid of 0 is the fault.
    const Case cases[] = {
        {"fewer children entered than declared", 2, 1, 266, "Beneficiari: declarati in cerere= 2, introdusi: 1!"},
        {"more children entered than declared", 1, 3, 133, "Beneficiari: declarati in cerere= 1, introdusi: 3!"},
        {"counts agree, no aid", 2, 2, 0, "Venitul mediu depasteste plafonul legal!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsFolder f;
        // This complete request has the smallest number of the three, so the search has to pass
        // over it and can't simply return the first row.
        f.addRequest(withoutDecision(3, 2, 2));
        RequestRow faulty = withoutDecision(40, c.declared, c.entered);
        faulty.aid = c.aid;
        faulty.surname = "IONESCU";
        faulty.firstName = "MARIA";
        // Filed later but under a smaller number than the other faulty one: reported first.
        RequestRow faultyLater = faulty;
        faultyLater.number = 25;
        faultyLater.surname = "VASILE";
        f.addRequest(faulty);
        // Added last, so its key is the highest while its number, 25, is below 40. Getting this
        // one back shows that the search goes by number and not by key.
        const qint64 reported = f.addRequest(faultyLater);

        const auto found = FindIncompleteRequest(f.db(), 2016);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->requestId, reported);
        EXPECT_EQ(found->number, 25);
        EXPECT_EQ(found->applicant, "VASILE MARIA");
        EXPECT_EQ(found->declared, c.declared);
        EXPECT_EQ(found->entered, c.entered);
        EXPECT_EQ(found->reason(), c.reason);
    }
}

TEST(CommonDecisionChecks, CompleteYearHasNoIncompleteRequest) {
    RecordsFolder f;
    f.addRequest(withoutDecision(1, 2, 2));
    // Incomplete, with 1 child of 2 entered. The last check asks for 2015 and finds it, which
    // proves that 2016 came out empty because of the year and not because the row is good.
    f.addRequest(withoutDecision(2, 2, 1, 2015));                    // another school year
    RequestRow decided = withStatus(RequestStatus::Acordare, 2, 1);  // already has its decision
    // This request has both faults, too few children and no aid, and is still passed over because
    // it already has a decision.
    decided.aid = 0;
    f.addRequest(decided);
    EXPECT_FALSE(FindIncompleteRequest(f.db(), 2016));
    EXPECT_TRUE(FindIncompleteRequest(f.db(), 2015));
}

TEST(CommonDecisionChecks, SuspendedChildWithoutAttendanceForThePaidMonth) {
    RecordsFolder f;
    const QString month = "11.2016";
    // Lower keys that must not count: another school year, a request not suspended.
    const qint64 otherYear = f.addRequest(withStatus(RequestStatus::Suspendare, 1, 0, 2015));
    f.addChild(otherYear, ChildStatus::Suspendat);
    const qint64 granted = f.addRequest(withStatus(RequestStatus::Acordare, 1, 1));
    f.addChild(granted, ChildStatus::Suspendat);

    const qint64 first = f.addRequest(withStatus(RequestStatus::Suspendare, 2, 1));
    const qint64 attended = f.addChild(first, ChildStatus::Suspendat);
    // The first suspended request is in order: its suspended child has a row for the month, and
    // its other child is in payment. The search must go on to the next request.
    f.addAttendanceRow(first, attended, month, 2);
    f.addChild(first, ChildStatus::InPlata);  // in payment: no attendance asked for

    RequestRow secondRow = withStatus(RequestStatus::Suspendare, 2, 0);
    secondRow.number = 17;
    secondRow.surname = "DUMITRU";
    secondRow.firstName = "ELENA";
    const qint64 second = f.addRequest(secondRow);
    const qint64 otherMonthOnly = f.addChild(second, ChildStatus::Suspendat, "DUMITRU", "ALEX");
    f.addAttendanceRow(second, otherMonthOnly, "10.2016", 2);
    const qint64 none = f.addChild(second, ChildStatus::Suspendat, "DUMITRU", "IOANA");

    auto found = FindSuspendedChildWithoutAttendance(f.db(), 2016, month);
    ASSERT_TRUE(found);
    // Both children of the second request lack the month; the one added first is reported. Its row
    // for 10.2016 does not help, since the month has to match.
    EXPECT_EQ(found->childId, otherMonthOnly);
    EXPECT_EQ(found->requestId, second);
    EXPECT_EQ(found->requestNumber, 17);
    EXPECT_EQ(found->applicant, "DUMITRU ELENA");
    EXPECT_EQ(found->child, "DUMITRU ALEX");

    // A row with the value 0 is enough: what counts is that attendance was recorded for the month,
    // not how much. The search then moves on to the next child.
    f.addAttendanceRow(second, otherMonthOnly, month, 0);
    found = FindSuspendedChildWithoutAttendance(f.db(), 2016, month);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->childId, none);

    f.addAttendanceRow(second, none, month, 3);
    EXPECT_FALSE(FindSuspendedChildWithoutAttendance(f.db(), 2016, month));
}

TEST(CommonDecisionChecks, NewerDecisionIsOneDatedAfterTheDayAndNamed) {
    RecordsFolder f;
    // The request belongs to 2015 and is still found: the check is given a day and no school year,
    // so it looks across years.
    RequestRow named = withStatus(RequestStatus::Acordare, 1, 1, 2015);
    named.surname = "POPA";
    named.firstName = "DAN";
    f.addDecisionRow(f.addRequest(named), DecisionKind::Acordare, 31, QDate(2016, 10, 5));

    EXPECT_FALSE(FindNewerDecision(f.db(), QDate(2016, 10, 5)));  // the same day does not count
    EXPECT_FALSE(FindNewerDecision(f.db(), QDate(2016, 12, 1)));
    // The comparison is strict. A decision of 5 October is newer than 4 October but not than 5
    // October itself, so several decisions may carry the same day.
    const auto found = FindNewerDecision(f.db(), QDate(2016, 10, 4));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->number, 31);
    EXPECT_EQ(found->date, QDate(2016, 10, 5));
    EXPECT_EQ(found->applicant, "POPA DAN");
}

TEST(CommonDecisionChecks, NewerDecisionOfAnUnnamedApplicantIsIgnored) {
    RecordsFolder f;
    RequestRow unnamed = withStatus(RequestStatus::Acordare, 1, 1);
    // With a name this decision would be found, as 5 October is after 1 September. The empty name
    // is what makes the check skip it.
    unnamed.surname = "";
    unnamed.firstName = "";
    f.addDecisionRow(f.addRequest(unnamed), DecisionKind::Acordare, 31, QDate(2016, 10, 5));
    EXPECT_FALSE(FindNewerDecision(f.db(), QDate(2016, 9, 1)));
}

TEST(CommonDecisionChecks, ReportNumberingRemembersDateAndNextNumber) {
    struct Case {
        QString typed;
        QString next;
    };
    // A typed number is followed by the next one, 12 by 13. Text that is not a number and an empty
    // field both lead to 1, and so does 0.
    const Case cases[] = {{"12", "13"}, {"A12", "1"}, {"", "1"}, {"0", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        RecordsFolder f;
        SaveReportNumbering(f.settings(), f.db(), c.typed, QDate(2016, 10, 4));
        EXPECT_EQ(PeekId(f.settings(), "RefNr"), c.next);
        EXPECT_EQ(f.settings().ReadSetting("CONST", "REFDATA"), "04.10.2016");
    }
}

// ---- writing a common decision ----

TEST(CommonDecisionWriting, EstablishmentCoversEveryRequestWithoutDecisionOfTheYear) {
    RecordsFolder f;
    // Looking at the next key does not use it up, so the decision written below must get this very
    // key.
    const QString before = PeekId(f.settings(), "IDDISP");
    // Rows that must stay as they are: a request of another year, one of this year with a decision.
    const qint64 otherYear = f.addRequest(withoutDecision(1, 1, 1, 2015));
    f.addChild(otherYear);
    const qint64 decided = f.addRequest(withStatus(RequestStatus::Acordare, 1, 1));
    f.addChild(decided);
    const RequestCounters otherYearBefore = f.counters(otherYear);
    const RequestCounters decidedBefore = f.counters(decided);

    std::map<qint64, RequestRow> requests;
    std::set<qint64> children;
    for (int i = 0; i < 40; ++i) {
        // The children go 1, 2, 3, 1 and so on, and the voucher value rises by one for each
        // request, so values written to the wrong request show. For i = 4 there are 2 children at
        // 104, which makes 208. The 40 requests have 79 children together.
        RequestRow r = withoutDecision(100 + i, 1 + i % 3, 1 + i % 3);
        r.voucherValue = 100 + i;
        const qint64 id = f.addRequest(r);
        requests[id] = r;
        // The first child of each request is in payment and the others are suspended. All of them
        // are expected in the list, so an establishment must not filter by status as a monthly
        // grant does.
        for (int c = 0; c < r.declared; ++c)
            children.insert(f.addChild(id, c ? ChildStatus::Suspendat : ChildStatus::InPlata));
    }
    std::vector<qint64> covered = RequestsWithoutDecision(f.db(), 2016);
    ASSERT_EQ(covered.size(), 40u);

    RecordingProgress progress;
    const qint64 key = AddEstablishment(f.scope(2016), covered, kDecision, &progress);

    EXPECT_EQ(QString::number(key), before);
    // The key moves on by one although 40 rows were written: the rows of a common decision share a
    // single key.
    EXPECT_EQ(PeekId(f.settings(), "IDDISP"), QString::number(key + 1));
    EXPECT_EQ(f.count("Dispozitii"), 40);
    std::map<qint64, DecisionRow> expectedRows;
    for (const auto& [id, r] : requests)
        expectedRows[id] = expectedRow("STABILIRE", r.declared, r.declared * r.voucherValue);
    EXPECT_EQ(decisionRows(f, key), expectedRows);
    // The set yields the keys in ascending order, which is the order expected of the list. The
    // total count after it rules out rows stored under another decision.
    EXPECT_EQ(f.listedChildren(key), std::vector<qint64>(children.begin(), children.end()));
    EXPECT_EQ(f.count("DispBenef"), static_cast<qint64>(children.size()));
    for (const auto& [id, r] : requests) {
        const RequestCounters after = f.counters(id);
        EXPECT_EQ(after.status, "ACORDARE");
        EXPECT_EQ(after.pending, "");
        EXPECT_EQ(after.aidInPayment, r.declared * r.voucherValue);
        EXPECT_EQ(after.aid, r.declared * r.voucherValue);
        // The establishment sets the status and the amounts but leaves the number of children in
        // payment as it was entered.
        EXPECT_EQ(after.childrenInPayment, r.inPayment);
    }
    EXPECT_EQ(f.counters(otherYear), otherYearBefore);
    EXPECT_EQ(f.counters(decided), decidedBefore);
    EXPECT_TRUE(f.logActions().empty());

    EXPECT_EQ(progress.calls, completedProgress("Adaugare Dispozitie de stabilire...", 40));
}

TEST(CommonDecisionWriting, MonthlyGrantRecordsWhatIsPaidAndListsTheChildrenInPayment) {
    RecordsFolder f;
    const qint64 granted = f.addRequest(withStatus(RequestStatus::Acordare, 2, 2));
    const qint64 g1 = f.addChild(granted);
    const qint64 g2 = f.addChild(granted);
    RequestRow partly = withStatus(RequestStatus::Suspendare, 3, 1);
    // Gives this request a value of its own: 1 child at 150 makes 150, while the granted one has 2
    // at the default 133, which makes 266. The value follows the children in payment, not the 3
    // declared.
    partly.voucherValue = 150;
    const qint64 partlySuspended = f.addRequest(partly);
    const qint64 p1 = f.addChild(partlySuspended, ChildStatus::InPlata);
    // No child is in payment here, so the request is not covered. In the loop below the partly
    // suspended request is named twice because it gets two suspended children, which with p1 makes
    // the three declared.
    const qint64 allSuspended = f.addRequest(withStatus(RequestStatus::Suspendare, 1, 0));
    // The suspended children have their attendance of the month granted, as the grant asks.
    for (const qint64 request : {partlySuspended, partlySuspended, allSuspended})
        f.addAttendanceRow(request, f.addChild(request, ChildStatus::Suspendat), paidMonthKey(kDecision.startDate), 2);
    const qint64 otherYear = f.addRequest(withStatus(RequestStatus::Acordare, 1, 1, 2015));
    f.addChild(otherYear);
    std::map<qint64, RequestCounters> before;
    for (const qint64 id : {granted, partlySuspended, allSuspended, otherYear}) before[id] = f.counters(id);

    const std::vector<qint64> covered = RequestsInPayment(f.db(), 2016);
    ASSERT_EQ(covered, (std::vector<qint64>{granted, partlySuspended}));
    RecordingProgress progress;
    const qint64 key = AddMonthlyGrant(f.scope(2016), covered, kDecision, &progress);

    EXPECT_EQ(decisionRows(f, key),
              (std::map<qint64, DecisionRow>{{granted, expectedRow("ACORDARE", 2, 266)},
                                             {partlySuspended, expectedRow("ACORDARE", 1, 150)}}));
    EXPECT_EQ(f.count("Dispozitii"), 2);
    // The suspended children stay out of the list even though they have attendance for the month.
    EXPECT_EQ(f.listedChildren(key), (std::vector<qint64>{g1, g2, p1}));
    EXPECT_EQ(f.count("DispBenef"), 3);
    // A monthly grant records a payment and changes nothing in the requests, whether covered or
    // not. An establishment, by contrast, updates those it covers.
    for (const auto& [id, counters] : before) EXPECT_EQ(f.counters(id), counters);
    EXPECT_TRUE(f.logActions().empty());
    EXPECT_EQ(progress.calls, completedProgress("Adaugare Dispozitie de Acordare...", 2));
}

TEST(CommonDecisionWriting, WorksWithoutProgress) {
    RecordsFolder f;
    // No child row is added, so this also runs an establishment whose list of children is empty.
    const qint64 id = f.addRequest(withoutDecision(1, 1, 1));
    const qint64 key = AddEstablishment(f.scope(2016), {id}, kDecision, nullptr);
    EXPECT_EQ(f.count("Dispozitii WHERE IDDISP = ?", {whole(key)}), 1);
}

// A storage error in the middle of a decision: one table of the folder gets a column too narrow
// for a value the decision writes.
TEST(CommonDecisionWriting, FailureInTheMiddleWritesNothing) {
    struct Case {
        const char* name;
        bool establishment;
        const char* table;
        const char* column;
    };
    const Case cases[] = {
        // NRTIC of the fourth request does not fit: three decision rows were already inserted.
        {"establishment, fourth decision row", true, "Dispozitii", "NRTIC"},
        // Child 10 does not fit: every decision row and the request update were already done.
        {"establishment, child list", true, "DispBenef", "IDBENEF"},
        {"monthly grant, fourth decision row", false, "Dispozitii", "NRTIC"},
        {"monthly grant, child list", false, "DispBenef", "IDBENEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsFolder f;
        // Narrowed before any row is written. The column takes one digit, so the values up to 9 go
        // in and the first with two digits raises the error.
        f.narrowColumn(c.table, c.column);
        for (int i = 1; i <= 5; ++i) {
            // The fourth request claims 12 children, which does not fit a narrowed NRTIC, while
            // the 2 of the others does. When IDBENEF is the narrow column, the 12 passes and the
            // error comes later, in the child list.
            const qint64 children = i == 4 ? 12 : 2;
            const qint64 id = f.addRequest(c.establishment ? withoutDecision(i, children, children)
                                                           : withStatus(RequestStatus::Acordare, children, children));
            // Two children for each of five requests give the keys 1 to 10, so the last child is
            // the one that does not fit.
            for (int k = 0; k < 2; ++k) f.addChild(id);
        }
        // Taken when all requests and children are in place, so the comparison after the error
        // covers whole rows and also catches a status or an amount left changed.
        const auto requestsBefore = f.tableRows("Cereri");

        RecordingProgress progress;
        if (c.establishment)
            EXPECT_THROW(AddEstablishment(f.scope(2016), RequestsWithoutDecision(f.db(), 2016), kDecision, &progress),
                         storage::StorageError);
        else
            EXPECT_THROW(AddMonthlyGrant(f.scope(2016), RequestsInPayment(f.db(), 2016), kDecision, &progress),
                         storage::StorageError);

        EXPECT_EQ(f.count("Dispozitii"), 0);
        EXPECT_EQ(f.count("DispBenef"), 0);
        EXPECT_EQ(f.tableRows("Cereri"), requestsBefore);
        // The progress has to be closed once even when the writing throws, or a display would stay
        // open after the error.
        EXPECT_EQ(std::count(progress.calls.begin(), progress.calls.end(), "end"), 1);
    }
}
