// Individual decisions: what the suspension and the termination write and move, the order and
// number checks the dialog and the records window make, and the correction of a decision.
#include <gtest/gtest.h>

#include <vector>

#include "core/decisions/DecisionNumbers.h"
#include "core/decisions/IndividualDecisions.h"
#include "support/RecordsFixture.h"

using namespace zarnic;
using storage::Value;
using zarnic::testing::RecordsFolder;

namespace {

// Runs each decision operation or check on records folders seeded by the test itself, then
// compares stored rows, counters and log lines with literal values. Operations that write go
// through f.scope(), while the date and number checks only read through f.db(). The helpers below
// turn rows into text or small structs, so one comparison covers a whole row or list. kData feeds
// the suspension and termination tests, so the literals 5, 2016-03-10, 2016-04-01 and
// 12/05.03.2016 in their expectations must change together with it.
const DecisionData kData{5, QDate(2016, 3, 10), QDate(2016, 4, 1), "12/05.03.2016"};

// The defaulted comparison lets EXPECT_EQ compare whole vectors, so an extra, missing or reordered
// child fails the test as well as a wrong field.
struct ListedChild {
    qint64 childId;
    QString status;
    QString firstName;
    bool operator==(const ListedChild&) const = default;
};

// Sorted by child key, which lets the tests list children in the order they added them.
std::vector<ListedChild> listedChildren(RecordsFolder& f, qint64 decisionId) {
    std::vector<ListedChild> listed;
    for (const auto& r : f.rows("SELECT IDBENEF, STATUTB, PRENUMEB FROM DispBenef WHERE IDDISP = ? ORDER BY IDBENEF",
                                {whole(decisionId)}))
        listed.push_back({integerOf(r[0]), textOf(r[1]), textOf(r[2])});
    return listed;
}

// NRD, DATAD, TIPD, STARTDATA, NRTIC, VALOARE, MOTIV, REFERAT of the decision's row for the request.
std::vector<QString> decisionRow(RecordsFolder& f, qint64 decisionId, qint64 requestId) {
    std::vector<QString> texts;
    // Both keys are needed: a common decision has one row per covered request, all under the same
    // IDDISP.
    for (const Value& v : f.row("SELECT NRD, DATAD, TIPD, STARTDATA, NRTIC, VALOARE, MOTIV, REFERAT FROM Dispozitii "
                                "WHERE IDDISP = ? AND IDCERERE = ?",
                                {whole(decisionId), whole(requestId)}))
        texts.push_back(textOf(v));
    return texts;
}

// A refused or failed decision leaves the request as it was and writes no row and no log entry.
void expectNothingWritten(RecordsFolder& f, qint64 request, const RequestCounters& before) {
    // The counts below cover whole tables, so this helper only suits a folder where the test has
    // seeded no decision rows of its own.
    EXPECT_EQ(f.counters(request), before);
    EXPECT_EQ(f.count("Dispozitii"), 0);
    EXPECT_EQ(f.count("DispBenef"), 0);
    EXPECT_EQ(f.count("Log"), 0);
}

}  // namespace

TEST(IndividualDecisions, SuspensionListsAndCountsTheSuspendedChildrenOnly) {
    RecordsFolder f;
    // The counters agree with the children added next: of three declared, only DAN is in payment.
    const qint64 request = f.addRequest(
        {.number = 7, .status = RequestStatus::Suspendare, .pending = kPendingDecision, .declared = 3, .inPayment = 1});
    const qint64 first = f.addChild(request, ChildStatus::Suspendat, "POPESCU", "ANA");
    const qint64 second = f.addChild(request, ChildStatus::InPlata, "POPESCU", "DAN");
    const qint64 third = f.addChild(request, ChildStatus::Suspendat, "POPESCU", "EVA");
    const RequestCounters before = f.counters(request);

    const qint64 decision = AddIndividualDecision(f.scope(), request, {true, kData, "ABSENTE NEMOTIVATE"});

    // The 2 and 266 are the suspended children, ANA and EVA, at 133 each. They do not come from
    // the request's own counter, which has one child in payment.
    EXPECT_EQ(decisionRow(f, decision, request),
              (std::vector<QString>{"5", "2016-03-10", "SUSPENDARE", "2016-04-01", "2", "266", "ABSENTE NEMOTIVATE",
                                    "12/05.03.2016"}));
    EXPECT_EQ(listedChildren(f, decision), (std::vector<ListedChild>{{first, ChildStatus::Suspendat, "ANA"},
                                                                      {third, ChildStatus::Suspendat, "EVA"}}));
    // Starting from a copy of the earlier counters and changing one field means that a shift in
    // status, child count or amount would also fail the comparison.
    RequestCounters expected = before;
    expected.pending = kNoPendingDecision;
    EXPECT_EQ(f.counters(request), expected);
    EXPECT_EQ(f.childStatus(second), ChildStatus::InPlata);
    // The log writes the date as 10.03.2016, while the decision's row stores 2016-03-10.
    EXPECT_EQ(f.logActions(), std::vector<QString>{"Adaugare Dispozitie de SUSPENDARE nr.5/10.03.2016 la Cererea nr.7 "
                                                   "- POPESCU ION"});
}

TEST(IndividualDecisions, TerminationZeroesThePaymentAndKeepsTheOldFiguresInTheDecision) {
    RecordsFolder f;
    const qint64 request = f.addRequest({.number = 9,
                                         .status = RequestStatus::Suspendare,
                                         .pending = kPendingDecision,
                                         .declared = 3,
                                         .inPayment = 2,
                                         .surname = "IONESCU",
                                         .firstName = "MARIA"});
    const qint64 first = f.addChild(request, ChildStatus::InPlata, "IONESCU", "ANA");
    const qint64 second = f.addChild(request, ChildStatus::Suspendat, "IONESCU", "DAN");
    const qint64 third = f.addChild(request, ChildStatus::InPlata, "IONESCU", "EVA");
    // Pins the amount before the operation, because the termination sets it to zero and the
    // decision's row must still show this 266.
    ASSERT_EQ(f.counters(request).aidInPayment, 266);

    const qint64 decision = AddIndividualDecision(f.scope(), request, {false, kData, "LA CERERE"});

    // 2 and 266 are what was in payment before the termination: ANA and EVA at 133 each, without
    // the suspended DAN.
    EXPECT_EQ(decisionRow(f, decision, request), (std::vector<QString>{"5", "2016-03-10", "INCETARE", "2016-04-01",
                                                                       "2", "266", "LA CERERE", "12/05.03.2016"}));
    // Unlike a suspension, a termination lists all the request's children with the status each one
    // has, so three are listed although the decision's row counts two.
    EXPECT_EQ(listedChildren(f, decision), (std::vector<ListedChild>{{first, ChildStatus::InPlata, "ANA"},
                                                                      {second, ChildStatus::Suspendat, "DAN"},
                                                                      {third, ChildStatus::InPlata, "EVA"}}));
    // The declared figures stay: only what was in payment ends.
    EXPECT_EQ(f.counters(request),
              (RequestCounters{RequestStatus::Incetare, kNoPendingDecision, 3, 0, 399, 0, 133}));
    // The termination moves the request's status but leaves the children's own statuses alone.
    EXPECT_EQ(f.childStatus(second), ChildStatus::Suspendat);
    EXPECT_EQ(f.logActions(), std::vector<QString>{"Adaugare Dispozitie de INCETARE nr.5/10.03.2016 la Cererea nr.9 - "
                                                   "IONESCU MARIA"});
}

TEST(IndividualDecisions, DecisionsTakeIncreasingKeys) {
    RecordsFolder f;
    const qint64 request = f.addRequest({});
    const qint64 earlier = f.addDecisionRow(request, DecisionKind::Stabilire, 1, QDate(2015, 10, 1), 2, 266);
    const qint64 decision = AddIndividualDecision(f.scope(), request, {false, kData, "LA CERERE"});
    // The order of keys matters beyond uniqueness: the check for a request's last decision takes
    // the one with the greatest key.
    EXPECT_GT(decision, earlier);
    EXPECT_EQ(f.count("Dispozitii WHERE IDDISP = ?", {whole(decision)}), 1);
}

TEST(IndividualDecisions, AFailedDecisionWritesNothing) {
    RecordsFolder f;
    // A termination is allowed from this status, so the operation gets past the status check and
    // reaches the insert.
    const qint64 request = f.addRequest({.status = RequestStatus::Acordare});
    f.addChild(request);
    f.addChild(request);
    const RequestCounters before = f.counters(request);
    // A number wider than its column fails the decision's insert, after the request was already
    // terminated within the same operation.
    DecisionData tooWide = kData;
    tooWide.number = 123456789012;

    EXPECT_THROW(AddIndividualDecision(f.scope(), request, {false, tooWide, "LA CERERE"}), storage::StorageError);

    // Equal counters show that the termination was undone together with the failed insert.
    expectNothingWritten(f, request, before);
}

// The window offers a decision for the status it shows; when another workstation has moved the
// request since, the decision is refused with nothing written.
TEST(IndividualDecisions, ADecisionTheRequestNoLongerAllowsIsRefused) {
    // Of the eight pairs of these four statuses and two kinds of decision, the three left out are
    // allowed: suspension from Suspendare, and termination from Acordare or Suspendare.
    const struct {
        const char* status;
        bool suspension;
    } cases[] = {
        {RequestStatus::Acordare, true},
        {RequestStatus::FaraDispozitie, true},
        {RequestStatus::FaraDispozitie, false},
        {RequestStatus::Incetare, false},
        {RequestStatus::Incetare, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.suspension ? " suspension" : " termination"));
        // A new folder for each case keeps the whole-table counts in expectNothingWritten
        // independent of the cases before it.
        RecordsFolder f;
        const qint64 request = f.addRequest({.status = c.status});
        // With a suspended child present, a suspension cannot fail for want of a child to suspend,
        // which leaves the request's status as the reason.
        f.addChild(request, ChildStatus::Suspendat);
        const RequestCounters before = f.counters(request);
        EXPECT_THROW(AddIndividualDecision(f.scope(), request, {c.suspension, kData, "MOTIV"}), std::runtime_error);
        expectNothingWritten(f, request, before);
    }
}

TEST(IndividualDecisions, ADecisionMayNotBeOlderThanTheRequestsLastOne) {
    struct Case {
        const char* name;
        QDate date;
        bool refused;
    };
    RecordsFolder f;
    const qint64 request = f.addRequest({});
    const qint64 other = f.addRequest({.number = 2});
    // With nothing to compare against, even a date as early as 2000 passes.
    EXPECT_FALSE(IsBeforeLastDecision(f.db(), request, QDate(2000, 1, 1))) << "a request without decisions";

    // The last decision is the one with the greatest key, whatever the dates of the earlier ones.
    f.addDecisionRow(request, DecisionKind::Stabilire, 1, QDate(2016, 5, 20));
    // Added second, so it has the greater key although its date is ten days earlier; 10 May is
    // therefore the limit.
    f.addDecisionRow(request, DecisionKind::Suspendare, 2, QDate(2016, 5, 10));
    // A later decision of another request. If it counted, 11 May would be refused for the first
    // request.
    f.addDecisionRow(other, DecisionKind::Acordare, 3, QDate(2016, 9, 1));
    // The comparison is strict: 10 May passes and 9 May is refused. 15 May passes because it
    // follows the last decision, though it precedes the earlier-keyed one of 20 May.
    const Case cases[] = {
        {"same day", QDate(2016, 5, 10), false},
        {"a day earlier", QDate(2016, 5, 9), true},
        {"later", QDate(2016, 5, 11), false},
        {"before an earlier-keyed decision's date only", QDate(2016, 5, 15), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBeforeLastDecision(f.db(), request, c.date), c.refused) << c.name;
}

TEST(IndividualDecisions, ANumberIsTakenOnlyWithinTheCalendarYearOfTheDecision) {
    struct Case {
        const char* name;
        qint64 number;
        QDate date;
        // The applicant's surname and first name when the number is taken, or nullopt when it is
        // free.
        std::optional<QString> usedBy;
    };
    RecordsFolder f;
    const qint64 mine = f.addRequest({.number = 1});
    const qint64 other = f.addRequest({.number = 2, .surname = "IONESCU", .firstName = "MARIA"});
    f.addDecisionRow(mine, DecisionKind::Stabilire, 3, QDate(2016, 1, 1));
    f.addDecisionRow(other, DecisionKind::Suspendare, 5, QDate(2016, 3, 15));
    // This row and the next lie one day outside 2016 on either side, so a year boundary that is
    // off by a day would show.
    f.addDecisionRow(other, DecisionKind::Incetare, 8, QDate(2015, 12, 31));
    f.addDecisionRow(mine, DecisionKind::Acordare, 9, QDate(2017, 1, 1));
    // A decision whose applicant is blank does not block its number.
    const qint64 blank = f.addRequest({.number = 3, .surname = "", .firstName = ""});
    f.addDecisionRow(blank, DecisionKind::Incetare, 11, QDate(2016, 2, 1));

    // Only the year of the given date counts, not the distance or order of the dates. Number 9,
    // stored on 1 January 2017, is free when asked for 31 December 2016, while number 8, stored on
    // 31 December 2015, is already taken when asked for 1 January 2015.
    const Case cases[] = {
        {"used in March by another request", 5, QDate(2016, 10, 5), QString("IONESCU MARIA")},
        {"used on the first day of the year", 3, QDate(2016, 10, 5), QString("POPESCU ION")},
        {"used on the last day of the year before", 8, QDate(2016, 10, 5), std::nullopt},
        {"used on the first day of the next year", 9, QDate(2016, 12, 31), std::nullopt},
        {"used the year before, asked that year", 8, QDate(2015, 1, 1), QString("IONESCU MARIA")},
        {"never used", 6, QDate(2016, 10, 5), std::nullopt},
        {"applicant blank", 11, QDate(2016, 10, 5), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DecisionNumberUsedBy(f.db(), c.number, c.date), c.usedBy) << c.name;
}

TEST(IndividualDecisions, EditingACommonDecisionRewritesEveryOneOfItsRows) {
    RecordsFolder f;
    const std::vector<qint64> requests = {f.addRequest({.number = 1}),
                                          f.addRequest({.number = 2, .surname = "IONESCU", .firstName = "MARIA"}),
                                          f.addRequest({.number = 3})};
    // One key is drawn for all three requests and passed to each row below, which is what makes
    // this a common decision.
    const qint64 decision = NextIdNumber(f.settings(), f.db(), "IDDISP");
    for (qint64 request : requests) {
        f.addDecisionRow(request, DecisionKind::Stabilire, 4, QDate(2015, 10, 1), 2, 266, decision);
        f.addChild(request);
        f.listChildren(decision, request);
    }
    // Gives the rows a reason that the edit must preserve. It runs before the next row is added,
    // so that row keeps its empty reason.
    f.db().execute("UPDATE Dispozitii SET MOTIV = 'STABILIRE DREPT'");
    // Shares its number and its request with the edited decision but has its own key, so an edit
    // that matched rows by number or request would change it too.
    const qint64 untouched = f.addDecisionRow(requests[0], DecisionKind::Acordare, 4, QDate(2015, 11, 2), 2, 266);

    // The middle request is passed, yet the rows of all three must change.
    EditDecision(f.scope(), decision, requests[1], {17, QDate(2015, 10, 3), QDate(2015, 10, 5), "3/02.10.2015"});

    // Number, both dates and the last column take the new values; kind, child count, amount and
    // reason stay as they were.
    for (qint64 request : requests)
        EXPECT_EQ(decisionRow(f, decision, request),
                  (std::vector<QString>{"17", "2015-10-03", "STABILIRE", "2015-10-05", "2", "266", "STABILIRE DREPT",
                                        "3/02.10.2015"}))
            << "request " << request;
    EXPECT_EQ(decisionRow(f, untouched, requests[0]),
              (std::vector<QString>{"4", "2015-11-02", "ACORDARE", "2015-11-02", "2", "266", "", "/"}));
    // One child per request, so three entries: the edit neither drops nor repeats the listed
    // children.
    EXPECT_EQ(f.count("DispBenef WHERE IDDISP = ?", {whole(decision)}), 3);
    // Logged under the request selected in the records window.
    EXPECT_EQ(f.logActions(), std::vector<QString>{"Modificare Dispozitie IONESCU MARIA"});
}
