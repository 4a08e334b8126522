#include "RecordListModel.h"

#include <algorithm>
#include <cmath>

#include <QDate>

#include "core/records/DomainRules.h"
#include "core/services/TextRules.h"
#include "storage/RomanianCollation.h"
#include "ui/controls/BandedHeader.h"

namespace zarnic {

using storage::Value;

namespace {

// Dates arrive as ISO text; numbers as they are stored.
QVariant variantOf(const Value& value) {
    switch (value.kind) {
    case Value::Kind::Integer: return QVariant::fromValue<qlonglong>(value.integer);
    case Value::Kind::Real: return value.real;
    case Value::Kind::Text: {
        const QString text = QString::fromStdString(value.text);
        if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
            const QDate date = QDate::fromString(text, Qt::ISODate);
            if (date.isValid()) return date;
        }
        return text;
    }
    default: return {};
    }
}

QString displayed(const QVariant& value, const char* field) {
    if (!value.isValid()) return {};
    if (value.typeId() == QMetaType::QDate) return value.toDate().toString("dd.MM.yyyy");
    if (qstrcmp(field, "VENITM") == 0) return formatTwoDecimals(baniFromLei(value.toDouble()));
    if (value.typeId() == QMetaType::Double) return formatPlainAmount(baniFromLei(value.toDouble()));
    return value.toString();
}

bool isNumber(const QVariant& value) {
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
}

qint64 keyOf(const QVariant& value) {
    return value.typeId() == QMetaType::Double ? std::llround(value.toDouble()) : value.toLongLong();
}

}  // namespace

RecordListModel::RecordListModel(std::vector<ListColumn> columns, std::vector<const char*> readFields,
                                 const char* parentField, std::vector<const char*> calculatedFields,
                                 Calculator calculate, QObject* parent)
    : QAbstractTableModel(parent),
      columns_(std::move(columns)),
      fields_(std::move(readFields)),
      readCount_(fields_.size()),
      calculate_(std::move(calculate)) {
    fields_.insert(fields_.end(), calculatedFields.begin(), calculatedFields.end());
    parentIndex_ = parentField ? fieldIndex(parentField) : -1;
    for (const ListColumn& column : columns_) columnIndex_.push_back(fieldIndex(column.field));
}

int RecordListModel::fieldIndex(const char* field) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (qstrcmp(fields_[i], field) == 0) return static_cast<int>(i);
    qFatal("the list has no field %s", field);
}

void RecordListModel::load(storage::Database& db, const std::string& sql, const std::vector<Value>& params) {
    beginResetModel();
    rows_.clear();
    db.forEachRow(sql, params, [](const std::vector<std::string>&) {},
                  [&](const std::vector<Value>& read) {
                      std::vector<QVariant> row;
                      row.reserve(fields_.size());
                      for (std::size_t i = 0; i < readCount_; ++i) row.push_back(variantOf(read.at(i)));
                      rows_.push_back(std::move(row));
                  });
    first_ = 0;
    last_ = parentIndex_ < 0 ? rows_.size() : 0;
    endResetModel();
}

void RecordListModel::clear() {
    beginResetModel();
    rows_.clear();
    first_ = last_ = 0;
    endResetModel();
}

void RecordListModel::setParentKey(qint64 key) {
    if (parentIndex_ < 0) return;
    const auto parentOf = [this](const std::vector<QVariant>& row) { return keyOf(row[parentIndex_]); };
    const auto lower = std::partition_point(rows_.begin(), rows_.end(),
                                            [&](const std::vector<QVariant>& row) { return parentOf(row) < key; });
    const auto upper = std::partition_point(lower, rows_.end(),
                                            [&](const std::vector<QVariant>& row) { return parentOf(row) == key; });
    beginResetModel();
    first_ = static_cast<std::size_t>(lower - rows_.begin());
    last_ = static_cast<std::size_t>(upper - rows_.begin());
    endResetModel();
}

qint64 RecordListModel::keyAt(int row) const { return keyOf(shown(row).at(0)); }

int RecordListModel::rowOfKey(qint64 key) const {
    for (std::size_t i = first_; i < last_; ++i)
        if (keyOf(rows_[i][0]) == key) return static_cast<int>(i - first_);
    return -1;
}

QVariant RecordListModel::valueAt(int row, std::size_t field) const { return valueOf(shown(row), field); }

QVariant RecordListModel::valueOf(const std::vector<QVariant>& values, std::size_t field) const {
    if (field < readCount_) return values.at(field);
    // Calculated when shown or asked for: a list holds many more rows than anyone looks at.
    return calculate_(*this, values).at(field - readCount_);
}

int RecordListModel::widestText(int column, const QFontMetrics& metrics, int enough, int sampleRows) const {
    const std::size_t field = columnIndex_.at(column);
    const char* name = columns_.at(column).field;
    const std::size_t step = std::max<std::size_t>(1, rows_.size() / std::max(1, sampleRows));
    std::vector<QString> texts;
    texts.reserve(rows_.size() / step + 1);
    for (std::size_t i = 0; i < rows_.size(); i += step) texts.push_back(displayed(valueOf(rows_[i], field), name));
    // Measuring a text shapes it, which is slow: each text is measured once, longest first, and
    // the measuring stops where no shorter text could be wider (no character is wider than the
    // font's widest) or a text is wide enough.
    std::sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    const qsizetype widestCharacter = std::max(1, metrics.maxWidth());
    int widest = 0;
    for (const QString& text : texts) {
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
    setSortRole(RecordListModel::kValueRole);
}

bool RecordSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return storage::compareRomanian(a.toString(), b.toString()) < 0;
    return QSortFilterProxyModel::lessThan(left, right);
}

// ---- RequestFilterModel ----

RequestFilterModel::RequestFilterModel(QObject* parent) : RecordSortModel(parent) {}

void RequestFilterModel::setTerms(const QString& surnamePrefix, qint64 number) {
    surnamePrefix_ = StoredText(surnamePrefix);
    number_ = number;
    invalidateFilter();
}

bool RequestFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    const auto* requests = static_cast<const RecordListModel*>(sourceModel());
    if (!surnamePrefix_.trimmed().isEmpty() &&
        !requests->value(sourceRow, "NUMES").toString().startsWith(surnamePrefix_))
        return false;
    return number_ <= 0 || requests->value(sourceRow, "NRC").toLongLong() == number_;
}

}  // namespace zarnic
