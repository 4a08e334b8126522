#include "RecordsGrid.h"

#include <QScrollBar>

namespace zarnic {

RecordsGrid::RecordsGrid(QWidget* parent) : QTableView(parent) {}

void RecordsGrid::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    if (!model) return;
    // Connected after the view's own handlers, so the rows are the view's before it scrolls.
    connect(model, &QAbstractItemModel::modelReset, this, &RecordsGrid::revealCurrentRow);
    connect(model, &QAbstractItemModel::layoutChanged, this, &RecordsGrid::revealCurrentRow);
    connect(model, &QAbstractItemModel::rowsInserted, this, &RecordsGrid::revealCurrentRow);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RecordsGrid::revealCurrentRow);
}

void RecordsGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    revealCurrentRow();
}

void RecordsGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    revealCurrentRow();
}

void RecordsGrid::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    if (revealPending_) revealCurrentRow();
}

void RecordsGrid::revealCurrentRow() {
    // Hidden, the grid does not know the size it will show at.
    revealPending_ = !isVisible();
    if (revealPending_) return;
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return;
    doItemsLayout();
    const int firstColumnShown = horizontalScrollBar()->value();
    scrollTo(current);
    horizontalScrollBar()->setValue(firstColumnShown);
}

}  // namespace zarnic
