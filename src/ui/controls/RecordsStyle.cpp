#include "RecordsStyle.h"

#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QTableView>
#include <QWidget>

#include "ui/controls/BandedHeader.h"

namespace zarnic {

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
    auto* grid = new QTableView(parent);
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
    return grid;
}

}  // namespace zarnic
