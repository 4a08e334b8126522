// Two workstations on one data folder: the records window offers an operation for what it read,
// the other workstation changes the request before the operation runs, and the operation refuses
// with nothing written, as an individual decision does. Likewise when both dialogs found a request
// number, a child's month or a decision number free and the other workstation stored it first: the
// operation refuses with the dialog's own message.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/decisions/CommonDecisions.h"
#include "core/decisions/DecisionNumbers.h"
#include "core/decisions/DecisionWithdrawal.h"
#include "core/decisions/IndividualDecisions.h"
#include "core/records/AttendanceOperations.h"
#include "core/records/ChildOperations.h"
#include "core/records/RequestCounterRows.h"
#include "support/RecordsFixture.h"

using namespace zarnic;
using zarnic::testing::RecordsFolder;

namespace {

// kData and kElsewhere share both dates and differ only in the number, 5 against 6. A refusal in a
// case that uses both therefore cannot come from a number clash, and a case that needs an older
// decision has to shift the date itself.
const DecisionData kData{5, QDate(2016, 3, 10), QDate(2016, 2, 1), "/"};
// The other workstation's decisions, under a number of their own unless a case shares it.
const DecisionData kElsewhere{6, QDate(2016, 3, 10), QDate(2016, 2, 1), "/"};
// The case on children's codes relies on this code being free at the start of the school year, so
// it must stay different from the codes of the two children the fixture adds.
const ChildFields kChild{"POPESCU", "MIHAI", "5150505123459", "GRADINITA 2"};
// A month with these figures moves the request to Suspendare, as
// AMonthAddedElsewhereIsTheLastOneNow expects. Cases that want an ordinary month use {20, 0, 0, 0}
// instead.
const AttendanceFigures kUnexcused{20, 2, 0, 0};

// The tables compared before and after a refusal. Log is among them, so a refused operation may
// not leave even a log row. A table missing from this list is not watched: one that the operations
// start to write has to be added here.
const char* const kTables[] = {"Cereri",    "Benef",    "Absente",    "Dispozitii", "DispBenef",
                               "CereriOld", "BenefOld", "AbsenteOld", "Log"};

// The refusal an individual decision gives for a request that changed since the window read it.
std::string changedStatusMessage(const QString& status) {
    // The expected text is taken from refuseChangedStatus itself, so rewording the message does
    // not break these tests. If the function accepts the status and does not throw, the result is
    // empty, and a refusal with any wording then fails the comparison.
    try {
        refuseChangedStatus(status);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

// One request of 2015 in payment with two children and its establishment; the second
// workstation is another connection and another settings reader on the same folder.
class SecondWorkstation : public ::testing::Test {
protected:
    // Both connections open the same database file, so what one workstation stores is there for
    // the other to read. The children go in before the establishment that lists them.
    SecondWorkstation() : otherSettings(f.settings().dataFolder(), f.settings().dataFolder()),
                          otherDb(f.path()) {
        request = f.addRequest({.number = 1, .declared = 2, .inPayment = 2});
        child = f.addChild(request, ChildStatus::InPlata, "POPESCU", "ANA");
        brother = f.addChild(request, ChildStatus::InPlata, "POPESCU", "DAN", "5140303123451");
        // Decision number 1 covers two vouchers, one for each child: 2 x 133 = 266.
        establishment = f.addDecisionRow(request, DecisionKind::Stabilire, 1, QDate(2015, 10, 1), 2, 266);
        f.listChildren(establishment, request);
    }

    // The two scopes differ in connection, settings reader and user. Passing other() or mine() is
    // what decides which workstation acts; the ids are the same for both.
    RequestScope other() { return RequestScope{otherDb, otherSettings, "PC2 - dan", 2015}; }
    RequestScope mine() { return f.scope(); }

    // Reads through f's connection, so the picture takes in rows stored by either workstation.
    std::map<std::string, std::vector<std::string>> everyTable() {
        std::map<std::string, std::vector<std::string>> all;
        for (const char* table : kTables) all[table] = f.tableRows(table);
        return all;
    }

    // This workstation's operation is refused with the message, and nothing is written.
    void expectRefusedWith(const std::function<void()>& mineActs, const std::string& message) {
        // The picture is taken when the refusal is about to be tested, after the other workstation
        // has acted. Its changes are thus part of the starting state, and a difference afterwards
        // can only come from mineActs.
        const auto before = everyTable();
        try {
            mineActs();
            // A non-fatal failure, so the tables are still compared and the output also shows what
            // the accepted operation wrote.
            ADD_FAILURE() << "the operation was not refused";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        EXPECT_EQ(everyTable(), before);
    }
    // Refused with the message for the status the request has now.
    void expectRefused(const std::function<void()>& mineActs, const QString& statusNow) {
        expectRefusedWith(mineActs, changedStatusMessage(statusNow));
    }
    void expectRefusedAfter(const std::function<void()>& otherActs, const std::function<void()>& mineActs,
                            const QString& statusNow) {
        // Runs outside the try block of expectRefusedWith: if the other workstation's own
        // operation throws, the test fails instead of passing as a refusal.
        otherActs();
        expectRefused(mineActs, statusNow);
    }

    // The first value of the braces chooses the kind of decision: false terminates the request,
    // true suspends it. Number 6 keeps number 5 free for this workstation.
    void terminateElsewhere() { AddIndividualDecision(other(), request, {false, kElsewhere, "LA CERERE"}); }

    // f must stay declared before otherSettings and otherDb. Members are built in this order, and
    // both take their paths from f; they are also destroyed in reverse, so the second connection
    // closes before the folder goes.
    RecordsFolder f;
    Settings otherSettings;
    storage::Database otherDb;
    qint64 request = 0;
    qint64 child = 0;
    qint64 brother = 0;
    qint64 establishment = 0;
};

TEST_F(SecondWorkstation, ChildrenOfARequestTerminatedElsewhereStay) {
    // One termination serves all three refusals. Each expectRefused takes its own picture of the
    // tables, so a write by one operation is reported for that operation and not for the next.
    terminateElsewhere();
    expectRefused([&] { AddChild(mine(), request, kChild, kData); }, RequestStatus::Incetare);
    expectRefused([&] { RemoveChild(mine(), child, kData); }, RequestStatus::Incetare);
    expectRefused([&] { EditChild(mine(), child, kChild); }, RequestStatus::Incetare);
}

TEST_F(SecondWorkstation, SuspendingMonthOnARequestTerminatedElsewhere) {
    expectRefusedAfter([&] { terminateElsewhere(); },
                       [&] { AddAttendance(mine(), child, QDate(2015, 11, 1), kUnexcused); }, RequestStatus::Incetare);
}

TEST_F(SecondWorkstation, RemovingASuspendedChildsLastMonthOfARequestTerminatedElsewhere) {
    AddAttendance(mine(), child, QDate(2015, 10, 1), {20, 0, 0, 0});
    // November is the month that suspends the child, and October stays before it, so the removal
    // concerns the last of two months and would otherwise be allowed by order.
    const qint64 suspending = AddAttendance(mine(), child, QDate(2015, 11, 1), kUnexcused);
    expectRefusedAfter([&] { terminateElsewhere(); }, [&] { RemoveLastAttendance(mine(), suspending); },
                       RequestStatus::Incetare);
}

TEST_F(SecondWorkstation, AMonthAddedElsewhereIsTheLastOneNow) {
    // October is the last month when this window reads it. November, added elsewhere, takes that
    // place and also suspends the child, which is why the refusal speaks of Suspendare and not of
    // the status the window saw.
    const qint64 shown = AddAttendance(mine(), child, QDate(2015, 10, 1), {20, 0, 0, 0});
    expectRefusedAfter([&] { AddAttendance(other(), child, QDate(2015, 11, 1), kUnexcused); },
                       [&] { RemoveLastAttendance(mine(), shown); }, RequestStatus::Suspendare);
}

TEST_F(SecondWorkstation, AttendanceOnARequestWhoseEstablishmentWasWithdrawnElsewhere) {
    // Withdrawing the establishment puts the request back to FaraDispozitie, and that is the
    // status the refusal for the ordinary month names.
    expectRefusedAfter([&] { DeleteDecision(other(), request, establishment, nullptr); },
                       [&] { AddAttendance(mine(), child, QDate(2015, 11, 1), {20, 0, 0, 0}); },
                       RequestStatus::FaraDispozitie);
}

TEST_F(SecondWorkstation, ASuspensionNoLongerTheNewestDecisionStays) {
    AddAttendance(mine(), child, QDate(2015, 11, 1), kUnexcused);
    const qint64 suspension = AddIndividualDecision(mine(), request, {true, kData, "ABSENTE"});
    // Both decisions carry the date 10 March 2016, so the date alone does not show that the
    // termination is the newer one.
    expectRefusedAfter([&] { terminateElsewhere(); }, [&] { DeleteDecision(mine(), request, suspension, nullptr); },
                       RequestStatus::Incetare);
}

TEST_F(SecondWorkstation, ACommonDecisionWithALaterDecisionElsewhereInTheYearStays) {
    const qint64 other2015 = f.addRequest({.number = 2});
    f.addChild(other2015);
    const qint64 grant = AddMonthlyGrant(mine(), RequestsInPayment(f.db(), 2015), kData, nullptr);
    // The later decision falls on the second request, while the withdrawal is asked for through
    // the first. That one is untouched and still in payment, so the message names Acordare
    // although its own status never changed.
    expectRefusedAfter([&] { AddIndividualDecision(other(), other2015, {false, kElsewhere, "LA CERERE"}); },
                       [&] { DeleteDecision(mine(), request, grant, nullptr); }, RequestStatus::Acordare);
}

TEST_F(SecondWorkstation, AnIndividualDecisionOlderThanOneGivenElsewhere) {
    // The unexcused month already puts the request in Suspendare, and the suspension decided
    // elsewhere leaves it there. Comparing statuses would reveal nothing; only the dates do, 9
    // March here against 10 March there.
    AddAttendance(mine(), child, QDate(2015, 11, 1), kUnexcused);
    DecisionData older = kData;
    older.date = kData.date.addDays(-1);
    expectRefusedAfter([&] { AddIndividualDecision(other(), request, {true, kElsewhere, "ABSENTE"}); },
                       [&] { AddIndividualDecision(mine(), request, {true, older, "ABSENTE"}); },
                       RequestStatus::Suspendare);
}

TEST_F(SecondWorkstation, EditingARequestTerminatedElsewhere) {
    // Read before the termination, as a dialog left open would hold the fields.
    const RequestFields shown = *ReadRequestFields(f.db(), request);
    expectRefusedAfter([&] { terminateElsewhere(); }, [&] { EditRequest(mine(), request, shown, 150); },
                       RequestStatus::Incetare);
}

TEST_F(SecondWorkstation, AnEstablishmentDoesNotSweepInARequestAddedElsewhere) {
    const qint64 waiting = f.addRequest({.number = 2, .status = RequestStatus::FaraDispozitie, .declared = 1,
                                         .inPayment = 1});
    f.addChild(waiting);
    // Holds only request 2. Request 3, added elsewhere afterwards, also waits for an
    // establishment, so the list no longer matches the folder and the whole decision is refused.
    const std::vector<qint64> shown = RequestsWithoutDecision(f.db(), 2015);
    expectRefusedAfter(
        [&] {
            RequestFields added;
            added.number = 3;
            added.surname = "DOBRE";
            added.declaredChildren = 1;
            added.aid = 133;
            // AddRequest runs first, as an argument, and its id goes to AddChild. The request has
            // no decision yet, so the child comes with no decision data, while a child added to
            // the request in payment is given kData.
            AddChild(other(), AddRequest(other(), added, 133), kChild, std::nullopt);
        },
        [&] { AddEstablishment(mine(), shown, kData, nullptr); }, RequestStatus::FaraDispozitie);
}

TEST_F(SecondWorkstation, AMonthlyGrantLeavesOutNoRequestTerminatedElsewhere) {
    const std::vector<qint64> shown = RequestsInPayment(f.db(), 2015);
    // One changed request stops the whole grant; it is not quietly dropped from the list.
    expectRefusedAfter([&] { terminateElsewhere(); }, [&] { AddMonthlyGrant(mine(), shown, kData, nullptr); },
                       RequestStatus::Incetare);
}

TEST_F(SecondWorkstation, ARequestNumberIsStoredOnceInTheSchoolYear) {
    RequestFields dobre;
    dobre.number = 2;
    dobre.date = QDate(2015, 9, 20);
    dobre.cnp = "2850505123457";
    dobre.surname = "DOBRE";
    dobre.firstName = "ANA";
    dobre.declaredChildren = 1;
    RequestFields popa = dobre;
    // Another person under the same number, so the clash is about the number alone.
    popa.cnp = "1900101123456";
    popa.surname = "POPA";
    RequestFields renumbered = *ReadRequestFields(f.db(), request);
    renumbered.number = 2;
    // Both request dialogs found number 2 free.
    ASSERT_FALSE(FindDuplicateRequest(otherDb, 2015, 2, dobre.cnp, -1));
    ASSERT_FALSE(FindDuplicateRequest(f.db(), 2015, 2, popa.cnp, -1));
    // The last argument is the id of the request being edited, which the search must skip; -1
    // stands for a request that is not stored yet.
    ASSERT_FALSE(FindDuplicateRequest(f.db(), 2015, 2, renumbered.cnp, request));

    AddRequest(other(), dobre, 133);
    const std::string refusal = "Cererea nr.2/2015 mai exista la DOBRE ANA!";
    expectRefusedWith([&] { AddRequest(mine(), popa, 133); }, refusal);
    expectRefusedWith([&] { EditRequest(mine(), request, renumbered, 133); }, refusal);
    // The number is free in another school year.
    AddRequest(f.scope(2016), popa, 133);
    // The two are DOBRE's of 2015 and POPA's of 2016. Neither refused attempt left a row with
    // number 2.
    EXPECT_EQ(f.count("Cereri WHERE NRC = 2"), 2);
}

TEST_F(SecondWorkstation, AChildsCodeIsStoredOnceInTheSchoolYear) {
    const qint64 dobre =
        f.addRequest({.number = 2, .status = RequestStatus::FaraDispozitie, .surname = "DOBRE", .firstName = "ANA"});
    ChildFields recoded = *ReadChildFields(f.db(), brother);
    // Gives the brother the code that the other workstation is about to store, so that editing is
    // tested as well as adding.
    recoded.cnp = kChild.cnp;
    // Both child dialogs found the code free.
    ASSERT_FALSE(FindDuplicateChild(otherDb, 2015, kChild.cnp, -1));
    ASSERT_FALSE(FindDuplicateChild(f.db(), 2015, kChild.cnp, brother));

    AddChild(other(), dobre, kChild, std::nullopt);
    // The text names the request and child that hold the code, not the ones being entered. It is
    // compared whole, including the carriage return between its lines.
    const std::string refusal = "Acest C.N.P. mai exista in anul scolar 2015,\rla Cererea nr.2 - DOBRE ANA, copil "
                                "POPESCU MIHAI!";
    expectRefusedWith([&] { AddChild(mine(), request, kChild, kData); }, refusal);
    expectRefusedWith([&] { EditChild(mine(), brother, recoded); }, refusal);
    // The child keeps its own code when edited, and the code is free in another school year.
    ChildFields renamed = *ReadChildFields(f.db(), brother);
    renamed.firstName = "DANIEL";
    EditChild(mine(), brother, renamed);
    EXPECT_FALSE(FindDuplicateChild(f.db(), 2016, kChild.cnp, -1));
}

TEST_F(SecondWorkstation, AMonthOfAChildIsStoredOnce) {
    const QDate november(2015, 11, 1);
    // Both attendance dialogs found November free.
    ASSERT_FALSE(HasAttendanceForMonth(otherDb, child, november, -1));
    ASSERT_FALSE(HasAttendanceForMonth(f.db(), child, november, -1));

    AddAttendance(other(), child, november, {20, 0, 0, 0});
    // The figures differ from those stored elsewhere, so the child and the month alone decide the
    // refusal.
    expectRefusedWith([&] { AddAttendance(mine(), child, november, kUnexcused); },
                      "Ati mai introdus odata prezenta pe luna 11.2015!");
    // Another child's November, and the child's December, are free.
    AddAttendance(mine(), brother, november, {20, 0, 0, 0});
    AddAttendance(mine(), child, november.addMonths(1), {20, 0, 0, 0});
    // November and December of the child and November of the brother; the refused month added
    // nothing.
    EXPECT_EQ(f.count("Absente"), 3);
}

// Each decision that checks its number in its dialog, given number 5 after the other workstation
// terminated another request under number 5 in the same calendar year.
enum class NumberedDecision { Suspension, Termination, Establishment, MonthlyGrant };

struct NumberCase {
    std::string name;
    NumberedDecision decision;
    std::string refusal;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NumberCase. Without it, a failing case would be printed as raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

// SecondWorkstation is already a ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class SecondWorkstationDecisionNumber : public SecondWorkstation, public ::testing::WithParamInterface<NumberCase> {
protected:
    SecondWorkstationDecisionNumber() {
        dobre = f.addRequest({.number = 2, .surname = "DOBRE", .firstName = "ANA"});
        f.addChild(dobre);
        f.addChild(dobre, ChildStatus::InPlata, "DOBRE", "DAN", "5140303123451");
        // Gives the establishment case a request to decide on; the other cases leave it waiting.
        waiting = f.addRequest({.number = 3, .status = RequestStatus::FaraDispozitie, .pending = kPendingDecision,
                                .declared = 1, .inPayment = 1});
        f.addChild(waiting);
        // GoogleTest sets the parameter before it builds the fixture, so it can be read here. Only
        // a suspension needs a suspended child; for the other kinds the request stays in payment.
        if (GetParam().decision == NumberedDecision::Suspension)
            AddAttendance(mine(), child, QDate(2015, 11, 1), kUnexcused);
    }

    void decideMine() {
        switch (GetParam().decision) {
        case NumberedDecision::Suspension:
            AddIndividualDecision(mine(), request, {true, kData, "ABSENTE"});
            break;
        case NumberedDecision::Termination:
            AddIndividualDecision(mine(), request, {false, kData, "LA CERERE"});
            break;
        case NumberedDecision::Establishment:
            // The list is read when the decision is made, after the other workstation has acted,
            // and so is the one for the monthly grant. It is therefore up to date, and the number
            // is left as the only reason to refuse.
            AddEstablishment(mine(), RequestsWithoutDecision(f.db(), 2015), kData, nullptr);
            break;
        case NumberedDecision::MonthlyGrant:
            AddMonthlyGrant(mine(), RequestsInPayment(f.db(), 2015), kData, nullptr);
            break;
        }
    }

    qint64 dobre = 0;
    qint64 waiting = 0;
};

TEST_P(SecondWorkstationDecisionNumber, IsRefusedOnceTheOtherWorkstationUsedTheNumber) {
    // Both decision dialogs found number 5 free this year.
    ASSERT_FALSE(DecisionNumberUsedBy(otherDb, kData.number, kData.date));
    ASSERT_FALSE(DecisionNumberUsedBy(f.db(), kData.number, kData.date));

    // Uses kData and not kElsewhere, to take number 5, and does so on DOBRE's request, so the
    // request this workstation decides on keeps its status.
    AddIndividualDecision(other(), dobre, {false, kData, "LA CERERE"});
    expectRefusedWith([&] { decideMine(); }, GetParam().refusal);
}

// DOBRE ANA is the person on the request that took the number. The texts are compared character by
// character, spacing included.
const NumberCase kNumberCases[] = {
    {"suspension", NumberedDecision::Suspension, "Numarul 5 mai exista anul acesta la cererea lui DOBRE ANA !"},
    {"termination", NumberedDecision::Termination, "Numarul 5 mai exista anul acesta la cererea lui DOBRE ANA !"},
    {"establishment", NumberedDecision::Establishment, "Numarul 5 mai exista anul acesta la cererea luiDOBRE ANA !"},
    {"monthly_grant", NumberedDecision::MonthlyGrant, "Numarul 5 mai exista anul acesta la cererea luiDOBRE ANA !"},
};
// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Decisions, SecondWorkstationDecisionNumber, ::testing::ValuesIn(kNumberCases),
                         zarnic::testing::CaseName());

}  // namespace
