// The plans SQLite makes over our tables: in a join, every table after the first is looked up
// by its key column, never by the low-selectivity column a filter also names, in a fresh
// connection (nothing read yet) as in a warm one.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "storage/Database.h"
#include "support/TestFolder.h"

using zarnic::storage::Database;
using zarnic::storage::Value;
using zarnic::testing::TestFolder;

namespace {

constexpr int kRequests = 2000;
constexpr int kYears = 5;

// Requests of five school years; per request two children, one decision of one of three kinds
// and four months of attendance, so that year, status, kind and month each match hundreds of
// rows and an identifier a handful.
void writeFolder(const std::string& folder) {
    Database db(folder);
    db.execute("CREATE TABLE Cereri (IDCERERE DECIMAL(10,0), ANSCOLAR DECIMAL(4,0), STATUT CHAR(16), NUMES CHAR(20))");
    db.execute("CREATE TABLE Absente (IDABS DECIMAL(10,0), IDCERERE DECIMAL(10,0), IDBENEF DECIMAL(10,0), LUNA CHAR(7))");
    db.execute("CREATE TABLE Dispozitii (IDDISP DECIMAL(10,0), IDCERERE DECIMAL(10,0), TIPD CHAR(12))");
    db.execute("CREATE TABLE DispBenef (IDDISP DECIMAL(10,0), IDCERERE DECIMAL(10,0), IDBENEF DECIMAL(10,0), "
               "STATUTB CHAR(12))");
    const char* statuses[] = {"IN PLATA", "SUSPENDAT", "INCETAT"};
    const char* kinds[] = {"STABILIRE", "ACORDARE", "MODIFICARE"};
    db.atomically([&] {
        int attendance = 0;
        for (int r = 1; r <= kRequests; ++r) {
            db.execute("INSERT INTO Cereri VALUES (?, ?, ?, ?)",
                       {Value::of(r), Value::of(2020 + r % kYears), Value::of(statuses[r % 3]),
                        Value::of("NUME " + std::to_string(r))});
            db.execute("INSERT INTO Dispozitii VALUES (?, ?, ?)", {Value::of(r / 4), Value::of(r), Value::of(kinds[r % 3])});
            for (int child = 2 * r; child < 2 * r + 2; ++child) {
                db.execute("INSERT INTO DispBenef VALUES (?, ?, ?, ?)",
                           {Value::of(r / 4), Value::of(r), Value::of(child), Value::of(statuses[child % 3])});
                for (int month = 1; month <= 2; ++month)
                    db.execute("INSERT INTO Absente VALUES (?, ?, ?, ?)",
                               {Value::of(++attendance), Value::of(r), Value::of(child),
                                Value::of("0" + std::to_string(month) + ".2025")});
            }
        }
    });
}

struct Step {
    std::string alias;
    std::string lookupColumn;  // empty for a full scan
};

// The loops of a plan, outermost first, from the "SCAN X VIRTUAL TABLE INDEX n:COLUMN" lines.
std::vector<Step> planOf(Database& db, const std::string& sql, const std::vector<Value>& params) {
    std::vector<Step> steps;
    for (const auto& row : db.query("EXPLAIN QUERY PLAN " + sql, params).rows) {
        const std::string detail = row.at(3).text;
        const std::string scan = "SCAN ";
        if (detail.rfind(scan, 0) != 0) continue;
        const auto aliasEnd = detail.find(' ', scan.size());
        Step step{detail.substr(scan.size(), aliasEnd - scan.size()), ""};
        if (const auto colon = detail.find(':'); colon != std::string::npos) step.lookupColumn = detail.substr(colon + 1);
        steps.push_back(step);
    }
    return steps;
}

std::string describe(const std::vector<Step>& plan) {
    std::string out;
    for (const Step& s : plan) out += (out.empty() ? "" : ", ") + s.alias + " by " + (s.lookupColumn.empty() ? "scan" : s.lookupColumn);
    return out;
}

struct JoinCase {
    const char* name;
    const char* sql;
    std::vector<Value> params;
    std::set<std::string> keyColumns;  // what every inner table must be looked up by
};

const JoinCase kJoins[] = {
    {"attendance of a year and month, grouped",
     "SELECT B.IDCERERE, COUNT(*) FROM Absente A JOIN Cereri B ON A.IDCERERE = B.IDCERERE "
     "WHERE B.ANSCOLAR = ? AND A.LUNA = ? GROUP BY B.IDCERERE HAVING COUNT(*) > 1",
     {Value::of(2024), Value::of("01.2025")},
     {"IDCERERE"}},
    {"children of a status in requests of a status",
     "SELECT C.NUMES, D.IDBENEF FROM Cereri C JOIN DispBenef D ON D.IDCERERE = C.IDCERERE "
     "WHERE C.STATUT = ? AND D.STATUTB = ?",
     {Value::of("IN PLATA"), Value::of("SUSPENDAT")},
     {"IDCERERE"}},
    {"decision children, decisions and requests filtered on status, kind and year",
     "SELECT C.NUMES, B.IDBENEF FROM DispBenef B JOIN Dispozitii D ON D.IDDISP = B.IDDISP AND D.IDCERERE = B.IDCERERE "
     "JOIN Cereri C ON C.IDCERERE = B.IDCERERE WHERE B.STATUTB = ? AND D.TIPD = ? AND C.ANSCOLAR = ?",
     {Value::of("IN PLATA"), Value::of("ACORDARE"), Value::of(2023)},
     {"IDCERERE", "IDDISP"}},
};

class PlanTest : public ::testing::Test {
protected:
    void SetUp() override { writeFolder(folder.path()); }
    TestFolder folder;
};

}  // namespace

TEST_F(PlanTest, InnerTablesOfAJoinAreLookedUpByTheirKeyColumnFreshAndWarm) {
    for (const JoinCase& c : kJoins) {
        Database fresh(folder.path());
        const std::vector<Step> cold = planOf(fresh, c.sql, c.params);
        ASSERT_GE(cold.size(), 2u) << c.name << ": " << describe(cold);
        for (std::size_t i = 1; i < cold.size(); ++i)
            EXPECT_TRUE(c.keyColumns.count(cold[i].lookupColumn)) << c.name << ": " << describe(cold);
        fresh.query(c.sql, c.params);
        EXPECT_EQ(describe(planOf(fresh, c.sql, c.params)), describe(cold)) << c.name;
    }
}

TEST_F(PlanTest, TheMostSelectiveEqualityDrivesASingleTableLookup) {
    Database fresh(folder.path());
    // The year matches 400 requests, the status about 667, the identifier one.
    const auto plan = planOf(fresh, "SELECT NUMES FROM Cereri WHERE STATUT = ? AND ANSCOLAR = ? AND IDCERERE = ?",
                             {Value::of("IN PLATA"), Value::of(2023), Value::of(33)});
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].lookupColumn, "IDCERERE");
    const auto yearAndStatus = planOf(fresh, "SELECT NUMES FROM Cereri WHERE STATUT = ? AND ANSCOLAR = ?",
                                      {Value::of("IN PLATA"), Value::of(2023)});
    EXPECT_EQ(yearAndStatus.at(0).lookupColumn, "ANSCOLAR");
    EXPECT_EQ(fresh.query("SELECT NUMES FROM Cereri WHERE STATUT = ? AND ANSCOLAR = ? AND IDCERERE = ?",
                          {Value::of("IN PLATA"), Value::of(2023), Value::of(33)})
                  .rows,
              (std::vector<std::vector<Value>>{{Value::of("NUME 33")}}));
}
