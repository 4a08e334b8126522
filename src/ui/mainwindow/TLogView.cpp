/*
 * Shows the change log in a modal window. Rows go from the Log table into rows_, through a proxy
 * that changes nothing but alignment, and on to the grid, so row and column numbers are the same
 * on both sides of the proxy. ShowChangeLog loads, places the cursor, runs the window and empties
 * the model, which makes the dialog reusable.
 */
#include "TLogView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/controls/RecordListModel.h"
#include "ui/controls/RecordsStyle.h"

namespace zarnic {

namespace {

// Column positions in the grid; they must follow the order of the first list given to
// RecordListModel below, or widths and centring land on the wrong columns.
enum Column { Data, Ora, Actiunea, Operator };

// The date and the time read best centred under their band.
class CentredDateAndTime : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::TextAlignmentRole && (index.column() == Data || index.column() == Ora))
            return QVariant::fromValue(Qt::AlignCenter);
        return QIdentityProxyModel::data(index, role);
    }
};

}  // namespace

// IDLOG is read with the other fields but has no column of its own. The field list matches the
// SELECT in ShowChangeLog name by name, so change both together.
TLogView::TLogView(Session& session)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint),
      session_(session),
      rows_(new RecordListModel({{"DATAL", "Data", "Data si ora"},
                                 {"ORA", "Ora", "Data si ora"},
                                 {"ACTIUNE", "Actiunea"},
                                 {"UTILIZATOR", "Operator"}},
                                {"IDLOG", "DATAL", "ORA", "ACTIUNE", "UTILIZATOR"}, nullptr, {}, {}, this)) {
    setObjectName("LogView");
    setWindowTitle("Istoric modificari date");
    applyRecordsPalette(this);

    auto* centred = new CentredDateAndTime(this);
    centred->setSourceModel(rows_);
    LogGrid = makeRecordsGrid("LogGrid", centred, this);
    QHeaderView* header = LogGrid->horizontalHeader();
    header->resizeSection(Data, 90);
    header->resizeSection(Ora, 80);
    header->resizeSection(Operator, 170);
    header->setSectionResizeMode(Actiunea, QHeaderView::Stretch);

    auto* close = new QPushButton("&Inchide", this);
    close->setObjectName("CloseBut");
    close->setMinimumWidth(100);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panelTitle("Ultimele actiuni facute in program", this));
    layout->addWidget(LogGrid, 1);
    auto* foot = new QHBoxLayout;
    foot->addStretch();
    foot->addWidget(close);
    layout->addLayout(foot);
    resize(820, 520);
}

void TLogView::ShowChangeLog() {
    rows_->load(*session_.db, "SELECT IDLOG, DATAL, ORA, ACTIUNE, UTILIZATOR FROM Log ORDER BY IDLOG", {});
    // Rows come sorted by IDLOG, so the last is the newest: 40 rows give index 39, an empty log
    // gives -1 and no selection.
    const int newest = LogGrid->model()->rowCount() - 1;
    if (newest >= 0) {
        LogGrid->selectRow(newest);
        LogGrid->setCurrentIndex(LogGrid->model()->index(newest, Actiunea));
    }
    LogGrid->setFocus();
    // Scrolling needs the grid's final size, known once it shows.
    QTimer::singleShot(0, LogGrid, [this] { LogGrid->scrollTo(LogGrid->currentIndex()); });
    // exec blocks until the window closes, so the scroll has to be queued beforehand; it runs
    // inside exec's event loop.
    exec();
    rows_->clear();
}

}  // namespace zarnic
