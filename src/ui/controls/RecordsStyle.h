// The look the records window and the child search share: a dark window with white titles, and
// read-only grids with banded headers.
#pragma once

#include <QString>

class QAbstractItemModel;
class QLabel;
class QTableView;
class QWidget;

namespace zarnic {

// Dark background and white texts for the window and its labels.
void applyRecordsPalette(QWidget* window);
// A bold panel title in that style.
QLabel* panelTitle(const QString& text, QWidget* parent);
// A read-only grid of whole rows with alternating colours and a banded two-row header.
QTableView* makeRecordsGrid(const char* name, QAbstractItemModel* model, QWidget* parent);

}  // namespace zarnic
