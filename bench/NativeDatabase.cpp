/*
 * Keeps one SQLite connection and a cache of prepared statements keyed by their exact SQL text.
 * Reading and writing take the same path: bound() finds or prepares the statement and binds the
 * values, the caller steps it to the end, and finish() resets it and turns a failed step into an
 * exception. The copy from the engine and the transaction wrapper are built on execute(), so they
 * share that cache.
 */
#include "NativeDatabase.h"

#include <algorithm>
#include <stdexcept>

#include "storage/SqliteGlue.h"

namespace zarnic::bench {

NativeDatabase::NativeDatabase() : NativeDatabase(std::string(":memory:")) {}

NativeDatabase::NativeDatabase(const std::string& location) {
    if (sqlite3_open(location.c_str(), &db_) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and the destructor does not
        // run for a constructor that throws.
        sqlite3_close(db_);
        throw std::runtime_error("cannot open the SQLite database " + location);
    }
}

std::unique_ptr<NativeDatabase> NativeDatabase::durableFile(const std::string& path) {
    std::unique_ptr<NativeDatabase> native(new NativeDatabase(path));
    native->execute("PRAGMA journal_mode=DELETE");
    native->execute("PRAGMA synchronous=FULL");
    return native;
}

NativeDatabase::~NativeDatabase() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

void NativeDatabase::copyTables(storage::Database& engine, const std::vector<std::string>& tables,
                                const std::vector<std::string>& indexedColumns) {
    for (const std::string& table : tables) {
        const auto columns = engine.columnsOf(table);
        std::string create = "CREATE TABLE " + table + " (";
        std::string insert = "INSERT INTO " + table + " VALUES (";
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // A prefix test on the type. Columns A DECIMAL and B CHAR of table T give "CREATE
            // TABLE T (A NUMERIC, B TEXT)" and "INSERT INTO T VALUES (?, ?)".
            const bool number = columns[i].second.rfind("DECIMAL", 0) == 0;
            create += (i ? ", " : "") + columns[i].first + (number ? " NUMERIC" : " TEXT");
            insert += i ? ", ?" : "?";
        }
        execute(create + ")");
        insert += ")";
        atomically([&] {
            engine.forEachRow("SELECT * FROM " + table, {}, nullptr, [&](const Row& row) { execute(insert, row); });
        });
        // Indexes come after the rows, so the inserts need not maintain them.
        for (const auto& column : columns)
            if (std::find(indexedColumns.begin(), indexedColumns.end(), column.first) != indexedColumns.end())
                execute("CREATE INDEX " + table + "_" + column.first + " ON " + table + " (" + column.first + ")");
    }
}

void NativeDatabase::forEachRow(const std::string& sql, const Row& params, const RowSink& onRow) {
    sqlite3_stmt* stmt = bound(sql, params);
    Row row(static_cast<std::size_t>(sqlite3_column_count(stmt)));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = storage::fromSqlite(sqlite3_column_value(stmt, static_cast<int>(i)));
        // onRow must not run this same SQL text on this object: it would get the very statement
        // being stepped here.
        onRow(row);
    }
    finish(stmt, rc, sql);
}

std::vector<NativeDatabase::Row> NativeDatabase::query(const std::string& sql, const Row& params) {
    std::vector<Row> rows;
    sqlite3_stmt* stmt = bound(sql, params);
    const auto width = static_cast<std::size_t>(sqlite3_column_count(stmt));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row& row = rows.emplace_back(width);
        for (std::size_t i = 0; i < width; ++i)
            row[i] = storage::fromSqlite(sqlite3_column_value(stmt, static_cast<int>(i)));
    }
    finish(stmt, rc, sql);
    return rows;
}

void NativeDatabase::execute(const std::string& sql, const Row& params) {
    sqlite3_stmt* stmt = bound(sql, params);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    finish(stmt, rc, sql);
}

void NativeDatabase::atomically(const std::function<void()>& operation) {
    // SQLite does not nest BEGIN, so operation must not call atomically() itself. BEGIN stays
    // outside the try, as there is nothing to roll back if it fails.
    execute("BEGIN");
    try {
        operation();
    } catch (...) {
        execute("ROLLBACK");
        throw;
    }
    execute("COMMIT");
}

sqlite3_stmt* NativeDatabase::bound(const std::string& sql, const Row& params) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                               nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + "\n  in: " + sql);
        it = statements_.emplace(sql, stmt).first;
    }
    sqlite3_stmt* stmt = it->second;
    // Bindings survive a reset, so a missing value would silently reuse the one from the previous
    // run.
    if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(params.size()))
        throw std::runtime_error("wrong number of values\n  in: " + sql);
    for (std::size_t i = 0; i < params.size(); ++i) storage::bindValue(stmt, static_cast<int>(i + 1), params[i]);
    return stmt;
}

void NativeDatabase::finish(sqlite3_stmt* stmt, int rc, const std::string& sql) {
    // The message is copied before the reset, since a later SQLite call may overwrite it. The
    // reset happens on failure too, because a statement must be reset before it can be bound
    // again.
    const std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    if (!error.empty()) throw std::runtime_error(error + "\n  in: " + sql);
}

}  // namespace zarnic::bench
