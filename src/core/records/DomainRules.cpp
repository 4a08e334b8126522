/*
 * Turns family figures, attendance and child operations into amounts, gravity codes and new
 * request counters, working only on its arguments. The functions that move a request take it by
 * value, change that copy and return it, so a caller must keep the result for the move to count.
 * Attendance shifts the count and the amount in payment together by one voucher, while
 * derivedCounters sets the count afresh from figures its caller supplies. Two units of money meet
 * here: the income rule works in bani, the request counters in whole lei.
 */
#include "DomainRules.h"

#include <cmath>

namespace zarnic {

namespace {

bool isSuspended(const QString& childStatus) { return childStatus == ChildStatus::Suspendat; }

// The child moves into payment: the request counts it and pays for it again.
void intoPayment(RequestCounters& request) {
    request.childrenInPayment += 1;
    request.aidInPayment += request.voucherValue;
}

// There is no floor here, so the count can drop below zero; repairedCounters is what resets it.
void outOfPayment(RequestCounters& request) {
    request.childrenInPayment -= 1;
    request.aidInPayment -= request.voucherValue;
}

}  // namespace

// Rounding matters because a product such as 0.29 * 100 falls just below 29 in binary and would
// truncate to 28.
qint64 baniFromLei(double lei) { return std::llround(lei * 100.0); }

// The sign is split off first because -5 / 100 is 0 in integers and would lose it: -5 gives
// "-0.05".
QString formatTwoDecimals(qint64 bani) {
    const QString sign = bani < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = bani < 0 ? -bani : bani;
    return sign + QString::number(magnitude / 100) + '.' + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QChar('0'));
}

// The two fixed decimals guarantee a point that stops the zero stripping before the integer part:
// 15000 goes from "150.00" to "150." to "150".
QString formatPlainAmount(qint64 bani) {
    QString text = formatTwoDecimals(bani);
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.')) text.chop(1);
    return text;
}

qint64 averageIncomeBani(qint64 totalIncome, qint64 members) {
    if (members <= 0) return 0;
    // Rounded half away from zero, in integers: no binary fraction between 660.00 and 660.01.
    const qint64 doubled = 2 * totalIncome * 100;
    // Adding half the divisor before dividing does the rounding. 1321 lei for 8 members is
    // 165.125: (264200 + 8) / 16 = 16513 bani, or 165.13. Negative totals are negated around the
    // same step because integer division truncates toward zero.
    const qint64 rounded = doubled >= 0 ? (doubled + members) / (2 * members) : -((-doubled + members) / (2 * members));
    return rounded;
}

bool isEligible(qint64 members, qint64 children, qint64 averageBani, qint64 ceilingBani) {
    // This also rejects a family of zero members, whose average of 0 would otherwise pass any
    // ceiling.
    if (members < kMinimumMembers) return false;
    if (children <= 0 || members <= children) return false;
    return averageBani <= ceilingBani;
}

IncomeResult applyIncomeRule(qint64 members, qint64 children, qint64 totalIncome, qint64 ceilingBani,
                             qint64 voucherBani) {
    IncomeResult result;
    result.averageBani = averageIncomeBani(totalIncome, members);
    if (isEligible(members, children, result.averageBani, ceilingBani)) result.aidBani = children * voucherBani;
    return result;
}

qint64 amountForChildren(qint64 children, qint64 voucherValue) { return children * voucherValue; }

// The order of the tests sets the precedence: one unexcused absence gives 2 whatever else the
// month holds, and a month without working days gives 0 before anything is looked at. With 20
// working days, 3 excused and 8 medical absences give 3, since 22 > 20; 11 medical alone give 1,
// or 4 if the child already had a code 1.
int gravityCode(const AttendanceFigures& month, bool hadCodeOne) {
    const int w = month.workingDays;
    const int e = month.excusedAbsences;
    const int m = month.medicalAbsences;
    if (w == 0) return 0;
    if (month.unexcusedAbsences > 0) return 2;
    if (e > 3) return 3;
    // x / w > 0.5 exactly when 2x > w.
    if (e > 0 && 2 * (e + m) > w) return 3;
    if (2 * m > w) return hadCodeOne ? 4 : 1;
    return 0;
}

bool gravitySuspends(int code) { return code >= 2 && code <= 4; }

QString gravityMark(int code) {
    if (code == 1) return QStringLiteral("!");
    if (gravitySuspends(code)) return QStringLiteral("X");
    return QString();
}

// The child's own suspension comes first. Another child may be the reason a request is
// "SUSPENDARE", so a child who is not suspended still shows "in plata" there.
QString combinedStatusText(const QString& childStatus, const QString& requestStatus) {
    if (childStatus == ChildStatus::Suspendat) return QStringLiteral("suspendat");
    if (requestStatus == RequestStatus::FaraDispozitie) return QStringLiteral("fara disp.");
    if (requestStatus == RequestStatus::Acordare || requestStatus == RequestStatus::Suspendare)
        return QStringLiteral("in plata");
    if (requestStatus == RequestStatus::Incetare) return QStringLiteral("incetat");
    return QString();
}

// Both in-payment figures start at 0; childAdded raises the count child by child.
RequestCounters newRequest(qint64 declaredChildren, qint64 aid, qint64 voucherValue) {
    RequestCounters request;
    request.status = RequestStatus::FaraDispozitie;
    request.pending = kPendingDecision;
    request.declaredChildren = declaredChildren;
    request.aid = aid;
    request.voucherValue = voucherValue;
    return request;
}

RequestCounters editedRequest(RequestCounters request, qint64 declaredChildren, qint64 aid, qint64 voucherValue) {
    request.declaredChildren = declaredChildren;
    request.aid = aid;
    request.voucherValue = voucherValue;
    // Whatever the status: the amount in payment follows the new voucher value.
    request.aidInPayment = amountForChildren(request.childrenInPayment, voucherValue);
    return request;
}

RequestCounters recalculatedRequest(RequestCounters request, qint64 voucherValue) {
    // The income rule is not applied again: an ineligible request gets its full amount back.
    request.voucherValue = voucherValue;
    request.aid = amountForChildren(request.declaredChildren, voucherValue);
    request.aidInPayment = amountForChildren(request.childrenInPayment, voucherValue);
    return request;
}

ChildMove childAdded(RequestCounters request) {
    request.childrenInPayment += 1;
    // Before the first decision only the count moves, and the amount in payment waits for
    // afterEstablishment.
    if (request.status != RequestStatus::FaraDispozitie) {
        // A modification decision: the declared figures and the amount in payment move too.
        request.declaredChildren += 1;
        request.aid += request.voucherValue;
        request.aidInPayment += request.voucherValue;
    }
    return {request, ChildStatus::InPlata};
}

ChildMove childRemoved(RequestCounters request, const QString& childStatus) {
    const bool withDecision = request.status != RequestStatus::FaraDispozitie;
    // A suspended child is no longer counted in payment: removing it takes nothing more away.
    if (!isSuspended(childStatus)) {
        request.childrenInPayment -= 1;
        if (withDecision) request.aidInPayment -= request.voucherValue;
    }
    if (withDecision) {
        request.declaredChildren -= 1;
        request.aid -= request.voucherValue;
    }
    return {request, QString()};
}

ChildMove attendanceAdded(RequestCounters request, const QString& childStatus, int code, int otherSuspended) {
    // A suspending code sets the status and the marker even for a child already suspended, but the
    // counters drop only on the change, so a second bad month does not subtract the voucher twice.
    if (gravitySuspends(code)) {
        if (!isSuspended(childStatus)) outOfPayment(request);
        request.status = RequestStatus::Suspendare;
        request.pending = kPendingDecision;
        return {request, ChildStatus::Suspendat};
    }
    if (isSuspended(childStatus)) intoPayment(request);
    // A resuming month leaves the pending marker as it was.
    if (otherSuspended == 0 && request.status == RequestStatus::Suspendare) request.status = RequestStatus::Acordare;
    return {request, ChildStatus::InPlata};
}

ChildMove lastAttendanceRemoved(RequestCounters request, const QString& childStatus, std::optional<int> newLastCode,
                                int otherSuspended) {
    const bool suspendsAgain = newLastCode && gravitySuspends(*newLastCode);
    // Counters move only when the child's status disagrees with the record that is now last;
    // having no record left counts as not suspending.
    if (!suspendsAgain && isSuspended(childStatus)) {
        intoPayment(request);
        if (otherSuspended == 0) {
            request.status = RequestStatus::Acordare;
            request.pending = kNoPendingDecision;
        }
        return {request, ChildStatus::InPlata};
    }
    if (suspendsAgain && childStatus == ChildStatus::InPlata) {
        outOfPayment(request);
        if (request.status == RequestStatus::Acordare) request.status = RequestStatus::Suspendare;
        // If the count was already 0, taking the child out makes it -1, and the repair zeroes both
        // count and amount.
        return {repairedCounters(request), ChildStatus::Suspendat};
    }
    return {request, childStatus};
}

RequestCounters repairedCounters(RequestCounters request) {
    if (request.childrenInPayment < 0) {
        request.childrenInPayment = 0;
        request.aidInPayment = 0;
    }
    return request;
}

RequestCounters restoredFromCopy(RequestCounters copy, qint64 currentVoucherValue) {
    // An unchanged voucher value must skip the recalculation, which would give an ineligible
    // request with aid 0 its full amount back.
    if (copy.voucherValue == currentVoucherValue) return copy;
    return recalculatedRequest(copy, currentVoucherValue);
}

// The steps run from general to specific: the aid is set for every status, a terminated request
// then has its payment figures cleared, and one without a decision takes only the child count.
// Only the two paying statuses reach the status, marker and amount steps.
RequestCounters derivedCounters(RequestCounters request, const RequestFigures& figures) {
    const bool eligible = isEligible(figures.members, request.declaredChildren,
                                     averageIncomeBani(figures.totalIncome, figures.members), figures.ceilingBani);
    request.aid = eligible ? amountForChildren(request.declaredChildren, request.voucherValue) : 0;
    if (request.status == RequestStatus::Incetare) {
        request.pending = kNoPendingDecision;
        request.childrenInPayment = 0;
        request.aidInPayment = 0;
        return request;
    }
    request.childrenInPayment = figures.childrenInPayment;
    if (request.status != RequestStatus::Acordare && request.status != RequestStatus::Suspendare) return request;
    const bool suspended = figures.suspendedChildren > 0;
    request.status = suspended ? RequestStatus::Suspendare : RequestStatus::Acordare;
    const bool waiting = request.pending == kPendingDecision || figures.suspensionUnrecorded;
    // With no suspended child the marker is cleared even if it was set before.
    request.pending = suspended && waiting ? kPendingDecision : kNoPendingDecision;
    request.aidInPayment = amountForChildren(request.childrenInPayment, request.voucherValue);
    return request;
}

RequestCounters afterEstablishment(RequestCounters request) {
    request.status = RequestStatus::Acordare;
    request.pending = kNoPendingDecision;
    // Copies the aid instead of multiplying the children in payment, so an aid of 0 stays 0 in
    // payment.
    request.aidInPayment = request.aid;
    return request;
}

RequestCounters afterSuspensionDecision(RequestCounters request) {
    request.pending = kNoPendingDecision;
    return request;
}

// The declared count and the aid are kept; only the payment side is emptied.
RequestCounters afterTermination(RequestCounters request) {
    request.status = RequestStatus::Incetare;
    request.pending = kNoPendingDecision;
    request.childrenInPayment = 0;
    request.aidInPayment = 0;
    return request;
}

}  // namespace zarnic
