// The look the records window and the child search share: a dark window with white titles, and
// read-only grids with banded headers whose columns are as wide as their titles and values need.
#pragma once

#include <QString>

class QAbstractItemModel;
class QLabel;
class QTableView;
class QWidget;

namespace zarnic {

class RecordListModel;

// Dark background and white texts for the window and its labels.
void applyRecordsPalette(QWidget* window);
// A bold panel title in that style.
QLabel* panelTitle(const QString& text, QWidget* parent);
// A read-only grid of whole rows with alternating colours and a banded two-row header.
// The current row stays highlighted (a press dragged off the rows does not clear it) and in view
// (RecordsGrid).
QTableView* makeRecordsGrid(const char* name, QAbstractItemModel* model, QWidget* parent);

// Gives each column of a grid made by makeRecordsGrid the width its title and the values of
// `list` (the rows behind the grid) need, a very long value being cut rather than pushing the other
// columns out of view, and widens the last column of a band whose caption would not fit.
void fitColumns(QTableView* grid, const RecordListModel& list);

}  // namespace zarnic
