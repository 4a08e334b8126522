// Small pieces shared by everything that speaks to an SQLite connection: values both ways
// and identifiers quoted for statement text.
#pragma once

#include <sqlite3.h>

#include <string>

#include "Value.h"

namespace zarnic::storage {

Value fromSqlite(sqlite3_value* value);
void bindValue(sqlite3_stmt* stmt, int position, const Value& value);
// "name" with inner double quotes doubled.
std::string quoteIdentifier(const std::string& name);

}  // namespace zarnic::storage
