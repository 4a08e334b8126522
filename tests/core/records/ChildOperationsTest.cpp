// The child operations against a real data folder: the counters they move with and without a
// modification decision, the decision, snapshot and decision child list they write, the duplicate
// code look-up, their change-log rows, and that a failure leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>
#include <stdexcept>

#include "core/records/ChildOperations.h"
#include "support/RecordsFixture.h"

using namespace zarnic;
using zarnic::testing::CaseName;
using zarnic::testing::RecordsFolder;

namespace {

// In order: the decision's number, its date, the date it takes effect and the report it rests on.
// The columns NRD, DATAD, STARTDATA and REFERAT are checked against these values below.
const DecisionData kModification{7, QDate(2016, 3, 10), QDate(2016, 4, 1), "12/09.03.2016"};
const ChildFields kNewChild{"POPESCU", "MIHAI", "5150505123459", "GRADINITA 2"};

// The modification decision a case gives, or none.
std::optional<DecisionData> modificationIf(bool withDecision) {
    // The decision is wrapped in an optional explicitly so that both branches of the conditional
    // have a common type; a bare DecisionData and nullopt would not compile together.
    return withDecision ? std::optional(kModification) : std::nullopt;
}

// ---- Adding a child: counters ----

struct AddCase {
    const char* name;
    QString status;
    QString pending;
    // The starting count in payment is worked out from this list, so it is not given separately.
    std::vector<const char*> children;  // the request's children before the new one
    bool withDecision;
    RequestCounters expected;
};

// Every request declares 2 children at a voucher value of 133.
const AddCase kAddCases[] = {
    {"no decision raises the count in payment only", RequestStatus::FaraDispozitie, kPendingDecision,
     {ChildStatus::InPlata}, false, {RequestStatus::FaraDispozitie, kPendingDecision, 2, 2, 266, 0, 133}},
    {"no decision a child beyond those declared", RequestStatus::FaraDispozitie, kPendingDecision,
     {ChildStatus::InPlata, ChildStatus::InPlata}, false,
     {RequestStatus::FaraDispozitie, kPendingDecision, 2, 3, 266, 0, 133}},
    {"granted request moves every figure", RequestStatus::Acordare, kNoPendingDecision,
     {ChildStatus::InPlata, ChildStatus::InPlata}, true,
     {RequestStatus::Acordare, kNoPendingDecision, 3, 3, 399, 399, 133}},
    {"suspended request keeps its status and marker", RequestStatus::Suspendare, kPendingDecision,
     {ChildStatus::InPlata, ChildStatus::Suspendat}, true,
     {RequestStatus::Suspendare, kPendingDecision, 3, 2, 399, 266, 133}},
};

class AddChildCounters : public ::testing::TestWithParam<AddCase> {};

// Without a decision only the count in payment moves, for instance from 1 to 2, and the aid in
// payment stays 0. With one, the declared number grows too: 3 x 133 = 399. A suspended request
// with one paid child ends at 2 in payment and 2 x 133 = 266.
TEST_P(AddChildCounters, MoveAsTheRequestStands) {
    const AddCase& c = GetParam();
    RecordsFolder f;
    // Searching for a std::string makes the count compare text; two const char pointers would be
    // compared by address.
    const qint64 inPayment = std::count(c.children.begin(), c.children.end(), std::string(ChildStatus::InPlata));
    const qint64 request = f.addRequest({.status = c.status, .pending = c.pending, .inPayment = inPayment});
    // The seeded children share one code, which does no harm here because the new child brings a
    // different one and the test looks at counters.
    for (const char* status : c.children) f.addChild(request, status, "POPESCU", "ANA", "5150101123456");

    const AddedChild added = AddChild(f.scope(), request, kNewChild, modificationIf(c.withDecision));

    EXPECT_EQ(f.counters(request), c.expected);
    EXPECT_EQ(f.childStatus(added.childId), ChildStatus::InPlata);
    // ReadChildFields returns an optional, and an empty one is unequal to any fields, so a missing
    // child fails this check as well.
    EXPECT_EQ(ReadChildFields(f.db(), added.childId), kNewChild);
    // The decision id is negative when no decision was written, so callers can tell the two
    // outcomes apart by its sign.
    EXPECT_EQ(added.decisionId >= 0, c.withDecision);
    EXPECT_EQ(f.count("Dispozitii"), c.withDecision ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AddChildCounters, ::testing::ValuesIn(kAddCases), CaseName());

// ---- Adding a child to a request with a decision: what the decision holds ----

TEST(AddChild, WithDecisionWritesTheModificationItsSnapshotAndChildList) {
    RecordsFolder f;
    const qint64 request = f.addRequest({.number = 12});
    const qint64 first = f.addChild(request);
    const qint64 second = f.addChild(request, ChildStatus::InPlata, "POPESCU", "DAN", "5140303123451");
    // One attendance record is seeded so that the snapshot of attendance has something to copy;
    // without it the count of 1 below could not tell a copy from none.
    f.addAttendanceRow(request, first, "10.2015", 0);

    const AddedChild added = AddChild(f.scope(), request, kNewChild, kModification);

    const auto decision = f.row("SELECT IDCERERE, NRD, DATAD, TIPD, STARTDATA, NRTIC, VALOARE, MOTIV, REFERAT "
                                "FROM Dispozitii WHERE IDDISP = ?",
                                {whole(added.decisionId)});
    ASSERT_FALSE(decision.empty());
    EXPECT_EQ(integerOf(decision[0]), request);
    EXPECT_EQ(integerOf(decision[1]), 7);
    EXPECT_EQ(dateOf(decision[2]), QDate(2016, 3, 10));
    EXPECT_EQ(textOf(decision[3]), "MODIFICARE");
    EXPECT_EQ(dateOf(decision[4]), QDate(2016, 4, 1));
    // NRTIC and VALOARE hold the change, not the new totals: one voucher more, and 1 x 133.
    // Removing a child writes the same columns as -1 and -133.
    EXPECT_EQ(integerOf(decision[5]), 1);
    EXPECT_EQ(integerOf(decision[6]), 133);
    EXPECT_EQ(textOf(decision[7]), "");
    EXPECT_EQ(textOf(decision[8]), "12/09.03.2016");

    // The snapshot is the request as it stood before the child came.
    const auto before = f.row("SELECT NRBENEF, NRBENEFP, TAJUTOR, TAJUTORP FROM CereriOld WHERE IDDISP = ?",
                              {whole(added.decisionId)});
    ASSERT_FALSE(before.empty());
    // The old figures, 2 children and 266, prove that the snapshot was taken before the counters
    // moved; taken afterwards it would read 3 and 399.
    EXPECT_EQ(integerOf(before[0]), 2);
    EXPECT_EQ(integerOf(before[1]), 2);
    EXPECT_EQ(integerOf(before[2]), 266);
    EXPECT_EQ(integerOf(before[3]), 266);
    EXPECT_EQ(f.count("BenefOld WHERE IDDISP = ?", {whole(added.decisionId)}), 2);
    // The new child must be absent from the snapshot, while the decision's own list further down
    // must include it. The two copies are therefore made on either side of the insertion.
    EXPECT_EQ(f.count("BenefOld WHERE IDBENEF = ?", {whole(added.childId)}), 0);
    EXPECT_EQ(f.count("AbsenteOld WHERE IDDISP = ?", {whole(added.decisionId)}), 1);

    // The decision's child list holds every child, the new one included.
    EXPECT_EQ(f.listedChildren(added.decisionId), (std::vector<qint64>{first, second, added.childId}));
    // The list keeps a copy of the child's data and not just its key, so the decision can still
    // show the child as it was after a later edit.
    const auto copy = f.row("SELECT STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA, IDCERERE FROM DispBenef "
                            "WHERE IDBENEF = ?",
                            {whole(added.childId)});
    EXPECT_EQ(textOf(copy[0]), "IN PLATA");
    EXPECT_EQ(textOf(copy[2]), "MIHAI");
    EXPECT_EQ(textOf(copy[4]), "GRADINITA 2");
    EXPECT_EQ(integerOf(copy[5]), request);

    EXPECT_EQ(f.logActions(),
              std::vector<QString>{"Adaugare beneficiar: POPESCU MIHAI, la cererea nr.12/14.09.2015"});
}

TEST(AddChild, TakesTheChildKeyBeforeTheDecisionKey) {
    RecordsFolder f;
    const qint64 request = f.addRequest({});
    f.addChild(request);  // IDBENEF 1
    const AddedChild added = AddChild(f.scope(), request, kNewChild, kModification);
    // The two keys come from separate counters: the seeded child took 1 and the new one takes 2,
    // while the decision is the first of its kind. The peeked values are the next ones to be
    // handed out, 3 and 2.
    EXPECT_EQ(added.childId, 2);
    EXPECT_EQ(added.decisionId, 1);
    EXPECT_EQ(PeekId(f.settings(), "IDBENEF"), "3");
    EXPECT_EQ(PeekId(f.settings(), "IDDISP"), "2");
}

// The window chose each operation by the request it showed; another workstation may have issued,
// withdrawn or terminated since, or removed a child. A refused operation writes nothing.
TEST(ChildOperations, WhatTheRequestNoLongerAllowsIsRefused) {
    struct Case {
        const char* name;
        const char* status;
        int children;
        // The operation receives both keys, and each one uses what it needs: adding works on the
        // request, removing and editing on the child.
        std::function<void(RecordsFolder&, qint64 request, qint64 child)> operation;
    };
    // The inner lambda captures the flag by value because it runs long after this call has
    // returned, when a reference to the parameter would dangle.
    const auto add = [](bool withDecision) {
        return [withDecision](RecordsFolder& f, qint64 request, qint64) {
            AddChild(f.scope(), request, kNewChild, modificationIf(withDecision));
        };
    };
    const auto remove = [](bool withDecision) {
        return [withDecision](RecordsFolder& f, qint64, qint64 child) {
            RemoveChild(f.scope(), child, modificationIf(withDecision));
        };
    };
    // The cases pair each operation with a status that contradicts it: a modification needs a
    // granted or suspended request, and a change without one needs a request that has no decision
    // yet. A granted request with a single child refuses to lose it by modification. A terminated
    // request refuses even an edit of the child's data.
    const Case cases[] = {
        {"add by modification, decision withdrawn", RequestStatus::FaraDispozitie, 2, add(true)},
        {"add without modification, decision issued", RequestStatus::Acordare, 2, add(false)},
        {"add by modification, request terminated", RequestStatus::Incetare, 2, add(true)},
        {"remove by modification, decision withdrawn", RequestStatus::FaraDispozitie, 2, remove(true)},
        {"remove without modification, decision issued", RequestStatus::Suspendare, 2, remove(false)},
        {"remove by modification, request terminated", RequestStatus::Incetare, 2, remove(true)},
        {"remove by modification, the other child removed", RequestStatus::Acordare, 1, remove(true)},
        {"edit, request terminated", RequestStatus::Incetare, 1,
         [](RecordsFolder& f, qint64, qint64 child) { EditChild(f.scope(), child, kNewChild); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsFolder f;
        const qint64 request = f.addRequest({.status = c.status});
        qint64 child = -1;
        // The operation works on the child added last. Each case has at least one child, so the -1
        // is always replaced.
        for (int i = 0; i < c.children; ++i) child = f.addChild(request);
        const RequestCounters before = f.counters(request);
        // Comparing the full rows also catches an edit that was written before the refusal, which
        // a row count would miss.
        const auto children = f.tableRows("Benef");

        EXPECT_THROW(c.operation(f, request, child), std::runtime_error);

        EXPECT_EQ(f.counters(request), before);
        EXPECT_EQ(f.tableRows("Benef"), children);
        // An empty log belongs to the check: an operation that was refused must not appear as
        // done.
        for (const char* table : {"Dispozitii", "DispBenef", "CereriOld", "BenefOld", "Log"})
            EXPECT_EQ(f.count(table), 0) << table;
    }
}

// ---- A failure inside an operation leaves nothing written ----

TEST(AddChild, UnknownRequestWritesNothing) {
    RecordsFolder f;
    EXPECT_THROW(AddChild(f.scope(), 99, kNewChild, std::nullopt), std::runtime_error);
    EXPECT_EQ(f.count("Benef"), 0);
    EXPECT_EQ(f.count("Log"), 0);
    // The next child key is still 1, so the failed call took none.
    EXPECT_EQ(PeekId(f.settings(), "IDBENEF"), "1");
}

TEST(AddChild, FailureAfterTheDecisionIsWrittenUndoesEverything) {
    RecordsFolder f;
    // TAJUTOR holds ten digits: one more voucher does not fit.
    const qint64 request = f.addRequest({.aid = 9'999'999'990});
    f.addChild(request);
    const RequestCounters before = f.counters(request);

    // The aid would become 9999999990 + 133 = 10000000123, eleven digits. The request itself
    // allows the modification, so the call fails on storing the figure and not on a refusal.
    EXPECT_THROW(AddChild(f.scope(), request, kNewChild, kModification), storage::StorageError);

    EXPECT_EQ(f.counters(request), before);
    EXPECT_EQ(f.count("Benef"), 1);
    // The decision, its lists, the snapshot and the log are written in one operation with the
    // counters, so one failed figure has to take them all back.
    for (const char* table : {"Dispozitii", "DispBenef", "CereriOld", "BenefOld", "AbsenteOld", "Log"})
        EXPECT_EQ(f.count(table), 0) << table;
}

// ---- Removing a child ----

struct RemoveCase {
    const char* name;
    QString status;
    QString pending;
    // Whether this child is suspended decides if the request can leave its suspension once the
    // other one has gone.
    QString staysStatus;  // the child that stays
    QString childStatus;  // the child that goes
    bool withDecision;
    RequestCounters expected;
};

// Without a decision only the count in payment falls, from 2 to 1, and the declared 2 with their
// 266 stay. With one, the declared number falls as well, leaving 1 x 133. A suspended child was
// not counted as paid, so its departure lowers the declared number alone: the count stays at 1
// beside a paid child and at 0 beside a suspended one.
const RemoveCase kRemoveCases[] = {
    {"no decision lowers the count in payment", RequestStatus::FaraDispozitie, kPendingDecision,
     ChildStatus::InPlata, ChildStatus::InPlata, false,
     {RequestStatus::FaraDispozitie, kPendingDecision, 2, 1, 266, 0, 133}},
    {"granted child leaves both figures", RequestStatus::Acordare, kNoPendingDecision, ChildStatus::InPlata,
     ChildStatus::InPlata, true, {RequestStatus::Acordare, kNoPendingDecision, 1, 1, 133, 133, 133}},
    // The only suspension goes with the child: nothing is left for a suspension decision.
    {"the only suspended child takes the suspension with it", RequestStatus::Suspendare, kPendingDecision,
     ChildStatus::InPlata, ChildStatus::Suspendat, true,
     {RequestStatus::Acordare, kNoPendingDecision, 1, 1, 133, 133, 133}},
    {"a suspended child goes while another stays suspended", RequestStatus::Suspendare, kPendingDecision,
     ChildStatus::Suspendat, ChildStatus::Suspendat, true,
     {RequestStatus::Suspendare, kPendingDecision, 1, 0, 133, 0, 133}},
};

class RemoveChildCounters : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveChildCounters, MoveAsTheRequestAndChildStand) {
    const RemoveCase& c = GetParam();
    RecordsFolder f;
    // The count follows from the two statuses, so a case cannot start with a figure its children
    // contradict.
    const qint64 inPayment = (c.staysStatus == ChildStatus::InPlata) + (c.childStatus == ChildStatus::InPlata);
    const qint64 request = f.addRequest({.status = c.status, .pending = c.pending, .inPayment = inPayment});
    f.addChild(request, c.staysStatus, "POPESCU", "DAN", "5140303123451");
    const qint64 leaving = f.addChild(request, c.childStatus);

    const qint64 decision = RemoveChild(f.scope(), leaving, modificationIf(c.withDecision));

    EXPECT_EQ(f.counters(request), c.expected);
    EXPECT_EQ(f.count("Benef WHERE IDBENEF = ?", {whole(leaving)}), 0);
    // RemoveChild returns the id of the decision it wrote, or a negative value when it was asked
    // for none.
    EXPECT_EQ(decision >= 0, c.withDecision);
    EXPECT_EQ(f.count("Dispozitii"), c.withDecision ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveChildCounters, ::testing::ValuesIn(kRemoveCases), CaseName());

TEST(RemoveChild, SuspendedChildWithDecisionKeepsAttendanceAndListsTheOthers) {
    RecordsFolder f;
    const qint64 request = f.addRequest(
        {.number = 12, .status = RequestStatus::Suspendare, .pending = kPendingDecision, .declared = 3, .inPayment = 2});
    const qint64 staying = f.addChild(request, ChildStatus::InPlata, "POPESCU", "DAN", "5140303123451");
    // The leaving child stands between the two that stay, so the list checked below must skip it
    // in the middle and keep the order of the others.
    const qint64 leaving = f.addChild(request, ChildStatus::Suspendat, "POPESCU", "ANA");
    const qint64 other = f.addChild(request, ChildStatus::InPlata, "POPESCU", "RADU", "5130202123452");
    f.addAttendanceRow(request, leaving, "11.2015", 2, {20, 3, 0, 0});

    const qint64 decision = RemoveChild(f.scope(), leaving, kModification);

    // Declared children go from 3 to 2. The count in payment stays at 2 because the child was
    // suspended, and with no suspension left the request returns to the grant with its marker
    // cleared.
    EXPECT_EQ(f.counters(request), (RequestCounters{RequestStatus::Acordare, kNoPendingDecision, 2, 2, 266, 266, 133}));
    const auto row = f.row("SELECT TIPD, NRTIC, VALOARE, NRD, REFERAT FROM Dispozitii WHERE IDDISP = ?",
                           {whole(decision)});
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(textOf(row[0]), "MODIFICARE");
    EXPECT_EQ(integerOf(row[1]), -1);
    EXPECT_EQ(integerOf(row[2]), -133);
    EXPECT_EQ(integerOf(row[3]), 7);
    EXPECT_EQ(textOf(row[4]), "12/09.03.2016");

    // The decision lists the children as they are after the removal, the opposite side in time
    // from the snapshot checked next.
    EXPECT_EQ(f.listedChildren(decision), (std::vector<qint64>{staying, other}));
    // The snapshot still holds the child that left, and its attendance.
    EXPECT_EQ(f.count("BenefOld WHERE IDDISP = ?", {whole(decision)}), 3);
    EXPECT_EQ(f.count("AbsenteOld WHERE IDDISP = ?", {whole(decision)}), 1);
    // The live attendance record outlives the child's own row, so code that reads Absente may meet
    // a child key that Benef no longer holds.
    EXPECT_EQ(f.count("Absente WHERE IDBENEF = ?", {whole(leaving)}), 1);
    EXPECT_EQ(f.logActions(), std::vector<QString>{"Stergere beneficiar: POPESCU ANA, la cererea nr.12/14.09.2015"});
}

TEST(RemoveChild, UnknownChildWritesNothing) {
    RecordsFolder f;
    const qint64 request = f.addRequest({});
    f.addChild(request);
    const RequestCounters before = f.counters(request);
    EXPECT_THROW(RemoveChild(f.scope(), 99, kModification), std::runtime_error);
    EXPECT_EQ(f.counters(request), before);
    EXPECT_EQ(f.count("Benef"), 1);
    EXPECT_EQ(f.count("Dispozitii"), 0);
    EXPECT_EQ(f.count("Log"), 0);
    // The call asked for a decision, yet the decision key is still 1: a child that cannot be found
    // uses up no number.
    EXPECT_EQ(PeekId(f.settings(), "IDDISP"), "1");
}

// ---- Editing a child ----

TEST(EditChild, RewritesTheEnteredColumnsOnly) {
    RecordsFolder f;
    const qint64 request = f.addRequest({.number = 12});
    // The child is suspended on purpose: an edit that rewrote the whole row with a default status
    // would put it back in payment and be caught below.
    const qint64 child = f.addChild(request, ChildStatus::Suspendat);
    const qint64 decision = f.addDecisionRow(request, "STABILIRE", 1, QDate(2015, 10, 1));
    // The decision gets its copy of the child before the edit, under the name POPESCU, so a change
    // leaking into issued decisions would show.
    f.listChildren(decision, request);
    const RequestCounters before = f.counters(request);

    // All four entered fields differ from the seeded ones, so a column left out of the update
    // would fail the comparison.
    const ChildFields edited{"IONESCU", "ANA MARIA", "6150101123457", "GRADINITA 3"};
    EditChild(f.scope(), child, edited);

    EXPECT_EQ(ReadChildFields(f.db(), child), edited);
    EXPECT_EQ(f.childStatus(child), ChildStatus::Suspendat);
    EXPECT_EQ(f.counters(request), before);
    // The decision's copy keeps the child as it was.
    EXPECT_EQ(textOf(f.row("SELECT NUMEB FROM DispBenef WHERE IDBENEF = ?", {whole(child)}).at(0)), "POPESCU");
    // The log carries the new name, not the one the child had before the edit.
    EXPECT_EQ(f.logActions(),
              std::vector<QString>{"Modificare beneficiar: IONESCU ANA MARIA, la cererea nr.12/14.09.2015"});
}

TEST(EditChild, UnknownChildWritesNothing) {
    RecordsFolder f;
    // Reading an unknown child gives an empty result, whereas editing one throws; a caller that
    // only reads must check for the value.
    EXPECT_FALSE(ReadChildFields(f.db(), 5).has_value());
    EXPECT_THROW(EditChild(f.scope(), 5, kNewChild), std::runtime_error);
    EXPECT_EQ(f.count("Log"), 0);
}

// ---- The duplicate code ----

struct DuplicateCase {
    const char* name;
    QString requestStatus;
    int requestYear;
    // True passes the child's own key as the one to skip, as an edit window would for a child
    // whose code has not changed.
    bool excludeTheChild;
    QString searchedCode;
    bool found;
};

const QString kTakenCode = "6150707123454";

// The first two rows block: a request counts as live when it is granted and also while it has no
// decision. Each later row changes one thing, the status, the school year, the excluded child or
// the last digit of the code, and that alone must lift the block.
const DuplicateCase kDuplicateCases[] = {
    {"live request of the school year blocks", RequestStatus::Acordare, 2015, false, kTakenCode, true},
    {"request without decision blocks", RequestStatus::FaraDispozitie, 2015, false, kTakenCode, true},
    {"terminated request does not block", RequestStatus::Incetare, 2015, false, kTakenCode, false},
    {"other school year does not block", RequestStatus::Acordare, 2014, false, kTakenCode, false},
    {"the child being edited does not block itself", RequestStatus::Acordare, 2015, true, kTakenCode, false},
    {"another code does not block", RequestStatus::Acordare, 2015, false, "6150707123455", false},
};

class FindDuplicateChildCases : public ::testing::TestWithParam<DuplicateCase> {};

TEST_P(FindDuplicateChildCases, LooksAtLiveRequestsOfTheSchoolYear) {
    const DuplicateCase& c = GetParam();
    RecordsFolder f;
    const qint64 child = f.addChild(f.addRequest({.number = 12,
                                                  .schoolYear = c.requestYear,
                                                  .status = c.requestStatus,
                                                  .surname = "DOBRE",
                                                  .firstName = "ION"}),
                                    ChildStatus::InPlata, "DOBRE", "MARIA", kTakenCode);

    // The search is for school year 2015 in each case, and -1 excludes no child.
    const auto duplicate = FindDuplicateChild(f.db(), 2015, c.searchedCode, c.excludeTheChild ? child : -1);

    // The test stops here on a mismatch, because the lines below read through the optional and
    // need it to hold a value.
    ASSERT_EQ(duplicate.has_value(), c.found);
    if (c.found) {
        EXPECT_EQ(duplicate->requestNumber, 12);
        // Applicant and child share the surname, so it is the first names, ION and MARIA, that
        // show the two are not swapped.
        EXPECT_EQ(duplicate->applicantSurname, "DOBRE");
        EXPECT_EQ(duplicate->applicantFirstName, "ION");
        EXPECT_EQ(duplicate->surname, "DOBRE");
        EXPECT_EQ(duplicate->firstName, "MARIA");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FindDuplicateChildCases, ::testing::ValuesIn(kDuplicateCases), CaseName());

TEST(FindDuplicateChild, LiveRequestBlocksEvenWhenATerminatedOneHoldsTheCodeToo) {
    RecordsFolder f;
    // The terminated request is entered first and holds the same code. A search that took the
    // first match and only then looked at its status would find request 3 and miss the live
    // request 8.
    f.addChild(f.addRequest({.number = 3, .status = RequestStatus::Incetare}), ChildStatus::InPlata, "DOBRE", "MARIA",
               kTakenCode);
    f.addChild(f.addRequest({.number = 8}), ChildStatus::InPlata, "DOBRE", "MARIA", kTakenCode);

    const auto duplicate = FindDuplicateChild(f.db(), 2015, kTakenCode, -1);
    ASSERT_TRUE(duplicate.has_value());
    EXPECT_EQ(duplicate->requestNumber, 8);
}

}  // namespace
