/*
 * Runs the request operations against a real database in a temporary folder and reads the tables
 * back with SQL. The base fixture creates the full set of tables and hands out a RequestScope, the
 * bundle of database, settings, user text and school year that the writing operations take.
 * Derived fixtures fill the tables that refer to a request, or leave one table out so that an
 * operation fails midway. Besides the stored values, the tests check that a change and its log row
 * succeed or fail together.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/records/RequestOperations.h"
#include "core/services/ChangeLog.h"
#include "core/services/Counters.h"
#include "core/services/Schema.h"
#include "support/RecordsFixture.h"
#include "support/TestFolder.h"

using namespace zarnic;
using storage::Database;
using storage::Value;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;

namespace {

// The figures agree with each other: 1500 / 4 = 375 average, and 2 children x 50 = 100 aid. A test
// that uses another voucher value must therefore set the aid itself or expect it to be priced
// again.
RequestFields family(qint64 number, const char* cnp, const char* surname) {
    RequestFields f;
    f.number = number;
    f.date = QDate(2015, 9, 14);
    f.cnp = cnp;
    f.surname = surname;
    f.firstName = "ANA";
    f.idType = "C.I.";
    f.idSeries = "AR";
    f.idNumber = "123456";
    f.street = "MORILOR";
    f.streetNumber = "12";
    f.block = "B2";
    f.staircase = "A";
    f.floor = "3";
    f.apartment = "14";
    f.locality = "ARAD";
    f.county = "ARAD";
    f.phone = "0740123456";
    f.otherAid = "VMG";
    f.members = 4;
    f.declaredChildren = 2;
    f.totalIncome = 1500;
    f.averageIncome = 375.0;
    f.aid = 100;
    return f;
}

class RequestOperationsTest : public ::testing::Test {
protected:
    // Declaration order matters: settings is initialised from folder.path(), so folder must come
    // first. Members are destroyed in reverse, so the database goes before the folder that holds
    // its files.
    TestFolder folder;
    Settings settings{QString::fromStdString(folder.path()), QString::fromStdString(folder.path())};
    std::unique_ptr<Database> db;

    // The database is opened here and not in a member initialiser, so a derived fixture can
    // override this step and build a different set of tables.
    void SetUp() override {
        db = std::make_unique<Database>(folder.path());
        schema::CreateTables(*db);
    }

    // Dereferences db, so it may be called only after the database has been created. The school
    // year belongs to the scope and is not taken from the request's date.
    RequestScope scope(int schoolYear = 2015) { return RequestScope{*db, settings, "PC - ana", schoolYear}; }

    // Gives the first row, or an empty vector when nothing matches. Indexing that empty vector is
    // undefined, so check it first or use at(), which throws.
    std::vector<Value> row(const std::string& sql, const std::vector<Value>& params = {}) {
        const auto rows = db->query(sql, params).rows;
        return rows.empty() ? std::vector<Value>{} : rows.front();
    }
    // A placeholder cannot stand for a table name, so the name is joined into the statement; pass
    // only names fixed in the tests.
    std::int64_t count(const std::string& table) {
        return db->query("SELECT COUNT(*) FROM " + table).rows.at(0).at(0).integer;
    }
    // SQL promises no order without ORDER BY, and callers rely on the last element being the
    // latest entry.
    std::vector<std::string> logActions() {
        std::vector<std::string> actions;
        for (const auto& r : db->query("SELECT ACTIUNE FROM Log ORDER BY IDLOG").rows) actions.push_back(r.at(0).text);
        return actions;
    }
};

TEST_F(RequestOperationsTest, AddStoresANewRequestWithTheNextIdentifierAndLogsIt) {
    // With the counter set to 70000 the next identifier is 7, and PeekId then shows 8, so the
    // addition used up exactly one identifier.
    SetCounter(settings, *db, "IDCERERE", 70000);
    const RequestFields fields = family(57, "1800101123453", "POPA");
    const qint64 id = AddRequest(scope(2016), fields, 50);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(PeekId(settings, "IDCERERE"), QString("8"));

    // The date in the fields falls in 2015, so 2016 in ANSCOLAR can only come from the scope. The
    // rest is the state of a new request: no decision, marker set, nobody in payment and the aid
    // at 2 x 50 = 100.
    const auto stored = row("SELECT ANSCOLAR, STATUT, DISPSUSP, NRBENEFP, TAJUTORP, VALTIC, TAJUTOR, VENITM "
                            "FROM Cereri WHERE IDCERERE = 7");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored[0].integer, 2016);
    EXPECT_EQ(stored[1].text, "FARA DISPOZITIE");
    EXPECT_EQ(stored[2].text, "X");
    EXPECT_EQ(stored[3].integer, 0);
    EXPECT_EQ(stored[4].integer, 0);
    EXPECT_EQ(stored[5].integer, 50);
    EXPECT_EQ(stored[6].integer, 100);
    EXPECT_DOUBLE_EQ(stored[7].real, 375.0);
    EXPECT_EQ(ReadRequestFields(*db, id), fields);
    // Comparing the whole list also proves that no second row was logged.
    EXPECT_EQ(logActions(), std::vector<std::string>{"Adaugare cerere nr.57/14.09.2015"});
}

TEST_F(RequestOperationsTest, EditRewritesEnteredColumnsAndKeepsStatusAndCounts) {
    const qint64 id = AddRequest(scope(), family(5, "1800101123453", "POPA"), 50);
    // Puts the request in the state it has after a decision, with 2 children in payment at 50
    // each. The edit must keep the count and price it again: 2 x 60 = 120, even though the edited
    // aid is 0.
    db->execute("UPDATE Cereri SET STATUT = 'ACORDARE', DISPSUSP = '', NRBENEFP = 2, TAJUTORP = 100 WHERE IDCERERE = ?",
                {Value::of(static_cast<std::int64_t>(id))});

    RequestFields changed = family(6, "2850505123457", "IONESCU");
    changed.date = QDate(2015, 10, 2);
    changed.declaredChildren = 3;
    changed.aid = 0;
    EditRequest(scope(), id, changed, 60);

    EXPECT_EQ(ReadRequestFields(*db, id), changed);
    const auto stored =
        row("SELECT ANSCOLAR, STATUT, DISPSUSP, NRBENEFP, TAJUTORP, VALTIC FROM Cereri WHERE IDCERERE = ?",
            {Value::of(static_cast<std::int64_t>(id))});
    EXPECT_EQ(stored[0].integer, 2015);
    EXPECT_EQ(stored[1].text, "ACORDARE");
    EXPECT_EQ(stored[2].text, "");
    EXPECT_EQ(stored[3].integer, 2);
    EXPECT_EQ(stored[4].integer, 120);  // the count in payment at the new voucher value
    EXPECT_EQ(stored[5].integer, 60);
    EXPECT_EQ(logActions().back(), "Modificare cerere nr.6/02.10.2015");
}

// A voucher value with decimals is kept as whole lei on the request; the aid the dialog worked
// out at the fractional value is priced again at the whole-lei value, so that the request's
// amounts agree with those every later operation derives (declared children x VALTIC).
TEST_F(RequestOperationsTest, AidIsPricedAtTheWholeLeiVoucherValueTheRequestKeeps) {
    struct Case {
        const char* name;
        double dialogAid;  // 2 children at 105.50, as the dialog shows it; 0 for a family not eligible
        qint64 storedAid;
    };
    // 105.50 is kept as 106, so the stored aid is 2 x 106 = 212 and not the dialog's 211. An aid
    // of 0 must stay 0, since pricing it again would pay a family that is not eligible.
    const Case cases[] = {{"eligible", 211.0, 212}, {"not eligible", 0.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row count plus one gives each case its own request number.
        RequestFields fields = family(static_cast<qint64>(count("Cereri")) + 1, "1800101123453", "POPA");
        fields.aid = c.dialogAid;
        const qint64 id = AddRequest(scope(), fields, 106);
        // Queries again on each call, so the same lambda sees the row both after the addition and
        // after the edit. at(0) throws if the row is missing.
        const auto aidOf = [&] {
            return row("SELECT TAJUTOR FROM Cereri WHERE IDCERERE = ?", {Value::of(static_cast<std::int64_t>(id))})
                .at(0)
                .integer;
        };
        EXPECT_EQ(aidOf(), c.storedAid);
        // The edit receives the dialog's 211 again, so the correction must happen on this path as
        // well.
        EditRequest(scope(), id, fields, 106);
        EXPECT_EQ(aidOf(), c.storedAid);
    }
}

class DeleteCascadeTest : public RequestOperationsTest {
protected:
    // Two requests, each with a row in every table that refers to its request.
    void fillBoth() {
        // The same value serves as request identifier and as the row's own key, so a row left over
        // after a deletion tells which request it belongs to. The request number is ten times the
        // identifier, which shows whether the log uses the number or the identifier.
        for (std::int64_t id : {1, 2}) {
            const Value key = Value::of(id);
            db->execute("INSERT INTO Cereri (IDCERERE, ANSCOLAR, NRC, NUMES, PRENUMES) VALUES (?, 2015, ?, ?, 'ANA')",
                        {key, Value::of(id * 10), Value::of(id == 1 ? "POPA" : "DOBRE")});
            db->execute("INSERT INTO Benef (IDCERERE, IDBENEF) VALUES (?, ?)", {key, key});
            db->execute("INSERT INTO Absente (IDABS, IDCERERE, IDBENEF) VALUES (?, ?, ?)", {key, key, key});
            db->execute("INSERT INTO Dispozitii (IDDISP, IDCERERE) VALUES (?, ?)", {key, key});
            // These four tables take the same two columns, so one statement pattern fills them.
            for (const char* table : {"DispBenef", "CereriOld", "BenefOld", "AbsenteOld"})
                db->execute(std::string("INSERT INTO ") + table + " (IDDISP, IDCERERE) VALUES (?, ?)", {key, key});
        }
    }
    // Must name the same tables that fillBoth fills; a table missing here would be filled but not
    // checked.
    static constexpr const char* kTables[] = {"Cereri",    "Benef",     "Absente",  "Dispozitii",
                                              "DispBenef", "CereriOld", "BenefOld", "AbsenteOld"};
};

TEST_F(DeleteCascadeTest, DeleteRemovesTheRequestFromEveryTableAndItsPrintedForm) {
    fillBoth();
    const QString form = RequestFormPath(settings.dataFolder(), 1);
    const QString otherForm = RequestFormPath(settings.dataFolder(), 2);
    writeFile(form.toStdString(), "{\\rtf1}");
    writeFile(otherForm.toStdString(), "{\\rtf1}");

    DeleteRequest(scope(), 1);

    // One row left with identifier 2 proves both halves: request 1 is gone and the other request
    // is untouched.
    for (const char* table : kTables) {
        const auto ids = db->query(std::string("SELECT IDCERERE FROM ") + table).rows;
        ASSERT_EQ(ids.size(), 1u) << table;
        EXPECT_EQ(ids[0][0].integer, 2) << table;
    }
    EXPECT_FALSE(QFile::exists(form));
    EXPECT_TRUE(QFile::exists(otherForm));
    // The number, school year and name exist only in the deleted row, so they have to be read
    // before the deletion.
    EXPECT_EQ(logActions(), std::vector<std::string>{"Stergere cerere nr.10/2015 - POPA ANA"});
}

// Deleting an unknown identifier is not an error: it must neither throw nor leave a log row for a
// deletion that did not happen.
TEST_F(DeleteCascadeTest, UnknownRequestChangesNothing) {
    fillBoth();
    DeleteRequest(scope(), 9);
    for (const char* table : kTables) EXPECT_EQ(count(table), 2) << table;
    EXPECT_TRUE(logActions().empty());
}

// A folder that lacks one table: the operation fails at that table, after its earlier statements.
class FailingFolderTest : public RequestOperationsTest {
protected:
    // Keeps the base class from creating the full set of tables. db stays null until
    // makeTablesExcept runs, so each test must call that before scope() or count().
    void SetUp() override {}
    void makeTablesExcept(const std::string& missing) {
        db = std::make_unique<Database>(folder.path());
        for (const std::string& table : schema::tableList())
            if (table != missing) db->execute(schema::createStatement(schema::definitionOf(table), table));
    }
};

TEST_F(FailingFolderTest, AddFailingAtTheLogLeavesNoRequest) {
    makeTablesExcept("Log");
    // The request is inserted before the log row fails, so an empty Cereri shows that the insert
    // was rolled back.
    EXPECT_ANY_THROW(AddRequest(scope(), family(1, "1800101123453", "POPA"), 50));
    EXPECT_EQ(count("Cereri"), 0);
}

TEST_F(FailingFolderTest, DeleteFailingAtTheLastTableLeavesEveryRow) {
    makeTablesExcept("AbsenteOld");
    db->execute("INSERT INTO Cereri (IDCERERE, ANSCOLAR, NRC) VALUES (1, 2015, 10)");
    db->execute("INSERT INTO Benef (IDCERERE, IDBENEF) VALUES (1, 1)");
    db->execute("INSERT INTO Dispozitii (IDDISP, IDCERERE) VALUES (1, 1)");
    const QString form = RequestFormPath(settings.dataFolder(), 1);
    writeFile(form.toStdString(), "{\\rtf1}");

    // The rows inserted above sit in tables that do exist, so their deletion has to be undone when
    // AbsenteOld fails. The printed form cannot be rolled back like a row, so it must still be
    // there after a failed deletion.
    EXPECT_ANY_THROW(DeleteRequest(scope(), 1));
    EXPECT_EQ(count("Cereri"), 1);
    EXPECT_EQ(count("Benef"), 1);
    EXPECT_EQ(count("Dispozitii"), 1);
    EXPECT_EQ(count("Log"), 0);
    EXPECT_TRUE(QFile::exists(form));
}

TEST_F(RequestOperationsTest, DuplicatesByNumberFirstThenByCode) {
    // The identifier is kept so that the last case can exclude this request, as happens when a
    // request is edited and must not be reported as its own duplicate.
    const qint64 popa = AddRequest(scope(), family(10, "1800101123453", "POPA"), 50);
    AddRequest(scope(), family(11, "2850505123457", "DOBRE"), 50);
    AddRequest(scope(2016), family(12, "1800101123453", "POPA"), 50);  // another school year

    struct Case {
        const char* name;
        qint64 number;
        const char* cnp;
        qint64 excluded;
        bool found, sameNumber;
        qint64 foundNumber;
        const char* surname;
    };
    // An excluded identifier of -1 matches no request. Number 12 exists only in 2016, so the
    // search in 2015 passes over it and finds request 10 by its code. When number and code point
    // to different requests, as with 11 and POPA's code, the number decides.
    const Case cases[] = {
        {"nothing in common", 13, "1900101123456", -1, false, false, 0, ""},
        {"same number", 11, "1900101123456", -1, true, true, 11, "DOBRE"},
        {"same number wins over same code", 11, "1800101123453", -1, true, true, 11, "DOBRE"},
        {"same code only", 12, "1800101123453", -1, true, false, 10, "POPA"},
        {"the edited request itself", 10, "1800101123453", popa, false, false, 0, ""},
    };
    for (const Case& c : cases) {
        const auto found = FindDuplicateRequest(*db, 2015, c.number, c.cnp, c.excluded);
        ASSERT_EQ(found.has_value(), c.found) << c.name;
        // An empty optional must not be dereferenced, and the expected absence has already been
        // checked.
        if (!found) continue;
        EXPECT_EQ(found->sameNumber, c.sameNumber) << c.name;
        EXPECT_EQ(found->number, c.foundNumber) << c.name;
        EXPECT_EQ(found->surname, QString(c.surname)) << c.name;
        EXPECT_EQ(found->firstName, QString("ANA")) << c.name;
    }
}

TEST_F(RequestOperationsTest, PrefillTakesTheRequestOfTheLatestSchoolYear) {
    RequestFields older = family(3, "1800101123453", "POPA");
    older.street = "VECHE";
    RequestFields newer = family(4, "1800101123453", "POPA");
    newer.street = "NOUA";
    // The newer year is stored first and so gets the lower identifier, which means that picking
    // the last request added would return the wrong street. The 2017 request has another code and
    // must not be chosen despite its later year.
    AddRequest(scope(2016), newer, 50);
    AddRequest(scope(2015), older, 50);
    AddRequest(scope(2017), family(5, "2850505123457", "DOBRE"), 50);

    const auto found = FindPrefillRequest(*db, "1800101123453");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, newer);
    EXPECT_FALSE(FindPrefillRequest(*db, "1900101123456").has_value());
}

TEST_F(RequestOperationsTest, RecalculateRewritesOnlyTheSchoolYear) {
    AddRequest(scope(2015), family(1, "1800101123453", "POPA"), 50);
    AddRequest(scope(2016), family(2, "1800101123453", "POPA"), 50);
    // No WHERE clause, so both years start with one child in payment and no aid. Only 2015 may
    // then change: 2 x 70 = 140 aid and 1 x 70 = 70 in payment, while 2016 keeps 50, 0 and 0.
    db->execute("UPDATE Cereri SET NRBENEFP = 1, TAJUTOR = 0");
    RecalculateSchoolYear(*db, 2015, 70);
    const auto rows = db->query("SELECT ANSCOLAR, VALTIC, TAJUTOR, TAJUTORP FROM Cereri ORDER BY ANSCOLAR").rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1].integer, 70);
    EXPECT_EQ(rows[0][2].integer, 140);
    EXPECT_EQ(rows[0][3].integer, 70);
    EXPECT_EQ(rows[1][1].integer, 50);
    EXPECT_EQ(rows[1][2].integer, 0);
    EXPECT_EQ(rows[1][3].integer, 0);
}

// The recalculation the administration dialog asks for and its change-log row are one operation:
// a log row that cannot be written leaves every amount as it was.
TEST(RecalculateRequests, LogsInTheSameOperation) {
    zarnic::testing::RecordsFolder f;
    f.narrowColumn("Log", "IDLOG");  // identifiers up to 9 fit
    const qint64 id = f.addRequest({});
    RecalculateRequests(f.scope(2015), 70);
    EXPECT_EQ(f.counters(id).voucherValue, 70);
    EXPECT_EQ(f.logActions(), std::vector<QString>{"Recalculare Cereri."});

    // The first recalculation used one log row and these eight bring the total to 9, so the next
    // log row needs an identifier too wide for the column.
    for (int i = 2; i <= 9; ++i) AddLog(f.db(), f.settings(), "PC - ana", "Pornire program");
    // Takes the whole table, so a change left behind in any column would show, not just one in the
    // voucher value.
    const auto before = f.tableRows("Cereri");
    EXPECT_THROW(RecalculateRequests(f.scope(2015), 90), storage::StorageError);
    EXPECT_EQ(f.tableRows("Cereri"), before);
    EXPECT_EQ(f.count("Log"), 9);
}

}  // namespace
