// Two workstations on one data folder: the records window offers an operation for what it read,
// the other workstation changes the request before the operation runs, and the operation refuses
// with nothing written, as an individual decision does.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/decisions/CommonDecisions.h"
#include "core/decisions/DecisionWithdrawal.h"
#include "core/decisions/IndividualDecisions.h"
#include "core/records/AttendanceOperations.h"
#include "core/records/ChildOperations.h"
#include "core/records/RequestCounterRows.h"
#include "support/RecordsFixture.h"

using namespace zarnic;
using zarnic::testing::RecordsFolder;

namespace {

// Both workstations give their decisions with this data, dated 10 March 2016 and starting on 1
// February. A test that needs an earlier decision derives it from this date.
const DecisionData kData{5, QDate(2016, 3, 10), QDate(2016, 2, 1), "/"};
const ChildFields kChild{"POPESCU", "MIHAI", "5150505123459", "GRADINITA 2"};
// Two unexcused absences, enough to suspend the child; the tests enter such a month to bring the
// request to Suspendare.
const AttendanceFigures kUnexcused{20, 2, 0, 0};

// The tables compared before and after a refused operation. The log is among them, so a refusal
// that left a log entry would fail too. A table missing here would go unchecked.
const char* const kTables[] = {"Cereri",    "Benef",    "Absente",    "Dispozitii", "DispBenef",
                               "CereriOld", "BenefOld", "AbsenteOld", "Log"};

// The refusal an individual decision gives for a request that changed since the window read it.
std::string changedStatusMessage(const QString& status) {
    // Takes the wording from the function that refuses individual decisions, so the tests hold the
    // other operations to the same message without repeating its text. Should it not throw, the
    // empty result matches no real message.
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
    SecondWorkstation() : otherSettings(f.settings().dataFolder(), f.settings().dataFolder()),
                          otherDb(f.path()) {
        // The counters agree with the two children entered next, so the request is consistent
        // before a test begins.
        request = f.addRequest({.number = 1, .declared = 2, .inPayment = 2});
        child = f.addChild(request, ChildStatus::InPlata, "POPESCU", "ANA");
        brother = f.addChild(request, ChildStatus::InPlata, "POPESCU", "DAN", "5140303123451");
        // 266 is the amount for two children at 133 each. The row comes after the children because
        // listing them below needs its id.
        establishment = f.addDecisionRow(request, DecisionKind::Stabilire, 1, QDate(2015, 10, 1), 2, 266);
        f.listChildren(establishment, request);
    }

    // Has its own connection, settings and workstation label, so what it changes reaches mine()
    // only through the folder.
    RequestScope other() { return RequestScope{otherDb, otherSettings, "PC2 - dan", 2015}; }
    RequestScope mine() { return f.scope(); }

    std::map<std::string, std::vector<std::string>> everyTable() {
        std::map<std::string, std::vector<std::string>> all;
        for (const char* table : kTables) all[table] = f.tableRows(table);
        return all;
    }

    // This workstation's operation is refused with the message for the status the request has
    // now, and nothing is written.
    void expectRefused(const std::function<void()>& mineActs, const QString& statusNow) {
        // Taken after the other workstation has acted, so its changes belong to the expected state
        // and only writes by the refused operation show up as a difference.
        const auto before = everyTable();
        try {
            mineActs();
            // Records the failure without leaving the function, so the table comparison below
            // still shows what the operation wrote.
            ADD_FAILURE() << "the operation was not refused";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), changedStatusMessage(statusNow));
        }
        EXPECT_EQ(everyTable(), before);
    }
    // The order is the point of these tests: ids and lists are read first, the other workstation
    // acts, and then this one works with what it read.
    void expectRefusedAfter(const std::function<void()>& otherActs, const std::function<void()>& mineActs,
                            const QString& statusNow) {
        otherActs();
        expectRefused(mineActs, statusNow);
    }

    // The false selects termination; true in the same place gives a suspension.
    void terminateElsewhere() { AddIndividualDecision(other(), request, {false, kData, "LA CERERE"}); }

    // Must stay ahead of the other settings and connection: members are built in the order of
    // declaration, and both take their folder or path from f.
    RecordsFolder f;
    Settings otherSettings;
    storage::Database otherDb;
    qint64 request = 0;
    qint64 child = 0;
    qint64 brother = 0;
    qint64 establishment = 0;
};

// One termination serves three operations. That works because each must leave the tables
// untouched, so the next starts from the same state.
TEST_F(SecondWorkstation, ChildrenOfARequestTerminatedElsewhereStay) {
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
    const qint64 suspending = AddAttendance(mine(), child, QDate(2015, 11, 1), kUnexcused);
    expectRefusedAfter([&] { terminateElsewhere(); }, [&] { RemoveLastAttendance(mine(), suspending); },
                       RequestStatus::Incetare);
}

TEST_F(SecondWorkstation, AMonthAddedElsewhereIsTheLastOneNow) {
    // The child's last record when it is read. The November month entered elsewhere takes its
    // place and also suspends the child, hence the expected status.
    const qint64 shown = AddAttendance(mine(), child, QDate(2015, 10, 1), {20, 0, 0, 0});
    expectRefusedAfter([&] { AddAttendance(other(), child, QDate(2015, 11, 1), kUnexcused); },
                       [&] { RemoveLastAttendance(mine(), shown); }, RequestStatus::Suspendare);
}

TEST_F(SecondWorkstation, AttendanceOnARequestWhoseEstablishmentWasWithdrawnElsewhere) {
    // Without its establishment the request is back to having no decision. The month entered here
    // has no absences, so a suspension plays no part in the refusal.
    expectRefusedAfter([&] { DeleteDecision(other(), request, establishment, nullptr); },
                       [&] { AddAttendance(mine(), child, QDate(2015, 11, 1), {20, 0, 0, 0}); },
                       RequestStatus::FaraDispozitie);
}

TEST_F(SecondWorkstation, ASuspensionNoLongerTheNewestDecisionStays) {
    // The absences come first because a suspension is given on a request already in Suspendare.
    // The termination given elsewhere then becomes the newest decision in its place.
    AddAttendance(mine(), child, QDate(2015, 11, 1), kUnexcused);
    const qint64 suspension = AddIndividualDecision(mine(), request, {true, kData, "ABSENTE"});
    expectRefusedAfter([&] { terminateElsewhere(); }, [&] { DeleteDecision(mine(), request, suspension, nullptr); },
                       RequestStatus::Incetare);
}

TEST_F(SecondWorkstation, ACommonDecisionWithALaterDecisionElsewhereInTheYearStays) {
    const qint64 other2015 = f.addRequest({.number = 2});
    f.addChild(other2015);
    const qint64 grant = AddMonthlyGrant(mine(), RequestsInPayment(f.db(), 2015), kData, nullptr);
    // The later decision belongs to the other request. The one named in the withdrawal has not
    // changed, so the message carries its status, Acordare.
    expectRefusedAfter([&] { AddIndividualDecision(other(), other2015, {false, kData, "LA CERERE"}); },
                       [&] { DeleteDecision(mine(), request, grant, nullptr); }, RequestStatus::Acordare);
}

TEST_F(SecondWorkstation, AnIndividualDecisionOlderThanOneGivenElsewhere) {
    AddAttendance(mine(), child, QDate(2015, 11, 1), kUnexcused);
    DecisionData older = kData;
    // 9 March, one day before the suspension given elsewhere. The request is in Suspendare before
    // and after that decision, so it is the date that rules this one out.
    older.date = kData.date.addDays(-1);
    expectRefusedAfter([&] { AddIndividualDecision(other(), request, {true, kData, "ABSENTE"}); },
                       [&] { AddIndividualDecision(mine(), request, {true, older, "ABSENTE"}); },
                       RequestStatus::Suspendare);
}

TEST_F(SecondWorkstation, EditingARequestTerminatedElsewhere) {
    // Read before the termination, as an edit window left open would hold it.
    const RequestFields shown = *ReadRequestFields(f.db(), request);
    expectRefusedAfter([&] { terminateElsewhere(); }, [&] { EditRequest(mine(), request, shown, 150); },
                       RequestStatus::Incetare);
}

TEST_F(SecondWorkstation, AnEstablishmentDoesNotSweepInARequestAddedElsewhere) {
    const qint64 waiting = f.addRequest({.number = 2, .status = RequestStatus::FaraDispozitie, .declared = 1,
                                         .inPayment = 1});
    f.addChild(waiting);
    // Lists the waiting request but not the one added afterwards, so it no longer matches the
    // requests without a decision when the establishment runs.
    const std::vector<qint64> shown = RequestsWithoutDecision(f.db(), 2015);
    expectRefusedAfter(
        [&] {
            RequestFields added;
            added.number = 3;
            added.surname = "DOBRE";
            added.declaredChildren = 1;
            added.aid = 133;
            // The inner call runs first and supplies the id for the child. With one child declared
            // and one entered the new request is complete, so the refusal cannot be blamed on a
            // missing child.
            AddChild(other(), AddRequest(other(), added, 133), kChild, std::nullopt);
        },
        [&] { AddEstablishment(mine(), shown, kData, nullptr); }, RequestStatus::FaraDispozitie);
}

TEST_F(SecondWorkstation, AMonthlyGrantLeavesOutNoRequestTerminatedElsewhere) {
    // Still names the request that is terminated next. The grant must refuse as a whole rather
    // than quietly pay the rest of the list.
    const std::vector<qint64> shown = RequestsInPayment(f.db(), 2015);
    expectRefusedAfter([&] { terminateElsewhere(); }, [&] { AddMonthlyGrant(mine(), shown, kData, nullptr); },
                       RequestStatus::Incetare);
}

}  // namespace
