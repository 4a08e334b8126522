// TEvidente: the records window. It shows the requests of the selected school year, lets the
// user narrow them by applicant name and request number, sort them by a column title, and add,
// edit and delete them through the request dialog. The children, attendance and decision
// panels take their place in the layout and are filled by their own operations.
//
// The requests of the school year are read once each time the list is (re)opened; moving
// through the grid, filtering and sorting work on the rows already in memory.
#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QDialog>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QVariant>

#include "startup/ProgramContext.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zarnic {

class TNumericF;

// One column of the requests grid: the Cereri field it shows, its title and the band above it.
struct RequestColumn {
    const char* field;
    const char* title;
    const char* band;  // empty: the title fills both header rows
};
const std::vector<RequestColumn>& requestColumns();

// The requests of one school year as read from Cereri, in the order read.
class RequestListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The raw value of a cell (number, date or text), as sorting compares it.
    static constexpr int kValueRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    // Reads the requests of the school year in the list's first order (by number).
    void load(storage::Database& db, int schoolYear);
    void clear();

    qint64 keyAt(int row) const { return keys_.at(row); }
    int rowOfKey(qint64 key) const;
    QVariant value(int row, const char* field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<qint64> keys_;                  // IDCERERE of each row
    std::vector<std::vector<QVariant>> rows_;   // the values of requestColumns(), row by row
};

// The search filter: requests whose applicant surname begins with a text and whose number is
// a given one (each term only when given); sorting compares the raw values.
class RequestFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit RequestFilterModel(QObject* parent = nullptr);
    // An empty prefix and a number of 0 keep every request.
    void setTerms(const QString& surnamePrefix, qint64 number);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString surnamePrefix_;
    qint64 number_ = 0;
};

// A header of two rows: each column's band over its title; a column without a band has its
// title across both rows.
class BandedHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit BandedHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override;

private:
    QString bandOf(int section) const;
};

class TEvidente : public QDialog {
    Q_OBJECT
public:
    explicit TEvidente(ProgramContext& context, QWidget* parent = nullptr);

    // Prepares the lists for the selected school year, shows the window modally and closes the
    // lists when it is closed.
    void OpenRecords();

    // Parking remembers the current request (-1 for an empty list), stops the grid repainting and
    // the selection handler and, when asked, closes the list. Restoring reads the list again,
    // lets the grid repaint and the handler run again, and moves to the remembered request, or to
    // the first row when it is gone.
    void ParkList(bool close);
    void RestoreList();

    // Handlers.
    void AxAfterOpen();
    void NumeSChange();
    void CereriGridTitleClick(int column);
    void CereriGridDblClick();
    void AddCerereBClick();
    void EditCerereBClick();
    void DelCerereBClick();

    // The key of the selected request, -1 when none is.
    qint64 selectedRequest() const;

private:
    void buildLayout();
    QWidget* buildRequestsPanel();
    void openRequests();
    void moveToRequest(qint64 key);
    QString selectedValue(const char* field) const;

    ProgramContext& context_;
    RequestListModel* requests_;
    RequestFilterModel* filtered_;
    bool filterSuppressed_ = false;
    bool parked_ = false;
    qint64 rememberedRequest_ = -1;

    QLabel* NrCereriL;
    QLineEdit* NumeS;
    TNumericF* NrC;
    QTableView* CereriGrid;
    QPushButton* AddCerereB;
    QPushButton* EditCerereB;
    QPushButton* DelCerereB;
    QWidget* childrenPanel_;
};

}  // namespace zarnic
