// The tables of a data folder: their columns, their creation, pack and index detaching.
#pragma once

#include <string>
#include <vector>

#include "storage/Database.h"

namespace zarnic::schema {

struct TableDefinition {
    std::string name;
    std::vector<std::pair<std::string, std::string>> columns;  // name, SQL type
};

// The nine tables, in the order every folder-wide task walks them.
const std::vector<std::string>& tableList();
// Definition of a table of the list or of a work table ("Susp", "Anx2").
const TableDefinition& definitionOf(const std::string& name);
// What a numeric column, DECIMAL(width,decimals), holds: its width counts the decimal point, so
// DECIMAL(10,2) holds 9999999.99.
struct NumericColumn {
    int width = 0;
    int decimals = 0;
    // The largest value the column holds.
    double largest() const;
    // Whether the value, rounded to the column's decimals as the table stores it, fits.
    bool holds(double value) const;
};
// The numeric column of a table of the list or of a work table; a programming fault when the
// table has no such numeric column.
NumericColumn numericColumnOf(const std::string& table, const std::string& column);
// The CREATE TABLE statement of a definition, for the given table name or quoted path.
std::string createStatement(const TableDefinition& definition, const std::string& target);

// Whether the folder holds the table's file, its name in any letter case.
bool hasTableFile(const std::string& folder, const std::string& name);
// Creates each table of the list that the folder lacks; existing tables are left alone. A
// file of a table's name that cannot be opened as a table refuses the creation (Refuse), or
// is left as it is for the caller to name (LeaveAlone: start-up goes on with the others).
enum class DamagedTableFiles { Refuse, LeaveAlone };
void CreateTables(storage::Database& db, DamagedTableFiles damaged = DamagedTableFiles::Refuse);
// Adds the report reference column to decision tables created before it existed.
void AddReferatColumnIfMissing(storage::Database& db);
// Clears the production-index flag of a table file and deletes its .mdx file; a file that
// cannot be opened is left as it is.
void DetachIndex(const std::string& path);

}  // namespace zarnic::schema
