/*
 * Checks the rules that turn a family's income, the children's attendance and the decisions taken
 * into the amounts and statuses of an aid request, on plain values and without a database. Income
 * and attendance rules come first, as tables of cases. The request moves then take a
 * RequestCounters value and compare the whole value that comes back, with the child's new status
 * where the child moves too. The last test rebuilds the same counters from separately supplied
 * figures. Units differ: averages, ceilings and the income rule's aid are in bani, while family
 * income and the request counters are in whole lei.
 */
#include <gtest/gtest.h>

#include "core/records/DomainRules.h"

using namespace zarnic;

namespace {

// The average is rounded to a whole ban before it meets the ceiling. 132001 lei over 200 members
// is 660.005, which rounds to 660.01 and loses the aid; 198001 over 300 is 660.0033, which rounds
// to 660.00 and keeps it. An average equal to the ceiling still qualifies, so 1980 over 3 pays 2
// children x 5000 = 10000 bani. Children must be fewer than members, and zero members gives an
// average of 0.00 instead of a division by zero.
struct IncomeCase {
    const char* name;
    qint64 members, children, totalIncome;
    const char* average;
    qint64 aidBani;
};

// Ceiling 660.00 lei, voucher 50.00 lei.
const IncomeCase kIncomeCases[] = {
    {"no members", 0, 0, 1000, "0.00", 0},
    {"one member", 1, 1, 100, "100.00", 0},
    {"as many members as children", 3, 3, 300, "100.00", 0},
    {"no children", 3, 0, 300, "100.00", 0},
    {"average equal to the ceiling", 3, 2, 1980, "660.00", 10000},
    {"average a ban over the ceiling", 100, 1, 66001, "660.01", 0},
    {"half a ban rounds up over the ceiling", 200, 1, 132001, "660.01", 0},
    {"just under half a ban stays at the ceiling", 300, 1, 198001, "660.00", 5000},
    {"eligible family of four with two children", 4, 2, 2000, "500.00", 10000},
    {"thirds of a leu", 3, 1, 1000, "333.33", 5000},
};

class IncomeRuleTest : public ::testing::TestWithParam<IncomeCase> {};

TEST_P(IncomeRuleTest, AverageAndAid) {
    const IncomeCase& c = GetParam();
    // The ceiling and the voucher go in as bani, 66000 and 5000, although the income beside them
    // is in lei.
    const IncomeResult result = applyIncomeRule(c.members, c.children, c.totalIncome, baniFromLei(660.0), 5000);
    EXPECT_EQ(formatTwoDecimals(result.averageBani), QString(c.average));
    EXPECT_EQ(result.aidBani, c.aidBani);
}

INSTANTIATE_TEST_SUITE_P(Cases, IncomeRuleTest, ::testing::ValuesIn(kIncomeCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs distinct names, so two case names must still differ once
                             // their other characters have become underscores.
                             std::string name = info.param.name;
                             // isalnum is undefined for a negative char, hence the cast to
                             // unsigned char before the call.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(IncomeRule, CeilingWithDecimalsComparesExactly) {
    // 660.01 as a double is not exactly 660.01; the comparison must still see them equal.
    EXPECT_TRUE(isEligible(3, 1, 66001, baniFromLei(660.01)));
    // The average is passed already in bani, so one ban over the ceiling is the smallest step that
    // can refuse the aid.
    EXPECT_FALSE(isEligible(3, 1, 66002, baniFromLei(660.01)));
    // 0.29 * 100 is slightly below 29 in a double, so a conversion that truncated would give 28.
    EXPECT_EQ(baniFromLei(0.29), 29);
}

// The plain form drops trailing zeros and an unneeded point, so 15050 becomes 150.5 and 15000
// becomes 150. The two-decimal form pads instead, so 5 becomes 0.05, and it keeps the sign in
// front.
TEST(AmountTexts, TwoDecimalsAndPlainForm) {
    const std::pair<qint64, const char*> twoDecimals[] = {{0, "0.00"}, {5, "0.05"}, {66001, "660.01"}, {-150, "-1.50"}};
    for (const auto& [bani, textShown] : twoDecimals) EXPECT_EQ(formatTwoDecimals(bani), QString(textShown)) << bani;
    const std::pair<qint64, const char*> plain[] = {{0, "0"}, {15000, "150"}, {15050, "150.5"}, {15025, "150.25"}};
    for (const auto& [bani, textShown] : plain) EXPECT_EQ(formatPlainAmount(bani), QString(textShown)) << bani;
}

struct GravityCase {
    int w, u, e, m;
    bool hadCodeOne;
    int code;
};

// The order of the rules matters. With 11 medical days of 20, medical alone is over half, yet 2
// excused days beside them give code 3, not 1. With no excused days the same 11 give code 1, or 4
// when code 1 was given before. Half is exact for odd counts too: of 21 days, 11 is over half (22
// > 21) and 10 is not (20 < 21).
TEST(GravityCode, FirstRuleThatAppliesGivesTheCode) {
    const GravityCase cases[] = {
        {0, 5, 5, 5, false, 0},    // no working days: nothing to judge
        {20, 1, 0, 0, false, 2},   // any unexcused absence
        {20, 1, 4, 15, true, 2},   // unexcused wins over the rest
        {20, 0, 4, 0, false, 3},   // more than 3 excused
        {20, 0, 3, 0, false, 0},   // 3 excused is allowed
        {20, 0, 2, 11, false, 3},  // (2 + 11) / 20 over half
        {20, 0, 2, 8, false, 0},   // (2 + 8) / 20 exactly half
        {20, 0, 0, 10, false, 0},  // medical exactly half
        {20, 0, 0, 11, false, 1},  // medical over half, first time
        {20, 0, 0, 11, true, 4},   // medical over half again
        {21, 0, 0, 11, true, 4},   // 11 / 21 over half with an odd count
        {21, 0, 0, 10, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gravityCode({c.w, c.u, c.e, c.m}, c.hadCodeOne), c.code)
            << "W " << c.w << " U " << c.u << " E " << c.e << " M " << c.m << " code 1 before " << c.hadCodeOne;
}

// Code 1 only warns: it has a mark of its own but does not suspend. The value 5 lies outside the
// codes the previous test expects and gets neither mark nor suspension.
TEST(GravityCode, MarksAndSuspension) {
    const std::tuple<int, const char*, bool> cases[] = {
        {0, "", false}, {1, "!", false}, {2, "X", true}, {3, "X", true}, {4, "X", true}, {5, "", false}};
    for (const auto& [code, mark, suspends] : cases) {
        EXPECT_EQ(gravityMark(code), QString(mark)) << code;
        EXPECT_EQ(gravitySuspends(code), suspends) << code;
    }
}

// A suspended child shows as suspended even under a terminated request. A suspended request does
// not hide a child still in payment, because the request can be suspended on account of another
// child. An empty request status gives an empty text.
TEST(CombinedStatus, ChildSuspensionFirstThenRequestStatus) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {ChildStatus::Suspendat, RequestStatus::Acordare, "suspendat"},
        {ChildStatus::Suspendat, RequestStatus::Incetare, "suspendat"},
        {ChildStatus::InPlata, RequestStatus::FaraDispozitie, "fara disp."},
        {ChildStatus::InPlata, RequestStatus::Acordare, "in plata"},
        {ChildStatus::InPlata, RequestStatus::Suspendare, "in plata"},
        {ChildStatus::InPlata, RequestStatus::Incetare, "incetat"},
        {ChildStatus::InPlata, "", ""},
    };
    for (const auto& [child, request, shown] : cases)
        EXPECT_EQ(combinedStatusText(child, request), QString(shown)) << child << " / " << request;
}

// A request in payment: 3 declared, 2 in payment, voucher 100.
RequestCounters inPayment(const char* status = RequestStatus::Acordare) {
    // The fields run status, pending marker, declared children, children in payment, aid, aid in
    // payment, voucher value. The amounts agree with the counts: 3 x 100 = 300 and 2 x 100 = 200.
    return {status, "", 3, 2, 300, 200, 100};
}

TEST(RequestMoves, NewEditedAndRecalculated) {
    EXPECT_EQ(newRequest(2, 200, 100), (RequestCounters{RequestStatus::FaraDispozitie, "X", 2, 0, 200, 0, 100}));
    // Editing keeps status, marker and count in payment; the amount in payment follows the value.
    EXPECT_EQ(editedRequest(inPayment(), 4, 0, 120), (RequestCounters{RequestStatus::Acordare, "", 4, 2, 0, 240, 120}));
    // Recalculating ignores the income rule: an ineligible request gets its full amount back.
    RequestCounters ineligible = newRequest(2, 0, 100);
    // One child in payment makes the two amounts differ: 2 x 150 = 300 declared and 1 x 150 = 150
    // in payment, the latter filled in even though no decision exists yet.
    ineligible.childrenInPayment = 1;
    EXPECT_EQ(recalculatedRequest(ineligible, 150),
              (RequestCounters{RequestStatus::FaraDispozitie, "X", 2, 1, 300, 150, 150}));
}

TEST(RequestMoves, ChildrenAddedAndRemoved) {
    const RequestCounters registered = newRequest(2, 200, 100);
    // Before a decision, adding a child fills one of the places already declared: the count in
    // payment rises to 1, while the declared 2 and the amount in payment 0 stay. Once the request
    // is in payment, the next line expects the declared count and both amounts to grow as well.
    EXPECT_EQ(childAdded(registered), (ChildMove{{RequestStatus::FaraDispozitie, "X", 2, 1, 200, 0, 100}, "IN PLATA"}));
    EXPECT_EQ(childAdded(inPayment()), (ChildMove{{RequestStatus::Acordare, "", 4, 3, 400, 300, 100}, "IN PLATA"}));

    RequestCounters oneChild = registered;
    oneChild.childrenInPayment = 1;
    // Removal mirrors the addition, so taking out the child in payment gives back the registered
    // request. A suspended child was not in that count, so removing it before a decision changes
    // nothing.
    EXPECT_EQ(childRemoved(oneChild, ChildStatus::InPlata).request, registered);
    EXPECT_EQ(childRemoved(oneChild, ChildStatus::Suspendat).request, oneChild);
    EXPECT_EQ(childRemoved(inPayment(), ChildStatus::InPlata).request,
              (RequestCounters{RequestStatus::Acordare, "", 2, 1, 200, 100, 100}));
    // A suspended child is no longer paid: removing it lowers only the declared figures.
    EXPECT_EQ(childRemoved(inPayment(), ChildStatus::Suspendat).request,
              (RequestCounters{RequestStatus::Acordare, "", 2, 2, 200, 200, 100}));
}

TEST(RequestMoves, AttendanceAdded) {
    // The arguments after the child's status are the new gravity code and the number of other
    // children still suspended. Code 2 takes one child out of payment, 200 - 100 = 100, suspends
    // the request and sets the marker.
    EXPECT_EQ(attendanceAdded(inPayment(), ChildStatus::InPlata, 2, 0),
              (ChildMove{{RequestStatus::Suspendare, "X", 3, 1, 300, 100, 100}, "SUSPENDAT"}));
    // Already suspended: no second deduction.
    EXPECT_EQ(attendanceAdded(inPayment(RequestStatus::Suspendare), ChildStatus::Suspendat, 3, 0),
              (ChildMove{{RequestStatus::Suspendare, "X", 3, 2, 300, 200, 100}, "SUSPENDAT"}));
    // Code 1 keeps the child in payment and changes nothing on the request.
    EXPECT_EQ(attendanceAdded(inPayment(), ChildStatus::InPlata, 1, 0), (ChildMove{inPayment(), "IN PLATA"}));

    RequestCounters suspended = inPayment(RequestStatus::Suspendare);
    suspended.pending = "X";
    // Resuming the only suspended child returns the request to payment; the marker stays.
    EXPECT_EQ(attendanceAdded(suspended, ChildStatus::Suspendat, 0, 0),
              (ChildMove{{RequestStatus::Acordare, "X", 3, 3, 300, 300, 100}, "IN PLATA"}));
    // Another child still suspended: the request stays suspended.
    EXPECT_EQ(attendanceAdded(suspended, ChildStatus::Suspendat, 0, 1).request.status,
              QString(RequestStatus::Suspendare));
}

TEST(RequestMoves, LastAttendanceRemoved) {
    RequestCounters suspended = inPayment(RequestStatus::Suspendare);
    suspended.pending = "X";
    // An empty optional means that no attendance record is left, which puts the child back in
    // payment. Unlike a resumption through attendanceAdded, this also clears the marker.
    EXPECT_EQ(lastAttendanceRemoved(suspended, ChildStatus::Suspendat, std::nullopt, 0),
              (ChildMove{{RequestStatus::Acordare, "", 3, 3, 300, 300, 100}, "IN PLATA"}));
    // Code 1 does not suspend, so this child returns to payment (2 + 1 = 3), but the other
    // suspended child keeps the request suspended with its marker.
    EXPECT_EQ(lastAttendanceRemoved(suspended, ChildStatus::Suspendat, 1, 1),
              (ChildMove{{RequestStatus::Suspendare, "X", 3, 3, 300, 300, 100}, "IN PLATA"}));
    // The record that is now last carries code 4, so the child becomes suspended. The marker stays
    // empty here, where attendanceAdded would set it.
    EXPECT_EQ(lastAttendanceRemoved(inPayment(), ChildStatus::InPlata, 4, 0),
              (ChildMove{{RequestStatus::Suspendare, "", 3, 1, 300, 100, 100}, "SUSPENDAT"}));
    // Nothing moves when the child's status already matches the new last record.
    EXPECT_EQ(lastAttendanceRemoved(inPayment(), ChildStatus::InPlata, 0, 0), (ChildMove{inPayment(), "IN PLATA"}));
    EXPECT_EQ(lastAttendanceRemoved(suspended, ChildStatus::Suspendat, 2, 0), (ChildMove{suspended, "SUSPENDAT"}));
    // A count in payment that would go negative is repaired with its amount.
    RequestCounters none = inPayment();
    // With nobody counted in payment, the deduction would give -1 child and -100 lei; both must
    // stop at 0.
    none.childrenInPayment = 0;
    none.aidInPayment = 0;
    EXPECT_EQ(lastAttendanceRemoved(none, ChildStatus::InPlata, 2, 0).request,
              (RequestCounters{RequestStatus::Suspendare, "", 3, 0, 300, 0, 100}));
}

TEST(RequestMoves, Decisions) {
    // Establishment puts the full 300 in payment while the count in payment is still 0, so that
    // amount cannot be checked as count x voucher. Termination below clears the count and the
    // amount in payment but keeps the declared aid.
    EXPECT_EQ(afterEstablishment(newRequest(3, 300, 100)),
              (RequestCounters{RequestStatus::Acordare, "", 3, 0, 300, 300, 100}));
    RequestCounters suspended = inPayment(RequestStatus::Suspendare);
    suspended.pending = "X";
    EXPECT_EQ(afterSuspensionDecision(suspended).pending, QString());
    EXPECT_EQ(afterSuspensionDecision(suspended).status, QString(RequestStatus::Suspendare));
    EXPECT_EQ(afterTermination(suspended), (RequestCounters{RequestStatus::Incetare, "", 3, 0, 300, 0, 100}));
}

// ---- Fields derived from the request's rows ----

struct DerivedCase {
    const char* name;
    RequestCounters stored;  // as the operation left them, out of step on purpose
    // Members, income in lei, ceiling in bani, children in payment, children suspended, and a flag
    // that decides whether a suspended request carries the marker.
    RequestFigures figures;
    RequestCounters expected;
};

// A family of four with 1000 lei, under a ceiling of 660.00; three children declared at 100 lei.
constexpr qint64 kCeiling = 66000;
// 1000 lei over 4 members is 250.00, under the ceiling; 2700 over 4 is 675.00, over it, which
// clears the aid but leaves 3 x 100 in payment. Without a decision only the count follows the
// children, from 1 to 3, and the amount stays 0. Termination wins over the children's figures and
// over the marker flag.
const DerivedCase kDerivedCases[] = {
    {"in payment with a child suspended is suspended", {RequestStatus::Acordare, "", 3, 3, 300, 300, 100},
     {4, 1000, kCeiling, 2, 1, true}, {RequestStatus::Suspendare, "X", 3, 2, 300, 200, 100}},
    {"suspension decided stays without a marker", {RequestStatus::Suspendare, "", 3, 3, 300, 300, 100},
     {4, 1000, kCeiling, 2, 1, false}, {RequestStatus::Suspendare, "", 3, 2, 300, 200, 100}},
    {"suspended with no child suspended is in payment", {RequestStatus::Suspendare, "X", 3, 1, 300, 100, 100},
     {4, 1000, kCeiling, 3, 0, false}, {RequestStatus::Acordare, "", 3, 3, 300, 300, 100}},
    {"income over the ceiling gives no aid", {RequestStatus::Acordare, "", 3, 3, 300, 300, 100},
     {4, 2700, kCeiling, 3, 0, false}, {RequestStatus::Acordare, "", 3, 3, 0, 300, 100}},
    {"without a decision keeps its status, marker and amount in payment",
     {RequestStatus::FaraDispozitie, "X", 3, 1, 300, 0, 100}, {4, 1000, kCeiling, 3, 0, false},
     {RequestStatus::FaraDispozitie, "X", 3, 3, 300, 0, 100}},
    {"terminated pays no child", {RequestStatus::Incetare, "X", 3, 2, 300, 200, 100},
     {4, 1000, kCeiling, 2, 1, true}, {RequestStatus::Incetare, "", 3, 0, 300, 0, 100}},
};

TEST(DerivedCounters, FollowTheChildrenAndTheFamilysFigures) {
    for (const DerivedCase& c : kDerivedCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(derivedCounters(c.stored, c.figures), c.expected);
    }
}

}  // namespace
