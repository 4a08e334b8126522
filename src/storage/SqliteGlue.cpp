/*
 * Carries values between SQLite and Value and quotes names for statement text. fromSqlite chooses
 * by the type SQLite reports and bindValue by the kind of the Value, so integers, reals, text,
 * blobs and nulls each keep their type on the way across.
 */
#include "SqliteGlue.h"

namespace zarnic::storage {

Value fromSqlite(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return Value::of(static_cast<std::int64_t>(sqlite3_value_int64(v)));
        case SQLITE_FLOAT: return Value::of(sqlite3_value_double(v));
        case SQLITE_TEXT:
            return Value::of(std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                         static_cast<std::size_t>(sqlite3_value_bytes(v))));
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_value_blob(v));
            // SQLite hands out a null pointer for a blob of length zero, and a std::string must
            // not be built from one.
            return Value::blob(std::string(data ? data : "", static_cast<std::size_t>(sqlite3_value_bytes(v))));
        }
        default: return Value::null();
    }
}

void bindValue(sqlite3_stmt* stmt, int position, const Value& v) {
    switch (v.kind) {
        case Value::Kind::Null: sqlite3_bind_null(stmt, position); break;
        case Value::Kind::Integer: sqlite3_bind_int64(stmt, position, v.integer); break;
        case Value::Kind::Real: sqlite3_bind_double(stmt, position, v.real); break;
        case Value::Kind::Text:
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so v may be gone
            // before the statement runs.
            sqlite3_bind_text(stmt, position, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
            break;
        case Value::Kind::Blob:
            sqlite3_bind_blob(stmt, position, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
            break;
    }
}

std::string quoteIdentifier(const std::string& name) {
    std::string out = "\"";
    for (const char c : name) {
        // The name a"b comes out as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace zarnic::storage
