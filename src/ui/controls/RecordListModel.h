// The rows of one list of the records window, read once per (re)opening and kept in memory:
// each cell as a kind and eight bytes (a number, a day, or where its text lies in the list's
// own text), so that a school year's lists take a fraction of the room of one QVariant a cell.
//
// A list reads a set of fields (the columns shown, its key, the key it is narrowed by, and any
// field its calculated columns need) in a fixed order. A list narrowed by a parent key (the
// children by their request, the attendance by its child, the decisions by their request) is
// read ordered by that key first, so a parent's rows lie together and narrowing to them is a
// binary search: moving through the lists runs no statement and scans no table.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QSortFilterProxyModel>
#include <QVariant>

#include "storage/Database.h"

namespace zarnic {

// One column of a grid: the field it shows, its title and the band above it (empty: none).
struct ListColumn {
    const char* field;
    const char* title;
    const char* band = "";
};

class RecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The raw value of a cell (number, date or text), as sorting compares it.
    static constexpr int kValueRole = Qt::UserRole;

    // Values of the calculated fields of one row, in their order, from the row's read fields.
    using Calculator = std::function<std::vector<QVariant>(const RecordListModel& list, const std::vector<QVariant>&)>;

    // `readFields` are selected from the table in that order; the first is the row's key.
    // `calculatedFields` follow them, computed by `calculate` from a row's read fields whenever
    // one is shown or asked for. `parentField` (may be null)
    // names the read field the list is narrowed by.
    RecordListModel(std::vector<ListColumn> columns, std::vector<const char*> readFields, const char* parentField,
                    std::vector<const char*> calculatedFields = {}, Calculator calculate = {},
                    QObject* parent = nullptr);

    // Reads the rows of `sql`, which selects the read fields in their order (a list narrowed by
    // a parent orders by that field first). The list is then narrowed to no parent (-1).
    void load(storage::Database& db, const std::string& sql, const std::vector<storage::Value>& params);
    void clear();

    // Narrows the list to the rows of one parent key (-1: none); a list without a parent field
    // always shows every row.
    void setParentKey(qint64 key);

    qint64 keyAt(int row) const;
    int rowOfKey(qint64 key) const;  // -1 when not shown
    QVariant value(int row, const char* field) const;
    int fieldIndex(const char* field) const;
    // How wide, in `metrics`, the widest text of `column` is over every row read (not only the
    // rows of the current parent, so that a grid's columns keep their widths as the selection
    // moves), looking at no more than sampleRows rows spread evenly through a long list; at
    // least `enough` when a text is that wide, whatever the others.
    int widestText(int column, const QFontMetrics& metrics, int enough = INT_MAX, int sampleRows = 2000) const;
    // Every field of a row, read and calculated, in their order.
    const std::vector<const char*>& fields() const { return fields_; }
    QVariant valueAt(int row, std::size_t field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    enum class CellKind : std::uint8_t { Null, Integer, Real, Date, Text };
    struct Cell {
        std::int64_t number;  // an integer, a real's bits, a Julian day, or where a text starts
        std::uint32_t size;   // of a text
        CellKind kind;
    };

    void appendCell(const storage::Value& value);
    void clearRows();
    // Rows are counted over every row read; those shown are [first_, last_).
    QVariant cellValue(std::size_t storedRow, std::size_t field) const;
    QVariant valueOf(std::size_t storedRow, std::size_t field) const;
    qint64 storedKey(std::size_t storedRow, std::size_t field) const;

    std::vector<ListColumn> columns_;
    std::vector<const char*> fields_;  // read fields, then calculated fields
    std::size_t readCount_;
    int parentIndex_;                  // in fields_, -1 without a parent field
    std::vector<int> columnIndex_;     // field index of each column
    Calculator calculate_;
    std::vector<Cell> cells_;          // readCount_ a row, row after row
    std::string texts_;                // the text cells, in UTF-8, one after another
    std::size_t rowsRead_ = 0;
    std::size_t first_ = 0;            // the rows shown: [first_, last_)
    std::size_t last_ = 0;
};

// A list as its grid shows it, sorted by a column when the clerk clicks its title: by the cells'
// raw values (kValueRole), texts in Romanian alphabetical order, as the statements order names.
class RecordSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit RecordSortModel(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

// The requests' search filter: applicant surnames that begin with a text, compared as the tables
// store it (StoredText), and a request number (each term only when given).
class RequestFilterModel : public RecordSortModel {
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

}  // namespace zarnic
