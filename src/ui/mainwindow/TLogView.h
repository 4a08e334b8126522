// TLogView: "Istoric modificari date", the change log as a read-only grid, oldest first, that
// opens on its newest row.
#pragma once

#include <QDialog>

#include "core/services/Session.h"

class QTableView;

namespace zarnic {

class RecordListModel;

class TLogView : public QDialog {
    Q_OBJECT
public:
    explicit TLogView(Session& session);

    // Reads the log, shows it modally on its newest row, and lets the rows go when it closes.
    void ShowChangeLog();

private:
    Session& session_;
    RecordListModel* rows_;
    QTableView* LogGrid;
};

}  // namespace zarnic
