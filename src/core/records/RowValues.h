// Moving values between the program's types and the storage engine's: the bound parameters of
// the records statements and the columns they read back.
#pragma once

#include <cstdint>
#include <string>

#include <QDate>
#include <QString>

#include "storage/Value.h"

namespace zarnic {

inline storage::Value whole(qint64 n) { return storage::Value::of(static_cast<std::int64_t>(n)); }
inline storage::Value text(const QString& s) { return storage::Value::of(s.toStdString()); }
// A date column; an invalid date is stored blank.
inline storage::Value date(const QDate& d) {
    return d.isValid() ? storage::Value::of(d.toString(Qt::ISODate).toStdString()) : storage::Value::null();
}

// A number column as a whole number (blank reads as 0).
inline qint64 integerOf(const storage::Value& v) {
    if (v.kind == storage::Value::Kind::Integer) return v.integer;
    if (v.kind == storage::Value::Kind::Real) return static_cast<qint64>(v.real);
    return 0;
}
inline double realOf(const storage::Value& v) {
    if (v.kind == storage::Value::Kind::Real) return v.real;
    if (v.kind == storage::Value::Kind::Integer) return static_cast<double>(v.integer);
    return 0;
}
inline QString textOf(const storage::Value& v) { return QString::fromStdString(v.toText()); }
// A date column (invalid when blank).
inline QDate dateOf(const storage::Value& v) { return QDate::fromString(textOf(v), Qt::ISODate); }

// "?, ?, ?": the parameter list of a statement with count values.
inline std::string placeholders(std::size_t count) {
    std::string list = count ? "?" : "";
    for (std::size_t i = 1; i < count; ++i) list += ", ?";
    return list;
}

}  // namespace zarnic
