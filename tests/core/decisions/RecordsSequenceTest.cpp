// Random sequences of the records operations, as a clerk drives them through the records window
// (only what the window would offer), with program restarts and school-year recalculations among
// them. At some steps a second workstation on the same folder acts between the window's checks
// and the operation: it stores the same request number, the same month of the child or the same
// decision number, or changes the request's status. The operation must then refuse with its
// dialog's message and write nothing, or go through where nothing it depends on changed. After
// every step the data folder must hold together, and every request's status and marker must say
// what its children and decisions do; a failing sequence is shrunk to the fewest steps that still
// fail and printed.
//
// ZARNIC_SEQUENCE_STEPS sets how many steps run in all (default 2000), ZARNIC_SEQUENCE_SEED the
// first seed (default 1); each sequence of kStepsPerSequence steps starts from an empty folder
// with the next seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/decisions/CommonDecisions.h"
#include "core/decisions/DecisionNumbers.h"
#include "core/decisions/DecisionWithdrawal.h"
#include "core/decisions/IndividualDecisions.h"
#include "core/records/AttendanceOperations.h"
#include "core/records/ChildOperations.h"
#include "core/records/RequestCounterRows.h"
#include "StatusRules.h"
#include "support/FolderRules.h"
#include "support/RecordsFixture.h"

using namespace zarnic;
using zarnic::testing::firstBrokenRule;
using zarnic::testing::firstBrokenStatusRule;
using zarnic::testing::RecordsFolder;

namespace {

// Day i of a sequence is kFirstDay plus i, so a full sequence of 250 steps runs from 4 January to
// 9 September 2016. With the default 2000 steps the test plays eight sequences, seeds 1 to 8.
constexpr int kStepsPerSequence = 250;
constexpr int kSchoolYear = 2015;
// Add family is skipped once this many requests exist. A low cap makes later steps meet the same
// requests again, which is where operations get to interact.
constexpr std::size_t kMostRequests = 6;
const QDate kFirstDay(2016, 1, 4);

// The values double as indexes into kWeights, and randomSteps casts the index it lands on back to
// an Action. A new action needs its weight at the same position, otherwise the frequencies shift
// to the wrong actions.
enum class Action {
    AddFamily,
    EditRequest,
    DeleteRequest,
    AddChild,
    RemoveChild,
    AddMonth,
    RemoveLastMonth,
    Suspend,
    Terminate,
    Establish,
    Grant,
    Withdraw,
    Recalculate,
    Restart,
};

// How often each action is drawn, in the order of Action.
const int kWeights[] = {8, 4, 3, 7, 7, 14, 6, 4, 3, 6, 3, 9, 3, 8};

struct Step {
    Action action;
    std::uint32_t pick;       // which request, child or decision, among those the window offers
    std::uint32_t detail;     // which month, figures or voucher value
    std::uint32_t elsewhere;  // whether, and how, the second workstation acts before the operation
};

std::vector<Step> randomSteps(std::uint64_t seed, int count) {
    std::mt19937_64 random(seed);
    int total = 0;
    for (int w : kWeights) total += w;
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) {
        int drawn = static_cast<int>(random() % static_cast<std::uint64_t>(total));
        int action = 0;
        while (drawn >= kWeights[action]) drawn -= kWeights[action++];
        steps.push_back({static_cast<Action>(action), static_cast<std::uint32_t>(random()),
                         static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random())});
    }
    return steps;
}

// The list must not be empty, since the modulo would divide by zero; callers return "skipped"
// before they get here. Pick 7 among 3 entries gives index 1. The result refers into the list, so
// the list has to outlive it.
template <typename T>
const T& chosen(const std::vector<T>& among, std::uint32_t pick) {
    return among[pick % among.size()];
}

// One step in three draws a second workstation acting before the operation.
constexpr std::uint32_t kElsewhereOneIn = 3;

const char* const kTables[] = {"Cereri",    "Benef",     "Absente",    "Dispozitii", "DispBenef",
                               "CereriOld", "BenefOld",  "AbsenteOld", "Log"};

std::string changedStatusRefusal(const QString& status) {
    try {
        refuseChangedStatus(status);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

// This clerk never gives one decision number twice, so two decisions of one calendar year under
// one number mean that a second workstation's decision got through beside the first.
std::optional<std::string> repeatedDecisionNumber(storage::Database& db) {
    const auto rows = db.query("SELECT NRD, SUBSTR(DATAD, 1, 4) FROM Dispozitii GROUP BY NRD, SUBSTR(DATAD, 1, 4) "
                               "HAVING COUNT(DISTINCT IDDISP) > 1")
                          .rows;
    if (rows.empty()) return std::nullopt;
    return "two decisions of " + rows.front()[1].toText() + " are numbered " + rows.front()[0].toText();
}

// Something the second workstation can do between the window's checks and the operation, and
// the refusal the operation must then give, read once it has acted (none: the operation still
// goes through).
struct Interference {
    std::string what;
    std::function<void()> act;
    std::function<std::optional<std::string>()> refusal;
};

// Runs steps on a fresh folder and checks the folder after each; the first violation ends it.
class Clerk {
public:
    // What was done, one line a step (skipped steps say so), and the first violation, if any.
    std::vector<std::string> done;
    std::optional<std::string> violation;

    void run(const std::vector<Step>& steps) {
        for (std::size_t i = 0; i < steps.size() && !violation; ++i) {
            today_ = kFirstDay.addDays(static_cast<qint64>(i));
            try {
                done.push_back(perform(steps[i]));
            } catch (const std::exception& e) {
                done.push_back("refused or failed");
                violation = std::string("the operation threw: ") + e.what();
                return;
            }
            if (!violation) violation = firstBrokenRule(f_.db());
            if (!violation) violation = firstBrokenStatusRule(f_.db());
            if (!violation) violation = repeatedDecisionNumber(f_.db());
        }
    }

private:
    RecordsFolder f_;
    // The second workstation: its own connection and settings reader on the same folder.
    Settings otherSettings_{f_.settings().dataFolder(), f_.settings().dataFolder()};
    storage::Database otherDb_{f_.path()};
    qint64 voucherValue_ = 133;
    // Every child gets a code of its own, as the child dialog and the operations require.
    int children_ = 0;
    QString freshCnp() { return QString("5150101%1").arg(++children_, 6, 10, QChar('0')); }
    // The other workstation's requests for codes are numbered from here, apart from the clerk's.
    static constexpr qint64 kNeighbourNumbers = 900000;
    qint64 neighbourRequests_ = 0;
    qint64 nextNumber_ = 1;  // NRD, given once by either workstation
    QDate today_;

    RequestScope scope() { return f_.scope(kSchoolYear); }
    RequestScope otherScope() { return RequestScope{otherDb_, otherSettings_, "PC2 - dan", kSchoolYear}; }

    std::map<std::string, std::vector<std::string>> everyTable() {
        std::map<std::string, std::vector<std::string>> all;
        for (const char* table : kTables) all[table] = f_.tableRows(table);
        return all;
    }

    // Runs the operation once the window's checks passed. At the steps the draw picks, the second
    // workstation first does one of the things it could do to the operation; the operation must
    // then refuse as that thing requires, writing nothing, or go through where it requires none.
    std::string operate(const Step& s, const std::vector<Interference>& options,
                        const std::function<std::string()>& operation) {
        if (options.empty() || s.elsewhere % kElsewhereOneIn != 0) return operation();
        const Interference& other = chosen(options, s.elsewhere / kElsewhereOneIn);
        other.act();
        const std::string line = "elsewhere " + other.what + "; then ";
        const std::optional<std::string> refusal = other.refusal();
        if (!refusal) return line + operation();
        const auto before = everyTable();
        std::string went;
        try {
            went = operation();
        } catch (const std::runtime_error& e) {
            if (e.what() != *refusal) throw;
            if (everyTable() != before) violation = "the refused operation wrote to the folder";
            return line + "refused";
        }
        violation = "the operation went through; expected the refusal: " + *refusal;
        return line + went;
    }

    // ---- What the second workstation does ----

    // A request of the other workstation's, of applicant VECIN <number>, with one child of this code.
    void storeNeighbourRequest(qint64 number, const QString& cnp) {
        RequestFields fields;
        fields.number = number;
        fields.date = QDate(kSchoolYear, 9, 16);
        fields.surname = "VECIN";
        fields.firstName = QString::number(number);
        fields.members = 3;
        fields.declaredChildren = 1;
        fields.aid = static_cast<double>(voucherValue_);
        const qint64 request = AddRequest(otherScope(), fields, voucherValue_);
        AddChild(otherScope(), request, {"COPIL", "VECIN", cnp, "GRADINITA"}, std::nullopt);
    }
    Interference storeRequestNumber(qint64 number) {
        const std::string name = "VECIN " + n(number);
        return {"stores request number " + n(number),
                [this, number] { storeNeighbourRequest(number, freshCnp()); },
                [number, name] {
                    return std::optional<std::string>("Cererea nr." + n(number) + "/" + n(kSchoolYear) +
                                                      " mai exista la " + name + "!");
                }};
    }
    // The code the clerk is about to give a child, given first to a child of a new request there.
    Interference storeChildCode(const QString& cnp) {
        const qint64 number = kNeighbourNumbers + ++neighbourRequests_;
        return {"gives code " + cnp.toStdString() + " to a child of request " + n(number),
                [this, number, cnp] { storeNeighbourRequest(number, cnp); },
                [number] {
                    const DuplicateChild holder{number, "VECIN", QString::number(number), "COPIL", "VECIN"};
                    return std::optional<std::string>(holder.cnpRefusal(kSchoolYear).toStdString());
                }};
    }
    Interference storeMonth(qint64 child, const QDate& month) {
        const std::string monthText = month.toString("MM.yyyy").toStdString();
        return {"enters " + monthText + " for child " + n(child),
                [this, child, month] { AddAttendance(otherScope(), child, month, {20, 0, 0, 0}); },
                [monthText] {
                    return std::optional<std::string>("Ati mai introdus odata prezenta pe luna " + monthText + "!");
                }};
    }
    // A child added to a request in payment by a modification numbered `number`. With `dialog`
    // the number is the operation's own, which must refuse as that dialog does; without, the
    // modification is the request's newest decision now.
    Interference modifyUnderNumber(qint64 request, qint64 number, std::optional<DecisionDialog> dialog) {
        return {"adds a child to request " + n(request) + " under decision number " + n(number),
                [this, request, number] {
                    AddChild(otherScope(), request, {"COPIL", "VECIN", freshCnp(), "GRADINITA"},
                             DecisionData{number, today_, today_, "/"});
                },
                [this, request, number, dialog]() -> std::optional<std::string> {
                    if (!dialog) return changedStatusRefusal(f_.counters(request).status);
                    const auto applicant = f_.row("SELECT NUMES, PRENUMES FROM Cereri WHERE IDCERERE = ?",
                                                  {whole(request)});
                    const QString name = textOf(applicant.at(0)) + " " + textOf(applicant.at(1));
                    return ("Numarul " + QString::number(number) + " mai exista anul acesta la cererea lui" +
                            (*dialog == DecisionDialog::Individual ? " " : "") + name + " !")
                        .toStdString();
                }};
    }
    Interference terminate(qint64 request, bool refuses = true) {
        return {"terminates request " + n(request),
                [this, request] {
                    AddIndividualDecision(otherScope(), request, {false, decisionData(today_), "MOTIV ALTUL"});
                },
                [refuses]() -> std::optional<std::string> {
                    if (!refuses) return std::nullopt;
                    return changedStatusRefusal(RequestStatus::Incetare);
                }};
    }
    // The request is terminated elsewhere, when it is in payment: the window's operation on it
    // no longer stands.
    std::vector<Interference> terminationOf(qint64 request) {
        if (!isOpen(request)) return {};
        return {terminate(request)};
    }
    bool isOpen(qint64 request) {
        const QString status = f_.counters(request).status;
        return status == RequestStatus::Acordare || status == RequestStatus::Suspendare;
    }
    // The lowest request number of the school year no request holds: the clerk fills the gaps.
    qint64 freeRequestNumber() {
        qint64 number = 1;
        while (f_.count("Cereri WHERE ANSCOLAR = ? AND NRC = ?", {storage::Value::of(kSchoolYear), whole(number)}))
            ++number;
        return number;
    }
    DecisionData decisionData(const QDate& startDate) {
        return {nextNumber_++, today_, startDate, "/"};
    }

    // Reads every column as an integer, so the queries passed in select ids, counts and
    // comparisons but no text. No matching rows give an empty list.
    std::vector<std::vector<qint64>> keys(const std::string& sql) {
        std::vector<std::vector<qint64>> found;
        for (const auto& row : f_.rows(sql)) {
            std::vector<qint64> numbers;
            for (const auto& v : row) numbers.push_back(integerOf(v));
            found.push_back(numbers);
        }
        return found;
    }
    // The condition goes into the SQL as it stands. The fixed order matters: pick is a position in
    // this list, and without ORDER BY a replay of the same steps could choose another request.
    std::vector<qint64> requestsWhere(const std::string& condition) {
        std::vector<qint64> ids;
        for (const auto& k : keys("SELECT IDCERERE FROM Cereri WHERE " + condition + " ORDER BY IDCERERE"))
            ids.push_back(k[0]);
        return ids;
    }
    // Children (IDBENEF, IDCERERE, request has a decision, children of the request) of the
    // requests matching the condition on C.
    std::vector<std::vector<qint64>> childrenWhere(const std::string& condition) {
        // The inner count looks at all children of the request, not just those the condition lets
        // through, so column 3 can tell whether a child is the last one left.
        return keys("SELECT B.IDBENEF, B.IDCERERE, C.STATUT <> 'FARA DISPOZITIE', "
                    "(SELECT COUNT(*) FROM Benef O WHERE O.IDCERERE = B.IDCERERE) "
                    "FROM Benef B JOIN Cereri C ON C.IDCERERE = B.IDCERERE WHERE " +
                    condition + " ORDER BY B.IDBENEF");
    }

    static std::string n(qint64 value) { return std::to_string(value); }

    std::string perform(const Step& s) {
        const char* open = "STATUT IN ('ACORDARE', 'SUSPENDARE')";
        switch (s.action) {
        case Action::AddFamily: {
            if (f_.count("Cereri") >= static_cast<qint64>(kMostRequests)) return "add family: skipped";
            RequestFields fields;
            fields.number = freeRequestNumber();
            fields.date = QDate(kSchoolYear, 9, 15);
            fields.surname = "FAMILIA";
            fields.firstName = QString::number(fields.number);
            fields.members = 5;
            fields.declaredChildren = 1 + s.detail % 3;
            fields.totalIncome = 1000;
            fields.aid = static_cast<double>(fields.declaredChildren * voucherValue_);
            return operate(s, {storeRequestNumber(fields.number)}, [&] {
                const qint64 request = AddRequest(scope(), fields, voucherValue_);
                for (qint64 c = 0; c < fields.declaredChildren; ++c)
                    AddChild(scope(), request, {"COPIL", QString::number(c), freshCnp(), "GRADINITA"},
                             std::nullopt);
                return "add request " + n(request) + " with " + n(fields.declaredChildren) + " children";
            });
        }
        case Action::EditRequest: {
            const auto requests = requestsWhere("STATUT <> 'INCETARE'");
            if (requests.empty()) return "edit request: skipped";
            const qint64 request = chosen(requests, s.pick);
            RequestFields fields = *ReadRequestFields(f_.db(), request);
            if (s.detail % 2) fields.number = freeRequestNumber();
            fields.surname = "EDITAT";
            fields.aid = static_cast<double>(fields.declaredChildren * voucherValue_);
            std::vector<Interference> others = terminationOf(request);
            if (s.detail % 2) others.push_back(storeRequestNumber(fields.number));
            return operate(s, others, [&] {
                EditRequest(scope(), request, fields, voucherValue_);
                return "edit request " + n(request) + (s.detail % 2 ? ", new number" : "");
            });
        }
        case Action::DeleteRequest: {
            const auto requests = requestsWhere("1 = 1");
            if (requests.empty()) return "delete request: skipped";
            const qint64 request = chosen(requests, s.pick);
            // A request goes whatever its status.
            std::vector<Interference> others;
            if (isOpen(request)) others.push_back(terminate(request, false));
            return operate(s, others, [&] {
                DeleteRequest(scope(), request);
                return "delete request " + n(request);
            });
        }
        case Action::AddChild: {
            const auto requests = requestsWhere("STATUT <> 'INCETARE'");
            if (requests.empty()) return "add child: skipped";
            const qint64 request = chosen(requests, s.pick);
            const RequestCounters counters = f_.counters(request);
            const bool withDecision = counters.status != RequestStatus::FaraDispozitie;
            // Asked whether to enter more children than the request declares, the clerk mostly
            // answers no.
            if (!withDecision && counters.childrenInPayment >= counters.declaredChildren && s.detail % 4)
                return "add child: declined, as many as declared";
            const std::optional<DecisionData> modification =
                withDecision ? std::optional(decisionData(today_)) : std::nullopt;
            const QString cnp = freshCnp();
            std::vector<Interference> others = terminationOf(request);
            others.push_back(storeChildCode(cnp));
            return operate(s, others, [&] {
                const AddedChild added = AddChild(scope(), request, {"COPIL", "NOU", cnp, "GRADINITA"}, modification);
                return "add child " + n(added.childId) + " to request " + n(request) +
                       (withDecision ? " by modification " + n(added.decisionId) : "");
            });
        }
        case Action::RemoveChild: {
            const auto children = childrenWhere("C.STATUT <> 'INCETARE'");
            if (children.empty()) return "remove child: skipped";
            const auto& child = chosen(children, s.pick);
            const bool withDecision = child[2] != 0;
            if (withDecision && child[3] <= 1) return "remove child: skipped, the request's only child";
            const std::optional<DecisionData> modification =
                withDecision ? std::optional(decisionData(today_)) : std::nullopt;
            return operate(s, terminationOf(child[1]), [&] {
                const qint64 decision = RemoveChild(scope(), child[0], modification);
                return "remove child " + n(child[0]) + " of request " + n(child[1]) +
                       (withDecision ? " by modification " + n(decision) : "");
            });
        }
        case Action::AddMonth: {
            const auto children = childrenWhere(std::string("C.") + open + " AND B.STATUTB <> 'FARA DISPOZITIE'");
            if (children.empty()) return "add month: skipped";
            const auto& child = chosen(children, s.pick);
            const QDate month = QDate(2015, 10, 1).addMonths(static_cast<int>(s.detail % 8));
            if (HasAttendanceForMonth(f_.db(), child[0], month, -1)) return "add month: skipped, entered already";
            const AttendanceFigures figures[] = {{20, 0, 0, 0}, {20, 2, 0, 0}, {20, 0, 0, 11}, {20, 0, 4, 0}};
            const AttendanceFigures& month_figures = figures[(s.detail / 8) % 4];
            std::vector<Interference> others = terminationOf(child[1]);
            others.push_back(storeMonth(child[0], month));
            return operate(s, others, [&] {
                const qint64 record = AddAttendance(scope(), child[0], month, month_figures);
                return "add month " + month.toString("MM.yyyy").toStdString() + " record " + n(record) + " (" +
                       n(month_figures.unexcusedAbsences) + "/" + n(month_figures.excusedAbsences) + "/" +
                       n(month_figures.medicalAbsences) + ") for child " + n(child[0]);
            });
        }
        case Action::RemoveLastMonth: {
            const auto records = keys(std::string("SELECT MAX(A.IDABS) FROM Absente A JOIN Benef B ON B.IDBENEF = "
                                                  "A.IDBENEF JOIN Cereri C ON C.IDCERERE = B.IDCERERE WHERE C.") +
                                      open + " GROUP BY A.IDBENEF ORDER BY A.IDBENEF");
            if (records.empty()) return "remove last month: skipped";
            const qint64 record = chosen(records, s.pick)[0];
            const auto owner = f_.row("SELECT IDBENEF, IDCERERE FROM Absente WHERE IDABS = ?", {whole(record)});
            const qint64 child = integerOf(owner.at(0));
            const qint64 request = integerOf(owner.at(1));
            // A month entered elsewhere becomes the child's last one.
            std::vector<Interference> others = terminationOf(request);
            for (int m = 0; m < 8; ++m) {
                const QDate month = QDate(2015, 10, 1).addMonths(m);
                if (HasAttendanceForMonth(f_.db(), child, month, -1)) continue;
                Interference entered = storeMonth(child, month);
                entered.refusal = [this, request] {
                    return std::optional(changedStatusRefusal(f_.counters(request).status));
                };
                others.push_back(entered);
                break;
            }
            return operate(s, others, [&] {
                RemoveLastAttendance(scope(), record);
                return "remove last month record " + n(record);
            });
        }
        case Action::Suspend:
        case Action::Terminate: {
            const bool suspension = s.action == Action::Suspend;
            const auto requests = requestsWhere(suspension ? "STATUT = 'SUSPENDARE'" : open);
            if (requests.empty()) return suspension ? "suspend: skipped" : "terminate: skipped";
            const qint64 request = chosen(requests, s.pick);
            const DecisionData data = decisionData(today_);
            std::vector<Interference> others = terminationOf(request);
            others.push_back(modifyUnderNumber(request, data.number, DecisionDialog::Individual));
            return operate(s, others, [&] {
                const qint64 decision = AddIndividualDecision(scope(), request, {suspension, data, "MOTIV"});
                return std::string(suspension ? "suspend" : "terminate") + " request " + n(request) +
                       ", decision " + n(decision);
            });
        }
        case Action::Establish: {
            const auto covered = RequestsWithoutDecision(f_.db(), kSchoolYear);
            if (covered.empty()) return "establish: skipped";
            // Refused for an incomplete request, the clerk completes the request it names.
            if (const auto incomplete = FindIncompleteRequest(f_.db(), kSchoolYear)) {
                if (incomplete->entered < incomplete->declared) {
                    AddChild(scope(), incomplete->requestId, {"COPIL", "NOU", freshCnp(), "GRADINITA"},
                             std::nullopt);
                    return "establish: refused, child added to request " + n(incomplete->requestId);
                }
                const qint64 extra = integerOf(f_.row("SELECT MAX(IDBENEF) FROM Benef WHERE IDCERERE = ?",
                                                      {whole(incomplete->requestId)})[0]);
                RemoveChild(scope(), extra, std::nullopt);
                return "establish: refused, child " + n(extra) + " removed from request " + n(incomplete->requestId);
            }
            const DecisionData data = decisionData(today_);
            // Elsewhere a request the decision would have to cover is added, or another request
            // takes its number.
            std::vector<Interference> others = {storeRequestNumber(freeRequestNumber())};
            others.back().refusal = [] { return std::optional(changedStatusRefusal(RequestStatus::FaraDispozitie)); };
            if (const auto inPayment = requestsWhere(open); !inPayment.empty())
                others.push_back(modifyUnderNumber(chosen(inPayment, s.pick), data.number, DecisionDialog::Common));
            return operate(s, others, [&] {
                const qint64 decision = AddEstablishment(scope(), covered, data, nullptr);
                return "establish " + n(static_cast<qint64>(covered.size())) + " requests, decision " + n(decision);
            });
        }
        case Action::Grant: {
            const QDate month = QDate(2015, 10, 1).addMonths(static_cast<int>(s.detail % 8));
            const auto covered = RequestsInPayment(f_.db(), kSchoolYear);
            if (covered.empty() || FindSuspendedChildWithoutAttendance(f_.db(), kSchoolYear, paidMonthKey(month)))
                return "grant: skipped";
            const DecisionData data = decisionData(month);
            const qint64 request = chosen(covered, s.pick);
            const std::vector<Interference> others = {
                terminate(request), modifyUnderNumber(request, data.number, DecisionDialog::Common)};
            return operate(s, others, [&] {
                const qint64 decision = AddMonthlyGrant(scope(), covered, data, nullptr);
                return "grant " + month.toString("MM.yyyy").toStdString() + " to " +
                       n(static_cast<qint64>(covered.size())) + " requests, decision " + n(decision);
            });
        }
        case Action::Withdraw: {
            // The decisions the window lets go: the newest of their request, and for a common
            // decision the newest of the school year.
            std::vector<std::vector<qint64>> newest;
            for (const auto& row :
                 keys("SELECT IDDISP, IDCERERE, TIPD IN ('STABILIRE', 'ACORDARE') FROM Dispozitii ORDER BY IDDISP, "
                      "IDCERERE"))
                if (IsLastDecisionOfRequest(f_.db(), row[1], row[0]) &&
                    !(row[2] && FindLaterDecisionInSchoolYear(f_.db(), kSchoolYear, row[0])))
                    newest.push_back(row);
            if (newest.empty()) return "withdraw: skipped";
            const qint64 decision = chosen(newest, s.pick)[0];
            const qint64 request = chosen(newest, s.pick)[1];
            const QString kind = textOf(f_.row("SELECT TIPD FROM Dispozitii WHERE IDDISP = ?", {whole(decision)})[0]);
            // A decision made elsewhere on the request is its newest now.
            std::vector<Interference> others;
            if (isOpen(request))
                others.push_back(modifyUnderNumber(request, nextNumber_++, std::nullopt));
            return operate(s, others, [&] {
                DeleteDecision(scope(), request, decision, nullptr);
                return "withdraw " + kind.toStdString() + " " + n(decision) + " of request " + n(request);
            });
        }
        case Action::Recalculate: {
            const qint64 values[] = {133, 150, 160, 175};
            voucherValue_ = values[s.detail % 4];
            RecalculateRequests(scope(), voucherValue_);
            return "recalculate at " + n(voucherValue_);
        }
        case Action::Restart:
            f_.restart();
            return "restart";
        }
        return "?";
    }
};

// Each trial plays from the beginning with a new Clerk, so no trial sees what another left behind.
std::optional<std::string> violationOf(const std::vector<Step>& steps) {
    Clerk clerk;
    clerk.run(steps);
    return clerk.violation;
}

// Removes steps, in ever smaller stretches, as long as the sequence still breaks a rule; once
// no single step can go, the sequence is as short as this search finds it.
std::vector<Step> shrunk(std::vector<Step> steps) {
    for (std::size_t before = 0; before != steps.size();) {
        before = steps.size();
        // Starts at half the sequence and halves down to 1; for 250 steps that is 125, 62, 31, 15,
        // 7, 3, 1. Halving 1 gives 0, which ends the loop. The outer loop repeats this until a
        // whole pass removes nothing.
        for (std::size_t stretch = std::max<std::size_t>(steps.size() / 2, 1); stretch >= 1; stretch /= 2) {
            // After a successful removal from stays put, because the following steps have moved
            // into its place. A tail shorter than the stretch is left to the smaller stretches.
            for (std::size_t from = 0; from + stretch <= steps.size();) {
                std::vector<Step> shorter = steps;
                shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(from),
                              shorter.begin() + static_cast<std::ptrdiff_t>(from + stretch));
                // Any violation counts, not necessarily the one first found, so the shortened
                // sequence may end in a different broken rule.
                if (violationOf(shorter))
                    steps = shorter;
                else
                    from += stretch;
            }
        }
    }
    return steps;
}

// An unset or empty variable gives the fallback. Text that does not begin with a number reads as
// 0.
std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

}  // namespace

TEST(RecordsSequence, EveryStepLeavesTheFolderHoldingTogether) {
    const std::uint64_t totalSteps = fromEnvironment("ZARNIC_SEQUENCE_STEPS", 2000);
    const std::uint64_t firstSeed = fromEnvironment("ZARNIC_SEQUENCE_SEED", 1);
    for (std::uint64_t done = 0, seed = firstSeed; done < totalSteps; done += kStepsPerSequence, ++seed) {
        // The last sequence takes what is left: 600 steps run as 250, 250 and 100.
        const int count = static_cast<int>(std::min<std::uint64_t>(kStepsPerSequence, totalSteps - done));
        Clerk clerk;
        const std::vector<Step> steps = randomSteps(seed, count);
        clerk.run(steps);
        if (!clerk.violation) continue;

        // Steps after the violation never ran, so they are cut off before shrinking, which would
        // otherwise spend its trials on removing them.
        const std::vector<Step> failing(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(clerk.done.size()));
        // shrunk returns just the steps, so they are played once more to collect their lines and
        // the violation they end in.
        Clerk shortest;
        shortest.run(shrunk(failing));
        std::ostringstream report;
        report << "seed " << seed << ": after step " << clerk.done.size() << " " << *clerk.violation
               << "\nshortest failing sequence (" << shortest.done.size() << " steps), ending in "
               << shortest.violation.value_or("no violation") << ":\n";
        for (const std::string& line : shortest.done) report << "  " << line << "\n";
        // Ends the test, so later seeds are not tried. Setting ZARNIC_SEQUENCE_SEED to the
        // reported seed plays that sequence first.
        FAIL() << report.str();
    }
}
