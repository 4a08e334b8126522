// The native side the benchmarks compare the storage engine with: an in-memory SQLite
// database holding the engine's rows, run with the same statement text and Values.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/Database.h"
#include "storage/Value.h"

namespace zarnic::bench {

class NativeDatabase {
public:
    using Row = std::vector<storage::Value>;
    using RowSink = std::function<void(const Row&)>;

    // Opens an empty `:memory:` database. Every failure below throws std::runtime_error with
    // SQLite's message and the statement.
    NativeDatabase();
    // Opens (creates) a database file that commits as durably as the engine does: a rollback
    // journal deleted at commit (journal_mode=DELETE) and every commit flushed to the disk
    // (synchronous=FULL).
    static std::unique_ptr<NativeDatabase> durableFile(const std::string& path);
    ~NativeDatabase();
    NativeDatabase(const NativeDatabase&) = delete;
    NativeDatabase& operator=(const NativeDatabase&) = delete;

    // For readers that walk SQLite's own rows rather than Values.
    sqlite3* handle() const { return db_; }

    // Copies each table of the list out of the engine under the same column names: DECIMAL
    // columns as NUMERIC, the others (CHAR, DATE) as TEXT, every row of a table in one
    // transaction. Each column named in indexedColumns then gets an index, TABLE_COLUMN, in
    // every table that has it.
    void copyTables(storage::Database& engine, const std::vector<std::string>& tables,
                    const std::vector<std::string>& indexedColumns = {});

    // Statements are prepared once and kept, as a program running the same ones again would.
    // forEachRow hands every row over in the same Row, overwritten for the next one.
    void forEachRow(const std::string& sql, const Row& params, const RowSink& onRow);
    std::vector<Row> query(const std::string& sql, const Row& params = {});
    void execute(const std::string& sql, const Row& params = {});
    void atomically(const std::function<void()>& operation);

private:
    explicit NativeDatabase(const std::string& location);
    sqlite3_stmt* bound(const std::string& sql, const Row& params);
    void finish(sqlite3_stmt* stmt, int rc, const std::string& sql);

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace zarnic::bench
