// The attendance operations against a real data folder: the month keys, the gravity code taken
// from the child's stored records, how adding a month and removing the last one move the child,
// the request and its counters, the counter repair, and that a refused or failed operation leaves
// nothing behind.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/records/AttendanceOperations.h"
#include "support/RecordsFixture.h"

using namespace zarnic;
using zarnic::testing::CaseName;
using zarnic::testing::RecordsFolder;

namespace {

// The operations work by month, so the twelfth stands for the whole of April; the record stored
// with it is found again below by the first of the month.
const QDate kApril2016(2016, 4, 12);

// How a family stands before a case: its request's status and suspension marker, the status of
// the child the case works on and that of its brother.
struct FamilyStart {
    QString status;
    QString pending;
    QString childStatus;
    QString brotherStatus;
};

// Both children are paid, so makeFamily gives the request a count in payment of 2, and no
// suspension waits for a decision.
const FamilyStart kFamilyInPayment{RequestStatus::Acordare, kNoPendingDecision, ChildStatus::InPlata,
                                   ChildStatus::InPlata};
// The child's suspension still waits for its decision. The brother is paid, which makes the
// starting count in payment 1.
const FamilyStart kChildSuspended{RequestStatus::Suspendare, kPendingDecision, ChildStatus::Suspendat,
                                  ChildStatus::InPlata};

// A request declaring two children at 133 lei: the child a case works on and its brother.
struct Family {
    qint64 request;
    qint64 child;
    qint64 brother;
};

// The count in payment is derived from the two statuses, each comparison adding 0 or 1, so the
// request starts in step with its children. With a count set apart from them, the expected
// counters would no longer follow from the operation alone.
Family makeFamily(RecordsFolder& f, const FamilyStart& start) {
    const qint64 request = f.addRequest(
        {.status = start.status,
         .pending = start.pending,
         .inPayment = (start.childStatus == ChildStatus::InPlata) + (start.brotherStatus == ChildStatus::InPlata)});
    const qint64 child = f.addChild(request, start.childStatus, "POPESCU", "ANA");
    const qint64 brother = f.addChild(request, start.brotherStatus, "POPESCU", "DAN", "5140303123451");
    return {request, child, brother};
}

// How a family stands after a case: its request's counters and its two children's statuses.
struct FamilyEnd {
    RequestCounters request;
    QString child;
    QString brother;
    // Defaulted equality takes in the counters and both statuses, so one EXPECT_EQ checks the
    // whole family. A field added here joins the comparison by itself, but PrintTo has to be
    // extended by hand.
    bool operator==(const FamilyEnd&) const = default;
    // gtest finds this printer by argument-dependent lookup, which a friend defined inside the
    // type allows. Without it a failed comparison would show the struct as raw bytes.
    friend void PrintTo(const FamilyEnd& end, std::ostream* os) {
        PrintTo(end.request, os);
        *os << ", child " << end.child.toStdString() << ", brother " << end.brother.toStdString();
    }
};

FamilyEnd familyEnd(RecordsFolder& f, const Family& family) {
    return {f.counters(family.request), f.childStatus(family.child), f.childStatus(family.brother)};
}

// A suspended child of a request whose count in payment is already as high as NRBENEFP's six
// digits go: the child cannot resume without a storage error.
std::pair<qint64, qint64> suspendedChildWithAFullCount(RecordsFolder& f) {
    // Resuming adds one child, and 999999 + 1 = 1000000 needs a seventh digit, so the write fails.
    // The request is suspended, a state that does take attendance, so no refusal gets in ahead of
    // the storage error.
    const qint64 request =
        f.addRequest({.status = RequestStatus::Suspendare, .pending = kPendingDecision, .inPayment = 999999});
    return {request, f.addChild(request, ChildStatus::Suspendat)};
}

// ---- Month keys ----

TEST(MonthKeys, PaidMonthIsTheMonthAfterAttendance) {
    // The dates are picked at the edges: 30 April gives May, December rolls over into January of
    // the next year, and 31 January must give February although February has no day 31.
    EXPECT_EQ(paidMonthKey(QDate(2016, 4, 30)), "05.2016");
    EXPECT_EQ(paidMonthKey(QDate(2016, 12, 1)), "01.2017");
    EXPECT_EQ(paidMonthKey(QDate(2016, 1, 31)), "02.2016");
    // The way back from the stored key is one month earlier, and 01.2017 has to cross the year to
    // reach 12.2016.
    EXPECT_EQ(attendanceMonthText("05.2016"), "04.2016");
    EXPECT_EQ(attendanceMonthText("01.2017"), "12.2016");
    // The working days key carries the attendance month itself, not the paid one, and has no dot
    // between month and year: April stays 042016.
    EXPECT_EQ(workingDaysKey(QDate(2016, 4, 1)), "Z042016");
}

TEST(AddAttendance, AprilIsStoredAsMayAndFoundAgainAsApril) {
    RecordsFolder f;
    const Family family = makeFamily(f, kFamilyInPayment);
    // The figures are, in order, active days, unexcused, excused and medical absences, as the
    // columns read back below show. Here 1 + 2 = 3 absences out of 20 days leave the gravity at 0.
    const qint64 id = AddAttendance(f.scope(), family.child, kApril2016, {20, 0, 1, 2});

    const auto row = f.row("SELECT IDCERERE, IDBENEF, LUNA, ZILEACTIV, ABSNEMOTIV, ABSMOTIV, ABSMED, GRAV FROM Absente "
                           "WHERE IDABS = ?",
                           {whole(id)});
    // The checks below index into the row, so the test has to stop here when the record was not
    // found.
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(integerOf(row[0]), family.request);
    EXPECT_EQ(integerOf(row[1]), family.child);
    EXPECT_EQ(textOf(row[2]), "05.2016");
    EXPECT_EQ(attendanceMonthText(textOf(row[2])), "04.2016");
    EXPECT_EQ(integerOf(row[3]), 20);
    EXPECT_EQ(integerOf(row[4]), 0);
    EXPECT_EQ(integerOf(row[5]), 1);
    EXPECT_EQ(integerOf(row[6]), 2);
    EXPECT_EQ(integerOf(row[7]), 0);

    // The last argument names a record to leave out of the search, and -1 leaves out none. Passing
    // the record's own id gives false, so a month under edit does not clash with itself. The date
    // is the attendance month: May gives false although the stored key reads 05.2016.
    EXPECT_TRUE(HasAttendanceForMonth(f.db(), family.child, QDate(2016, 4, 1), -1));
    EXPECT_FALSE(HasAttendanceForMonth(f.db(), family.child, QDate(2016, 4, 1), id));
    EXPECT_FALSE(HasAttendanceForMonth(f.db(), family.child, QDate(2016, 5, 1), -1));
    EXPECT_FALSE(HasAttendanceForMonth(f.db(), family.brother, QDate(2016, 4, 1), -1));
    // The log text names the applicant first and the child second. Comparing the whole list also
    // proves that the operation wrote exactly one row and that seeding the family wrote none.
    EXPECT_EQ(f.logActions(), std::vector<QString>{"Adaugare prezenta : Cerere POPESCU ION - POPESCU ANA"});
}

// ---- Gravity from the stored records ----

struct GravityCase {
    const char* name;
    // The marker is -1 because 0 is itself a valid code, that of a month in order.
    int childsEarlierCode;    // -1: no earlier record
    int brothersEarlierCode;  // -1: no earlier record
    AttendanceFigures month;
    int expectedCode;
};

// Half of 20 days is 10, so 11 medical days are over it and 10 are not. The same 11 days give 1
// when the child has no earlier code 1 and 4 when it has one. Adding 2 excused days makes 13
// absences and code 3, even without an earlier record, so the forgiveness does not reach a month
// of mixed absences. A single unexcused day is enough for code 2.
const GravityCase kGravityCases[] = {
    {"first long medical absence is forgiven", -1, -1, {20, 0, 0, 11}, 1},
    {"second long medical absence suspends", 1, -1, {20, 0, 0, 11}, 4},
    {"a brother's forgiven month does not count", -1, 1, {20, 0, 0, 11}, 1},
    {"an earlier suspension is not a forgiven month", 3, -1, {20, 0, 0, 11}, 1},
    {"half of the days is not over half", 1, -1, {20, 0, 0, 10}, 0},
    {"excused and medical over half", -1, -1, {20, 0, 2, 11}, 3},
    {"unexcused absence", 1, -1, {20, 1, 0, 0}, 2},
};

// The fixture holds nothing because each test builds its own RecordsFolder; cases share no rows
// and may run in any order.
class GravityFromStoredRecords : public ::testing::TestWithParam<GravityCase> {};

TEST_P(GravityFromStoredRecords, IsStoredWithTheRecord) {
    const GravityCase& c = GetParam();
    RecordsFolder f;
    const Family family = makeFamily(f, kFamilyInPayment);
    // Earlier codes are stored for a later month: their month does not matter.
    if (c.childsEarlierCode >= 0) f.addAttendanceRow(family.request, family.child, "02.2016", c.childsEarlierCode);
    // The brother's record hangs on the same request, so a look-up by request instead of by child
    // would take his code 1 for the child's and store 4 in place of 1.
    if (c.brothersEarlierCode >= 0)
        f.addAttendanceRow(family.request, family.brother, "02.2016", c.brothersEarlierCode);

    // October 2015 is stored as 11.2015, ahead of the seeded 02.2016, so this case also shows that
    // the search for a forgiven month is not cut off at the month being added.
    const qint64 id = AddAttendance(f.scope(), family.child, QDate(2015, 10, 1), c.month);

    EXPECT_EQ(integerOf(f.row("SELECT GRAV FROM Absente WHERE IDABS = ?", {whole(id)}).at(0)), c.expectedCode);
    // The expected status is taken from gravitySuspends, so that rule and what AddAttendance does
    // to the child must agree. Codes 0 and 1 leave the child in payment, while 2, 3 and 4 suspend
    // it.
    EXPECT_EQ(f.childStatus(family.child),
              gravitySuspends(c.expectedCode) ? ChildStatus::Suspendat : ChildStatus::InPlata);
}

// gtest needs distinct parameter names within a suite, so a new case should get a name of its own.
INSTANTIATE_TEST_SUITE_P(Cases, GravityFromStoredRecords, ::testing::ValuesIn(kGravityCases), CaseName());

// ---- Adding a month: statuses and counters ----

const AttendanceFigures kInOrder{20, 0, 0, 0};
// Two unexcused days give gravity 2, which suspends the child whatever its earlier records are.
const AttendanceFigures kUnexcused{20, 2, 0, 0};

// The brother's expected status has no field here: the test demands that he keep the one he
// started with.
struct AddCase {
    const char* name;
    FamilyStart start;
    AttendanceFigures month;
    RequestCounters expected;
    QString expectedChildStatus;
};

// The expected counters read: status, marker, children declared, children in payment, aid, aid in
// payment, voucher value. One suspension out of two takes the count from 2 to 1 and the aid in
// payment from 266 to 133, while the 266 for the declared children stays. In the second case the
// figures stand still, but the marker turns to pending again because the new suspending month
// needs a decision too.
const AddCase kAddCases[] = {
    {"suspending month of a paid child", kFamilyInPayment, kUnexcused,
     {RequestStatus::Suspendare, kPendingDecision, 2, 1, 266, 133, 133}, ChildStatus::Suspendat},
    {"suspending month of a suspended child moves no counter",
     {RequestStatus::Suspendare, kNoPendingDecision, ChildStatus::Suspendat, ChildStatus::InPlata}, kUnexcused,
     {RequestStatus::Suspendare, kPendingDecision, 2, 1, 266, 133, 133}, ChildStatus::Suspendat},
    {"month in order of a paid child changes nothing", kFamilyInPayment, kInOrder,
     {RequestStatus::Acordare, kNoPendingDecision, 2, 2, 266, 266, 133}, ChildStatus::InPlata},
    {"forgiven month of a paid child changes nothing", kFamilyInPayment, {20, 0, 0, 11},
     {RequestStatus::Acordare, kNoPendingDecision, 2, 2, 266, 266, 133}, ChildStatus::InPlata},
    // No suspension is left for the pending decision to record.
    {"last suspended child resumes before its suspension decision", kChildSuspended, kInOrder,
     {RequestStatus::Acordare, kNoPendingDecision, 2, 2, 266, 266, 133}, ChildStatus::InPlata},
    {"last suspended child resumes after the suspension decision",
     {RequestStatus::Suspendare, kNoPendingDecision, ChildStatus::Suspendat, ChildStatus::InPlata}, kInOrder,
     {RequestStatus::Acordare, kNoPendingDecision, 2, 2, 266, 266, 133}, ChildStatus::InPlata},
    {"one of two suspended children resumes",
     {RequestStatus::Suspendare, kPendingDecision, ChildStatus::Suspendat, ChildStatus::Suspendat}, kInOrder,
     {RequestStatus::Suspendare, kPendingDecision, 2, 1, 266, 133, 133}, ChildStatus::InPlata},
};

class AddAttendanceMoves : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddAttendanceMoves, ChildRequestAndCounters) {
    const AddCase& c = GetParam();
    RecordsFolder f;
    const Family family = makeFamily(f, c.start);

    // The child has no stored record at this point, so the gravity follows from the figures alone,
    // and 11 medical days count as the first, forgiven month.
    AddAttendance(f.scope(), family.child, QDate(2015, 11, 1), c.month);

    EXPECT_EQ(familyEnd(f, family), (FamilyEnd{c.expected, c.expectedChildStatus, c.start.brotherStatus}));
}

INSTANTIATE_TEST_SUITE_P(Cases, AddAttendanceMoves, ::testing::ValuesIn(kAddCases), CaseName());

TEST(AddAttendance, TwoSuspendedChildrenReturnToGrantOnlyWithTheSecond) {
    RecordsFolder f;
    const Family family = makeFamily(f, kFamilyInPayment);
    AddAttendance(f.scope(), family.child, QDate(2015, 10, 1), kUnexcused);
    // Five excused days out of 20 suspend the brother on their own, well below half of the month.
    // The single excused day in the April test above did not.
    AddAttendance(f.scope(), family.brother, QDate(2015, 10, 1), {20, 0, 5, 0});
    // Both suspensions bring the count in payment and its aid to 0, yet the declared 2 children
    // and their 266 remain.
    EXPECT_EQ(f.counters(family.request),
              (RequestCounters{RequestStatus::Suspendare, kPendingDecision, 2, 0, 266, 0, 133}));

    // The child's return raises the count to 1, but the request stays suspended and pending
    // because the brother's suspension is still open.
    AddAttendance(f.scope(), family.child, QDate(2015, 11, 1), kInOrder);
    EXPECT_EQ(f.counters(family.request),
              (RequestCounters{RequestStatus::Suspendare, kPendingDecision, 2, 1, 266, 133, 133}));

    // Only now is no child of the request suspended, so its status goes back to the grant and the
    // marker is cleared.
    AddAttendance(f.scope(), family.brother, QDate(2015, 11, 1), kInOrder);
    EXPECT_EQ(f.counters(family.request),
              (RequestCounters{RequestStatus::Acordare, kNoPendingDecision, 2, 2, 266, 266, 133}));
}

TEST(AddAttendance, AddingThenRemovingTheResumingMonthSuspendsAgain) {
    RecordsFolder f;
    const Family family = makeFamily(f, kChildSuspended);
    // This suspending record must exist before the resuming one: once the later month is removed,
    // it becomes the child's last and decides the status. Without it the child would stay in
    // payment.
    f.addAttendanceRow(family.request, family.child, "11.2015", 2, kUnexcused);

    const qint64 resuming = AddAttendance(f.scope(), family.child, QDate(2015, 11, 1), kInOrder);
    EXPECT_EQ(f.counters(family.request),
              (RequestCounters{RequestStatus::Acordare, kNoPendingDecision, 2, 2, 266, 266, 133}));
    EXPECT_EQ(f.childStatus(family.child), ChildStatus::InPlata);

    // True reports that the child's status changed, here from in payment back to suspended.
    EXPECT_TRUE(RemoveLastAttendance(f.scope(), resuming));
    EXPECT_EQ(f.counters(family.request),
              (RequestCounters{RequestStatus::Suspendare, kPendingDecision, 2, 1, 266, 133, 133}));
    EXPECT_EQ(f.childStatus(family.child), ChildStatus::Suspendat);
    // The two texts differ in the space before the colon, and the comparison is exact, so neither
    // may be tidied up without the other side. The seeded record left no log row.
    EXPECT_EQ(f.logActions(), (std::vector<QString>{"Adaugare prezenta : Cerere POPESCU ION - POPESCU ANA",
                                                    "Stergere prezenta: Cerere POPESCU ION - POPESCU ANA"}));
}

// ---- Removing the last month: statuses and counters ----

struct RemoveCase {
    const char* name;
    FamilyStart start;
    // Seeding is skipped for -1, because 0 would mean a previous month in order.
    int previousCode;  // -1: the removed record is the child's only one
    int removedCode;
    RequestCounters expected;
    QString expectedChildStatus;
};

// The previous code alone decides the child's new status: none, 0 or 1 puts it in payment, while
// 2, 3 or 4 suspends it. The counters move only if that differs from the present status. With the
// brother already suspended, a child suspended again takes the count from 1 to 0 and the aid in
// payment from 133 to 0.
const RemoveCase kRemoveCases[] = {
    {"previous month in order lifts the last suspension", kChildSuspended, 0, 2,
     {RequestStatus::Acordare, kNoPendingDecision, 2, 2, 266, 266, 133}, ChildStatus::InPlata},
    {"no month left lifts the last suspension", kChildSuspended, -1, 3,
     {RequestStatus::Acordare, kNoPendingDecision, 2, 2, 266, 266, 133}, ChildStatus::InPlata},
    {"previous forgiven month lifts the suspension",
     {RequestStatus::Suspendare, kNoPendingDecision, ChildStatus::Suspendat, ChildStatus::InPlata}, 1, 4,
     {RequestStatus::Acordare, kNoPendingDecision, 2, 2, 266, 266, 133}, ChildStatus::InPlata},
    {"brother still suspended keeps the request suspended",
     {RequestStatus::Suspendare, kPendingDecision, ChildStatus::Suspendat, ChildStatus::Suspendat}, 0, 2,
     {RequestStatus::Suspendare, kPendingDecision, 2, 1, 266, 133, 133}, ChildStatus::InPlata},
    // No suspension decision of the request lists the child: its suspension waits for one.
    {"previous suspending month suspends again", kFamilyInPayment, 2, 0,
     {RequestStatus::Suspendare, kPendingDecision, 2, 1, 266, 133, 133}, ChildStatus::Suspendat},
    {"previous suspending month with the request already suspended",
     {RequestStatus::Suspendare, kPendingDecision, ChildStatus::InPlata, ChildStatus::Suspendat}, 3, 0,
     {RequestStatus::Suspendare, kPendingDecision, 2, 0, 266, 0, 133}, ChildStatus::Suspendat},
    {"paid child with a paid previous month", kFamilyInPayment, 1, 0,
     {RequestStatus::Acordare, kNoPendingDecision, 2, 2, 266, 266, 133}, ChildStatus::InPlata},
    {"suspended child with a suspending previous month", kChildSuspended, 4, 2,
     {RequestStatus::Suspendare, kPendingDecision, 2, 1, 266, 133, 133}, ChildStatus::Suspendat},
};

class RemoveLastAttendanceMoves : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveLastAttendanceMoves, ChildTakesTheStatusOfItsNewLastMonth) {
    const RemoveCase& c = GetParam();
    RecordsFolder f;
    const Family family = makeFamily(f, c.start);
    // The earlier month goes in first, so the record removed below is the last one both by month
    // and by order of entry.
    if (c.previousCode >= 0) f.addAttendanceRow(family.request, family.child, "10.2015", c.previousCode);
    const qint64 last = f.addAttendanceRow(family.request, family.child, "11.2015", c.removedCode);

    const bool statusChanged = RemoveLastAttendance(f.scope(), last);

    // The return value tells whether the child's status moved, not whether a record was deleted;
    // the record is gone in either case, as the next check shows.
    EXPECT_EQ(statusChanged, c.expectedChildStatus != c.start.childStatus);
    EXPECT_EQ(f.count("Absente WHERE IDABS = ?", {whole(last)}), 0);
    EXPECT_EQ(familyEnd(f, family), (FamilyEnd{c.expected, c.expectedChildStatus, c.start.brotherStatus}));
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveLastAttendanceMoves, ::testing::ValuesIn(kRemoveCases), CaseName());

// ---- Counter repair ----

TEST(RemoveLastAttendance, SuspendingAgainRepairsNegativeCountsOfEveryRequest) {
    RecordsFolder f;
    // A count in payment already at 0 although the child is in payment: suspending takes it below.
    const qint64 request = f.addRequest({.inPayment = 0});
    const qint64 child = f.addChild(request);
    f.addAttendanceRow(request, child, "10.2015", 2);
    const qint64 last = f.addAttendanceRow(request, child, "11.2015", 0);
    // This request belongs to another school year and has no part in the operation, which shows
    // how far the repair reaches: its -2 is raised to 0 as well.
    const qint64 brokenRequest = f.addRequest({.number = 2, .schoolYear = 2014, .inPayment = -2});
    const qint64 soundRequest = f.addRequest({.number = 3, .inPayment = 1});

    RemoveLastAttendance(f.scope(), last);

    // The count goes from 0 to -1 with the suspension and the repair lifts it back to 0. The
    // declared 2 children and their 266 are not touched.
    EXPECT_EQ(f.counters(request), (RequestCounters{RequestStatus::Suspendare, kPendingDecision, 2, 0, 266, 0, 133}));
    EXPECT_EQ(f.counters(brokenRequest).childrenInPayment, 0);
    EXPECT_EQ(f.counters(brokenRequest).aidInPayment, 0);
    // A positive count is left as it stands: 1 child and 1 x 133.
    EXPECT_EQ(f.counters(soundRequest).childrenInPayment, 1);
    EXPECT_EQ(f.counters(soundRequest).aidInPayment, 133);
}

TEST(RemoveLastAttendance, RepairsOnlyWhenTheChildIsSuspendedAgain) {
    RecordsFolder f;
    const Family family = makeFamily(f, kChildSuspended);
    // This is the child's only record, so removing it puts the child back in payment. That is the
    // path on which no repair runs, and the other request keeps its -1.
    const qint64 last = f.addAttendanceRow(family.request, family.child, "11.2015", 2);
    const qint64 brokenRequest = f.addRequest({.number = 2, .inPayment = -1});

    RemoveLastAttendance(f.scope(), last);

    EXPECT_EQ(f.childStatus(family.child), ChildStatus::InPlata);
    EXPECT_EQ(f.counters(brokenRequest).childrenInPayment, -1);
}

// ---- Refusals and failures write nothing ----

TEST(RemoveLastAttendance, RecordThatIsNotTheChildsLastIsRefused) {
    RecordsFolder f;
    const Family family = makeFamily(f, kChildSuspended);
    const qint64 earlier = f.addAttendanceRow(family.request, family.child, "10.2015", 0);
    f.addAttendanceRow(family.request, family.child, "11.2015", 2);
    const RequestCounters before = f.counters(family.request);

    // Removing a month from the middle would leave the child with a status that its last record
    // does not support, so only the last may go.
    EXPECT_THROW(RemoveLastAttendance(f.scope(), earlier), std::runtime_error);

    EXPECT_EQ(f.count("Absente"), 2);
    EXPECT_EQ(f.counters(family.request), before);
    EXPECT_EQ(f.childStatus(family.child), ChildStatus::Suspendat);
    EXPECT_EQ(f.count("Log"), 0);

    // An id that matches no record is refused in the same way and leaves the two records and the
    // empty log alone.
    EXPECT_THROW(RemoveLastAttendance(f.scope(), 99), std::runtime_error);
    EXPECT_EQ(f.count("Absente"), 2);
    EXPECT_EQ(f.count("Log"), 0);
}

// The window offers attendance only for a request in payment and a child that takes it; another
// workstation may have terminated the request or withdrawn its establishment since.
TEST(Attendance, ARequestOrChildThatNoLongerTakesAttendanceIsRefused) {
    struct Case {
        const char* name;
        const char* status;
        const char* childStatus;
    };
    const Case cases[] = {
        {"terminated request", RequestStatus::Incetare, ChildStatus::Suspendat},
        {"establishment withdrawn", RequestStatus::FaraDispozitie, ChildStatus::Suspendat},
        {"child without a decision", RequestStatus::Acordare, ChildStatus::FaraDispozitie},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder, so the rows of one cannot hide or cause a failure in the
        // next.
        RecordsFolder f;
        const qint64 request = f.addRequest({.status = c.status, .inPayment = 1});
        const qint64 child = f.addChild(request, c.childStatus);
        f.addAttendanceRow(request, child, "10.2015", 0);
        const qint64 last = f.addAttendanceRow(request, child, "11.2015", 2);
        const RequestCounters before = f.counters(request);
        // The whole table is kept, not just its row count, so a changed column in an existing
        // record would show up too.
        const auto absente = f.tableRows("Absente");

        EXPECT_THROW(AddAttendance(f.scope(), child, QDate(2015, 11, 1), kUnexcused), std::runtime_error);
        // For the child without a decision this test asserts only that adding is refused.
        if (c.childStatus != ChildStatus::FaraDispozitie) {
            EXPECT_THROW(RemoveLastAttendance(f.scope(), last), std::runtime_error);
        }

        EXPECT_EQ(f.tableRows("Absente"), absente);
        EXPECT_EQ(f.counters(request), before);
        EXPECT_EQ(f.childStatus(child), c.childStatus);
        EXPECT_EQ(f.count("Log"), 0);
    }
}

TEST(RemoveLastAttendance, LastIsCountedPerChild) {
    RecordsFolder f;
    const Family family = makeFamily(f, kFamilyInPayment);
    const qint64 childsLast = f.addAttendanceRow(family.request, family.child, "10.2015", 0);
    // The brother's record is entered later and for the same month. If the last record were sought
    // across the request, the child's own would be refused below.
    f.addAttendanceRow(family.request, family.brother, "10.2015", 0);

    RemoveLastAttendance(f.scope(), childsLast);
    EXPECT_EQ(f.count("Absente WHERE IDBENEF = ?", {whole(family.child)}), 0);
    EXPECT_EQ(f.count("Absente WHERE IDBENEF = ?", {whole(family.brother)}), 1);
}

TEST(AddAttendance, UnknownChildWritesNothing) {
    RecordsFolder f;
    EXPECT_THROW(AddAttendance(f.scope(), 42, QDate(2015, 10, 1), kInOrder), std::runtime_error);
    EXPECT_EQ(f.count("Absente"), 0);
    EXPECT_EQ(f.count("Log"), 0);
    // The key counter still offers 1, so the refused call used up no id.
    EXPECT_EQ(PeekId(f.settings(), "IDABS"), "1");
}

TEST(AddAttendance, FailureAfterTheStatusMovedUndoesEverything) {
    RecordsFolder f;
    const auto [request, child] = suspendedChildWithAFullCount(f);
    const RequestCounters before = f.counters(request);

    // Expecting StorageError tells a failed write apart from a refusal, which the tests above see
    // as a runtime_error. The child's return to payment is what pushes the count past its six
    // digits.
    EXPECT_THROW(AddAttendance(f.scope(), child, QDate(2015, 10, 1), kInOrder), storage::StorageError);

    EXPECT_EQ(f.count("Absente"), 0);
    EXPECT_EQ(f.childStatus(child), ChildStatus::Suspendat);
    EXPECT_EQ(f.counters(request), before);
    EXPECT_EQ(f.count("Log"), 0);
}

TEST(RemoveLastAttendance, FailureAfterTheRecordIsDeletedUndoesEverything) {
    RecordsFolder f;
    const auto [request, child] = suspendedChildWithAFullCount(f);
    // With its only month removed the child would resume, and the count would go to 1000000. The
    // deletion comes before that failing write, so the record must be back afterwards.
    const qint64 last = f.addAttendanceRow(request, child, "10.2015", 2);

    EXPECT_THROW(RemoveLastAttendance(f.scope(), last), storage::StorageError);

    EXPECT_EQ(f.count("Absente"), 1);
    EXPECT_EQ(f.childStatus(child), ChildStatus::Suspendat);
    EXPECT_EQ(f.count("Log"), 0);
}

}  // namespace
