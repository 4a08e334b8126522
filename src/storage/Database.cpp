#include "Database.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <unordered_map>
#include <utility>

#include <sqlite3.h>

#include "CachedTable.h"
#include "DbfFileScan.h"
#include "DbfModule.h"
#include "FileIo.h"
#include "FolderFiles.h"
#include "FolderLock.h"
#include "Journal.h"
#include "OperationCommit.h"
#include "RomanianCollation.h"
#include "SqlStatements.h"
#include "SqliteGlue.h"
#include "TableHost.h"
#include "TablePack.h"

namespace zarnic::storage {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) { return lowerAscii(std::move(s)); }

bool hasDbfExtension(const fs::path& p) { return lower(utf8Path(p.extension())) == ".dbf"; }

// The folder's exclusive lock, with the tables held exclusively under it; all given back
// (the tables to shared use, then the lock) when it goes.
class FolderTakenAlone {
public:
    // If the lock cannot be had, the constructor throws and the destructor does not run, so
    // nothing is given back that was not taken.
    explicit FolderTakenAlone(FolderLock& lock) : lock_(lock) { lock_.lock(FolderLock::Mode::Exclusive); }
    ~FolderTakenAlone() {
        for (const std::string& key : held_) lock_.useTableShared(key);
        lock_.unlock();
    }
    FolderTakenAlone(const FolderTakenAlone&) = delete;
    FolderTakenAlone& operator=(const FolderTakenAlone&) = delete;

    // Whether no other connection has the table open; it is then held until this goes.
    bool hold(const std::string& stampKey) {
        // A refused table is not recorded, so the destructor returns only the tables really held.
        if (!lock_.tryUseTableExclusively(stampKey)) return false;
        held_.push_back(stampKey);
        return true;
    }

private:
    FolderLock& lock_;
    std::vector<std::string> held_;
};

}  // namespace

struct Database::Impl final : TableHost {
    std::string folder;
    Options options;
    IndexStore keptIndexes;
    FolderLock lock;
    Journal journal;
    sqlite3* db = nullptr;
    std::vector<std::unique_ptr<CachedTable>> tables;  // index = registration argument
    std::map<std::string, std::size_t> byName;         // lower-case name -> index
    std::map<std::string, StorageError> damaged;       // lower-case name -> why it is not registered
    // What the table module met in the SQLite call running now: SQLite passes on only its text.
    std::optional<StorageError> moduleFailure;
    // Owns the cached statements by their exact SQL text; they are finalized in the destructor.
    std::unordered_map<std::string, sqlite3_stmt*> statements;
    // Empty when the stamps could not be read; currentStamp() then makes cached images fail the
    // comparison.
    std::optional<StampMap> stamps;
    // Starts at 1 while a table's validatedEpoch starts at 0, so no table counts as checked before
    // its first read.
    std::uint64_t epoch = 1;
    // Above zero while rows are being stepped: inner queries then use the lock already held, and a
    // new operation is refused.
    int readDepth = 0;
    bool inOperation = false;
    // What abandon() must take back: tables to unregister here, tables to declare again with their
    // old columns in the next list.
    std::vector<std::size_t> createdInOperation;
    std::vector<std::size_t> alteredInOperation;
    std::vector<std::pair<std::string, std::function<void()>>> commitActions;
    std::mt19937_64 random{std::random_device{}()};
    // Gives back the disk space of the files a pack replaced (see PackFileJob::original).
    std::thread closingReplaced;
    // A pack copies tables side by side, mostly waiting for the disk to take what it wrote: a
    // few threads keep it busy even on one core, more only wait on the same disk.
    static constexpr unsigned kPackThreads = 4;

    Impl(const std::string& dataFolder, Options opts)
        : folder(utf8Path(fs::absolute(fsPath(dataFolder)).lexically_normal())),
          options(std::move(opts)),
          keptIndexes(options.indexFolder),
          lock(folder),
          journal(folder) {
        if (!folder.empty() && folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
        lock.setTimeout(options.lockTimeout);
        constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(":memory:", &db, kOpenFlags, nullptr) != SQLITE_OK || !installRomanianCollation(db))
            throw StorageError("Motorul bazei de date nu poate porni, probabil din lipsa de memorie. Inchideti alte "
                               "programe, apoi porniti din nou programul.",
                               "cannot open the SQL engine");
        installDbfModule(db, this);
        if (journal.exists()) rollBackCrashedOperation();
        removeLeftOverPackScratch();
        for (const TableFile& file : tableFilesOf(folder)) {
            if (file.problem.empty()) registerFile(file.path);
            else damaged.insert_or_assign(lower(file.name), file.error());
        }
    }

    ~Impl() override {
        if (closingReplaced.joinable()) closingReplaced.join();
        // Each image's mark is the file's as this connection last read or wrote it: an index
        // kept under it is never read for a file another program changed since.
        for (const auto& table : tables) {
            if (!table) continue;  // no longer registered
            try {
                table->keepIndexes();
            } catch (const std::exception&) {  // a cache left unwritten, as a failed write leaves it
            }
        }
        for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
        sqlite3_close(db);
    }

    // --- registry -------------------------------------------------------------------

    // Tables of the folder by file name, so that a moved or copied folder keeps its stamps.
    std::string stampKeyOf(const std::string& path) const {
        const fs::path p = fsPath(path);
        return lower(p.parent_path() == fsPath(folder) ? utf8Path(p.filename()) : path);
    }

    CachedTable* find(const std::string& name) const {
        const auto it = byName.find(lower(name));
        return it == byName.end() ? nullptr : tables[it->second].get();
    }

    CachedTable& require(const std::string& name) const {
        if (CachedTable* t = find(name)) return *t;
        if (const auto it = damaged.find(lower(name)); it != damaged.end()) throw it->second;
        throw noSuchTable(name, "no such table: " + name);
    }

    StorageError noSuchTable(const std::string& name, const std::string& detail) const {
        return StorageError("Tabela " + name + " nu exista in dosarul de date " + folder +
                                ". Verificati ca ati ales dosarul de date corect sau restaurati o salvare a bazei de date "
                                "(Salvare / Incarcare baza de date).",
                            detail);
    }

    void moduleFailed(const StorageError& error) override { moduleFailure = error; }

    // A failed SQLite call as the clerk reads it: the module's own error when it met one (a
    // damaged table), else SQLite's words under a sentence that names the table they concern.
    StorageError sqliteFailure(const std::string& message, const std::string& sql) {
        if (moduleFailure) return std::exchange(moduleFailure, std::nullopt)->withDetail("  in: " + sql);
        const std::string detail = message + "\n  in: " + sql;
        const std::string missing = "no such table: ";
        if (message.rfind(missing, 0) == 0) {
            std::string name = message.substr(missing.size());
            if (const auto dot = name.find('.'); dot != std::string::npos) name = name.substr(dot + 1);
            if (const auto it = damaged.find(lower(name)); it != damaged.end()) return it->second.withDetail(detail);
            return noSuchTable(name, detail);
        }
        if (const CachedTable* table = tableNamedIn(message))
            return StorageError("Operatia cu tabela " + fileInFolder(table->path()) +
                                    " nu a reusit, iar datele nu au fost schimbate. Incercati din nou; daca se repeta, "
                                    "anuntati furnizorul programului si transmiteti-i detaliile de mai jos.",
                                detail);
        return programFault(detail);
    }

    // The registered table an engine message names as a word of its own ("... failed: Cereri.NRC").
    const CachedTable* tableNamedIn(const std::string& message) const {
        const std::string text = lower(message);
        const auto isNamePart = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        for (const auto& t : tables) {
            if (!t) continue;
            const std::string name = lower(t->name());
            for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
                const std::size_t end = at + name.size();
                if ((at == 0 || !isNamePart(text[at - 1])) && (end == text.size() || !isNamePart(text[end]))) return t.get();
            }
        }
        return nullptr;
    }

    void exec(const std::string& sql) {
        char* error = nullptr;
        moduleFailure.reset();
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            // A declaration the module refused (a damaged table) says all in its own error.
            if (moduleFailure) throw *std::exchange(moduleFailure, std::nullopt);
            throw sqliteFailure(message, sql);
        }
    }

    // The module gets only the number: the third table registered is declared with the argument 2,
    // and tableAt(2) leads back to it.
    void declare(std::size_t index) {
        exec("CREATE VIRTUAL TABLE temp." + quoteIdentifier(tables[index]->name()) + " USING " + kDbfModuleName + "(" +
             std::to_string(index) + ")");
    }

    void undeclare(std::size_t index) { exec("DROP TABLE temp." + quoteIdentifier(tables[index]->name())); }

    std::size_t registerTable(std::unique_ptr<CachedTable> table) {
        const std::size_t index = tables.size();
        const std::string key = lower(table->name());
        lock.useTable(table->stampKey());
        // The table goes into its slot before declare(), because the module may ask for it by
        // number while SQLite creates the virtual table.
        tables.push_back(std::move(table));
        try {
            declare(index);
        } catch (const StorageError& e) {
            lock.releaseTable(tables[index]->stampKey());
            // The empty slot stays, so the numbers of the other tables still hold. The name is
            // entered only after success, so a failed table cannot be found.
            tables[index].reset();
            throw;
        }
        byName[key] = index;
        damaged.erase(key);
        return index;
    }

    // SQLite drops its virtual table while the CachedTable still exists, and the name is read for
    // the last time before the slot is emptied.
    void unregister(std::size_t index) {
        undeclare(index);
        lock.releaseTable(tables[index]->stampKey());
        byName.erase(lower(tables[index]->name()));
        tables[index].reset();
    }

    void registerFile(const std::string& path) {
        const std::string name = utf8Path(fsPath(path).stem());
        try {
            registerTable(std::make_unique<CachedTable>(name, path, stampKeyOf(path), keptIndexes));
        } catch (const StorageError& e) {
            damaged.insert_or_assign(lower(name), e);
        }
    }

    // --- locking and freshness --------------------------------------------------------

    void refreshStamps() {
        // No table's validatedEpoch equals the new number, so each table is compared with the disk
        // again at its next use.
        ++epoch;
        stamps = lock.readStamps();
    }

    // A journal seen from outside an operation was left by a program that died while it
    // committed: put its files back before anyone reads them.
    void rollBackCrashedOperation() {
        lock.lock(FolderLock::Mode::Exclusive);
        try {
            // Another program may have rolled the journal back while this one waited for the lock,
            // hence the call that acts only if one is present.
            journal.rollbackIfPresent();
        } catch (...) {
            lock.unlock();
            throw;
        }
        lock.unlock();
    }

    // A pack that failed or was killed leaves its scratch copy; under the exclusive lock no
    // pack is running, so every one found is left over. A folder that cannot be locked for
    // writing (read-only) keeps them: nothing could be removed there anyway.
    void removeLeftOverPackScratch() {
        std::vector<fs::path> scratch;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(fsPath(folder), ec))
            if (isPackScratchName(utf8Path(entry.path().filename()))) scratch.push_back(entry.path());
        if (scratch.empty()) return;
        try {
            lock.lock(FolderLock::Mode::Exclusive);
        } catch (const StorageError&) {
            return;
        }
        for (const fs::path& file : scratch) fs::remove(file, ec);
        lock.unlock();
    }

    void beginRead() {
        lock.lock(FolderLock::Mode::Shared);
        // The shared lock keeps committing programs out, so a journal seen here is a leftover. The
        // lock is given up to take the exclusive one, then taken again, and the stamps are read
        // last because files may have changed in between.
        if (journal.exists()) {
            lock.unlock();
            rollBackCrashedOperation();
            lock.lock(FolderLock::Mode::Shared);
        }
        refreshStamps();
    }

    std::uint64_t currentStamp(const CachedTable& t) {
        if (!stamps) return random();  // unreadable stamps: trust no cache
        const auto it = stamps->find(t.stampKey());
        // A table without an entry has stamp 0, the value a new CachedTable starts with, so size
        // and time alone then decide.
        return it == stamps->end() ? 0 : it->second;
    }

    CachedTable* tableAt(std::size_t index) override { return index < tables.size() ? tables[index].get() : nullptr; }

    std::vector<DbfField> fieldsOf(CachedTable& t) override {
        // An unloaded table gets its fields read from the file, so declaring the tables of a
        // folder does not load their records.
        return t.loaded() ? t.image().fields() : DbfTable::readFields(t.path());
    }

    void prepareRead(CachedTable& t) override {
        if (t.loaded() && t.validatedEpoch == epoch) return;
        if (lock.mode() == FolderLock::Mode::None) throw programFault("internal error: table read without the folder lock");
        t.refresh(currentStamp(t));
        t.validatedEpoch = epoch;
    }

    void prepareWrite(CachedTable& t) override {
        if (!inOperation) throw programFault("internal error: table changed outside an operation");
        prepareRead(t);
    }

    // Answers false where prepareRead() would throw, so that planning does not fail over a table
    // that cannot be read now; running the statement still reports the error.
    bool prepareForPlanning(CachedTable& t) override {
        if (lock.mode() == FolderLock::Mode::None) return false;
        try {
            prepareRead(t);
            return true;
        } catch (const StorageError&) {
            return false;
        }
    }

    // --- operations ---------------------------------------------------------------------

    void operation(const std::function<void()>& body) {
        if (inOperation) {
            body();
            return;
        }
        if (readDepth > 0) throw programFault("cannot change tables while the rows of a query are being read");
        lock.lock(FolderLock::Mode::Exclusive);
        try {
            journal.rollbackIfPresent();
            refreshStamps();
            inOperation = true;
            body();
            commit();
        } catch (...) {
            abandon();
            throw;
        }
        inOperation = false;
        createdInOperation.clear();
        alteredInOperation.clear();
        lock.unlock();
    }

    void step(const std::string& name) {
        if (options.commitStep) options.commitStep(name);
    }

    void commit() {
        // The list is moved out before anything runs, so an action that calls atCommit() cannot
        // alter the list being walked.
        const auto actions = std::move(commitActions);
        commitActions.clear();
        const auto runActions = [&actions] {
            for (const auto& [key, action] : actions) action();
        };
        std::vector<CachedTable*> dirty;
        for (auto& t : tables)
            if (t && t->dirty()) dirty.push_back(t.get());
        // Without changed tables there is nothing to journal or stamp, but the registered actions
        // still run.
        if (dirty.empty()) {
            runActions();
            return;
        }
        // commitTables() is handed runActions to call in its own sequence. Stamps that could not
        // be read start as an empty map.
        StampMap next = commitTables(dirty, stamps.value_or(StampMap{}), journal, lock, random, runActions,
                                     [this](const std::string& name) { step(name); });
        // Each table takes over its new stamp, so the images stay usable here while other
        // connections see a different stamp and read again.
        for (CachedTable* t : dirty) t->committed(next[t->stampKey()]);
        stamps = std::move(next);
    }

    void abandon() {
        commitActions.clear();
        // Images go before the registrations are touched, so the changes are gone even if
        // something below fails.
        for (auto& t : tables)
            if (t && t->dirty()) t->discard();
        // The newest is removed first. Each becomes an empty slot, which the next loop skips if a
        // table was both created and altered here.
        for (auto it = createdInOperation.rbegin(); it != createdInOperation.rend(); ++it)
            if (tables[*it]) unregister(*it);
        for (const std::size_t index : alteredInOperation) {
            if (!tables[index]) continue;
            tables[index]->discard();
            try {
                // SQLite still knows the altered columns; declaring the table again, with its
                // image dropped, takes the fields from the unchanged file.
                undeclare(index);
                declare(index);
            } catch (const StorageError&) {
            }
        }
        createdInOperation.clear();
        alteredInOperation.clear();
        inOperation = false;
        lock.unlock();
    }

    // --- statements ---------------------------------------------------------------------

    // A prepared statement, kept for reuse unless it is one-off: a statement still stepping
    // (issued again from its own row callback) gets a twin, and the cache holds a bounded
    // number of texts. The handle finalizes one-off statements when it goes.
    class Statement {
    public:
        // A statement that is not one-off belongs to the statements map, so the handle merely
        // lends it and must not finalize it.
        Statement(sqlite3_stmt* stmt, bool oneOff) : stmt_(stmt), oneOff_(oneOff) {}
        ~Statement() {
            if (oneOff_) sqlite3_finalize(stmt_);
        }
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        sqlite3_stmt* get() const { return stmt_; }

    private:
        sqlite3_stmt* stmt_;
        bool oneOff_;
    };

    // Once 512 texts are held no more are added and none is dropped: further statements are
    // prepared for each use.
    static constexpr std::size_t kCachedStatements = 512;

    std::unique_ptr<Statement> prepare(const std::string& sql) {
        const auto cached = statements.find(sql);
        if (cached != statements.end() && !sqlite3_stmt_busy(cached->second)) {
            sqlite3_reset(cached->second);
            sqlite3_clear_bindings(cached->second);
            return std::make_unique<Statement>(cached->second, false);
        }
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        moduleFailure.reset();
        if (sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail) !=
            SQLITE_OK)
            throw sqliteFailure(sqlite3_errmsg(db), sql);
        if (!stmt) throw programFault("empty statement");
        if (tail && hasAnotherStatement(tail)) {
            sqlite3_finalize(stmt);
            throw programFault("one statement at a time\n  in: " + sql);
        }
        const bool keep = cached == statements.end() && statements.size() < kCachedStatements;
        if (keep) statements.emplace(sql, stmt);
        return std::make_unique<Statement>(stmt, !keep);
    }

    // Whether the text after a statement holds more than blanks, semicolons and comments.
    bool hasAnotherStatement(const char* tail) {
        // Leaves the reading to SQLite: "; -- end" yields no statement and gives false, while ";
        // DELETE FROM t" yields one and gives true. A rest that does not parse counts as another
        // statement.
        while (*tail) {
            sqlite3_stmt* next = nullptr;
            const char* rest = nullptr;
            if (sqlite3_prepare_v2(db, tail, -1, &next, &rest) != SQLITE_OK) return true;
            if (next) {
                sqlite3_finalize(next);
                return true;
            }
            // Without progress through the text the loop would not end.
            if (rest == tail) return false;
            tail = rest;
        }
        return false;
    }

    static void bind(sqlite3_stmt* stmt, const std::vector<Value>& params, const std::string& sql) {
        const int expected = sqlite3_bind_parameter_count(stmt);
        if (expected != static_cast<int>(params.size()))
            throw programFault("the statement takes " + std::to_string(expected) + " values, " + std::to_string(params.size()) +
                               " given\n  in: " + sql);
        for (int i = 0; i < expected; ++i) bindValue(stmt, i + 1, params[static_cast<std::size_t>(i)]);
    }

    std::int64_t stepAll(sqlite3_stmt* stmt, const std::string& sql,
                         const std::function<void(const std::vector<std::string>&)>& onColumns,
                         const std::function<void(const std::vector<Value>&)>& onRow) {
        const int count = sqlite3_column_count(stmt);
        if (onColumns) {
            std::vector<std::string> names;
            for (int i = 0; i < count; ++i) names.emplace_back(sqlite3_column_name(stmt, i));
            onColumns(names);
        }
        std::vector<Value> row(static_cast<std::size_t>(count));
        moduleFailure.reset();
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                if (!onRow) continue;
                for (int i = 0; i < count; ++i) row[static_cast<std::size_t>(i)] = fromSqlite(sqlite3_column_value(stmt, i));
                onRow(row);
            } else if (rc == SQLITE_DONE) {
                const std::int64_t changed = sqlite3_changes64(db);
                sqlite3_reset(stmt);
                return changed;
            } else {
                StorageError failure = sqliteFailure(sqlite3_errmsg(db), sql);
                sqlite3_reset(stmt);
                throw failure;
            }
        }
    }

    std::int64_t run(const std::string& sql, const std::vector<Value>& params,
                     const std::function<void(const std::vector<std::string>&)>& onColumns,
                     const std::function<void(const std::vector<Value>&)>& onRow) {
        switch (classifyStatement(sql)) {
            case StatementKind::CreateTable: operation([&] { createTable(sql); }); return 0;
            case StatementKind::AlterTable: operation([&] { alterTable(sql); }); return 0;
            case StatementKind::Refused:
                throw programFault("statement not supported here (operations make their own transactions)\n  in: " + sql);
            case StatementKind::Sql: break;
        }
        // The planner counts the keys of the tables it plans for: a statement is prepared
        // under the lock that lets it read them.
        const bool takeLock = !inOperation && readDepth == 0;
        if (takeLock) beginRead();
        std::unique_ptr<Statement> statement;
        try {
            statement = prepare(sql);
            bind(statement->get(), params, sql);
        } catch (...) {
            if (takeLock) lock.unlock();
            throw;
        }
        sqlite3_stmt* stmt = statement->get();
        if (!sqlite3_stmt_readonly(stmt)) {
            if (takeLock) lock.unlock();
            std::int64_t changed = 0;
            operation([&] { changed = stepAll(stmt, sql, onColumns, onRow); });
            return changed;
        }
        ++readDepth;
        try {
            const std::int64_t changed = stepAll(stmt, sql, onColumns, onRow);
            --readDepth;
            if (takeLock) lock.unlock();
            return changed;
        } catch (...) {
            sqlite3_reset(stmt);
            --readDepth;
            if (takeLock) lock.unlock();
            throw;
        }
    }

    // --- CREATE TABLE and ALTER TABLE ---------------------------------------------------

    void createTable(const std::string& sql) {
        const CreateTableStatement statement = readCreateTable(sql);
        // A name or a path; a relative path is relative to the data folder.
        fs::path path = fsPath(folder) / fsPath(statement.target);
        if (!hasDbfExtension(path)) path += ".dbf";
        path = path.lexically_normal();
        const std::string name = utf8Path(path.stem());
        if (const auto it = damaged.find(lower(name)); it != damaged.end())
            throw StorageError(it->second.clerkText(),
                               "table " + name + " already exists (" + it->second.detail() + ")\n  in: " + sql);
        if (find(name) || fileOfTheSameName(path))
            throw StorageError("Tabela " + fileInFolder(utf8Path(path)) + " exista deja, deci nu a fost creata din nou.",
                               "table " + name + " already exists\n  in: " + sql);
        if (path.parent_path() != fsPath(folder)) Journal(utf8Path(path.parent_path())).rollbackIfPresent();
        auto table = std::make_unique<CachedTable>(name, utf8Path(path), stampKeyOf(utf8Path(path)), keptIndexes);
        table->adoptNew(DbfTable::create(statement.fields, utf8Path(path)));
        table->validatedEpoch = epoch;
        createdInOperation.push_back(registerTable(std::move(table)));
    }

    // A file of that name in any letter case: two such files would be one table twice.
    static bool fileOfTheSameName(const fs::path& path) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(path.parent_path(), ec))
            if (lower(utf8Path(entry.path().filename())) == lower(utf8Path(path.filename()))) return true;
        return fs::exists(path, ec);
    }

    void alterTable(const std::string& sql) {
        const AlterTableStatement statement = readAlterTable(sql);
        const std::string& name = statement.table;
        CachedTable& table = require(name);
        prepareWrite(table);
        // Works on a copy: if a field cannot be added, the cached image is as it was before.
        DbfTable image = table.image();
        for (const DbfField& f : statement.addedFields) image = image.withAddedField(f);
        table.replaceImage(std::move(image));
        const std::size_t index = byName.at(lower(name));
        // SQLite learns a table's columns only when it is declared, so it is dropped and declared
        // again over the new image; the number stays the same.
        undeclare(index);
        declare(index);
        alteredInOperation.push_back(index);
    }

    // --- reading without loading --------------------------------------------------------

    // Runs read with the folder locked for reading, unless the running operation or read has it.
    template <typename Read>
    auto whileReading(Read read) {
        const bool takeLock = !inOperation && readDepth == 0;
        if (takeLock) beginRead();
        // The guard releases the lock after the result has been computed, and also when read()
        // throws.
        struct Unlock {
            FolderLock& lock;
            bool held;
            ~Unlock() {
                if (held) lock.unlock();
            }
        } unlockFolder{lock, takeLock};
        return read();
    }

    std::optional<StorageError> damage(const std::string& name) {
        CachedTable* table = nullptr;
        try {
            table = &require(name);
        } catch (const StorageError& e) {
            return e;
        }
        // Inside the read: a lock that cannot be had says nothing of the table, and is thrown.
        return whileReading([&]() -> std::optional<StorageError> {
            try {
                prepareRead(*table);
                table->requireSound();
            } catch (const StorageError& e) {
                return e;
            }
            return std::nullopt;
        });
    }

    std::vector<Value> largestNumbers(const std::string& name, const std::vector<std::string>& columns) {
        CachedTable& table = require(name);
        return whileReading([&] {
            std::vector<Value> largest(columns.size());
            if (table.loaded() && (table.validatedEpoch == epoch || table.current(currentStamp(table)))) {
                const DbfTable& image = table.image();
                const std::vector<DbfField> fields = numberFields(image, columns);
                image.forEachRun([&](std::string_view records, std::size_t) {
                    foldLargestNumbers(records, image.recordLength(), fields, largest);
                });
                return largest;
            }
            const DbfFileScan scan(table.path());
            const std::vector<DbfField> fields = numberFields(scan.header(), columns);
            scan.forEachBlock([&](std::string_view records, std::size_t) {
                foldLargestNumbers(records, scan.header().recordLength(), fields, largest);
                return true;
            });
            return largest;
        });
    }

    // --- pack ---------------------------------------------------------------------------

    // A table file as this pack sees it: its change stamp, size and time.
    std::string contentMark(const CachedTable& table) {
        return storage::tableMark(currentStamp(table), FileSignature::of(table.path()));
    }

    std::string tableMark(const std::string& name) {
        CachedTable& table = require(name);
        if (table.dirty()) return {};  // changes of the running operation, not yet in the file
        return whileReading([&] { return contentMark(table); });
    }

    // A table that cannot be packed says why in its outcome's failure, and as the error itself
    // in errors (one per request).
    std::vector<Database::PackOutcome> pack(const std::vector<Database::PackRequest>& requests,
                                            const std::function<void(double)>& progress,
                                            std::vector<std::optional<StorageError>>& errors) {
        if (inOperation || readDepth > 0) throw programFault("a table cannot be packed inside another operation");
        if (closingReplaced.joinable()) closingReplaced.join();
        FolderTakenAlone taken(lock);
        journal.rollbackIfPresent();
        refreshStamps();
        std::vector<Database::PackOutcome> outcomes(requests.size());
        errors.assign(requests.size(), std::nullopt);
        const auto failed = [&](std::size_t request, const StorageError& e) {
            outcomes[request].failure = e.what();
            errors[request] = e;
        };
        std::vector<PackFileJob> jobs;
        std::vector<std::size_t> requestOf;  // of each job
        std::vector<CachedTable*> tableOf;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            try {
                CachedTable& table = require(requests[i].table);
                if (!taken.hold(table.stampKey()))
                    throw StorageError("Tabela " + fileInFolder(table.path()) +
                                           " este folosita acum de alt program (poate pe alt calculator), deci nu poate "
                                           "fi compactata. Incercati din nou dupa ce inchideti programul Zarnic pe "
                                           "celelalte calculatoare.",
                                       table.path() + ": the table is in use by another program and cannot be packed now");
                outcomes[i].cleanMark = contentMark(table);
                if (!requests[i].cleanMark.empty() && outcomes[i].cleanMark == requests[i].cleanMark) continue;
                PackFileJob& job = jobs.emplace_back();
                job.path = table.path();
                job.scratch = table.path() + kPackScratchSuffix;
                job.name = table.name();
                job.largestOf = requests[i].largestOf;
                requestOf.push_back(i);
                tableOf.push_back(&table);
            } catch (const StorageError& e) {
                failed(i, e);
            }
        }
        runPackFileJobs(jobs, kPackThreads, [this](const std::string& name) { step(name); }, progress);

        // Every copy is on the disk before the stamps tell other connections the tables
        // changed, and the stamps before any copy replaces its table.
        std::vector<std::size_t> written;
        StampMap next = stamps.value_or(StampMap{});
        try {
            for (std::size_t j = 0; j < jobs.size(); ++j) {
                if (jobs[j].failure) {
                    try {
                        std::rethrow_exception(jobs[j].failure);
                    } catch (const StorageError& e) {
                        failed(requestOf[j], e);
                    }
                    continue;
                }
                outcomes[requestOf[j]].largest = std::move(jobs[j].largest);
                if (jobs[j].written) {
                    written.push_back(j);
                    step("pack written " + jobs[j].name);
                    next[tableOf[j]->stampKey()] = random() | 1;
                }
            }
            if (!written.empty()) lock.writeStamps(next);
        } catch (...) {
            for (const PackFileJob& job : jobs) {
                std::error_code ignored;
                fs::remove(fsPath(job.scratch), ignored);
            }
            throw;
        }
        if (!written.empty()) stamps = std::move(next);
        for (const std::size_t j : written) {
            try {
                fileio::renameFile(jobs[j].scratch, jobs[j].path);
            } catch (const StorageError& e) {
                failed(requestOf[j], e);
                std::error_code ignored;
                fs::remove(fsPath(jobs[j].scratch), ignored);
                continue;
            }
            tableOf[j]->discard();
            step("pack replaced " + jobs[j].name);
            outcomes[requestOf[j]].packed = true;
        }
        if (!written.empty()) fileio::syncFolder(folder);
        for (const std::size_t j : written)
            if (outcomes[requestOf[j]].packed) outcomes[requestOf[j]].cleanMark = contentMark(*tableOf[j]);
        std::vector<std::unique_ptr<fileio::SequentialReader>> replaced;
        for (PackFileJob& job : jobs)
            if (job.original) replaced.push_back(std::move(job.original));
        if (!replaced.empty()) closingReplaced = std::thread([files = std::move(replaced)]() mutable { files.clear(); });
        return outcomes;
    }

    void alone(const std::function<void()>& work) {
        if (inOperation || readDepth > 0) throw programFault("the folder cannot be taken alone inside another operation");
        FolderTakenAlone taken(lock);
        journal.rollbackIfPresent();
        for (const auto& t : tables) {
            if (!t) continue;
            if (!taken.hold(t->stampKey()))
                throw StorageError("Tabela " + fileInFolder(t->path()) +
                                       " este folosita acum de alt program (poate pe alt calculator). Inchideti programul "
                                       "Zarnic pe celelalte calculatoare, apoi incercati din nou.",
                                   folder + ": another program is working with the table " + t->name());
        }
        work();
    }
};

Database::Database(const std::string& folder) : Database(folder, Options{}) {}

Database::Database(const std::string& folder, Options options) {
    std::error_code ec;
    if (!fs::is_directory(fsPath(folder), ec))
        throw StorageError("Dosarul de date " + folder +
                               " nu exista sau nu poate fi deschis. Verificati calea dosarului de date (pentru un dosar de "
                               "pe server: si ca reteaua functioneaza).",
                           folder + ": the data folder does not exist");
    d_ = std::make_unique<Impl>(folder, std::move(options));
}

// Defined here, where Impl is a complete type, as the owning pointer needs in order to delete it.
Database::~Database() = default;

const std::string& Database::folder() const { return d_->folder; }

bool Database::hasTable(const std::string& name) const { return d_->find(name) != nullptr; }

std::map<std::string, std::string> Database::unusableTables() const {
    std::map<std::string, std::string> why;
    for (const auto& [name, error] : d_->damaged) why.emplace(name, error.what());
    return why;
}

std::optional<StorageError> Database::damage(const std::string& name) { return d_->damage(name); }

std::vector<std::string> Database::tableNames() const {
    std::vector<std::string> names;
    // Names come in order of registration; slots emptied by unregister() or a failed registration
    // are passed over.
    for (const auto& t : d_->tables)
        if (t) names.push_back(t->name());
    return names;
}

std::string Database::tablePath(const std::string& name) const { return d_->require(name).path(); }

std::vector<std::pair<std::string, std::string>> Database::columnsOf(const std::string& name) {
    std::vector<std::pair<std::string, std::string>> columns;
    for (const DbfField& f : d_->fieldsOf(d_->require(name))) columns.emplace_back(f.name, f.sqlType());
    return columns;
}

void Database::attachTable(const std::string& path) {
    const fs::path p = fs::absolute(fsPath(path)).lexically_normal();
    if (!fs::is_regular_file(p)) throw missingTableError(utf8Path(p), utf8Path(p) + ": the table file does not exist");
    const std::string name = utf8Path(p.stem());
    if (d_->find(name)) throw programFault("a table named " + name + " is already open");
    if (p.parent_path() != fsPath(d_->folder)) Journal(utf8Path(p.parent_path())).rollbackIfPresent();
    d_->registerTable(std::make_unique<CachedTable>(name, utf8Path(p), d_->stampKeyOf(utf8Path(p)), d_->keptIndexes));
}

std::int64_t Database::execute(const std::string& sql, const std::vector<Value>& params) {
    // Without callbacks the rows of a query are stepped over and dropped.
    return d_->run(sql, params, nullptr, nullptr);
}

// Collects the whole result in memory; forEachRow() hands over one row at a time instead.
QueryResult Database::query(const std::string& sql, const std::vector<Value>& params) {
    QueryResult result;
    d_->run(
        sql, params, [&](const std::vector<std::string>& columns) { result.columns = columns; },
        [&](const std::vector<Value>& row) { result.rows.push_back(row); });
    return result;
}

void Database::forEachRow(const std::string& sql, const std::vector<Value>& params,
                          const std::function<void(const std::vector<std::string>&)>& onColumns,
                          const std::function<void(const std::vector<Value>&)>& onRow) {
    d_->run(sql, params, onColumns, onRow);
}

// Statements run inside the body share one commit. If the body catches an error itself and returns
// normally, whatever was changed before it is committed.
void Database::atomically(const std::function<void()>& operation) { d_->operation(operation); }

void Database::alone(const std::function<void()>& work) { d_->alone(work); }

// Outside an operation the action runs at once. Inside one, the first action registered under a
// key is kept and later ones with that key are ignored; a failed operation drops them all.
void Database::atCommit(const std::string& key, std::function<void()> action) {
    if (!d_->inOperation) {
        action();
        return;
    }
    for (const auto& registered : d_->commitActions)
        if (registered.first == key) return;
    d_->commitActions.emplace_back(key, std::move(action));
}

std::vector<Value> Database::largestNumbers(const std::string& table, const std::vector<std::string>& columns) {
    return d_->largestNumbers(table, columns);
}

bool Database::packTable(const std::string& name, const std::function<void(double)>& progress) {
    // Passes no mark, so the table is packed without the comparison that could skip it.
    return packTable(name, {}, progress).packed;
}

Database::PackOutcome Database::packTable(const std::string& name, const std::string& cleanMark,
                                          const std::function<void(double)>& progress) {
    std::vector<std::optional<StorageError>> errors;
    PackOutcome outcome = std::move(d_->pack({{name, cleanMark}}, progress, errors).front());
    if (errors.front()) throw *errors.front();
    return outcome;
}

std::string Database::tableMark(const std::string& table) { return d_->tableMark(table); }

std::vector<Database::PackOutcome> Database::packTables(const std::vector<PackRequest>& requests,
                                                        const std::function<void(double)>& progress) {
    std::vector<std::optional<StorageError>> errors;  // the outcomes say why
    return d_->pack(requests, progress, errors);
}

}  // namespace zarnic::storage
