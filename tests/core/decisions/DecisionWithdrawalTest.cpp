// Withdrawing a decision: which decision may go, and how each type puts its requests back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/decisions/DecisionWithdrawal.h"
#include "core/decisions/IndividualDecisions.h"
#include "core/records/ChildOperations.h"
#include "core/records/Snapshots.h"
#include "support/RecordsFixture.h"

using namespace zarnic;
using zarnic::testing::completedProgress;
using zarnic::testing::RecordingProgress;
using zarnic::testing::RecordsFolder;

namespace {

// The number and the first date return in the expected log texts as nr.5/10.03.2016.
const DecisionData kData{5, QDate(2016, 3, 10), QDate(2016, 4, 1), "/"};

// The tables a withdrawal could touch: the live ones, the copies kept by a modification, and the
// log. A table missing here would escape the comparisons made with everyTable.
const char* const kTables[] = {"Cereri",     "Benef",    "Absente",    "Dispozitii", "DispBenef",
                               "CereriOld",  "BenefOld", "AbsenteOld", "Log"};

// Keyed by table name, so that a test can take out the tables meant to change and compare all the
// others.
std::map<std::string, std::vector<std::string>> everyTable(RecordsFolder& f) {
    std::map<std::string, std::vector<std::string>> all;
    for (const char* table : kTables) all[table] = f.tableRows(table);
    return all;
}

}  // namespace

TEST(DecisionWithdrawal, OnlyTheRequestsOwnLastDecisionMayGo) {
    RecordsFolder f;
    // The defaults describe request number 1 of POPESCU ION in school year 2015, with two children
    // at 133 each, as the expected log texts and counters further down show.
    const qint64 request = f.addRequest({});
    const qint64 other = f.addRequest({.number = 2});
    const qint64 without = f.addRequest({.number = 3});
    const qint64 establishment = f.addDecisionRow(request, DecisionKind::Stabilire, 1, QDate(2015, 10, 1));
    const qint64 termination = f.addDecisionRow(request, DecisionKind::Incetare, 2, QDate(2016, 2, 1));
    // A later monthly grant of the school year that did not cover the terminated request.
    const qint64 grant = f.addDecisionRow(other, DecisionKind::Acordare, 3, QDate(2016, 3, 1));

    // The establishment is followed by the termination of the same request, so it may not go. The
    // termination may, although the grant of another request is later still, because the question
    // is asked for one request at a time.
    EXPECT_FALSE(IsLastDecisionOfRequest(f.db(), request, establishment));
    EXPECT_TRUE(IsLastDecisionOfRequest(f.db(), request, termination));
    // The grant is the latest decision of all, but the request has no row in it, so being the
    // latest is not enough.
    EXPECT_FALSE(IsLastDecisionOfRequest(f.db(), request, grant)) << "another request's decision";
    EXPECT_TRUE(IsLastDecisionOfRequest(f.db(), other, grant));
    EXPECT_FALSE(IsLastDecisionOfRequest(f.db(), without, grant)) << "a request without decisions";
}

TEST(DecisionWithdrawal, ALaterDecisionOfAnyRequestOfTheSchoolYearIsNamed) {
    RecordsFolder f;
    // The request numbers are chosen out of order, so that a result by request number differs from
    // one by order of entry or by date.
    const qint64 covered = f.addRequest({.number = 5});
    const qint64 notCovered = f.addRequest({.number = 9, .surname = "IONESCU", .firstName = "MARIA"});
    const qint64 lowerNumber = f.addRequest({.number = 4, .surname = "DOBRE", .firstName = "ANA"});
    const qint64 otherYear = f.addRequest({.number = 1, .schoolYear = 2016});
    const qint64 grant = f.addDecisionRow(covered, DecisionKind::Acordare, 1, QDate(2016, 3, 1));
    // The grant is the last decision so far, and it does not count as later than itself.
    EXPECT_EQ(FindLaterDecisionInSchoolYear(f.db(), 2015, grant), std::nullopt);

    // This decision is later by number and by date, but its request belongs to school year 2016.
    f.addDecisionRow(otherYear, DecisionKind::Stabilire, 2, QDate(2016, 10, 1));
    EXPECT_EQ(FindLaterDecisionInSchoolYear(f.db(), 2015, grant), std::nullopt) << "another school year";

    f.addDecisionRow(notCovered, DecisionKind::Suspendare, 3, QDate(2016, 3, 5));
    auto later = FindLaterDecisionInSchoolYear(f.db(), 2015, grant);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->requestNumber, 9) << "a request the grant did not cover counts";
    EXPECT_EQ(later->surname, "IONESCU");
    EXPECT_EQ(later->firstName, "MARIA");

    // Request 4 gets its decision after request 9 did, so picking the earliest later decision
    // would still name 9. The expected 4 shows that the request number decides.
    f.addDecisionRow(lowerNumber, DecisionKind::Incetare, 4, QDate(2016, 3, 6));
    later = FindLaterDecisionInSchoolYear(f.db(), 2015, grant);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->requestNumber, 4) << "the lowest request number first";
}

// The request goes back in payment as its children stand now, not as the decision before the
// termination left it: a child may have been suspended or resumed after that decision.
TEST(DecisionWithdrawal, TerminationReturnsToTheStatusItsChildrenGive) {
    struct Case {
        const char* name;
        const char* previous;             // the request's decision before the termination
        const char* thirdChild;           // the status of its third child
        // The figures are declared children, children in payment, aid declared, aid in payment and
        // voucher value. Two of three children in payment at 133 give 399 declared and 266 paid.
        RequestCounters after;
    };
    // A suspended child makes the request suspended in any case. Whether a decision is still
    // pending depends on the decision before: a suspension that listed the child settles it, while
    // after an establishment the suspension still waits for its decision, as in the third case.
    const Case cases[] = {
        {"suspended child listed by the suspension before", DecisionKind::Suspendare, ChildStatus::Suspendat,
         {RequestStatus::Suspendare, kNoPendingDecision, 3, 2, 399, 266, 133}},
        {"child resumed since the suspension before", DecisionKind::Suspendare, ChildStatus::InPlata,
         {RequestStatus::Acordare, kNoPendingDecision, 3, 3, 399, 399, 133}},
        {"child suspended since the establishment, no suspension decision", DecisionKind::Stabilire,
         ChildStatus::Suspendat, {RequestStatus::Suspendare, kPendingDecision, 3, 2, 399, 266, 133}},
        {"after a monthly grant, every child in payment", DecisionKind::Acordare, ChildStatus::InPlata,
         {RequestStatus::Acordare, kNoPendingDecision, 3, 3, 399, 399, 133}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsFolder f;
        // Compared through std::string because comparing two const char pointers would compare
        // addresses and not text.
        const bool suspended = c.thirdChild == std::string(ChildStatus::Suspendat);
        const qint64 request = f.addRequest(
            {.status = suspended ? RequestStatus::Suspendare : RequestStatus::Acordare,
             .declared = 3,
             .inPayment = suspended ? 2 : 3});
        const qint64 other = f.addRequest({.number = 2});
        f.addChild(request, ChildStatus::InPlata);
        f.addChild(request, ChildStatus::InPlata);
        // Entered as suspended in every case, so that a suspension decision can record it so. Its
        // status of now is set further down.
        const qint64 third = f.addChild(request, ChildStatus::Suspendat);
        const qint64 previous = f.addDecisionRow(request, c.previous, 1, QDate(2016, 2, 1));
        // The suspension listed the child as suspended on its day.
        if (c.previous == std::string(DecisionKind::Suspendare)) f.listChildren(previous, request);
        // Runs after the suspension has listed its children. In the second case the decision
        // therefore still says suspended while the child is in payment, and the result has to
        // follow the child.
        f.db().execute("UPDATE Benef SET STATUTB = ? WHERE IDBENEF = ?", {text(c.thirdChild), whole(third)});
        // Another request's suspension in between does not decide the status.
        f.addDecisionRow(other, DecisionKind::Suspendare, 2, QDate(2016, 2, 2));
        // False asks for a termination; the suspension test below passes true.
        const qint64 termination = AddIndividualDecision(f.scope(), request, {false, kData, "LA CERERE"});
        // Taken between the termination and its withdrawal. The counters are to be worked out from
        // the children, and the children's own rows must not change.
        const auto childrenBefore = f.tableRows("Benef");

        DeleteDecision(f.scope(), request, termination, nullptr);

        EXPECT_EQ(f.counters(request), c.after);
        EXPECT_EQ(f.tableRows("Benef"), childrenBefore);
        // Both the decision and its list of children go, while the decision before it stays, as
        // the count of 1 below checks.
        EXPECT_EQ(f.count("Dispozitii WHERE IDDISP = ?", {whole(termination)}), 0);
        EXPECT_EQ(f.count("DispBenef WHERE IDDISP = ?", {whole(termination)}), 0);
        EXPECT_EQ(f.count("Dispozitii WHERE IDDISP = ?", {whole(previous)}), 1);
        // The entry names the type, number and date of the decision and the request it was
        // withdrawn from. It is looked for at the end of the log because other operations may have
        // written entries before it.
        EXPECT_EQ(f.logActions().back(),
                  "Stergere Dispozitie de INCETARE nr.5/10.03.2016 de la Cererea nr.1 - POPESCU ION");
    }
}

// A recalculation between the termination and its withdrawal changed the voucher value: the count
// comes back paid at the value of now, not at the amount the termination recorded.
TEST(DecisionWithdrawal, TerminationGivesBackTheCountAtTheCurrentVoucherValue) {
    RecordsFolder f;
    const qint64 request = f.addRequest({.declared = 1, .inPayment = 1});
    f.addChild(request);
    // One child at 133, the amount in force when the termination is made.
    f.addDecisionRow(request, DecisionKind::Stabilire, 1, QDate(2016, 2, 1), 1, 133);
    const qint64 termination = AddIndividualDecision(f.scope(), request, {false, kData, "LA CERERE"});
    // Comes after the termination on purpose: its record still carries the old amount, while the
    // school year now stands at 150.
    RecalculateSchoolYear(f.db(), 2015, 150);

    DeleteDecision(f.scope(), request, termination, nullptr);

    // One child at 150 gives 150 declared and 150 paid. A result of 133 would mean that the amount
    // was copied back from the decision.
    EXPECT_EQ(f.counters(request), (RequestCounters{RequestStatus::Acordare, kNoPendingDecision, 1, 1, 150, 150, 150}));
}

TEST(DecisionWithdrawal, SuspensionIsUndoneFromTheChildrenInPayment) {
    struct Case {
        const char* name;
        std::vector<const char*> children;
        // Aid in payment is the number of children in payment times 133, so one child gives 133
        // and none gives 0, while the declared 399 for three children stays.
        RequestCounters after;
    };
    const Case cases[] = {
        // The children it recorded are still suspended: their suspension waits for a decision again.
        {"one of three in payment",
         {ChildStatus::Suspendat, ChildStatus::InPlata, ChildStatus::Suspendat},
         {RequestStatus::Suspendare, kPendingDecision, 3, 1, 399, 133, 133}},
        {"none in payment",
         {ChildStatus::Suspendat, ChildStatus::Suspendat, ChildStatus::Suspendat},
         {RequestStatus::Suspendare, kPendingDecision, 3, 0, 399, 0, 133}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsFolder f;
        // Counters out of step with the children show that the children decide.
        const qint64 request = f.addRequest(
            {.status = RequestStatus::Suspendare, .pending = kPendingDecision, .declared = 3, .inPayment = 2});
        // The children get their statuses one by one, and the two in payment that the request
        // claims match neither case, where it is one or none.
        for (const char* status : c.children) f.addChild(request, status);
        f.addDecisionRow(request, DecisionKind::Stabilire, 1, QDate(2015, 10, 1));
        // True asks for a suspension. It is the last decision of the request, which is what makes
        // it the one that can be withdrawn.
        const qint64 suspension = AddIndividualDecision(f.scope(), request, {true, kData, "ABSENTE"});
        const auto childrenBefore = f.tableRows("Benef");

        DeleteDecision(f.scope(), request, suspension, nullptr);

        EXPECT_EQ(f.counters(request), c.after);
        // The children stay suspended: the decision recorded their suspension and did not cause
        // it, so withdrawing it does not put them back in payment.
        EXPECT_EQ(f.tableRows("Benef"), childrenBefore);
        EXPECT_EQ(f.count("Dispozitii WHERE IDDISP = ?", {whole(suspension)}), 0);
        // The establishment was entered without listing children, so the whole table is empty once
        // the suspension's list is gone.
        EXPECT_EQ(f.count("DispBenef"), 0);
        EXPECT_EQ(f.logActions().back(),
                  "Stergere Dispozitie de SUSPENDARE nr.5/10.03.2016 de la Cererea nr.1 - POPESCU ION");
    }
}

TEST(DecisionWithdrawal, ModificationPutsBackTheRequestAsItWasBeforeIt) {
    RecordsFolder f;
    const qint64 request = f.addRequest({});
    const qint64 first = f.addChild(request, ChildStatus::InPlata, "POPESCU", "ANA");
    const qint64 second = f.addChild(request, ChildStatus::InPlata, "POPESCU", "DAN");
    f.addAttendanceRow(request, first, "11.2015", 0);
    f.addDecisionRow(request, DecisionKind::Stabilire, 1, QDate(2015, 10, 1), 2, 266);
    // A second request with a child of its own, which the comparison of all children below covers:
    // putting back the first must not delete or double its rows.
    const qint64 untouchedRequest = f.addRequest({.number = 2});
    f.addChild(untouchedRequest);
    // The state to come back to, taken before the copy and before any change. The request's row is
    // compared whole, not just its counters.
    const auto requestBefore = f.tableRows("Cereri", "IDCERERE = " + std::to_string(request));
    const auto childrenBefore = f.tableRows("Benef");
    const auto attendanceBefore = f.tableRows("Absente");

    // A child added by a modification decision, as the child operation makes it.
    const qint64 modification = NextIdNumber(f.settings(), f.db(), "IDDISP");
    // The copy has to be taken before the child is added, or the withdrawal would bring the new
    // child back along with the old ones.
    TakeSnapshot(f.db(), request, modification);
    f.addDecisionRow(request, DecisionKind::Modificare, 2, QDate(2015, 12, 1), 1, 133, modification);
    const qint64 added = f.addChild(request, ChildStatus::InPlata, "POPESCU", "EVA");
    // One child more at the request's own voucher value: from 2 children and 266 to 3 and 399,
    // both declared and in payment.
    f.db().execute("UPDATE Cereri SET NRBENEF = NRBENEF + 1, NRBENEFP = NRBENEFP + 1, TAJUTOR = TAJUTOR + VALTIC, "
                   "TAJUTORP = TAJUTORP + VALTIC WHERE IDCERERE = ?",
                   {whole(request)});
    // Listed after the new child exists, so the decision's list has all three.
    f.listChildren(modification, request);
    // Attendance entered after the modification, for an old child and for the new one.
    f.addAttendanceRow(request, second, "12.2015", 2);
    // An old child suspended after the modification. The withdrawal returns to the state before
    // it, so this status is undone together with the attendance entered since.
    f.db().execute("UPDATE Benef SET STATUTB = ? WHERE IDBENEF = ?", {text(ChildStatus::Suspendat), whole(second)});
    f.addAttendanceRow(request, added, "12.2015", 0);
    // Makes sure that the change took effect, as otherwise putting it back would prove nothing.
    ASSERT_EQ(f.counters(request).declaredChildren, 3);

    DeleteDecision(f.scope(), request, modification, nullptr);

    EXPECT_EQ(f.tableRows("Cereri", "IDCERERE = " + std::to_string(request)), requestBefore);
    EXPECT_EQ(f.counters(request), (RequestCounters{RequestStatus::Acordare, kNoPendingDecision, 2, 2, 266, 266, 133}));
    EXPECT_EQ(f.tableRows("Benef"), childrenBefore);
    EXPECT_EQ(f.tableRows("Absente"), attendanceBefore);
    // The copy is used up by the withdrawal, and rows left behind would belong to a decision that
    // no longer exists.
    for (const char* table : {"CereriOld", "BenefOld", "AbsenteOld"}) EXPECT_EQ(f.count(table), 0) << table;
    EXPECT_EQ(f.count("Dispozitii WHERE IDDISP = ?", {whole(modification)}), 0);
    EXPECT_EQ(f.count("DispBenef"), 0);
    // The one decision left is the establishment.
    EXPECT_EQ(f.count("Dispozitii"), 1);
}

// What the user edited after the modification is not the modification's to undo: the number
// (meanwhile given to another request), the applicant and the voucher value stay; the counts,
// amounts, status and children come back, the amounts at the voucher value of now.
TEST(DecisionWithdrawal, ModificationKeepsWhatWasEditedSinceAndPricesAtTheCurrentValue) {
    RecordsFolder f;
    const qint64 request = f.addRequest({.number = 5});
    const qint64 child = f.addChild(request);
    f.addChild(request);
    f.addDecisionRow(request, DecisionKind::Stabilire, 1, QDate(2015, 10, 1), 2, 266);
    // The operation makes the modification decision itself, with its copy of the request, and
    // returns the decision's identifier.
    const qint64 modification = RemoveChild(f.scope(), child, kData);
    // Starts from the fields as stored now, so that only the number and the surname differ from
    // what the request already holds.
    RequestFields edited = *ReadRequestFields(f.db(), request);
    edited.number = 6;
    edited.surname = "IONESCU";
    // The edit also moves the voucher value to 150. Together with the 160 set below, this leaves
    // neither the value in the copy nor the edited one as the right price.
    EditRequest(f.scope(), request, edited, 150);
    // Takes the number that the edit has just freed. If the withdrawal restored the old number,
    // two requests of the year would be number 5.
    const qint64 other = f.addRequest({.number = 5});
    RecalculateSchoolYear(f.db(), 2015, 160);

    DeleteDecision(f.scope(), request, modification, nullptr);

    // Two declared children at 160 give 320. The surname IONESCU and the number 6 are expected as
    // edited.
    RequestFields expected = edited;  // the entered columns, but the declared figures come back
    expected.declaredChildren = 2;
    expected.aid = 320;
    EXPECT_EQ(ReadRequestFields(f.db(), request), expected);
    // Exactly one request holds number 5, and the next check shows that it is the other one.
    EXPECT_EQ(f.count("Cereri WHERE ANSCOLAR = 2015 AND NRC = 5"), 1);
    EXPECT_EQ(ReadRequestFields(f.db(), other)->number, 5);
    EXPECT_EQ(f.counters(request), (RequestCounters{RequestStatus::Acordare, kNoPendingDecision, 2, 2, 320, 320, 160}));
    EXPECT_EQ(f.count("Benef WHERE IDCERERE = ?", {whole(request)}), 2);
    // The removed child is back under its old key, in payment as it was before the removal.
    EXPECT_EQ(f.childStatus(child), ChildStatus::InPlata);
}

TEST(DecisionWithdrawal, ModificationWithoutItsCopyLeavesTheRequestInPlace) {
    RecordsFolder f;
    const qint64 request = f.addRequest({.declared = 1, .inPayment = 1});
    f.addChild(request);
    // The decision row is entered without taking a snapshot, so there is no earlier state to put
    // back.
    const qint64 modification = f.addDecisionRow(request, DecisionKind::Modificare, 2, QDate(2015, 12, 1), 1, 133);
    const auto requestBefore = f.tableRows("Cereri");
    const auto childrenBefore = f.tableRows("Benef");

    DeleteDecision(f.scope(), request, modification, nullptr);

    // With no copy to restore from, the request and its children have to stay as they are.
    // Clearing them first, as for a normal modification, would lose them for good.
    EXPECT_EQ(f.tableRows("Cereri"), requestBefore);
    EXPECT_EQ(f.tableRows("Benef"), childrenBefore);
    EXPECT_EQ(f.count("Dispozitii"), 0);
}

// The setup plays the story in order, because each recorded state is valid only at its own point:
// the children are recorded at the establishment, and the late request is added once the general
// updates are over.
class EstablishmentWithdrawal : public ::testing::Test {
protected:
    // Two requests established on 01.10.2015, then two months of attendance that suspended one
    // child, and a child's name corrected; a third request of the school year, registered after
    // the establishment, keeps its attendance.
    void SetUp() override {
        // The child counts follow from the number: request 1 declares 3 - 1 = 2 children, request
        // 2 declares 1.
        for (qint64 number : {1, 2})
            covered.push_back(f.addRequest({.number = number,
                                            .status = RequestStatus::FaraDispozitie,
                                            .pending = kPendingDecision,
                                            .declared = 3 - number,
                                            .inPayment = 3 - number}));
        // The positions matter below: children 0 and 1 belong to the first request, child 2 to the
        // second.
        children = {f.addChild(covered[0], ChildStatus::InPlata, "POPESCU", "ANA"),
                    f.addChild(covered[0], ChildStatus::InPlata, "POPESCU", "DAN"),
                    f.addChild(covered[1], ChildStatus::InPlata, "POPESCU", "EVA")};
        // Attendance entered before the establishment goes too.
        f.addAttendanceRow(covered[0], children[0], "10.2015", 0);
        // The children as they stand on the establishment day, before the suspension and the
        // corrected name. The withdrawal has to return to exactly these rows.
        establishedChildren = f.tableRows("Benef");

        // One identifier for both requests: the establishment is a single decision with a row for
        // each request it covers, so withdrawing it through one request concerns the other too.
        establishment = NextIdNumber(f.settings(), f.db(), "IDDISP");
        for (qint64 request : covered) {
            const RequestCounters counters = f.counters(request);
            f.addDecisionRow(request, DecisionKind::Stabilire, 4, QDate(2015, 10, 1), counters.declaredChildren,
                             counters.aid, establishment);
            f.listChildren(establishment, request);
        }
        // There is no WHERE because the two covered requests are the only ones so far. The late
        // request is added further down, so this update does not reach it.
        f.db().execute("UPDATE Cereri SET STATUT = ?, DISPSUSP = '', TAJUTORP = TAJUTOR",
                       {text(RequestStatus::Acordare)});

        // Each child gets a row for each month, with 0 everywhere except for the second child in
        // 12.2015, which gets 2 and is suspended for it below.
        for (const char* month : {"11.2015", "12.2015"})
            for (qint64 child : children)
                f.addAttendanceRow(child == children[2] ? covered[1] : covered[0], child, month,
                                   child == children[1] && month == std::string("12.2015") ? 2 : 0);
        f.db().execute("UPDATE Benef SET STATUTB = ? WHERE IDBENEF = ?",
                       {text(ChildStatus::Suspendat), whole(children[1])});
        // Of the first request's two children one is left in payment, hence 1 and 133, and the
        // suspension waits for a decision.
        f.db().execute("UPDATE Cereri SET STATUT = ?, DISPSUSP = ?, NRBENEFP = 1, TAJUTORP = 133 WHERE IDCERERE = ?",
                       {text(RequestStatus::Suspendare), text(kPendingDecision), whole(covered[0])});
        // A change made after the establishment to a child whose status did not change. It shows
        // that the names come back too and not just the statuses.
        f.db().execute("UPDATE Benef SET PRENUMEB = 'EVA MARIA' WHERE IDBENEF = ?", {whole(children[2])});

        late = f.addRequest({.number = 3, .status = RequestStatus::FaraDispozitie, .pending = kPendingDecision});
        const qint64 lateChild = f.addChild(late);
        f.addAttendanceRow(late, lateChild, "12.2015", 0);
        // Recorded last, when the late request has its child and its attendance.
        lateRows = lateRowsNow();
    }

    // The rows of the late request, its children and its attendance.
    std::vector<std::vector<std::string>> lateRowsNow() {
        // The order is request, children, attendance; the test below reads the children at index
        // 1.
        return {f.tableRows("Cereri", "IDCERERE = " + std::to_string(late)),
                f.tableRows("Benef", "IDCERERE = " + std::to_string(late)),
                f.tableRows("Absente", "IDCERERE = " + std::to_string(late))};
    }

    RecordsFolder f;
    // The two requests of the establishment, in the order of their numbers.
    std::vector<qint64> covered;
    std::vector<qint64> children;
    std::vector<std::string> establishedChildren;
    qint64 establishment = 0;
    qint64 late = 0;
    std::vector<std::vector<std::string>> lateRows;
};

TEST_F(EstablishmentWithdrawal, RequestsGoBackWithoutADecisionWithTheirChildrenAsEstablished) {
    RecordingProgress progress;

    // Withdrawn through the first request only, yet both covered requests are expected to go back.
    DeleteDecision(f.scope(), covered[0], establishment, &progress);

    // The declared figures remain, while the aid in payment is 0 because nothing is paid without a
    // decision. The counts are those of the establishment day: 2 children again, though one was
    // suspended since.
    EXPECT_EQ(f.counters(covered[0]),
              (RequestCounters{RequestStatus::FaraDispozitie, kPendingDecision, 2, 2, 266, 0, 133}));
    EXPECT_EQ(f.counters(covered[1]),
              (RequestCounters{RequestStatus::FaraDispozitie, kPendingDecision, 1, 1, 133, 0, 133}));
    // The children come back with their keys, names and statuses of the establishment day.
    std::vector<std::string> coveredChildren;
    // The recorded rows hold just the covered children, so the late request's child is filtered
    // out before the comparison.
    for (const std::string& row : f.tableRows("Benef"))
        if (std::find(lateRows[1].begin(), lateRows[1].end(), row) == lateRows[1].end()) coveredChildren.push_back(row);
    EXPECT_EQ(coveredChildren, establishedChildren);
    // All the attendance of the covered requests goes, both the 10.2015 row entered before the
    // establishment and the two months after it.
    EXPECT_EQ(f.count("Absente WHERE IDCERERE IN (?, ?)", {whole(covered[0]), whole(covered[1])}), 0);
    EXPECT_EQ(lateRowsNow(), lateRows);
    EXPECT_EQ(f.count("Dispozitii"), 0);
    EXPECT_EQ(f.count("DispBenef"), 0);
    // A single entry for the whole decision, naming the request it was withdrawn from and not each
    // request it covered.
    EXPECT_EQ(f.logActions(), std::vector<QString>{"Stergere Dispozitie de STABILIRE nr.4/01.10.2015 de la Cererea "
                                                   "nr.1 - POPESCU ION"});
    // The total is 2, one step for each covered request.
    EXPECT_EQ(progress.calls, completedProgress("Anulez Stabilirea...", 2));
}

TEST_F(EstablishmentWithdrawal, AFailureHalfwayLeavesEverythingAsItWas) {
    // Taken for every table, the log included, so a log entry written before the failure would
    // show as well.
    const auto before = everyTable(f);
    // The progress fails once the first request has been put back.
    RecordingProgress progress(2);

    // The exception from the progress has to reach the caller and not be swallowed on the way.
    EXPECT_THROW(DeleteDecision(f.scope(), covered[0], establishment, &progress), std::runtime_error);

    // The first request had already been put back when the failure came. Equal tables mean that
    // this work was rolled back with the rest.
    EXPECT_EQ(everyTable(f), before);
    // The progress is closed even though the work failed, so a progress display does not stay open
    // after an error.
    EXPECT_EQ(progress.calls, (std::vector<QString>{"begin Anulez Stabilirea... 2", "position 1", "end"}));
}

TEST(DecisionWithdrawal, MonthlyGrantTakesOnlyItsOwnRows) {
    RecordsFolder f;
    const qint64 first = f.addRequest({.declared = 1, .inPayment = 1});
    const qint64 second = f.addRequest({.number = 2, .declared = 1, .inPayment = 1});
    for (qint64 request : {first, second}) f.addChild(request);
    // An earlier decision on the first request only, which has to survive the withdrawal of the
    // grant.
    const qint64 establishment = f.addDecisionRow(first, DecisionKind::Stabilire, 1, QDate(2015, 10, 1));
    // As with an establishment, the grant is one decision with a row for each request, all under
    // the same identifier.
    const qint64 grant = NextIdNumber(f.settings(), f.db(), "IDDISP");
    for (qint64 request : {first, second}) {
        f.addDecisionRow(request, DecisionKind::Acordare, 7, QDate(2015, 11, 5), 2, 266, grant);
        f.listChildren(grant, request);
    }
    // Not const, because the tables expected to change are taken out of it before the final
    // comparison.
    auto before = everyTable(f);

    // Withdrawn through the second request, but the first request's row of the same grant has to
    // go as well.
    DeleteDecision(f.scope(), second, grant, nullptr);

    auto after = everyTable(f);
    // What remains is compared with the rows of the establishment itself, and the size check below
    // rules out that both sides are empty.
    EXPECT_EQ(after["Dispozitii"], f.tableRows("Dispozitii", "IDDISP = " + std::to_string(establishment)));
    EXPECT_EQ(after["Dispozitii"].size(), 1u);
    EXPECT_TRUE(after["DispBenef"].empty());
    EXPECT_EQ(f.logActions(),
              std::vector<QString>{"Stergere Dispozitie de ACORDARE nr.7/05.11.2015 de la Cererea nr.2 - POPESCU ION"});
    // These three tables were checked above. All the others must be the same as before, so
    // withdrawing a grant changes no request, child, attendance or stored copy.
    for (const char* table : {"Dispozitii", "DispBenef", "Log"}) {
        before.erase(table);
        after.erase(table);
    }
    EXPECT_EQ(after, before);
}
