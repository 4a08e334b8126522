// Monthly attendance: the month keys, and the database work of adding a month and removing the
// last one. Each operation is one atomic operation of the data folder.
//
// LUNA holds the month that follows the month of attendance (the month paid): attendance of
// April 2016 is stored as "05.2016" and shown as "04.2016".
#pragma once

#include <QDate>
#include <QString>

#include "core/records/DomainRules.h"
#include "core/records/RequestOperations.h"

namespace zarnic {

// LUNA for a date in the month of attendance: "MM.yyyy" of the month after.
QString paidMonthKey(const QDate& attendanceMonth);
// LUNAABS: the month of attendance of a stored LUNA, "MM.yyyy" one month earlier.
QString attendanceMonthText(const QString& paidMonth);
// The settings key (section "CONST") remembering the working days of a month: "Z042016".
QString workingDaysKey(const QDate& month);

// Whether the child already has a record for that month of attendance, other than
// excludedAttendanceId (-1 for a new record).
bool HasAttendanceForMonth(storage::Database& db, qint64 childId, const QDate& attendanceMonth,
                           qint64 excludedAttendanceId);
// Why a month the child has already is refused, as the attendance dialog says it and the
// operation repeats it: "Ati mai introdus odata prezenta pe luna 04.2016!".
QString DuplicateMonthRefusal(const QDate& attendanceMonth);

// Logs and inserts one month of attendance of a child, with its gravity code, and moves the
// child's status, the request's status, pending marker and counters. Returns the new IDABS.
// Refused with nothing written unless the request is in payment ("ACORDARE", "SUSPENDARE"), the
// child has a status that takes attendance and has no record for the month yet.
qint64 AddAttendance(const RequestScope& scope, qint64 childId, const QDate& attendanceMonth,
                     const AttendanceFigures& figures);

// Logs and removes the child's last attendance record; the child then takes the status of the
// record that becomes its last, and the request follows. Returns whether the child's status (and
// so maybe the request's) moved. A record that is no longer the child's last is refused with
// nothing written.
bool RemoveLastAttendance(const RequestScope& scope, qint64 attendanceId);

}  // namespace zarnic
