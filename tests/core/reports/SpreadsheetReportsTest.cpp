// The reports as workbooks: small models filled from a small folder, read back by
// python3-openpyxl and recalculated by LibreOffice.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <map>

#include "core/documents/DecisionDocuments.h"
#include "core/documents/EmbeddedFiles.h"
#include "core/reports/SpreadsheetReports.h"
#include "core/sheets/Workbook.h"
#include "platform/Desktop.h"
#include "support/LinuxOnly.h"
#include "support/RecordsFixture.h"
#include "support/WorkbookCells.h"

namespace zarnic::reports {
namespace {

using testing::RecordsFolder;
using testing::RequestRow;
using testing::WorkbookCells;
using testing::workbookCells;
using storage::Value;

// Each test gets its own folder with a database, the authority's data and small models. It makes a
// report through the session, then reads the finished workbook back and compares its cells.
class SpreadsheetReports : public ::testing::Test {
protected:
    void SetUp() override {
        // Documents handed to the desktop are noted for the tests to collect. Taking the list
        // empties it, so the second call drops whatever an earlier test left behind.
        platform::recordOpenedDocuments(true);
        platform::takeOpenedDocuments();
        // The two folders differ on purpose: models are read from the data folder, while finished
        // reports must land in TEMP under the program folder.
        session.state.programFolder = QString::fromStdString(folder.path()) + "/program";
        session.state.dataFolder = QString::fromStdString(folder.path());
        // The session only points at the folder's settings and database; it does not own them.
        session.settings = &folder.settings();
        session.db = &folder.db();
        session.schoolYear = 2015;
        session.schoolYearText = "2015 - 2016";
        AuthorityData authority;
        authority.unit = "PRIMARIA MERENI";
        authority.locality = "MERENI";
        authority.localityTypeIndex = 0;
        authority.countyIndex = 5;
        authority.fiscalCode = "4283370";
        authority.mayor = "ION POPA";
        authority.secretary = "ANA DOBRE";
        authority.clerk = "DAN ENE";
        // Differs from the 133 that the requests carry, so a report that took the wrong one of the
        // two would show it.
        authority.voucherValue = 50;
        session.saveAuthority(authority);
        ZARNIC_LINUX_ONLY("python3-openpyxl, which makes the models and reads the reports");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its models.
        ASSERT_TRUE(testing::makeReportModels(session.state.dataFolder));
    }
    // The recording is not part of the fixture object, so it has to be switched off for the tests
    // that follow.
    void TearDown() override { platform::recordOpenedDocuments(false); }

    qint64 addRequest(const QString& surname, const QString& firstName, qint64 number) {
        RequestRow r;
        r.surname = surname;
        r.firstName = firstName;
        r.number = number;
        return folder.addRequest(r);
    }
    // A common decision over the requests, listing their children as the decisions do.
    qint64 decide(const QString& kind, qint64 number, const QDate& date, const std::vector<qint64>& requests) {
        // As the rows are written, the id of the first is passed on to the rest, so they form one
        // decision.
        qint64 id = -1;
        for (qint64 r : requests) {
            // Counts the request's children whatever their status; two children give 2 vouchers
            // worth 2 x 133 = 266.
            const auto children = folder.count("Benef WHERE IDCERERE = ?", {whole(r)});
            id = folder.addDecisionRow(r, kind, number, date, children, children * 133, id);
        }
        // A second pass, so the decision has its rows for all the requests before any children are
        // recorded under it.
        for (qint64 r : requests) folder.listChildren(id, r);
        return id;
    }
    // The one workbook the report handed to the user, read back.
    WorkbookCells shownWorkbook(const QString& made) {
        // Collecting the list also empties it, so a test may call this once for each report it
        // makes. A report that opens nothing, or more than one document, fails here.
        const QStringList opened = platform::takeOpenedDocuments();
        EXPECT_EQ(opened, QStringList{made});
        EXPECT_TRUE(QFileInfo(made).path() == QDir(session.state.programFolder).filePath("TEMP")) << made.toStdString();
        WorkbookCells cells = workbookCells(made);
        EXPECT_TRUE(cells.read) << made.toStdString();
        return cells;
    }

    // The folder is declared before the session and so destroyed after it, which keeps the
    // session's pointers valid for as long as the session lives.
    RecordsFolder folder;
    Session session;
};

// Every SUM over one column carries, beside its formula, the sum of the numbers its rows show:
// what a preview or any reader that does not calculate prints as the total.
void expectTotalsStored(const WorkbookCells& cells) {
    // The \1 requires the range to end in the column where it begins: =SUM(D11:D14) matches,
    // =SUM(D11:E14) does not.
    static const QRegularExpression sum(R"(^=SUM\(([A-Z]+)(\d+):\1(\d+)\)$)");
    int totals = 0;
    for (auto it = cells.types.begin(); it != cells.types.end(); ++it) {
        // Cell types are "f" for a formula and "n" for a number.
        if (it.value() != "f") continue;
        const QRegularExpressionMatch m = sum.match(cells[it.key()]);
        // Any other kind of formula in the workbook fails here. The ASSERT leaves this function
        // only; the calling test goes on.
        ASSERT_TRUE(m.hasMatch()) << it.key().toStdString() << " " << cells[it.key()].toStdString();
        const QString sheet = it.key().section('!', 0, 0);
        qint64 expected = 0;
        for (int row = m.captured(2).toInt(); row <= m.captured(3).toInt(); ++row) {
            const QString cell = sheet + "!" + m.captured(1) + QString::number(row);
            // Text and blanks inside the range are passed over, as SUM does. The conversion is to
            // whole numbers, so the columns summed must hold no fractions.
            if (cells.types.value(cell) == "n") expected += cells[cell].toLongLong();
        }
        EXPECT_EQ(cells.cached.value(it.key()), QString::number(expected)) << it.key().toStdString();
        ++totals;
    }
    // Without this, a workbook that had lost its formulas would pass, as the loop would have
    // nothing to check.
    EXPECT_GT(totals, 0) << "no total in the workbook";
}

// Matches a text that starts with # or %NRCRT, after any spaces, or that holds a word of letters
// in square brackets anywhere. A # further inside a text does not count.
bool isCodeWord(const QString& text) {
    static const QRegularExpression code(R"(^\s*(#|%NRCRT)|\[[A-Za-z]+\])", QRegularExpression::CaseInsensitiveOption);
    return code.match(text).hasMatch();
}

// Covers the whole way from the database to both sheets: the decision's own cells, the annex rows,
// the look copied from the pattern row, and the model's text below the table.
TEST_F(SpreadsheetReports, CommonDecisionListsEachRequestThenItsChildren) {
    const qint64 popa = addRequest("POPA", "ION", 1);
    const qint64 ene = addRequest("ENE", "ANA", 2);
    const qint64 barbu = addRequest("BARBU", "DAN", 3);
    folder.addChild(popa, ChildStatus::InPlata, "POPA", "MARA", "6150101000001");
    folder.addChild(popa, ChildStatus::InPlata, "POPA", "ALEX", "5150101000002");
    folder.addChild(ene, ChildStatus::InPlata, "ENE", "IOANA", "6150101000003");
    folder.addChild(barbu, ChildStatus::InPlata, "BARBU", "RARES", "5150101000004");
    folder.addChild(barbu, ChildStatus::InPlata, "BARBU", "EMA", "6150101000005");
    const qint64 d = decide(DecisionKind::Stabilire, 7, QDate(2015, 10, 1), {popa, ene, barbu});
    testing::RecordingProgress progress;

    // ENE's id is passed, yet the list covers all three requests of the decision and starts with
    // BARBU.
    const WorkbookCells cells = shownWorkbook(MakeCommonDecisionList(session, d, ene, &progress));
    EXPECT_EQ(cells["Dispozitia!A4"], "5");
    // The count of children must be stored as a number, not as text that looks like one.
    EXPECT_EQ(cells.types["Dispozitia!A4"], "n");
    EXPECT_EQ(cells["Dispozitia!A1"], "JUDETUL " + session.authority().county());
    EXPECT_EQ(cells["Dispozitia!A2"], "COMUNA MERENI");
    EXPECT_EQ(cells["Dispozitia!A3"], "DISPOZITIA NR.7 / 01.10.2015");
    // The authority's voucher value. The annex rows use the 133 of the requests instead.
    EXPECT_EQ(cells["Dispozitia!A6"], "50");
    EXPECT_EQ(cells["Dispozitia!A7"], "2015 comunei 01.10.2015 2015 - 2016 /");
    EXPECT_EQ(cells["Anexa!A1"], "ANEXA la DISPOZITIA NR.7 / 2015");
    // BARBU has two children: 2 x 133 = 266. The three requests and five children fill rows 4 to
    // 11, and row 12 stays blank.
    EXPECT_EQ(cells.row("Anexa", 4, 7), QStringList({"BARBU DAN", "1800101123453", "", "", "", "2", "266"}));
    EXPECT_EQ(cells.row("Anexa", 6, 7), QStringList({"", "", "BARBU RARES", "5150101000004", "", "", ""}));
    EXPECT_EQ(cells.row("Anexa", 7, 7), QStringList({"ENE ANA", "1800101123453", "", "", "", "1", "133"}));
    EXPECT_EQ(cells.row("Anexa", 9, 7), QStringList({"POPA ION", "1800101123453", "", "", "", "2", "266"}));
    EXPECT_EQ(cells.row("Anexa", 11, 7), QStringList({"", "", "POPA MARA", "6150101000001", "", "", ""}));
    EXPECT_EQ(cells.row("Anexa", 12, 7), QStringList(7, ""));
    // The pattern row's look is on every written row; what stood below moved down.
    for (int row = 4; row <= 11; ++row) EXPECT_TRUE(cells.bold.contains("Anexa!A" + QString::number(row))) << row;
    EXPECT_FALSE(cells.bold.contains("Anexa!A12"));
    // The signature line follows the length of the table: eight written rows put it on row 13, and
    // the two rows of the next test put it on row 7.
    EXPECT_EQ(cells["Anexa!A13"], "Intocmit");
    // The merged range has to move together with its text.
    EXPECT_TRUE(cells.merged.contains("Anexa!A13:C13")) << cells.merged.join(' ').toStdString();
    // Progress counts the five children, not the eight rows written.
    EXPECT_EQ(progress.calls, testing::completedProgress("Creez Dispozitia...", 5));
}

// The shortest table with something in it: one request row and one child row. It also shows that a
// report can be made without a progress receiver.
TEST_F(SpreadsheetReports, CommonDecisionOfOneChildFillsThePatternRowAndTheOneCopy) {
    const qint64 popa = addRequest("POPA", "ION", 1);
    folder.addChild(popa, ChildStatus::InPlata, "POPA", "MARA", "6150101000001");
    const qint64 d = decide(DecisionKind::Acordare, 3, QDate(2016, 1, 5), {popa});
    const WorkbookCells cells = shownWorkbook(MakeCommonDecisionList(session, d, popa, nullptr));
    EXPECT_EQ(cells.row("Anexa", 4, 7), QStringList({"POPA ION", "1800101123453", "", "", "", "1", "133"}));
    EXPECT_EQ(cells.row("Anexa", 5, 4), QStringList({"", "", "POPA MARA", "6150101000001"}));
    EXPECT_EQ(cells["Anexa!A7"], "Intocmit");
    EXPECT_EQ(cells["Dispozitia!A4"], "1");
}

// ALEX is suspended and has no attendance, but keeps a numbered row with empty absences. The rows
// go by first name here because the surnames are equal.
TEST_F(SpreadsheetReports, CentraliserListsTheChosenMonthsAbsences) {
    const qint64 r = addRequest("POPA", "ION", 1);
    const qint64 mara = folder.addChild(r, ChildStatus::InPlata, "POPA", "MARA", "6150101000001", "GRADINITA 1");
    folder.addChild(r, ChildStatus::Suspendat, "POPA", "ALEX", "5150101000002", "GRADINITA 1");
    // The absences of December are stored under January. The 0 in the third place must reach the
    // sheet as an empty cell, between the 2 and the 5.
    folder.addAttendanceRow(r, mara, "01.2016", 0, {18, 2, 0, 5});

    const WorkbookCells cells = shownWorkbook(MakeCentraliser(session, "GRADINITA 1", "12.2015").workbook);
    EXPECT_EQ(cells["Anexa2!A2"], "GRADINITA 1");
    EXPECT_EQ(cells["Anexa2!A3"], session.authority().county() + ", COMUNA MERENI");
    EXPECT_EQ(cells["Anexa2!E5"], "pentru luna 12.2015");
    EXPECT_EQ(cells["Anexa2!E6"], "an scolar 2015 - 2016");
    EXPECT_EQ(cells.row("Anexa2", 12, 12),
              QStringList({"1", "POPA", "ALEX", "5150101000002", "POPA", "ION", "1800101123453", "", "", "", "", ""}));
    EXPECT_EQ(cells.row("Anexa2", 13, 12),
              QStringList({"2", "POPA", "MARA", "6150101000001", "POPA", "ION", "1800101123453", "2", "", "5", "", ""}));
    EXPECT_EQ(cells["Anexa2!B15"], "Director");
}

// The grant is dated 05.01.2016, and the annex speaks of the month before it, so both the month
// and the year step back to 12 and 2015.
TEST_F(SpreadsheetReports, Annex4OfAJanuaryGrantNamesDecemberAndTotalsTheVouchers) {
    const qint64 popa = addRequest("POPA", "ION", 1);
    const qint64 ene = addRequest("ENE", "ANA", 2);
    folder.addChild(popa, ChildStatus::InPlata, "POPA", "MARA");
    folder.addChild(popa, ChildStatus::InPlata, "POPA", "ALEX");
    folder.addChild(ene, ChildStatus::InPlata, "ENE", "IOANA");
    const qint64 d = decide(DecisionKind::Acordare, 3, QDate(2016, 1, 5), {popa, ene});

    const ReportResult made = MakeAnnex4(session, d, Annex4Variant::Annex4);
    EXPECT_TRUE(made.nothingListed.isEmpty());
    const WorkbookCells cells = shownWorkbook(made.workbook);
    EXPECT_EQ(cells["Anexa4!C5"], "in luna 12 anul 2015");
    EXPECT_EQ(cells["Anexa4!A7"], "U.A.T. PRIMARIA MERENI");
    EXPECT_EQ(cells["Anexa4!A8"], "Adresa: MERENI");
    EXPECT_EQ(cells["Anexa4!A9"], "Cod fiscal: 4283370");
    EXPECT_EQ(cells.row("Anexa4", 13, 6), QStringList({"1", "ENE ANA", "1800101123453", "1", "", "133"}));
    // Two vouchers worth 266 together show 133, the value of one.
    EXPECT_EQ(cells.row("Anexa4", 14, 6), QStringList({"2", "POPA ION", "1800101123453", "2", "", "133"}));
    // The range has grown to row 14, the last one written. It starts at row 11, above the first
    // request on row 13, and the sum passes over anything there that is not a number.
    EXPECT_EQ(cells["Anexa4!D15"], "=SUM(D11:D14)");
    expectTotalsStored(cells);
    // The stored total was checked above; here LibreOffice works the formula out afresh, so a
    // wrong range would show even beside a right stored value.
    const QStringList csv = testing::recalculatedCsv(made.workbook);
    ASSERT_GE(csv.size(), 15);
    // Lines count from 0, so index 14 is row 15, the total: 1 + 2 = 3 vouchers. The ASSERT above
    // keeps the index within the list.
    EXPECT_TRUE(csv[14].startsWith(",,TOTAL,3")) << csv[14].toStdString();
}

// Unlike annex 4, this list names the month of the decision itself, 01 of 2016. ALEX, suspended at
// the decision, gets no row, which leaves row 9 blank.
TEST_F(SpreadsheetReports, BeneficiaryListOfAJanuaryGrantNamesItsOwnMonth) {
    const qint64 popa = addRequest("POPA", "ION", 1);
    folder.addChild(popa, ChildStatus::InPlata, "POPA", "MARA", "6150101000001", "GRADINITA 3");
    folder.addChild(popa, ChildStatus::Suspendat, "POPA", "ALEX");
    const qint64 d = decide(DecisionKind::Acordare, 3, QDate(2016, 1, 5), {popa});

    const WorkbookCells cells = shownWorkbook(MakeBeneficiaryList(session, d).workbook);
    EXPECT_EQ(cells["Raport!A1"], "U.A.T. PRIMARIA MERENI");
    EXPECT_EQ(cells["Raport!A4"], "in luna 01 anul 2016");
    // The request's date as a day count: 14.09.2015.
    EXPECT_EQ(cells.row("Raport", 8, 9),
              QStringList({"1", "POPA ION", "1800101123453", "POPA MARA", "6150101000001", "1", "42261",
                           "GRADINITA 3", ""}));
    EXPECT_EQ(cells.row("Raport", 9, 9), QStringList(9, ""));
}

TEST_F(SpreadsheetReports, CommonDecisionTotalsCarryTheSumsOfTheirRows) {
    // Puts the model embedded in the program in place of the small one made in SetUp, because this
    // test needs the TOTAL line.
    ExtractResource("DispStab", "MODEL", QDir(session.state.dataFolder).filePath("DispStabilire.xlsx"));
    const qint64 popa = addRequest("POPA", "ION", 1);
    const qint64 ene = addRequest("ENE", "ANA", 2);
    folder.addChild(popa, ChildStatus::InPlata, "POPA", "MARA");
    folder.addChild(popa, ChildStatus::InPlata, "POPA", "ALEX");
    folder.addChild(ene, ChildStatus::InPlata, "ENE", "IOANA");
    const qint64 d = decide(DecisionKind::Stabilire, 7, QDate(2015, 10, 1), {popa, ene});

    const QString made = MakeCommonDecisionList(session, d, ene, nullptr);
    const WorkbookCells cells = shownWorkbook(made);
    // Two requests and three children fill rows 4 to 8, which puts the total on row 9.
    EXPECT_EQ(cells["Anexa!E9"], "TOTAL");
    EXPECT_EQ(cells.cached["Anexa!F9"], "3");
    // POPA's 266 and ENE's 133 make 399; the child rows leave this column empty.
    EXPECT_EQ(cells.cached["Anexa!G9"], "399");
    expectTotalsStored(cells);
    // The engine reads the same results back from the rows it wrote.
    sheets::Workbook book(made);
    book.setActiveSheet(2);
    // The row comes first, then the column: (9, 6) is F9 and (9, 7) is G9.
    EXPECT_EQ(book.formulaValue(9, 6), 3.0);
    EXPECT_EQ(book.formulaValue(9, 7), 399.0);
}

// A list with nothing in it: its table keeps one row, blank, and the clerk is told why.
TEST_F(SpreadsheetReports, AListWithNothingToListPrintsNoCodeWordAndSaysSo) {
    const qint64 popa = addRequest("POPA", "ION", 1);
    // The ended child is the only one in GRADINITA 1, so the centraliser finds nobody there. The
    // suspended one, in GRADINITA 2, is kept off the two lists of the grant by its status.
    folder.addChild(popa, ChildStatus::Incetat, "POPA", "MARA", "6150101000001", "GRADINITA 1");
    folder.addChild(popa, ChildStatus::Suspendat, "POPA", "ALEX", "5150101000002", "GRADINITA 2");
    const qint64 d = decide(DecisionKind::Acordare, 3, QDate(2016, 1, 5), {popa});
    struct Case {
        const char* list;
        // A function rather than a finished result, so each report is made inside the loop, under
        // its own trace, and its opened document is collected before the next one is made.
        std::function<ReportResult()> make;
        QString sheet;
        // The row of the model that holds the code words; with nothing to list it must stay, blank
        // over all its columns.
        int modelRow;
        int columns;
    };
    // The lambdas hold references to the session and the decision's id, which outlive the loop.
    const std::vector<Case> cases = {
        {"Centralizatorul pe luna 12.2015", [&] { return MakeCentraliser(session, "GRADINITA 1", "12.2015"); },
         "Anexa2", 12, 12},
        {"Lista beneficiarilor", [&] { return MakeBeneficiaryList(session, d); }, "Raport", 8, 9},
        {"Lista pentru judet", [&] { return MakeCountyList(session, d); }, "Sheet1", 5, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const ReportResult made = c.make();
        // The message begins with a line break, and a caller can add it to a text of its own.
        EXPECT_TRUE(made.nothingListed.startsWith("\rNu a fost nimic de listat: ")) << made.nothingListed.toStdString();
        EXPECT_TRUE(made.nothingListed.contains(QString(c.list) + " s-a facut fara randuri."))
            << made.nothingListed.toStdString();
        const WorkbookCells cells = shownWorkbook(made.workbook);
        EXPECT_EQ(cells.row(c.sheet, c.modelRow, c.columns), QStringList(c.columns, ""));
        // Goes through the cells of all the sheets, so a code word left in a heading is caught as
        // well as one in the table.
        for (auto it = cells.values.begin(); it != cells.values.end(); ++it)
            EXPECT_FALSE(isCodeWord(it.value())) << it.key().toStdString() << " " << it.value().toStdString();
    }
}

// The rows from `first` to `last` of `sheet` are as tall as openpyxl, counting the lines
// independently, finds their wrapped texts need; `wrapping` are rows that take more than one line.
void expectRowsHoldTheirLines(const QString& workbook, const QString& sheet, int first, int last,
                              const std::vector<int>& wrapping) {
    const QMap<QString, testing::WrappedRow> rows = testing::wrappedRows(workbook);
    // An empty result means the reader failed or nothing wraps; the checks below would then prove
    // nothing.
    ASSERT_FALSE(rows.isEmpty()) << "openpyxl found no wrapped text";
    // Makes sure the sample texts are really long enough to wrap. With one line in each row the
    // height check would pass without testing anything.
    for (const int row : wrapping) EXPECT_GE(rows.value(sheet + "!" + QString::number(row)).lines, 2) << row;
    for (int row = first; row <= last; ++row) {
        // A row without wrapped text is not in the map, and `value` then returns a default
        // WrappedRow instead of failing.
        const testing::WrappedRow fit = rows.value(sheet + "!" + QString::number(row));
        EXPECT_GE(fit.height, fit.needed) << row << ": " << fit.lines << " lines";
    }
}

// On the printed page each value's words stand below the row above its own and above the row
// below it; `rowCodes` are a word found once on each row, in row order, `valueWords` by row.
void expectPrintedWithinTheirRows(const QString& workbook, const QStringList& rowCodes,
                                  const std::map<int, QStringList>& valueWords) {
    const std::vector<testing::PrintedWord> words = testing::printedWords(workbook);
    ASSERT_FALSE(words.empty()) << "LibreOffice or pdftotext failed";
    // Finds a word by its exact text and expects it once on the whole print. A missing word gives
    // null; a repeated one fails the check but still gives its first place.
    const auto printed = [&](const QString& text) -> const testing::PrintedWord* {
        const auto count = std::count_if(words.begin(), words.end(), [&](const auto& w) { return w.text == text; });
        EXPECT_EQ(count, 1) << text.toStdString() << " printed " << count << " times";
        const auto it = std::find_if(words.begin(), words.end(), [&](const auto& w) { return w.text == text; });
        return it == words.end() ? nullptr : &*it;
    };
    for (const auto& [row, values] : valueWords) {
        // Rows count from 0 along `rowCodes`. The first has no neighbour above and the last none
        // below, so that side is not checked.
        const testing::PrintedWord* above = row > 0 ? printed(rowCodes[row - 1]) : nullptr;
        const testing::PrintedWord* below = row + 1 < rowCodes.size() ? printed(rowCodes[row + 1]) : nullptr;
        for (const QString& text : values) {
            const testing::PrintedWord* word = printed(text);
            // The missing word has already been reported by `printed`, so the loop just moves on.
            if (!word) continue;
            // Positions are measured within a page; rows on different pages cannot be compared and
            // cannot overlap.
            if (above && above->page == word->page) {
                // Positions grow down the page, so a word that starts above the bottom of the
                // previous row's code has run into that row.
                EXPECT_GE(word->top, above->bottom) << text.toStdString() << " runs into the row above";
            }
            if (below && below->page == word->page) {
                EXPECT_LE(word->bottom, below->top) << text.toStdString() << " runs into the row below";
            }
        }
    }
}

// Checks the row heights twice: in the workbook, by counting lines, and on the printed page, by
// where the words really fall.
TEST_F(SpreadsheetReports, LongAddressesOfTheGrantAnnexPrintWholeInTheirRows) {
    ZARNIC_LINUX_ONLY("LibreOffice and pdftotext");
    // The column widths decide where an address breaks, so the embedded model replaces the small
    // one here.
    ExtractResource("DispAcord", "MODEL", QDir(session.state.dataFolder).filePath("DispAcordare.xlsx"));
    // The codes and the `ownWords` must each be printed once in the whole workbook, because they
    // are looked up by their text alone.
    struct Family {
        const char *surname, *code, *street, *number, *block, *apartment, *childCode;
        QStringList ownWords;  // words of the address printed nowhere else
    };
    const Family families[] = {
        {"BARBU", "1800101000011", "STR. MIHAI VITEAZUL", "12", "M34", "39", "6150101000001",
         {"VITEAZUL", "M34", "ap.39"}},
        {"ENE", "1800101000022", "STR. ALEXANDRU IOAN CUZA", "7", "C12", "40", "6150101000002",
         {"CUZA", "C12", "ap.40"}},
        {"POPA", "1800101000033", "STR. STEFAN CEL MARE SI SFANT", "101", "A1", "41", "6150101000003",
         {"SFANT", "A1", "ap.41"}},
    };
    std::vector<qint64> requests;
    QStringList rowCodes;
    std::map<int, QStringList> addressWords;
    for (const Family& f : families) {
        const qint64 r = addRequest(f.surname, "ION", static_cast<qint64>(requests.size()) + 1);
        // Each applicant needs a code of their own. With the folder's usual 1800101123453 on all
        // three, the code would be printed three times and could not mark one row.
        folder.db().execute("UPDATE Cereri SET CNPS = ?, STRADAS = ?, STRNRS = ?, BLOCS = ?, SCARAS = 'B', "
                            "ETAJS = '0', APTS = ? WHERE IDCERERE = ?",
                            {Value::of(f.code), Value::of(f.street), Value::of(f.number), Value::of(f.block),
                             Value::of(f.apartment), whole(r)});
        folder.addChild(r, ChildStatus::InPlata, f.surname, "MARA", f.childCode);
        requests.push_back(r);
        // Taken before the two codes are appended, so the size is the index of the applicant's
        // row: 0, 2 and 4. The children take 1, 3 and 5.
        addressWords[rowCodes.size()] = f.ownWords;
        rowCodes << f.code << f.childCode;
    }
    const qint64 d = decide(DecisionKind::Acordare, 3, QDate(2016, 1, 5), requests);

    // Returns the path of the saved workbook; this test reads the file directly and does not look
    // at the opened documents.
    const QString made = SaveCommonDecisionList(session, d, requests[0], nullptr);
    // BARBU is first because the families are written in alphabetical order, which also makes
    // `rowCodes` match the order on the page. A street that already begins with STR. is not given
    // another word for street.
    EXPECT_EQ(workbookCells(made)["Anexa!E4"], "STR. MIHAI VITEAZUL nr.12 bloc M34 scara B etaj 0 ap.39");
    // Applicants stand on rows 4, 6 and 8 and carry the long addresses; their children are on the
    // rows between.
    expectRowsHoldTheirLines(made, "Anexa", 4, 9, {4, 6, 8});
    expectPrintedWithinTheirRows(made, rowCodes, addressWords);
}

TEST_F(SpreadsheetReports, LongSurnamesOfTheCountyListPrintWholeInTheirRows) {
    ZARNIC_LINUX_ONLY("LibreOffice and pdftotext");
    // Each word fits the column's width, so that the page breaks the names only between words.
    const char* surnames[] = {"POPOVICI DUMITRESCU", "VASILESCU GHEORGHIU", "ZAMFIRESCU MARINESCU OPREA"};
    std::vector<qint64> requests;
    QStringList rowCodes;
    std::map<int, QStringList> nameWords;
    // The surnames are in alphabetical order, so the codes gathered here follow the rows of the
    // list.
    for (const char* surname : surnames) {
        // Gives each child its own thirteen digits, 6150101000001 to 6150101000003, to mark its
        // row on the page. The last digit is the request's number, so this holds for up to nine
        // surnames.
        const QString code = "615010100000" + QString::number(requests.size() + 1);
        requests.push_back(addRequest(surname, "ION", static_cast<qint64>(requests.size()) + 1));
        // The child has a different surname from the applicant, so each word of the long surname
        // is printed once.
        folder.addChild(requests.back(), ChildStatus::InPlata, "DAN", "MARA", code);
        // Must come before the code is appended, so that the size is still this row's index.
        nameWords[rowCodes.size()] = QString(surname).split(' ');
        rowCodes << code;
    }
    const qint64 d = decide(DecisionKind::Acordare, 3, QDate(2016, 1, 5), requests);

    const QString made = MakeCountyList(session, d).workbook;
    EXPECT_EQ(shownWorkbook(made)["Sheet1!G7"], "ZAMFIRESCU MARINESCU OPREA");
    // One child for each request gives three rows, 5 to 7, and each of them must wrap.
    expectRowsHoldTheirLines(made, "Sheet1", 5, 7, {5, 6, 7});
    expectPrintedWithinTheirRows(made, rowCodes, nameWords);
}

TEST_F(SpreadsheetReports, AMissingModelIsReportedAndNothingIsShown) {
    const qint64 popa = addRequest("POPA", "ION", 1);
    const qint64 d = decide(DecisionKind::Acordare, 3, QDate(2016, 1, 5), {popa});
    // The model was made in SetUp, so its absence here is the one thing that differs from the
    // other annex 4 test's folder.
    QFile::remove(QDir(session.state.dataFolder).filePath("Anexa4.xlsx"));
    try {
        MakeAnnex4(session, d, Annex4Variant::Annex4);
        // Reached only if no exception came. An exception of another type is not caught below, and
        // GoogleTest reports it as a failure.
        FAIL() << "made without a model";
    } catch (const DocumentError& e) {
        // The message must give the full path in the platform's own separators. Only its beginning
        // is compared, as more text may follow the line break.
        EXPECT_TRUE(QString(e.what()).startsWith(
            "Nu gasesc modelul de listare " +
            QDir::toNativeSeparators(QDir(session.state.dataFolder).filePath("Anexa4.xlsx")) + " !\r"));
    }
    // The failure must come before anything is handed to the user.
    EXPECT_TRUE(platform::takeOpenedDocuments().isEmpty());
}

}  // namespace
}  // namespace zarnic::reports
