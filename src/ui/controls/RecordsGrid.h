// RecordsGrid: the grid of a list of records, which keeps its current row in view.
//
// The row the program acts on is the current row, so the user must always see it: after it is
// made current, after the rows change under it (a search widened again, a list read again or
// narrowed to another parent) and after the grid shows or changes size. Qt's view scrolls to a
// row made current only while the view is visible, and after a change of rows it sets its
// scroll range only at its next layout pass, so a scroll asked for at once is cut to the old
// range. The grid lays its rows out before it scrolls, and one that is hidden scrolls when it
// shows. Only the rows scroll: the columns stay where the user left them.
#pragma once

#include <QTableView>

namespace zarnic {

class RecordsGrid : public QTableView {
    Q_OBJECT
public:
    explicit RecordsGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void revealCurrentRow();

    bool revealPending_ = false;
};

}  // namespace zarnic
