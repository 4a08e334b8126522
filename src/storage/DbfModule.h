// The SQLite virtual-table module that shows each registered dBASE table as an SQL table.
//
// A table is registered as a temporary virtual table whose single argument is its index in
// the host's registry. Scans read record bytes straight from the cached image and decode
// only the columns SQLite asks for. An equality constraint is answered from the column's
// hash index; each candidate it gives is compared exactly before it is returned, so the
// index may over-deliver but never misses. Changes go to the image through the host, which
// alone decides when they reach the file.
//
// Planning: statements are prepared under the folder lock, so the planner loads the table
// and learns, for every column an equality could use, how many rows one value matches: the
// count of distinct keys of the column's hash index where it is built, else an estimate
// from an even sample of the rows - in a fresh process as in a warm one. The most selective usable equality drives the lookup; the table's other
// constraints are left to SQLite, their selectivity folded into the row estimate.
#pragma once

#include <sqlite3.h>

#include "TableHost.h"

namespace zarnic::storage {

inline constexpr const char* kDbfModuleName = "zarnic_dbf";

void installDbfModule(sqlite3* db, TableHost* host);

}  // namespace zarnic::storage
