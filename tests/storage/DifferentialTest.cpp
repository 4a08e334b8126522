// Random SELECTs answered by the engine and by SQLite on an in-memory copy of the same live
// rows (numbers NUMERIC, texts and ISO dates TEXT): every answer must be the same. Each
// difference is shrunk to the smallest statement that still shows it and printed.
//
// Seeded and reproducible: ZARNIC_DIFFERENTIAL_SEED picks another seed and
// ZARNIC_DIFFERENTIAL_STATEMENTS another number of statements (300 by default).
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "storage/Database.h"
#include "storage/SqliteGlue.h"
#include "support/TestFolder.h"

using zarnic::storage::Database;
using zarnic::storage::StorageError;
using zarnic::storage::Value;
using zarnic::testing::TestFolder;

namespace {

using Rows = std::vector<std::vector<Value>>;

// --- the two sides ------------------------------------------------------------------------

const char* const kTables[] = {"R", "K"};

// Fills both tables with values chosen to collide across types: texts that look like numbers or
// dates, blanks, repeated names, and NULLs at fixed intervals. The content depends only on the
// loop counters, so a seed always meets the same rows.
void writeTables(Database& db) {
    db.execute("CREATE TABLE R (ID DECIMAL(6,0), YEAR DECIMAL(4,0), STATUS CHAR(10), AMOUNT DECIMAL(8,2), DAY DATE, "
               "NAME CHAR(12))");
    db.execute("CREATE TABLE K (ID DECIMAL(6,0), RID DECIMAL(6,0), NAME CHAR(12), STATUS CHAR(10), DAY DATE)");
    const char* statuses[] = {"IN PLATA", "SUSPENDAT", "INCETAT", "12", ""};
    const char* names[] = {"MUREŞAN", "ŞTEFAN", "POPA", "2016", "ţ", "ION", "2016-05-01"};
    // The day number stays within 1 to 28, so each date exists in whichever month it falls: i = 5
    // gives 2016-06-06. The buffer holds the ten characters and the terminator.
    auto day = [](int i) {
        char text[11];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", 2015 + i % 4, 1 + i % 12, 1 + i % 28);
        return Value::of(text);
    };
    db.atomically([&] {
        // YEAR cycles through 2014 to 2017 and is NULL on every 13th row. AMOUNT is a count of
        // quarters, which a double holds exactly: i = 1 gives 37 / 4 = 9.25, and the largest
        // possible is 124.75.
        for (int i = 1; i <= 60; ++i)
            db.execute("INSERT INTO R VALUES (?, ?, ?, ?, ?, ?)",
                       {Value::of(i), i % 13 ? Value::of(2014 + i % 4) : Value::null(), Value::of(statuses[i % 5]),
                        i % 11 ? Value::of((i * 37 % 500) / 4.0) : Value::null(), i % 9 ? day(i) : Value::null(),
                        Value::of(names[i % 7])});
        // RID runs from 0 to 69 and repeats, so joins meet R rows with several partners (RID 1
        // comes from j = 1, 71 and 141) as well as K rows with no partner, such as RID 0 or 65.
        for (int j = 1; j <= 150; ++j)
            db.execute("INSERT INTO K VALUES (?, ?, ?, ?, ?)",
                       {Value::of(j), j % 23 ? Value::of(j % 70) : Value::null(), Value::of(names[j % 6]),
                        Value::of(statuses[j % 4]), j % 7 ? day(j * 5) : Value::null()});
        // Deleting after the inserts leaves 57 rows in R and 143 in K. The copy receives live rows
        // only, so a deleted row that reappears in an engine answer shows up as a difference.
        db.execute("DELETE FROM R WHERE ID % 17 = 0");
        db.execute("DELETE FROM K WHERE ID % 19 = 0");
    });
}

// Owns a private in-memory SQLite database filled once, in the constructor, from what the engine
// returns. Later changes on either side do not reach the other.
class NativeCopy {
public:
    explicit NativeCopy(Database& engine) {
        sqlite3_open(":memory:", &db_);
        for (const char* table : kTables) {
            std::string create = std::string("CREATE TABLE ") + table + " (";
            std::string insert = std::string("INSERT INTO ") + table + " VALUES (";
            const auto columns = engine.columnsOf(table);
            for (std::size_t i = 0; i < columns.size(); ++i) {
                // The declared type decides the affinity, and with it how SQLite compares mixed
                // types: against a NUMERIC column the text '2016' is converted to a number,
                // against a TEXT column a number is converted to text.
                const bool number = columns[i].second.rfind("DECIMAL", 0) == 0;
                create += (i ? ", " : "") + columns[i].first + (number ? " NUMERIC" : " TEXT");
                insert += i ? ", ?" : "?";
            }
            // CREATE and INSERT go through the same method as the SELECTs; they simply step to the
            // end without giving a row.
            query(create + ")", {});
            for (const auto& row : engine.query(std::string("SELECT * FROM ") + table).rows) query(insert + ")", row);
        }
    }
    ~NativeCopy() { sqlite3_close(db_); }

    // The rows, or nullopt when SQLite refuses the statement.
    std::optional<Rows> query(const std::string& sql, const std::vector<Value>& params) {
        sqlite3_stmt* stmt = nullptr;
        // When preparing fails, stmt stays null, so there is nothing to finalize on this early
        // return.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return std::nullopt;
        // SQLite numbers its parameters from 1, the vector from 0.
        for (std::size_t i = 0; i < params.size(); ++i) zarnic::storage::bindValue(stmt, static_cast<int>(i + 1), params[i]);
        Rows rows;
        int rc = SQLITE_ROW;
        // The last rc outlives the loop: it tells a normal end from an error in the middle of the
        // rows.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            auto& row = rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                row.push_back(zarnic::storage::fromSqlite(sqlite3_column_value(stmt, c)));
        }
        // Finalized before rc is examined, so that the statement is released on the error path
        // too.
        sqlite3_finalize(stmt);
        // An error while stepping counts as a refusal, and the rows gathered until then are
        // dropped.
        if (rc != SQLITE_DONE) return std::nullopt;
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

// --- statements ---------------------------------------------------------------------------

// A statement in parts, so that shrinking can drop them one at a time.
struct Statement {
    std::string select;                   // "SELECT ... FROM ..." up to the conditions
    std::vector<std::string> conditions;  // joined with AND
    // Entry i holds the values of conditions[i], and is empty when that condition has none. A
    // compound statement has one more entry at the end, for the \"?\" marks in its tail.
    std::vector<std::vector<Value>> conditionParams;
    std::string tail;                     // GROUP BY / compound / ORDER BY / LIMIT
    bool ordered = false;                 // the ORDER BY is total: compare in order

    std::string sql() const {
        std::string out = select;
        for (std::size_t i = 0; i < conditions.size(); ++i) out += (i ? " AND " : " WHERE ") + conditions[i];
        return out + tail;
    }
    // The \"?\" marks are matched by position, so the values are joined in the order in which
    // sql() writes their conditions, with those of the tail last.
    std::vector<Value> params() const {
        std::vector<Value> all;
        for (const auto& p : conditionParams) all.insert(all.end(), p.begin(), p.end());
        return all;
    }
};

class Generator {
public:
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    // Shape 0 is a plain SELECT, 1 a grouped one, 2 to 4 are joins, which makes them half of all
    // statements, and 5 is a compound. Every choice draws from the same random sequence, so
    // adding, removing or moving a draw changes all later statements of a seed.
    Statement next() {
        Statement s;
        const int shape = pick(6);
        const bool joined = shape >= 2 && shape <= 4;
        if (shape == 0) {
            s.select = "SELECT R.ID, R.YEAR, R.STATUS, R.AMOUNT, R.DAY, R.NAME FROM R";
        } else if (shape == 1) {
            s.select = "SELECT R.STATUS, COUNT(*), SUM(R.AMOUNT), MIN(R.DAY), MAX(R.NAME) FROM R";
        } else {
            const char* joins[] = {" JOIN K ON K.RID = R.ID", " LEFT JOIN K ON K.RID = R.ID",
                                   " JOIN K ON K.NAME = R.NAME", " JOIN K ON K.RID = R.YEAR - 2000"};
            s.select = std::string("SELECT R.ID, K.ID, R.NAME, K.NAME, K.DAY, R.AMOUNT FROM R") + joins[pick(4)];
        }
        // Shape 5 has already passed through the join branch above and used up a draw there; this
        // replaces the join's SELECT with a single column, to match the one column of the
        // compound's other half.
        if (shape == 5) s.select = "SELECT R.ID FROM R";
        for (int n = pick(4); n > 0; --n) addCondition(s, joined);
        if (pick(5) == 0) {
            std::vector<Value> params;
            const std::string inner = condition("K", params);
            s.conditions.push_back("R.ID IN (SELECT K.RID FROM K WHERE " + inner + ")");
            // Pushed even when empty, because shrink() erases conditions and their values by the
            // same index.
            s.conditionParams.push_back(params);
        }
        if (shape == 1) {
            s.tail = " GROUP BY R.STATUS";
            // Without conditions the five groups hold 11 or 12 live rows each, so the bounds 0 to
            // 10 keep them all and 11 keeps only those of 12. Conditions make the groups smaller.
            if (pick(2)) s.tail += " HAVING COUNT(*) > " + std::to_string(pick(12));
        } else if (shape == 5) {
            const char* compounds[] = {" UNION ", " UNION ALL ", " EXCEPT ", " INTERSECT "};
            std::vector<Value> params;
            const std::string other = condition("K", params);
            s.tail = std::string(compounds[pick(4)]) + "SELECT K.RID FROM K WHERE " + other;
            s.conditionParams.push_back(params);  // its values come after the conditions' ones
        }
        if (pick(3) == 0) {
            // Each key leaves no ties that could be seen: STATUS is unique per group, ID per row,
            // and the pair of IDs per joined row. A compound sorts by its only column, so equal
            // keys are equal rows.
            const std::string order = shape == 1   ? "R.STATUS"
                                      : shape == 5 ? "1"
                                      : joined     ? "R.ID, K.ID"
                                                   : "R.ID";
            s.tail += " ORDER BY " + order;
            if (shape == 1 || shape == 5) s.tail += pick(2) ? " DESC" : "";
            s.ordered = true;
            // LIMIT is added only beneath an ORDER BY; without a total order each side could
            // rightly return different rows. A limit of 0 can occur and asks for no rows.
            if (pick(2)) s.tail += " LIMIT " + std::to_string(pick(20)) + (pick(2) ? " OFFSET " + std::to_string(pick(10)) : "");
        }
        return s;
    }

private:
    // Gives 0 to n - 1; n must be above zero. The standard fixes the numbers mt19937 yields for a
    // seed, but not those of the library's distributions, hence the plain remainder.
    int pick(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }

    void addCondition(Statement& s, bool joined) {
        std::vector<Value> params;
        s.conditions.push_back(condition(joined && pick(2) ? "K" : "R", params));
        s.conditionParams.push_back(params);
    }

    // A literal of any kind, or a "?" with the value bound.
    std::string operand(std::vector<Value>& params) {
        // The same quantity appears in several types, such as 2016, 2016.0 and '2016', so that
        // comparisons depend on the conversion rules. NULL is among the values too.
        const Value values[] = {Value::of(2016),          Value::of(2016.0),         Value::of(12.25),
                                Value::of(7),             Value::of("2016"),         Value::of("12"),
                                Value::of("IN PLATA"),    Value::of("MUREŞAN"),      Value::of("2016-05-01"),
                                Value::of("2016-05"),     Value::of(20160501),       Value::of(""),
                                Value::of("ţ"),           Value::of("7.0"),          Value::null()};
        const Value& v = values[pick(static_cast<int>(std::size(values)))];
        if (pick(3) == 0) {
            params.push_back(v);
            return "?";
        }
        switch (v.kind) {
            case Value::Kind::Null: return "NULL";
            case Value::Kind::Integer: return std::to_string(v.integer);
            case Value::Kind::Real: {
                // showpoint keeps the decimal point: 2016.0 is written as 2016.00. Without it the
                // text would be 2016, which SQL reads as an integer.
                std::ostringstream out;
                out << std::showpoint << v.real;
                return out.str();
            }
            // The text is quoted as it stands, so a value added to the list must not contain an
            // apostrophe.
            default: return "'" + v.text + "'";
        }
    }

    std::string condition(const std::string& table, std::vector<Value>& params) {
        static const char* const rColumns[] = {"ID", "YEAR", "STATUS", "AMOUNT", "DAY", "NAME"};
        static const char* const kColumns[] = {"ID", "RID", "NAME", "STATUS", "DAY"};
        // The numbers given to pick() are the lengths of the two arrays and must follow them when
        // a column is added.
        const std::string column =
            table + "." + (table == "R" ? rColumns[pick(6)] : kColumns[pick(5)]);
        // Cases 4 to 7 fall to the default, so half of the conditions are plain comparisons.
        switch (pick(8)) {
            case 0: return column + " IS NULL";
            case 1: return column + " IN (" + operand(params) + ", " + operand(params) + ")";
            case 2: return column + " LIKE '" + (pick(2) ? "MURE%" : "%20%") + "'";
            // When the column or the operand is NULL, the equality is unknown and so is its
            // negation, so the row must stay out on both sides.
            case 3: return "NOT (" + column + " = " + operand(params) + ")";
            default: {
                const char* ops[] = {"=", "<>", "<", "<=", ">", ">="};
                const std::string op = ops[pick(6)];
                // One comparison in four has the operand on the left, where the column's type must
                // still govern the conversion.
                return pick(4) ? column + " " + op + " " + operand(params) : operand(params) + " " + op + " " + column;
            }
        }
    }

    std::mt19937 random_;
};

// --- comparing ----------------------------------------------------------------------------

// A value as the comparison sees it: numbers by their value, whatever their type.
std::string comparable(const Value& v) {
    switch (v.kind) {
        case Value::Kind::Null: return "NULL";
        // The prefix keeps types apart: the number 12 becomes n12, the text becomes '12' in
        // quotes, and NULL has neither.
        case Value::Kind::Integer: return "n" + std::to_string(v.integer);
        case Value::Kind::Real: {
            // A whole real is written like an integer, so 2016.0 and 2016 both give n2016. Below
            // 1e15 a double holds whole numbers exactly and the cast cannot overflow.
            if (std::nearbyint(v.real) == v.real && std::fabs(v.real) < 1e15)
                return "n" + std::to_string(static_cast<long long>(v.real));
            std::ostringstream out;
            // Twelve significant digits hide rounding in the last bits, which may differ when two
            // sides add the same numbers in another order.
            out.precision(12);
            out << "n" << v.real;
            return out.str();
        }
        default: return "'" + v.text + "'";
    }
}

std::vector<std::string> comparableRows(const Rows& rows, bool ordered) {
    std::vector<std::string> out;
    for (const auto& row : rows) {
        std::string line;
        for (const Value& v : row) line += comparable(v) + " | ";
        out.push_back(line);
    }
    // Sorting the lines makes the comparison ignore order but not repetition: a row returned twice
    // by one side and once by the other still differs.
    if (!ordered) std::sort(out.begin(), out.end());
    return out;
}

struct Outcome {
    std::optional<std::vector<std::string>> engine, native;  // nullopt: the statement was refused
    // Two refusals count as agreement. Once the first test has failed, both sides are present or
    // both absent, so checking engine alone is enough before reading the two.
    bool differs() const { return engine.has_value() != native.has_value() || (engine && *engine != *native); }
};

std::string describe(const std::optional<std::vector<std::string>>& rows) {
    if (!rows) return "  (refused)\n";
    std::string out;
    for (std::size_t i = 0; i < rows->size() && i < 8; ++i) out += "  " + (*rows)[i] + "\n";
    // The number is the total, not the remainder: 57 rows print as eight lines and \"... 57
    // rows\".
    if (rows->size() > 8) out += "  ... " + std::to_string(rows->size()) + " rows\n";
    if (rows->empty()) out += "  (no rows)\n";
    return out;
}

class DifferentialTest : public ::testing::Test {
protected:
    // The order matters: the copy reads the engine's tables while it is being built, so they must
    // be written first. GoogleTest makes a new fixture for each test, so a change to one copy does
    // not reach another test.
    void SetUp() override {
        db.emplace(folder.path());
        writeTables(*db);
        native.emplace(*db);
    }

    Outcome run(const Statement& s) {
        Outcome o;
        try {
            // A StorageError leaves engine empty, which means refused. An exception of another
            // type is not caught here and fails the test.
            o.engine = comparableRows(db->query(s.sql(), s.params()).rows, s.ordered);
        } catch (const StorageError&) {
        }
        if (auto rows = native->query(s.sql(), s.params())) o.native = comparableRows(*rows, s.ordered);
        return o;
    }

    // Drops conditions and the tail while the difference stays.
    Statement shrink(Statement s) {
        // Each successful removal starts the search again from the first condition, and the loop
        // ends when no single removal still shows a difference. Any difference counts, even if its
        // rows are not those of the first one.
        for (bool smaller = true; smaller;) {
            smaller = false;
            for (std::size_t i = 0; i < s.conditions.size(); ++i) {
                Statement fewer = s;
                fewer.conditions.erase(fewer.conditions.begin() + static_cast<std::ptrdiff_t>(i));
                // Erased at the same index as the condition, so the remaining pairs still match
                // and the values of a compound's tail stay last.
                fewer.conditionParams.erase(fewer.conditionParams.begin() + static_cast<std::ptrdiff_t>(i));
                if (run(fewer).differs()) {
                    s = fewer;
                    smaller = true;
                    break;
                }
            }
        }
        return s;
    }

    // Declared first and therefore destroyed last, after the copy and the engine that works in
    // this folder.
    TestFolder folder;
    std::optional<Database> db;
    std::optional<NativeCopy> native;
};

std::uint32_t fromEnvironment(const char* name, std::uint32_t fallback) {
    const char* text = std::getenv(name);
    // An unset or empty variable gives the fallback; a text that does not start with a number
    // gives 0.
    return text && *text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

}  // namespace

TEST_F(DifferentialTest, RandomSelectsAnswerAsSQLiteOnAPlainCopy) {
    const std::uint32_t seed = fromEnvironment("ZARNIC_DIFFERENTIAL_SEED", 20261215);
    const std::uint32_t count = fromEnvironment("ZARNIC_DIFFERENTIAL_STATEMENTS", 300);
    Generator generator(seed);
    int answered = 0;
    int differences = 0;
    // Stops after ten differences. The generator never looks at the outcomes, so statement i of a
    // seed is the same whatever the number of statements asked for.
    for (std::uint32_t i = 0; i < count && differences < 10; ++i) {
        const Statement s = generator.next();
        const Outcome outcome = run(s);
        // Counts what SQLite accepted, whether or not the engine agreed; with 300 statements more
        // than 270 are needed at the end.
        if (outcome.native) ++answered;
        if (!outcome.differs()) continue;
        ++differences;
        const Statement smallest = shrink(s);
        // Run once more, because the shrunk statement may return other rows than the one it came
        // from.
        const Outcome shown = run(smallest);
        std::string params;
        for (const Value& v : smallest.params()) params += (params.empty() ? "" : ", ") + comparable(v);
        ADD_FAILURE() << "statement " << i << " of seed " << seed << " differs; smallest form:\n  " << smallest.sql()
                      << "\n  values: " << params << "\nengine:\n"
                      << describe(shown.engine) << "SQLite:\n"
                      << describe(shown.native);
    }
    // A generator whose statements SQLite itself refuses would compare nothing.
    EXPECT_GT(answered, static_cast<int>(count) * 9 / 10);
}

// The comparison itself: a copy that is not the same is told apart.
TEST_F(DifferentialTest, ADifferentCopyIsFound) {
    // Only the copy changes. Row 5 survived the deletions and is named ION in the engine, so
    // exactly one cell differs.
    native->query("UPDATE R SET NAME = 'X' WHERE ID = 5", {});
    Statement s;
    s.select = "SELECT R.ID, R.NAME FROM R";
    EXPECT_TRUE(run(s).differs());
    s.conditions = {"R.ID = 5"};
    // One empty list for the one condition, as the pairing in Statement requires.
    s.conditionParams = {{}};
    EXPECT_TRUE(run(s).differs());
}
