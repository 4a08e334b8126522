#include "DbfModule.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "SqliteGlue.h"

namespace zarnic::storage {

namespace {

struct DbfVtab {
    sqlite3_vtab base;
    TableHost* host;
    CachedTable* table;
    std::vector<DbfField> fields;  // as declared at connect
};

struct DbfCursor {
    sqlite3_vtab_cursor base;
    std::vector<std::uint32_t> candidates;
    bool indexed = false;
    std::size_t position = 0;  // into candidates, or the row itself in a full scan
    std::size_t end = 0;
    std::size_t row = 0;
    bool eof = true;
    std::string scratch;
};

DbfVtab* vtabOf(sqlite3_vtab_cursor* c) { return reinterpret_cast<DbfVtab*>(c->pVtab); }

int fail(sqlite3_vtab* vtab, const char* message) {
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message);
    return SQLITE_ERROR;
}

// SQLite passes on only the text of what a callback met: the host keeps the error itself.
void keepFailure(TableHost* host, const std::exception& e) {
    if (const auto* storage = dynamic_cast<const StorageError*>(&e)) host->moduleFailed(*storage);
}

// The column's type as SQLite is told it. Dates are ISO text and must compare as text, as
// on a plain copy of the rows: "DATE" alone would give them NUMERIC affinity, turning a
// literal such as '2024' into a number that every text is greater than. "DATE TEXT" keeps
// saying it is a date and has TEXT affinity.
std::string declaredType(const DbfField& field) { return field.type == 'D' ? "DATE TEXT" : field.sqlType(); }

int connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
    auto* host = static_cast<TableHost*>(aux);
    CachedTable* table = argc >= 4 ? host->tableAt(std::strtoull(argv[3], nullptr, 10)) : nullptr;
    if (!table) {
        *error = sqlite3_mprintf("unknown table registration");
        return SQLITE_ERROR;
    }
    std::string schema = "CREATE TABLE x(";
    std::vector<DbfField> fields;
    try {
        fields = host->fieldsOf(*table);
        for (std::size_t i = 0; i < fields.size(); ++i)
            schema += (i ? ", " : "") + quoteIdentifier(fields[i].name) + " " + declaredType(fields[i]);
    } catch (const std::exception& e) {
        keepFailure(host, e);
        *error = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    schema += ")";
    if (const int rc = sqlite3_declare_vtab(db, schema.c_str()); rc != SQLITE_OK) return rc;
    auto* vtab = new DbfVtab{};
    vtab->host = host;
    vtab->table = table;
    vtab->fields = std::move(fields);
    *out = &vtab->base;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* vtab) {
    delete reinterpret_cast<DbfVtab*>(vtab);
    return SQLITE_OK;
}

// Whether the module answers this constraint from a hash index: an equality on a column it
// decodes, compared as SQLite compares by default.
bool answeredByIndex(const DbfVtab& vtab, sqlite3_index_info* info, int i) {
    const auto& c = info->aConstraint[i];
    if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ || c.iColumn < 0) return false;
    if (std::string_view("CNFDL").find(vtab.fields[static_cast<std::size_t>(c.iColumn)].type) == std::string_view::npos)
        return false;
    const char* collation = sqlite3_vtab_collation(info, i);
    return !collation || sqlite3_stricmp(collation, "BINARY") == 0;
}

// The share of rows a usable constraint the module leaves to SQLite lets through: an equality
// as its index counts, a range a quarter (SQLite's own guess without statistics), anything
// else all of them.
double passingShare(DbfVtab& vtab, sqlite3_index_info* info, int i, double rows, bool indexed) {
    const auto& c = info->aConstraint[i];
    if (!c.usable) return 1.0;
    if (indexed && answeredByIndex(vtab, info, i)) return vtab.table->expectedMatches(c.iColumn) / rows;
    switch (c.op) {
        case SQLITE_INDEX_CONSTRAINT_EQ:
        case SQLITE_INDEX_CONSTRAINT_IS: return 0.1;
        case SQLITE_INDEX_CONSTRAINT_LT:
        case SQLITE_INDEX_CONSTRAINT_LE:
        case SQLITE_INDEX_CONSTRAINT_GT:
        case SQLITE_INDEX_CONSTRAINT_GE: return 0.25;
        default: return 1.0;
    }
}

int planLookup(DbfVtab* vtab, sqlite3_index_info* info) {
    CachedTable& table = *vtab->table;
    // Without a current image (a damaged file, whose scan will say so) the guesses are those
    // of a table of a thousand rows whose equalities match ten.
    const bool counted = vtab->host->prepareForPlanning(table);
    const double rows = counted ? std::max<double>(1.0, static_cast<double>(table.image().rowCount())) : 1000.0;
    int chosen = -1;
    double chosenRows = rows;
    for (int i = 0; i < info->nConstraint; ++i) {
        if (!answeredByIndex(*vtab, info, i)) continue;
        const double expected = counted ? table.expectedMatches(info->aConstraint[i].iColumn) : 10.0;
        if (chosen < 0 || expected < chosenRows) {
            chosen = i;
            chosenRows = expected;
        }
    }
    double delivered = chosenRows;
    for (int i = 0; i < info->nConstraint; ++i)
        if (i != chosen) delivered *= passingShare(*vtab, info, i, rows, counted);
    info->estimatedRows = static_cast<sqlite3_int64>(std::ceil(std::max(1.0, delivered)));
    if (chosen >= 0) {
        const int column = info->aConstraint[chosen].iColumn;
        info->aConstraintUsage[chosen].argvIndex = 1;
        info->aConstraintUsage[chosen].omit = 1;  // every candidate is compared exactly in filter()
        info->idxNum = column + 1;
        // The column's name shows in EXPLAIN QUERY PLAN: "SCAN B VIRTUAL TABLE INDEX 1:IDCERERE".
        info->idxStr = sqlite3_mprintf("%s", vtab->fields[static_cast<std::size_t>(column)].name.c_str());
        info->needToFreeIdxStr = 1;
        // A lookup pays for the hash probe and then for each candidate as a scan pays for
        // each row. No row is promised unique (SQLITE_INDEX_SCAN_UNIQUE): nothing in a dBASE
        // file keeps a key unique, and a prepared plan outlives the counts it was made with.
        info->estimatedCost = 10.0 + std::max(1.0, chosenRows);
    } else {
        info->idxNum = 0;
        info->estimatedCost = 10.0 + rows;
    }
    return SQLITE_OK;
}

int bestIndex(sqlite3_vtab* base, sqlite3_index_info* info) {
    try {
        return planLookup(reinterpret_cast<DbfVtab*>(base), info);
    } catch (const std::exception& e) {  // the table's counts could not be read
        keepFailure(reinterpret_cast<DbfVtab*>(base)->host, e);
        return fail(base, e.what());
    }
}

int open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* cursor = new DbfCursor{};
    *out = &cursor->base;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* cursor) {
    delete reinterpret_cast<DbfCursor*>(cursor);
    return SQLITE_OK;
}

// Moves to the first live row at or after the cursor's position.
void settle(DbfCursor* cursor, const DbfTable& image) {
    for (; cursor->position < cursor->end; ++cursor->position) {
        const std::size_t row = cursor->indexed ? cursor->candidates[cursor->position] : cursor->position;
        if (row < image.rowCount() && !image.isDeleted(row)) {
            cursor->row = row;
            cursor->eof = false;
            return;
        }
    }
    cursor->eof = true;
}

// The value an equality on this column compares with, converted as SQLite converts it for
// the comparison (numbers for numeric columns, text for the others), or Null when nothing
// can match.
Value lookupValue(const DbfField& field, sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_NULL || sqlite3_value_type(v) == SQLITE_BLOB) return Value::null();
    if (field.type == 'N' || field.type == 'F') {
        switch (sqlite3_value_numeric_type(v)) {
            case SQLITE_INTEGER: return Value::of(static_cast<std::int64_t>(sqlite3_value_int64(v)));
            case SQLITE_FLOAT: return Value::of(sqlite3_value_double(v));
            default: return Value::null();
        }
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return Value::of(std::string(text, static_cast<std::size_t>(sqlite3_value_bytes(v))));
}

// Equality as SQL sees it once both sides have the column's affinity.
bool sameKey(const Value& stored, const Value& wanted) {
    const bool storedNumber = stored.kind == Value::Kind::Integer || stored.kind == Value::Kind::Real;
    const bool wantedNumber = wanted.kind == Value::Kind::Integer || wanted.kind == Value::Kind::Real;
    if (storedNumber && wantedNumber) {
        if (stored.kind == Value::Kind::Integer && wanted.kind == Value::Kind::Integer) return stored.integer == wanted.integer;
        const double a = stored.kind == Value::Kind::Integer ? static_cast<double>(stored.integer) : stored.real;
        const double b = wanted.kind == Value::Kind::Integer ? static_cast<double>(wanted.integer) : wanted.real;
        return a == b;
    }
    return stored.kind == Value::Kind::Text && wanted.kind == Value::Kind::Text && stored.text == wanted.text;
}

int filter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv) {
    auto* cursor = reinterpret_cast<DbfCursor*>(base);
    DbfVtab* vtab = vtabOf(base);
    try {
        vtab->host->prepareRead(*vtab->table);
        CachedTable& table = *vtab->table;
        const DbfTable& image = table.image();
        cursor->position = 0;
        cursor->indexed = idxNum > 0 && argc == 1;
        // Every record the cursor will visit is brought in here, where a failure can still be
        // reported: next() and column() read them without a way to say that a read failed.
        if (cursor->indexed) {
            const int column = idxNum - 1;
            cursor->candidates.clear();
            const Value wanted = lookupValue(image.fields()[column], argv[0]);
            if (const auto key = HashIndex::keyOf(wanted)) {
                table.index(column).candidates(*key, cursor->candidates);
                // Drop hash collisions and rows whose value changed since the index was built.
                std::erase_if(cursor->candidates, [&](std::uint32_t row) {
                    if (row >= image.rowCount()) return true;
                    image.bringIn(row, row + 1);
                    return !sameKey(image.value(row, column), wanted);
                });
            }
            cursor->end = cursor->candidates.size();
        } else {
            cursor->end = image.rowCount();  // rows appended by this statement are not revisited
            image.bringIn(0, cursor->end);
        }
        settle(cursor, image);
    } catch (const std::exception& e) {
        keepFailure(vtab->host, e);
        return fail(&vtab->base, e.what());
    }
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* base) {
    auto* cursor = reinterpret_cast<DbfCursor*>(base);
    ++cursor->position;
    settle(cursor, vtabOf(base)->table->image());
    return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* base) { return reinterpret_cast<DbfCursor*>(base)->eof ? 1 : 0; }

int column(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int i) {
    // A column an UPDATE does not set is neither read here nor written back (see update).
    if (sqlite3_vtab_nochange(ctx)) return SQLITE_OK;
    auto* cursor = reinterpret_cast<DbfCursor*>(base);
    const DbfTable& image = vtabOf(base)->table->image();
    const DbfField& field = image.fields()[i];
    const std::string_view raw = image.rawField(cursor->row, i);
    switch (field.type) {
        case 'N':
        case 'F': {
            const Value v = dbf::decodeNumber(raw, field.decimals);
            if (v.kind == Value::Kind::Integer) sqlite3_result_int64(ctx, v.integer);
            else if (v.kind == Value::Kind::Real) sqlite3_result_double(ctx, v.real);
            else sqlite3_result_null(ctx);
            return SQLITE_OK;
        }
        case 'D': {
            cursor->scratch = dbf::decodeDate(raw);
            if (cursor->scratch.empty()) sqlite3_result_null(ctx);
            else sqlite3_result_text(ctx, cursor->scratch.data(), static_cast<int>(cursor->scratch.size()), SQLITE_TRANSIENT);
            return SQLITE_OK;
        }
        case 'C':
        case 'L': {
            const std::string_view text = dbf::trimRight(raw);
            if (isAscii(text)) {
                sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            } else {
                cursor->scratch.clear();
                image.codePage().decode(text, cursor->scratch);
                sqlite3_result_text(ctx, cursor->scratch.data(), static_cast<int>(cursor->scratch.size()), SQLITE_TRANSIENT);
            }
            return SQLITE_OK;
        }
        default:
            sqlite3_result_blob(ctx, raw.data(), static_cast<int>(raw.size()), SQLITE_TRANSIENT);
            return SQLITE_OK;
    }
}

int rowid(sqlite3_vtab_cursor* base, sqlite3_int64* out) {
    *out = static_cast<sqlite3_int64>(reinterpret_cast<DbfCursor*>(base)->row);
    return SQLITE_OK;
}

int update(sqlite3_vtab* base, int argc, sqlite3_value** argv, sqlite3_int64* newRowid) {
    auto* vtab = reinterpret_cast<DbfVtab*>(base);
    CachedTable& table = *vtab->table;
    try {
        vtab->host->prepareWrite(table);
        if (argc == 1) {
            table.erase(static_cast<std::size_t>(sqlite3_value_int64(argv[0])));
            return SQLITE_OK;
        }
        std::vector<Value> values;
        std::vector<bool> kept;  // columns the UPDATE does not set
        values.reserve(static_cast<std::size_t>(argc - 2));
        for (int i = 2; i < argc; ++i) {
            if (!sqlite3_value_nochange(argv[i])) {
                values.push_back(fromSqlite(argv[i]));
                continue;
            }
            kept.resize(static_cast<std::size_t>(argc - 2));
            kept[static_cast<std::size_t>(i - 2)] = true;
            values.push_back(Value::null());
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            *newRowid = static_cast<sqlite3_int64>(table.insert(values));
            return SQLITE_OK;
        }
        const auto row = sqlite3_value_int64(argv[0]);
        if (sqlite3_value_type(argv[1]) != SQLITE_INTEGER || sqlite3_value_int64(argv[1]) != row)
            return fail(base, "the row number of a table row cannot be changed");
        table.update(static_cast<std::size_t>(row), values, kept);
        return SQLITE_OK;
    } catch (const std::exception& e) {
        keepFailure(vtab->host, e);
        return fail(base, e.what());
    }
}

int rename(sqlite3_vtab* base, const char*) { return fail(base, "tables cannot be renamed"); }

sqlite3_module makeModule() {
    sqlite3_module m{};
    m.iVersion = 1;
    m.xCreate = connect;
    m.xConnect = connect;
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnect;
    m.xDestroy = disconnect;  // dropping the registration never deletes the file
    m.xOpen = open;
    m.xClose = close;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    m.xUpdate = update;
    m.xRename = rename;
    return m;
}

const sqlite3_module kModule = makeModule();

}  // namespace

void installDbfModule(sqlite3* db, TableHost* host) {
    if (sqlite3_create_module_v2(db, kDbfModuleName, &kModule, host, nullptr) != SQLITE_OK)
        throw programFault(std::string("cannot install the table module: ") + sqlite3_errmsg(db));
}

}  // namespace zarnic::storage
