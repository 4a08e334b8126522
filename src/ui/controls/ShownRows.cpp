/*
 * Copies the rows of a filtered and sorted grid into a SheetQuery: the proxy decides which rows
 * come and in what order, while the values are read from the list behind it. One pass over the
 * rows both converts the cells and settles the column types. Each column starts as Character and
 * takes its type from the first valid value met, which later rows do not change.
 */
#include "ShownRows.h"

#include <QDate>

namespace zarnic {

namespace {

using sheets::SheetQuery;
using storage::Value;

Value valueOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::UnknownType: return Value::null();
    // Dates travel as ISO text such as 2016-10-05; the column's Date type from typeOf is what sets
    // them apart from ordinary text.
    case QMetaType::QDate: return Value::of(v.toDate().toString(Qt::ISODate).toStdString());
    case QMetaType::LongLong:
    case QMetaType::Int: return Value::of(static_cast<std::int64_t>(v.toLongLong()));
    case QMetaType::Double: return Value::of(v.toDouble());
    default: return Value::of(v.toString().toStdString());
    }
}

SheetQuery::FieldType typeOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDate: return SheetQuery::FieldType::Date;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double: return SheetQuery::FieldType::Number;
    default: return SheetQuery::FieldType::Character;
    }
}

}  // namespace

SheetQuery shownRows(const QSortFilterProxyModel& shown, const RecordListModel& list) {
    SheetQuery query;
    const std::size_t fieldCount = list.fields().size();
    std::vector<bool> typed(fieldCount, false);
    for (const char* name : list.fields()) query.fields.push_back({name, SheetQuery::FieldType::Character});
    query.rows.reserve(shown.rowCount());
    for (int row = 0; row < shown.rowCount(); ++row) {
        // A row's place in the grid differs from its place in the list once a filter or an order
        // applies, so it is mapped back before valueAt reads it.
        const int listRow = shown.mapToSource(shown.index(row, 0)).row();
        std::vector<Value> values;
        values.reserve(fieldCount);
        for (std::size_t field = 0; field < fieldCount; ++field) {
            const QVariant v = list.valueAt(listRow, field);
            // A column is typed by its first value; a blank one stays text, which writes nothing.
            if (!typed[field] && v.isValid()) {
                query.fields[field].type = typeOf(v);
                typed[field] = true;
            }
            values.push_back(valueOf(v));
        }
        query.rows.push_back(std::move(values));
    }
    return query;
}

}  // namespace zarnic
