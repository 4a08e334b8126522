// Database: one SQL connection over the dBASE tables of one data folder.
//
// Every ".dbf" file of the folder is a table under its base name (any letter case);
// statements name tables, never paths, and take every outside value as a bound "?".
// A work table of another folder joins the connection with attachTable() or a CREATE
// TABLE naming its path.
//
// Consistency, across processes and crashes:
//  - Every statement is prepared under the folder's shared lock (the planner reads the
//    tables to count their keys); one that only reads keeps that lock while it runs.
//  - Everything that writes runs as one operation: atomically() (or a single writing
//    statement, which is an operation by itself) takes the folder's exclusive lock, lets
//    its statements change the cached table images, then commits through the journal
//    (see Journal.h): all of its changes reach the files, or none do. A failure anywhere
//    in the operation leaves every file as it was.
//  - Opening the connection, and every statement that finds a journal left by a crashed
//    program, rolls that journal back first, under the exclusive lock; opening also
//    removes the scratch copies a failed or killed pack left. A journal that cannot be
//    rolled back keeps the folder closed: every statement fails, saying why and what to do.
//  - A table file that cannot be used (damaged, unreadable, its name taken twice in other
//    letter case) fails only the statements that name it.
//  - Pack replaces a table file whole: under the exclusive lock, with no other program
//    using the table, it writes the live records to a scratch copy beside it, flushes it,
//    changes the table's stamp, then renames the copy over the table. Killed before the
//    rename, it leaves the table as it was and a scratch copy the next program removes;
//    after it, the packed table. A table whose records cannot be told apart (a header that
//    disagrees with the file, a record that is neither live nor deleted) is not packed.
//    Live records are copied byte for byte, never decoded and encoded again, so a cell that
//    cannot be read is kept exactly as it was.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Value.h"

namespace zarnic::storage {

struct QueryResult {
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows;
};

class Database {
public:
    struct Options {
        std::chrono::milliseconds lockTimeout{30000};
        // Called at each step of a commit ("journal", "table <name>", "commit") and of a
        // pack ("pack writing <name>", "pack written <name>", "pack replaced <name>"): a
        // seam for tests that stop a writer between two steps.
        std::function<void(const std::string& step)> commitStep;
        // Where the hash indexes of large tables are kept between sessions (IndexStore.h):
        // keptIndexesFolder() of the per-machine folder; empty, none are kept.
        std::string indexFolder;
    };

    explicit Database(const std::string& folder);
    Database(const std::string& folder, Options options);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& folder() const;
    bool hasTable(const std::string& name) const;
    // Table files of the folder that could not be opened as tables (lower-case name -> why).
    std::map<std::string, std::string> unusableTables() const;
    // Why a change of the table would be refused: its file could not be opened as a table, or
    // it is damaged (a header that disagrees with the file, unreadable cells); nullopt while it
    // is sound. Reads the table as a query would.
    std::optional<StorageError> damage(const std::string& name);
    std::vector<std::string> tableNames() const;  // in registration order
    std::string tablePath(const std::string& name) const;
    // Columns of a table as SQL declares them ("IDCERERE", "DECIMAL(10,0)").
    std::vector<std::pair<std::string, std::string>> columnsOf(const std::string& name);
    // Registers an existing table file of any folder under its base name.
    void attachTable(const std::string& path);

    // Runs one statement; returns the number of rows it changed.
    std::int64_t execute(const std::string& sql, const std::vector<Value>& params = {});
    QueryResult query(const std::string& sql, const std::vector<Value>& params = {});
    // Streams the rows of a query; columns are given before the first row.
    void forEachRow(const std::string& sql, const std::vector<Value>& params,
                    const std::function<void(const std::vector<std::string>& columns)>& onColumns,
                    const std::function<void(const std::vector<Value>& row)>& onRow);
    // Runs the statements that operation issues as one atomic operation. Nested calls
    // join the outer operation.
    void atomically(const std::function<void()>& operation);
    // Inside an operation: runs action once the operation's statements are done, on a thread of
    // its own while the journal is written, and before any table file is touched, still under
    // the exclusive lock (so the action must not use this connection); registered once per key,
    // dropped (and destroyed) when the operation fails. A failing action fails the operation
    // with every table as it was. Lets several changes of a file outside the tables, made by one
    // operation, be written together, their flush overlapping the journal's. Outside an
    // operation: runs it now.
    void atCommit(const std::string& key, std::function<void()> action);

    // The largest number of each given column (N or F) over the table's live rows, Null
    // where no row holds one: what MAX() answers, without loading a table this connection
    // has not loaded already - one pass over the records of its file, keeping none.
    std::vector<Value> largestNumbers(const std::string& table, const std::vector<std::string>& columns);

    // The table as a file: its change stamp, size and time, as text. While the mark stays the
    // same the table's rows are the same (no commit of ours and no other writer since), so a
    // caller may keep what it read of a table with its mark and read it again only when the
    // mark moves. Empty while the running operation has changed the table.
    std::string tableMark(const std::string& table);

    // Rewrites a table without its deleted rows through a scratch copy that replaces it.
    // Finds them by the records' deletion flags alone; a table without any costs one read
    // of its file and is left as it is (returns false). Throws when another connection
    // uses the table or its records cannot be told apart; a failure removes the copy.
    // progress, when given, hears the share of the work done (0 to 1) as it goes.
    bool packTable(const std::string& name, const std::function<void(double share)>& progress = {});

    // The same for a caller that keeps, from one pack to the next, the mark of the table as it
    // was left without deleted rows: while the table is still that file (the same change stamp,
    // size and time: no commit of ours and no other writer since), it is not read at all.
    struct PackOutcome {
        bool packed = false;
        std::string cleanMark;  // the table's mark now that it holds no deleted row
        std::string failure;    // why the table was left as it was (packTables only; packTable throws)
        std::vector<Value> largest;  // packTables: of each of the request's largestOf, when the table was read
    };
    PackOutcome packTable(const std::string& name, const std::string& cleanMark,
                          const std::function<void(double share)>& progress = {});

    // Packs several tables at once, each as packTable does, with one outcome per request in
    // their order: their files are read and copied side by side on threads of their own,
    // then the copies replace the tables together. A table that cannot be packed (in use by
    // another connection, damaged, missing) is left as it is and says why; the others are
    // packed all the same.
    struct PackRequest {
        std::string table;
        std::string cleanMark;  // as packTable's; empty: read the table
        // Number columns whose largest value over the live rows (as largestNumbers gives it)
        // the pack finds on its way through the table, if it reads it (none when the table
        // lacks one of them: that stops no pack).
        std::vector<std::string> largestOf = {};
    };
    std::vector<PackOutcome> packTables(const std::vector<PackRequest>& requests,
                                        const std::function<void(double share)>& progress = {});

    // Runs work while this connection has the folder to itself: the exclusive folder lock
    // held, a journal left by a crash rolled back, and every table of the folder held
    // exclusively, so that no other connection - of this process or another, on this
    // computer or another - has a table open. Throws StorageError without running work when
    // one has. work may move or replace the folder's files (a restore); this connection
    // keeps the lock file it opened and must not be used on the folder afterwards then.
    void alone(const std::function<void()>& work);

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

}  // namespace zarnic::storage
