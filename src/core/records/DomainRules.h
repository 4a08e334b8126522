// The rules of the voucher register that every records operation shares: the status values and
// markers as the tables hold them, the income rule, the attendance gravity code, the texts
// shown for a child's combined status, and how each operation moves a request's status and
// counters.
//
// Money: the thresholds may carry two decimals, so the income rule counts in bani (hundredths
// of a leu) and never compares binary fractions; the amounts stored on a request (VALTIC,
// TAJUTOR, TAJUTORP) are whole lei.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace zarnic {

// STATUT of a request.
namespace RequestStatus {
inline constexpr char FaraDispozitie[] = "FARA DISPOZITIE";
inline constexpr char Acordare[] = "ACORDARE";
inline constexpr char Suspendare[] = "SUSPENDARE";
inline constexpr char Incetare[] = "INCETARE";
}  // namespace RequestStatus

// STATUTB of a child. The system writes only InPlata and Suspendat; the other two are
// recognised when read.
namespace ChildStatus {
inline constexpr char InPlata[] = "IN PLATA";
inline constexpr char Suspendat[] = "SUSPENDAT";
inline constexpr char FaraDispozitie[] = "FARA DISPOZITIE";
inline constexpr char Incetat[] = "INCETAT";
}  // namespace ChildStatus

// TIPD of a decision.
namespace DecisionKind {
inline constexpr char Stabilire[] = "STABILIRE";
inline constexpr char Acordare[] = "ACORDARE";
inline constexpr char Suspendare[] = "SUSPENDARE";
inline constexpr char Incetare[] = "INCETARE";
inline constexpr char Modificare[] = "MODIFICARE";
}  // namespace DecisionKind

// DISPSUSP: a decision recording the request's changed situation is still to be issued.
inline constexpr char kPendingDecision[] = "X";
inline constexpr char kNoPendingDecision[] = "";

// BENEF: another aid the family receives.
namespace OtherAid {
inline constexpr char None[] = "";
inline constexpr char Vmg[] = "VMG";
inline constexpr char Asf[] = "ASF";
}  // namespace OtherAid

// The fewest members a family may declare on a request.
inline constexpr qint64 kMinimumMembers = 2;

// ---- Income rule ----

// Lei with up to two decimals, as the thresholds are typed, to whole bani (rounded).
qint64 baniFromLei(double lei);
// "660.00": always two decimals.
QString formatTwoDecimals(qint64 bani);
// The plain form of an amount: "150", "150.5", "150.25" (a point only when there is a fraction).
QString formatPlainAmount(qint64 bani);

// VENITM in bani: the total income shared among the members, to two decimals (half a ban
// rounds up); 0 when there are no members.
qint64 averageIncomeBani(qint64 totalIncome, qint64 members);

// Whether the family qualifies: at least two members, at least one child, at least one member
// besides the children, and an average income not above the ceiling (equal is eligible).
bool isEligible(qint64 members, qint64 children, qint64 averageBani, qint64 ceilingBani);

struct IncomeResult {
    qint64 averageBani = 0;  // VENITM
    qint64 aidBani = 0;      // TAJUTOR: children x voucher value, or 0 when not eligible
};
IncomeResult applyIncomeRule(qint64 members, qint64 children, qint64 totalIncome, qint64 ceilingBani,
                             qint64 voucherBani);

// ---- Amounts moved with the voucher value ----

// An amount for a number of children at the voucher value: TAJUTOR = NRBENEF x VALTIC when a
// school year is recalculated, TAJUTORP = NRBENEFP x VALTIC when a request is edited.
qint64 amountForChildren(qint64 children, qint64 voucherValue);

// ---- Attendance gravity code (GRAV) ----

struct AttendanceFigures {
    int workingDays = 0;        // ZILEACTIV
    int unexcusedAbsences = 0;  // ABSNEMOTIV
    int excusedAbsences = 0;    // ABSMOTIV
    int medicalAbsences = 0;    // ABSMED
};

// The code of one month; hadCodeOne tells whether a record of the child already has code 1.
// Ratios are exact: exactly half of the working days is not over half.
int gravityCode(const AttendanceFigures& month, bool hadCodeOne);
// Codes 2 to 4 suspend the child.
bool gravitySuspends(int code);
// FATAL, the "Suspen- dat" column: "!" for code 1, "X" for codes 2 to 4, empty otherwise.
QString gravityMark(int code);

// ---- Combined status of a child ----

// What the child search shows for a child: "suspendat", "fara disp.", "in plata", "incetat"
// or empty.
QString combinedStatusText(const QString& childStatus, const QString& requestStatus);

// ---- Status and counter moves of a request ----

struct RequestCounters {
    QString status;              // STATUT
    QString pending;             // DISPSUSP
    qint64 declaredChildren = 0; // NRBENEF
    qint64 childrenInPayment = 0;// NRBENEFP
    qint64 aid = 0;              // TAJUTOR
    qint64 aidInPayment = 0;     // TAJUTORP
    qint64 voucherValue = 0;     // VALTIC

    friend bool operator==(const RequestCounters&, const RequestCounters&) = default;
};

// A request and one of its children after an operation on that child.
struct ChildMove {
    RequestCounters request;
    QString childStatus;  // empty when the child row is gone

    friend bool operator==(const ChildMove&, const ChildMove&) = default;
};

RequestCounters newRequest(qint64 declaredChildren, qint64 aid, qint64 voucherValue);
RequestCounters editedRequest(RequestCounters request, qint64 declaredChildren, qint64 aid, qint64 voucherValue);
RequestCounters recalculatedRequest(RequestCounters request, qint64 voucherValue);

// A new child is always "IN PLATA"; on a request with a decision the addition is a
// modification decision and moves the declared figures as well.
ChildMove childAdded(RequestCounters request);
ChildMove childRemoved(RequestCounters request, const QString& childStatus);

// A month of attendance with the given code for a child whose status was childStatus;
// otherSuspended counts the request's other children that are "SUSPENDAT".
ChildMove attendanceAdded(RequestCounters request, const QString& childStatus, int code, int otherSuspended);
// The child's last record removed; newLastCode is the code of the record that is now the
// last one, none when no record remains.
ChildMove lastAttendanceRemoved(RequestCounters request, const QString& childStatus, std::optional<int> newLastCode,
                                int otherSuspended);
// A negative count in payment is set back to 0, together with its amount.
RequestCounters repairedCounters(RequestCounters request);

// A request put back as a modification's copy holds it, at the voucher value the request has now:
// when the value changed since the copy, the copied amounts are priced again as a recalculation
// prices them.
RequestCounters restoredFromCopy(RequestCounters copy, qint64 currentVoucherValue);

// ---- Fields a request derives from its rows ----

// What a request's rows say besides its counters: the family figures the income rule reads, and
// its children as they stand.
struct RequestFigures {
    qint64 members = 0;             // NRMEMBRI
    qint64 totalIncome = 0;         // TVENIT
    qint64 ceilingBani = 0;         // VENITMAX of the request's school year
    qint64 childrenInPayment = 0;   // children "IN PLATA"
    qint64 suspendedChildren = 0;   // children "SUSPENDAT"
    bool suspensionUnrecorded = false;  // a suspended child the latest suspension decision does not list
};

// The request's status, marker, count in payment and amounts as its children and figures make
// them; the declared count, the voucher value and a status without payment ("FARA DISPOZITIE",
// "INCETARE") stay as the decisions left them. A request in payment is "SUSPENDARE" exactly
// while a child is suspended, and waits for a decision ("X") only while it is; the marker set
// by the operation, or a suspended child its latest suspension decision does not list, says
// whether it does. TAJUTOR follows the income rule at the request's voucher value.
RequestCounters derivedCounters(RequestCounters stored, const RequestFigures& figures);

RequestCounters afterEstablishment(RequestCounters request);
RequestCounters afterSuspensionDecision(RequestCounters request);
RequestCounters afterTermination(RequestCounters request);

}  // namespace zarnic
