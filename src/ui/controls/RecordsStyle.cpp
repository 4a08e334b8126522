#include "RecordsStyle.h"

#include <algorithm>

#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QTableView>
#include <QWidget>

#include "ui/controls/BandedHeader.h"
#include "ui/controls/RecordListModel.h"
#include "ui/controls/RecordsGrid.h"

namespace zarnic {

namespace {

// No column grows wider than this many average characters, so that a long address or remark
// leaves the other columns in view.
constexpr int kWidestColumnCharacters = 36;

// Keeps the current row selected whenever the selection would go empty with a row still current,
// as a press dragged below the last row leaves it: what the program acts on stays highlighted.
void keepCurrentRowSelected(QTableView* grid) {
    QItemSelectionModel* selection = grid->selectionModel();
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, grid, [selection] {
        const QModelIndex current = selection->currentIndex();
        if (current.isValid() && !selection->hasSelection())
            selection->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    });
}

}  // namespace

void applyRecordsPalette(QWidget* window) {
    QPalette dark = window->palette();
    dark.setColor(QPalette::Window, QColor(0x2b, 0x3a, 0x4a));
    dark.setColor(QPalette::WindowText, Qt::white);
    window->setPalette(dark);
    window->setAutoFillBackground(true);
}

QLabel* panelTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
    return label;
}

QTableView* makeRecordsGrid(const char* name, QAbstractItemModel* model, QWidget* parent) {
    auto* grid = new RecordsGrid(parent);
    grid->setObjectName(name);
    grid->setHorizontalHeader(new BandedHeader(grid));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSortIndicatorShown(false);
    grid->horizontalHeader()->setDefaultSectionSize(80);
    keepCurrentRowSelected(grid);
    return grid;
}

void fitColumns(QTableView* grid, const RecordListModel& list) {
    auto* header = static_cast<BandedHeader*>(grid->horizontalHeader());
    const QFontMetrics metrics = grid->fontMetrics();
    // The room a cell leaves around its text, and the grid line.
    const int cellMargins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 4;
    const int widest = metrics.averageCharWidth() * kWidestColumnCharacters;
    const int columns = list.columnCount();
    for (int column = 0; column < columns; ++column)
        grid->setColumnWidth(column, std::max(header->titleWidth(column),
                                              std::min(widest, list.widestText(column, metrics, widest - cellMargins) +
                                                                   cellMargins)));
    for (int column = 0; column < columns; ++column) {
        const QList<int> band = header->bandColumns(column);
        if (band.isEmpty() || band.last() != column) continue;
        int across = 0;
        for (int member : band) across += grid->columnWidth(member);
        const int missing = header->bandWidth(column) - across;
        if (missing > 0) grid->setColumnWidth(column, grid->columnWidth(column) + missing);
    }
}

}  // namespace zarnic
