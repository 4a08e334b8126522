// Tables travel both ways between our codec and an independent dBASE implementation,
// Debian's python3-dbf.
#include <gtest/gtest.h>

#include "storage/Database.h"
#include "support/LinuxOnly.h"
#include "support/TestFolder.h"

using zarnic::storage::Database;
using zarnic::storage::Value;
using zarnic::testing::runCommand;
using zarnic::testing::shellQuote;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;

namespace {

// Debian's interpreter, which is where python3-dbf is installed.
constexpr const char* kPython = "/usr/bin/python3";

// Runs the script and returns what it printed. Error output is joined to it, so a failing script
// shows its traceback in the test's message. EXPECT_EQ is used because ASSERT_EQ cannot stand in a
// function that returns a value.
std::string python(const TestFolder& folder, const std::string& script) {
    writeFile(folder.file("interop.py"), script);
    std::string output;
    const int status = runCommand(std::string(kPython) + " " + shellQuote(folder.file("interop.py")) + " 2>&1", &output);
    EXPECT_EQ(status, 0) << output;
    return output;
}

}  // namespace

TEST(InteropTest, TablesWrittenByPythonDbfAreReadByUs) {
    ZARNIC_LINUX_ONLY("python3-dbf");
    TestFolder folder;
    // The raw string is broken off to put in the table's path, which lands inside a Python literal
    // in single quotes and so must hold no quote or backslash.
    python(folder, R"(
import datetime, dbf
t = dbf.Table(')" + folder.file("Strain.dbf") + R"(', 'NUME C(20); SUMA N(10,2); NR N(6,0); DATA D',
              dbf_type='db3', codepage='cp1250')
t.open(dbf.READ_WRITE)
t.append(('Ştefan Ţăran', 660.0, 3, datetime.date(2015, 9, 1)))
t.append(('ŞTERS', 1.5, 1, datetime.date(2016, 1, 31)))
t.append(('Gol', None, None, None))
dbf.delete(t[1])
t.close()
)");
    Database db(folder.path());
    const auto result = db.query("SELECT NUME, SUMA, NR, DATA FROM Strain ORDER BY NUME");
    ASSERT_EQ(result.rows.size(), 2u);  // the deleted row stays out
    EXPECT_EQ(result.rows[0], (std::vector<Value>{Value::of("Gol"), Value::null(), Value::null(), Value::null()}));
    // A column without decimals gives an integer, 3, and one with decimals a floating number,
    // 660.0.
    EXPECT_EQ(result.rows[1], (std::vector<Value>{Value::of("Ştefan Ţăran"), Value::of(660.0), Value::of(3),
                                                   Value::of("2015-09-01")}));
    db.execute("INSERT INTO Strain (NUME, NR) VALUES ('Adaugat', 4)");
    // Two live rows and the new one make 3; the row deleted by the other program is still in the
    // file but is not counted.
    EXPECT_EQ(db.query("SELECT COUNT(*) FROM Strain").rows[0][0], Value::of(3));
}

TEST(InteropTest, TablesWeWriteAreReadByPythonDbf) {
    ZARNIC_LINUX_ONLY("python3-dbf");
    TestFolder folder;
    {
        // The block closes our connection before the other program opens the table.
        Database db(folder.path());
        db.execute("CREATE TABLE Cereri (IDCERERE DECIMAL(10,0), NUMES CHAR(32), VENITM DECIMAL(10,2), DATAC DATE)");
        db.execute("INSERT INTO Cereri VALUES (?, ?, ?, ?)",
                   {Value::of(1), Value::of("Ionescu Şerban"), Value::of(330.5), Value::of("2015-09-10")});
        db.execute("INSERT INTO Cereri VALUES (2, 'Șters', 1, '2016-02-29')");
        db.execute("INSERT INTO Cereri (IDCERERE) VALUES (3)");
        // The row is marked and stays in the file, so the script still prints it, with True in
        // front.
        db.execute("DELETE FROM Cereri WHERE IDCERERE = 2");
        db.execute("UPDATE Cereri SET VENITM = VENITM * 2 WHERE IDCERERE = 1");
    }
    const std::string output = python(folder, R"(
import dbf
t = dbf.Table(')" + folder.file("Cereri.dbf") + R"(')
t.open()
print(t.codepage.name if hasattr(t.codepage, 'name') else t.codepage)
for r in t:
    print('%s|%s|%s|%s|%s' % (dbf.is_deleted(r), r.idcerere, r.numes.strip(), r.venitm, r.datac))
t.close()
)");
    // Rows come in file order. The second name went in as Ș with a comma below and comes out as Ş
    // with a cedilla, the form Windows-1250 has. The third row shows that an empty text reads as
    // blanks, but an empty number or date as None.
    EXPECT_EQ(output,
              "cp1250\n"
              "False|1|Ionescu Şerban|661.0|2015-09-10\n"
              "True|2|Şters|1.0|2016-02-29\n"
              "False|3||None|None\n");
}
