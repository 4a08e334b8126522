/*
 * Reads a statement's rows once into one flat run of compact cells and serves them to Qt's views
 * as QVariants, working out calculated fields only when asked. load fills the store, and
 * setParentKey then moves the window [first_, last_) over it without reading again. Rows given to
 * the public functions count from first_, while the private ones count over every row stored. The
 * two proxy models sit on top: one sorts by raw value, the other also filters by surname and
 * number through the model's named fields.
 */
#include "RecordListModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <ranges>
#include <string_view>

#include <QDate>

#include "core/records/DomainRules.h"
#include "core/services/TextRules.h"
#include "storage/RomanianCollation.h"
#include "ui/controls/BandedHeader.h"

namespace zarnic {

using storage::Value;

namespace {

// An ISO date ("2017-09-15") as a day, or nothing when the text is not one.
std::optional<QDate> isoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int parts[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8};
    const std::size_t sizes[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (std::size_t i = starts[p]; i < starts[p] + sizes[p]; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            parts[p] = parts[p] * 10 + (text[i] - '0');
        }
    // Ten characters of the right shape may still name no day: "2017-02-30" gives nothing, so
    // appendCell keeps it as text.
    const QDate date(parts[0], parts[1], parts[2]);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

QString displayed(const QVariant& value, const char* field) {
    if (!value.isValid()) return {};
    if (value.typeId() == QMetaType::QDate) return value.toDate().toString("dd.MM.yyyy");
    // Tested before the number types, so a VENITM read as an integer gets its two decimals too
    // instead of falling through to toString.
    if (qstrcmp(field, "VENITM") == 0) return formatTwoDecimals(baniFromLei(value.toDouble()));
    if (value.typeId() == QMetaType::Double) return formatPlainAmount(baniFromLei(value.toDouble()));
    return value.toString();
}

bool isNumber(const QVariant& value) {
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
}

// Rounds a real to the nearest whole key, since cutting the fraction would turn 2.9999 into 2. A
// null value gives 0.
qint64 keyOf(const QVariant& value) {
    return value.typeId() == QMetaType::Double ? std::llround(value.toDouble()) : value.toLongLong();
}

}  // namespace

// The field names, titles and bands are kept as pointers, not copied, so they must outlive the
// model, as string literals do.
RecordListModel::RecordListModel(std::vector<ListColumn> columns, std::vector<const char*> readFields,
                                 const char* parentField, std::vector<const char*> calculatedFields,
                                 Calculator calculate, QObject* parent)
    : QAbstractTableModel(parent),
      columns_(std::move(columns)),
      fields_(std::move(readFields)),
      readCount_(fields_.size()),
      calculate_(std::move(calculate)) {
    // readCount_ was set from the read fields alone, so an index below it means a stored cell and
    // one from it on a calculated value.
    fields_.insert(fields_.end(), calculatedFields.begin(), calculatedFields.end());
    parentIndex_ = parentField ? fieldIndex(parentField) : -1;
    for (const ListColumn& column : columns_) columnIndex_.push_back(fieldIndex(column.field));
}

int RecordListModel::fieldIndex(const char* field) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (qstrcmp(fields_[i], field) == 0) return static_cast<int>(i);
    // An unknown name is a programming error and ends the program, so callers get no -1 to check
    // for.
    qFatal("the list has no field %s", field);
}

void RecordListModel::load(storage::Database& db, const std::string& sql, const std::vector<Value>& params) {
    beginResetModel();
    clearRows();
    db.forEachRow(sql, params, [](const std::vector<std::string>&) {},
                  [&](const std::vector<Value>& read) {
                      // at() throws when the statement selects fewer columns than there are read
                      // fields; further columns are ignored.
                      for (std::size_t i = 0; i < readCount_; ++i) appendCell(read.at(i));
                      ++rowsRead_;
                  });
    first_ = 0;
    // With a parent field nothing shows until setParentKey is called; without one, every row shows
    // at once.
    last_ = parentIndex_ < 0 ? rowsRead_ : 0;
    endResetModel();
}

void RecordListModel::appendCell(const Value& value) {
    // Starts as a Null cell, and a value of no kind handled below stays one, so each row still
    // fills exactly readCount_ cells.
    Cell cell{};
    switch (value.kind) {
    case Value::Kind::Integer:
        cell.kind = CellKind::Integer;
        cell.number = value.integer;
        break;
    case Value::Kind::Real:
        cell.kind = CellKind::Real;
        // The bits are copied because assigning the real would convert it and lose its fraction;
        // cellValue copies them back.
        std::memcpy(&cell.number, &value.real, sizeof value.real);
        break;
    case Value::Kind::Text:
        // Dates arrive as ISO text.
        if (const std::optional<QDate> date = isoDate(value.text)) {
            cell.kind = CellKind::Date;
            cell.number = date->toJulianDay();
        } else {
            cell.kind = CellKind::Text;
            // The start is taken before the text is appended: "Ana" then "Popescu" lie at 0 with
            // size 3 and at 3 with size 7. Sizes count UTF-8 bytes, not characters.
            cell.number = static_cast<std::int64_t>(texts_.size());
            cell.size = static_cast<std::uint32_t>(value.text.size());
            texts_.append(value.text);
        }
        break;
    default: break;
    }
    cells_.push_back(cell);
}

// Runs between beginResetModel and endResetModel, and the caller must then set first_ and last_,
// which still describe the old rows.
void RecordListModel::clearRows() {
    cells_ = {};
    texts_ = {};
    rowsRead_ = 0;
}

void RecordListModel::clear() {
    beginResetModel();
    clearRows();
    first_ = last_ = 0;
    endResetModel();
}

// `field` must be a read field. With 5 read fields, field 3 of row 2 is cell 2 * 5 + 3 = 13. A
// Null cell gives an invalid QVariant.
QVariant RecordListModel::cellValue(std::size_t storedRow, std::size_t field) const {
    const Cell& cell = cells_[storedRow * readCount_ + field];
    switch (cell.kind) {
    case CellKind::Integer: return QVariant::fromValue<qlonglong>(cell.number);
    case CellKind::Real: {
        double real = 0;
        std::memcpy(&real, &cell.number, sizeof real);
        return real;
    }
    case CellKind::Date: return QDate::fromJulianDay(cell.number);
    case CellKind::Text: return QString::fromUtf8(texts_.data() + cell.number, cell.size);
    default: return {};
    }
}

// Integer keys skip the QVariant, which counts in the searches that call this row after row. Other
// kinds must go through cellValue, because their `number` is not the key itself.
qint64 RecordListModel::storedKey(std::size_t storedRow, std::size_t field) const {
    const Cell& cell = cells_[storedRow * readCount_ + field];
    if (cell.kind == CellKind::Integer) return cell.number;
    return keyOf(cellValue(storedRow, field));
}

void RecordListModel::setParentKey(qint64 key) {
    if (parentIndex_ < 0) return;
    const auto parent = static_cast<std::size_t>(parentIndex_);
    const auto rows = std::views::iota(std::size_t{0}, rowsRead_);
    const auto at = [&](auto before) { return static_cast<std::size_t>(std::ranges::partition_point(rows, before) - rows.begin()); };
    // `lower` counts the rows with a smaller key and `upper` those with a key not greater, which
    // holds only while the rows ascend by parent. For keys 3, 5, 5, 8, key 5 gives [1, 3), and key
    // 6 gives the empty [3, 3).
    const std::size_t lower = at([&](std::size_t row) { return storedKey(row, parent) < key; });
    const std::size_t upper = at([&](std::size_t row) { return storedKey(row, parent) <= key; });
    beginResetModel();
    first_ = lower;
    last_ = upper;
    endResetModel();
}

// `row` is not checked and must be a row of this model: one taken from a sorting or filtering
// proxy has to be mapped to its source first.
qint64 RecordListModel::keyAt(int row) const { return storedKey(first_ + static_cast<std::size_t>(row), 0); }

// Goes through the shown rows one by one, as they are ordered by parent and not necessarily by
// their own key.
int RecordListModel::rowOfKey(qint64 key) const {
    for (std::size_t i = first_; i < last_; ++i)
        if (storedKey(i, 0) == key) return static_cast<int>(i - first_);
    return -1;
}

QVariant RecordListModel::valueAt(int row, std::size_t field) const {
    return valueOf(first_ + static_cast<std::size_t>(row), field);
}

QVariant RecordListModel::valueOf(std::size_t storedRow, std::size_t field) const {
    if (field < readCount_) return cellValue(storedRow, field);
    // Calculated when shown or asked for: a list holds many more rows than anyone looks at.
    std::vector<QVariant> read;
    read.reserve(readCount_);
    for (std::size_t i = 0; i < readCount_; ++i) read.push_back(cellValue(storedRow, i));
    // The whole row is calculated even for one field. With 6 read fields, field 7 is element 1 of
    // the result, and at() throws if the calculator returned too few.
    return calculate_(*this, read).at(field - readCount_);
}

int RecordListModel::widestText(int column, const QFontMetrics& metrics, int enough, int sampleRows) const {
    const std::size_t field = columnIndex_.at(column);
    const char* name = columns_.at(column).field;
    // The inner max avoids dividing by zero, and the outer one keeps the step at 1 or more,
    // without which the loop below would not advance. 10000 rows and 2000 samples give every fifth
    // row.
    const std::size_t step = std::max<std::size_t>(1, rowsRead_ / std::max(1, sampleRows));
    std::vector<QString> texts;
    texts.reserve(rowsRead_ / step + 1);
    for (std::size_t i = 0; i < rowsRead_; i += step) texts.push_back(displayed(valueOf(i, field), name));
    // Measuring a text shapes it, which is slow: each text is measured once, longest first, and
    // the measuring stops where no shorter text could be wider (no character is wider than the
    // font's widest) or a text is wide enough.
    std::sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        // Ordering equal lengths by content puts equal texts side by side, which unique needs to
        // drop them.
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    // At least 1, since a width of 0 would end the loop below before it measured anything.
    const qsizetype widestCharacter = std::max(1, metrics.maxWidth());
    int widest = 0;
    for (const QString& text : texts) {
        // With a widest character of 12 pixels and 130 already found, a text of 10 characters can
        // reach only 120, and those after it are no longer.
        if (widest >= enough || widest >= text.size() * widestCharacter) break;
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    return widest;
}

QVariant RecordListModel::value(int row, const char* field) const { return valueAt(row, fieldIndex(field)); }

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(last_ - first_);
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Fetched before the role is looked at, so a calculated column runs its calculator for other
    // roles too; it should have no side effects.
    const QVariant value = valueAt(index.row(), columnIndex_.at(index.column()));
    switch (role) {
    case Qt::DisplayRole: return displayed(value, columns_.at(index.column()).field);
    case kValueRole: return value;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (isNumber(value) ? Qt::AlignRight : Qt::AlignLeft));
    default: return {};
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < int(columns_.size())) {
        if (role == Qt::DisplayRole) return QString(columns_[section].title);
        if (role == kBandRole) return QString(columns_[section].band);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---- RecordSortModel ----

RecordSortModel::RecordSortModel(QObject* parent) : QSortFilterProxyModel(parent) {
    // Sorting the displayed text would put 02.01.2018 before 15.09.2017; the raw values compare as
    // dates.
    setSortRole(RecordListModel::kValueRole);
}

bool RecordSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    // Only two texts use the Romanian order; numbers, dates and pairs with an empty cell go to
    // Qt's comparison.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return storage::compareRomanian(a.toString(), b.toString()) < 0;
    return QSortFilterProxyModel::lessThan(left, right);
}

// ---- RequestFilterModel ----

RequestFilterModel::RequestFilterModel(QObject* parent) : RecordSortModel(parent) {}

void RequestFilterModel::setTerms(const QString& surnamePrefix, qint64 number) {
    // Converted once here rather than for each row, because the case-sensitive startsWith in
    // filterAcceptsRow needs the stored form.
    surnamePrefix_ = StoredText(surnamePrefix);
    number_ = number;
    invalidateFilter();
}

bool RequestFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    // The cast is unchecked: the source must be a RecordListModel with the fields NUMES and NRC,
    // or fieldIndex ends the program.
    const auto* requests = static_cast<const RecordListModel*>(sourceModel());
    if (!surnamePrefix_.trimmed().isEmpty() &&
        !requests->value(sourceRow, "NUMES").toString().startsWith(surnamePrefix_))
        return false;
    // Reached only when the surname passes, so a row must meet both terms; a number of 0 or less
    // asks for nothing.
    return number_ <= 0 || requests->value(sourceRow, "NRC").toLongLong() == number_;
}

}  // namespace zarnic
