// A request's status, pending marker, counts and amounts after sequences of the records
// operations in orders the records window allows (suspensions, resumptions, terminations,
// modifications and the withdrawal of each): whatever came before, they follow from the
// request's children, its decisions and its own figures.
#include <gtest/gtest.h>

#include <stdexcept>

#include "StatusRules.h"
#include "core/decisions/CommonDecisions.h"
#include "core/decisions/DecisionWithdrawal.h"
#include "core/decisions/IndividualDecisions.h"
#include "core/records/AttendanceOperations.h"
#include "core/records/ChildOperations.h"
#include "core/services/AuthorityData.h"
#include "support/RecordsFixture.h"

using namespace zarnic;
using zarnic::testing::firstBrokenStatusRule;
using zarnic::testing::RecordsFolder;

namespace {

const AttendanceFigures kInOrder{20, 0, 0, 0};
const AttendanceFigures kUnexcused{20, 2, 0, 0};
const QDate kOctober(2015, 10, 1);
const QDate kNovember(2015, 11, 1);

// A family of four with two children at 133 lei, established through the common decision: the
// request in payment, both children "IN PLATA".
class EstablishedFamily : public ::testing::Test {
protected:
    void SetUp() override {
        RequestFields fields;
        fields.number = 1;
        fields.date = QDate(2015, 9, 14);
        fields.surname = "POPESCU";
        fields.firstName = "ION";
        fields.members = 4;
        fields.declaredChildren = 2;
        fields.totalIncome = 1000;
        fields.aid = 266;
        request = AddRequest(f.scope(), fields, 133);
        child = AddChild(f.scope(), request, {"POPESCU", "ANA", "5150101123456", "GRADINITA 1"}, std::nullopt).childId;
        brother =
            AddChild(f.scope(), request, {"POPESCU", "DAN", "5140303123451", "GRADINITA 1"}, std::nullopt).childId;
        AddEstablishment(f.scope(), RequestsWithoutDecision(f.db(), 2015), nextDecision(), nullptr);
    }

    // Each decision a day after the one before, as the window requires.
    DecisionData nextDecision() {
        ++decisions_;
        return {decisions_, QDate(2015, 10, 1).addDays(decisions_), QDate(2015, 10, 1).addDays(decisions_), "/"};
    }
    qint64 suspend() { return AddIndividualDecision(f.scope(), request, {true, nextDecision(), "ABSENTE"}); }
    qint64 terminate() { return AddIndividualDecision(f.scope(), request, {false, nextDecision(), "LA CERERE"}); }
    void withdraw(qint64 decision) { DeleteDecision(f.scope(), request, decision, nullptr); }

    RecordsFolder f;
    qint64 request = 0;
    qint64 child = 0;
    qint64 brother = 0;

private:
    qint64 decisions_ = 0;
};

// One of two children suspended and paid no more.
const RequestCounters kOneSuspended{RequestStatus::Suspendare, kPendingDecision, 2, 1, 266, 133, 133};
const RequestCounters kBothInPayment{RequestStatus::Acordare, kNoPendingDecision, 2, 2, 266, 266, 133};

TEST_F(EstablishedFamily, TerminationOfASuspendedRequestWithdrawnLeavesItSuspended) {
    AddAttendance(f.scope(), child, kOctober, kUnexcused);
    const qint64 termination = terminate();

    withdraw(termination);

    // No suspension decision was issued before the termination: it is still to come.
    EXPECT_EQ(f.counters(request), kOneSuspended);
    EXPECT_EQ(firstBrokenStatusRule(f.db()), std::nullopt);
    // The monthly grant checks the suspended child's attendance for the month granted.
    const auto unchecked = FindSuspendedChildWithoutAttendance(f.db(), 2015, paidMonthKey(kNovember));
    ASSERT_TRUE(unchecked.has_value());
    EXPECT_EQ(unchecked->childId, child);
}

TEST_F(EstablishedFamily, TerminationWithdrawnAfterTheChildResumedLeavesTheRequestInPayment) {
    AddAttendance(f.scope(), child, kOctober, kUnexcused);
    suspend();
    AddAttendance(f.scope(), child, kNovember, kInOrder);
    ASSERT_EQ(f.counters(request), kBothInPayment);
    const qint64 termination = terminate();

    withdraw(termination);

    EXPECT_EQ(f.counters(request), kBothInPayment);
    EXPECT_EQ(firstBrokenStatusRule(f.db()), std::nullopt);
}

TEST_F(EstablishedFamily, SuspensionWithdrawnWhileTheChildIsSuspendedIsOfferedAgain) {
    AddAttendance(f.scope(), child, kOctober, kUnexcused);
    const qint64 suspension = suspend();
    ASSERT_EQ(f.counters(request).pending, kNoPendingDecision);

    withdraw(suspension);

    EXPECT_EQ(f.counters(request), kOneSuspended);
    EXPECT_EQ(firstBrokenStatusRule(f.db()), std::nullopt);
    // The suspension decision can be issued again, for the one suspended child.
    const qint64 again = suspend();
    EXPECT_EQ(f.listedChildren(again), std::vector<qint64>{child});
    EXPECT_EQ(f.counters(request), (RequestCounters{RequestStatus::Suspendare, kNoPendingDecision, 2, 1, 266, 133, 133}));
}

TEST_F(EstablishedFamily, RemovingTheOnlySuspendedChildEndsTheSuspension) {
    AddAttendance(f.scope(), child, kOctober, kUnexcused);

    RemoveChild(f.scope(), child, nextDecision());

    EXPECT_EQ(f.counters(request), (RequestCounters{RequestStatus::Acordare, kNoPendingDecision, 1, 1, 133, 133, 133}));
    EXPECT_EQ(firstBrokenStatusRule(f.db()), std::nullopt);
    // No suspension decision of no vouchers is left to issue.
    EXPECT_THROW(suspend(), std::runtime_error);
}

TEST_F(EstablishedFamily, ChildResumingBeforeItsSuspensionDecisionLeavesNoDecisionPending) {
    AddAttendance(f.scope(), child, kOctober, kUnexcused);
    ASSERT_EQ(f.counters(request), kOneSuspended);

    AddAttendance(f.scope(), child, kNovember, kInOrder);

    EXPECT_EQ(f.counters(request), kBothInPayment);
    EXPECT_EQ(firstBrokenStatusRule(f.db()), std::nullopt);
}

// The resuming month removed again brings the suspension back; whether it waits for a decision
// depends on whether one recorded it.
TEST_F(EstablishedFamily, RemovingTheResumingMonthKeepsTheSuspensionDecided) {
    AddAttendance(f.scope(), child, kOctober, kUnexcused);
    suspend();
    const qint64 resuming = AddAttendance(f.scope(), child, kNovember, kInOrder);

    RemoveLastAttendance(f.scope(), resuming);

    EXPECT_EQ(f.counters(request), (RequestCounters{RequestStatus::Suspendare, kNoPendingDecision, 2, 1, 266, 133, 133}));
    EXPECT_EQ(firstBrokenStatusRule(f.db()), std::nullopt);
}

TEST_F(EstablishedFamily, RemovingTheResumingMonthOfAnUndecidedSuspensionWaitsForTheDecision) {
    AddAttendance(f.scope(), child, kOctober, kUnexcused);
    const qint64 resuming = AddAttendance(f.scope(), child, kNovember, kInOrder);

    RemoveLastAttendance(f.scope(), resuming);

    EXPECT_EQ(f.counters(request), kOneSuspended);
    EXPECT_EQ(firstBrokenStatusRule(f.db()), std::nullopt);
}

TEST_F(EstablishedFamily, ModificationWithdrawnAfterTheIncomeRoseAboveTheCeilingGivesNoAid) {
    AuthorityData thresholds = AuthorityData::load(f.settings(), 2015);
    thresholds.incomeLimit = 660;
    thresholds.save(f.settings(), 2015);
    const qint64 modification =
        AddChild(f.scope(), request, {"POPESCU", "EVA", "5160606123458", "GRADINITA 1"}, nextDecision()).decisionId;
    // The income edited as the request dialog saves it: 4000 lei for four members is over the
    // ceiling, so no aid.
    RequestFields edited = *ReadRequestFields(f.db(), request);
    edited.totalIncome = 4000;
    edited.averageIncome = 1000;
    edited.aid = 0;
    EditRequest(f.scope(), request, edited, 133);
    ASSERT_EQ(f.counters(request).aid, 0);

    withdraw(modification);

    EXPECT_EQ(f.counters(request), (RequestCounters{RequestStatus::Acordare, kNoPendingDecision, 2, 2, 0, 266, 133}));
}

// The rule the random sequences hold the folder to does catch a request whose status says what
// its children do not.
TEST(StatusRules, NameTheRequestWhoseStatusContradictsItsChildren) {
    struct Case {
        const char* name;
        const char* status;
        const char* pending;
        const char* childStatus;
        bool broken;
    };
    const Case cases[] = {
        {"suspended with no child suspended", RequestStatus::Suspendare, kNoPendingDecision, ChildStatus::InPlata,
         true},
        {"in payment with a child suspended", RequestStatus::Acordare, kNoPendingDecision, ChildStatus::Suspendat,
         true},
        {"waiting with nothing to decide", RequestStatus::Acordare, kPendingDecision, ChildStatus::InPlata, true},
        {"suspension never decided, nothing waits", RequestStatus::Suspendare, kNoPendingDecision,
         ChildStatus::Suspendat, true},
        {"suspension waiting for its decision", RequestStatus::Suspendare, kPendingDecision, ChildStatus::Suspendat,
         false},
        {"terminated and waiting", RequestStatus::Incetare, kPendingDecision, ChildStatus::InPlata, true},
        {"no decision, establishment waiting", RequestStatus::FaraDispozitie, kPendingDecision,
         ChildStatus::InPlata, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsFolder f;
        const qint64 request = f.addRequest({.status = c.status, .pending = c.pending, .declared = 1, .inPayment = 1});
        f.addChild(request, c.childStatus);
        EXPECT_EQ(firstBrokenStatusRule(f.db()).has_value(), c.broken);
    }
}

}  // namespace
