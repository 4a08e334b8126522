// A grid's rows as the user sees them (its filter and its order) for the spreadsheet filler:
// the rows are copied, so filling a workbook never moves the grid's current row nor runs
// what follows a change of it.
#pragma once

#include <QSortFilterProxyModel>

#include "core/sheets/SheetQuery.h"
#include "ui/controls/RecordListModel.h"

namespace zarnic {

// Every field of `list` (read and calculated), typed by the values it holds: dates as dates,
// numbers as numbers, the rest as text. `shown` filters and orders `list`.
sheets::SheetQuery shownRows(const QSortFilterProxyModel& shown, const RecordListModel& list);

}  // namespace zarnic
