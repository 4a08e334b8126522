// What the engine reads of statement texts itself: a script split into statements, the
// kind of a statement, and the two statements SQLite cannot run on our tables (CREATE
// TABLE and ALTER TABLE ... ADD), which become changes of the table files.
#pragma once

#include <string>
#include <vector>

#include "DbfTable.h"

namespace zarnic::storage {

// Splits a script into statements at the semicolons outside quotes and comments.
std::vector<std::string> splitStatements(const std::string& script);

enum class StatementKind { Sql, CreateTable, AlterTable, Refused };
StatementKind classifyStatement(const std::string& sql);

struct CreateTableStatement {
    std::string target;  // a table name, or a path when it holds a separator
    std::vector<DbfField> fields;
};
// Both throw StorageError naming the statement when it cannot be read.
CreateTableStatement readCreateTable(const std::string& sql);

struct AlterTableStatement {
    std::string table;
    std::vector<DbfField> addedFields;
};
AlterTableStatement readAlterTable(const std::string& sql);

}  // namespace zarnic::storage
