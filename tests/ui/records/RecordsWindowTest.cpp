// The records window: the request panel's search filter and count, sorting by a column title,
// the request buttons' states, requests added, edited and deleted through it, and the linked
// lists of children, attendance and decisions with their buttons.
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "core/records/DomainRules.h"
#include "core/records/RequestOperations.h"
#include "core/services/Counters.h"
#include "support/RecordsWindows.h"

using namespace zarnic;
using namespace zarnic::testing;

namespace {

// The columns the tests vary; insert fills the rest of a request with fixed values. surname and
// status are bare pointers, so the text behind them has to live until insert has run: literals do,
// and a status taken from a QString needs a named QByteArray.
struct SampleRequest {
    qint64 id;
    qint64 number;
    const char* surname;
    const char* status;
};

}  // namespace

// Each test puts its rows into the folder first, then opens the window with whileOpen and acts and
// checks inside the body. The order matters, since a request inserted while the window is open
// does not reach the list. Most checks read what the widgets show; those on stored results count
// rows in the tables.
class RecordsWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RecordsWindows> windows;
    // Worked out once, when the test object is built, so all tests of a run share it. Being last
    // year, it keeps the dates made by insert, 1 September plus at most 60 days, in the past.
    const int schoolYear = QDate::currentDate().year() - 1;

    RecordsFolder& folder() { return windows->folder(); }
    TEvidente* evidente() { return &windows->evidente; }

    // Writes the row straight into the table, past the request dialog, so no Log entry comes with
    // it and tests can count Log rows from zero. The date is 1 September plus the number in days:
    // number 12 gives 13 September.
    void insert(const SampleRequest& sample, int year) {
        // Seven values are bound. The first name is a literal between surname and CNPS, so the
        // personal code is bound last. It is built from the key's last three digits, padded with
        // zeros: key 7 passes 180010101007 to validCnp. Keys 1000 apart would get the same code.
        folder().db().execute(
            "INSERT INTO Cereri (IDCERERE, ANSCOLAR, STATUT, NRC, DATAC, NUMES, PRENUMES, CNPS, NRMEMBRI, NRBENEF, "
            "NRBENEFP, TVENIT, VENITM, TAJUTOR, TAJUTORP, VALTIC, DISPSUSP, LOCS) "
            "VALUES (?, ?, ?, ?, ?, ?, 'ANA', ?, 4, 2, 0, 1000, 250, 210, 0, 105, 'X', 'ARAD')",
            {whole(sample.id), whole(year), text(sample.status), whole(sample.number),
             date(QDate(year, 9, 1).addDays(sample.number)), text(sample.surname),
             text(validCnp(QString("180010101%1").arg(sample.id % 1000, 3, 10, QChar('0'))))});
    }
    // Puts every sample into the window's own school year; a request of another year goes through
    // insert directly.
    void sample(const QList<SampleRequest>& samples) {
        for (const SampleRequest& s : samples) insert(s, schoolYear);
    }

    QTableView* grid() { return child<QTableView>(evidente(), "CereriGrid"); }
    QPushButton* button(const char* name) { return child<QPushButton>(evidente(), name); }
    // Read from the label rather than from the model, so a check on it also proves that the label
    // was refreshed.
    QString count() { return child<QLabel>(evidente(), "NrCereriL")->text(); }

    // The cells of one column as shown, top to bottom.
    QStringList column(const char* field) {
        // Finds the column's position by its field name, relying on the model having its columns
        // in the order of requestColumns(). The name must be one of that list, as nothing else
        // ends the search.
        int c = 0;
        while (qstrcmp(requestColumns().at(c).field, field) != 0) ++c;
        QStringList cells;
        // The default role of data() is the display text, so callers compare formatted values such
        // as "250.00", not the stored ones.
        for (int r = 0; r < grid()->model()->rowCount(); ++r) cells << grid()->model()->index(r, c).data().toString();
        return cells;
    }
    // Goes by the grid's current index and gives an empty string when there is none, as in an
    // empty list.
    QString selectedSurname() {
        const QModelIndex current = grid()->currentIndex();
        if (!current.isValid()) return {};
        int c = 0;
        while (qstrcmp(requestColumns().at(c).field, "NUMES") != 0) ++c;
        return current.siblingAtColumn(c).data().toString();
    }
    // Makes the first row with exactly this surname current, so a surname used twice reaches only
    // the upper one. Setting the current index is also what makes the linked lists follow.
    void select(const QString& surname) {
        const int row = column("NUMES").indexOf(surname);
        // A failed check here leaves only this helper: the test is marked as failed, but its body
        // runs on with the earlier row still current.
        QVERIFY2(row >= 0, qPrintable(surname));
        grid()->setCurrentIndex(grid()->model()->index(row, 0));
    }
    // Sends the header's own signal instead of a mouse press, so the column need not be in view.
    // The title is compared as shown, and the first match from the left is taken.
    void clickTitle(const char* title) {
        QHeaderView* header = grid()->horizontalHeader();
        for (int c = 0; c < header->count(); ++c)
            if (grid()->model()->headerData(c, Qt::Horizontal).toString() == title) {
                emit header->sectionClicked(c);
                return;
            }
        // Reached only when no column has the title, since a match returns from the loop.
        QFAIL(title);
    }

    void whileOpen(const std::function<void()>& body) { windows->whileOpen(body); }

    // Acts on the request dialog once the window opens it.
    void onRequestDialog(const std::function<void(QWidget*)>& act) { actWhenShown(&windows->addCerere, act); }

    // The request's key comes first, then the child's own. All children share one personal code
    // and one kindergarten, so tests tell them apart by name, key and status. The request's stored
    // counts of children are not touched.
    void addChild(qint64 request, qint64 id, const char* surname, const char* firstName,
                  const char* status = ChildStatus::InPlata) {
        folder().db().execute("INSERT INTO Benef (IDCERERE, IDBENEF, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA) "
                              "VALUES (?, ?, ?, ?, ?, '5150101123456', 'GRADINITA 1')",
                              {whole(request), whole(id), text(status), text(surname), text(firstName)});
    }
    // The month is text in the form "MM.yyyy" and names the month paid. The code goes into GRAV,
    // which the attendance grid shows as a mark: 0 as nothing, 1 as "!", 3 as "X".
    void addAttendance(qint64 request, qint64 childId, qint64 id, const char* paidMonth, int code) {
        folder().db().execute("INSERT INTO Absente (IDABS, IDCERERE, IDBENEF, LUNA, ZILEACTIV, ABSNEMOTIV, ABSMOTIV, "
                              "ABSMED, GRAV) VALUES (?, ?, ?, ?, 20, 0, 0, 0, ?)",
                              {whole(id), whole(request), whole(childId), text(paidMonth), whole(code)});
    }
    // Every decision has the same dates and value, so only key, number and kind set them apart
    // within a request.
    void addDecision(qint64 request, qint64 id, int number, const char* kind) {
        folder().db().execute("INSERT INTO Dispozitii (IDDISP, IDCERERE, NRD, DATAD, TIPD, STARTDATA, NRTIC, VALOARE, "
                              "REFERAT) VALUES (?, ?, ?, '2016-10-03', ?, '2016-10-01', 2, 210, '/')",
                              {whole(id), whole(request), whole(number), text(kind)});
    }
    // The cells of one column of a linked grid as shown, and the cell of its current row.
    QStringList cells(const char* gridName, int column) {
        // Takes the column by its position in the model, unlike column(), which looks up a field
        // name in the request grid.
        QTableView* view = child<QTableView>(evidente(), gridName);
        QStringList shown;
        for (int r = 0; r < view->model()->rowCount(); ++r) shown << view->model()->index(r, column).data().toString();
        return shown;
    }
    // An empty result means either no current row or a current row whose cell is empty.
    QString current(const char* gridName, int column) {
        const QModelIndex index = child<QTableView>(evidente(), gridName)->currentIndex();
        return index.isValid() ? index.siblingAtColumn(column).data().toString() : QString();
    }

private slots:
    // Runs before each test, and before each row of a test with data, so no request, counter or
    // log entry carries over.
    void init() { windows = std::make_unique<RecordsWindows>(schoolYear); }

    // Qt Test calls this after a failed test too, so the next one starts without the old window
    // and its folder.
    void cleanup() { windows.reset(); }

    void listsOnlyTheSelectedSchoolYearInNumberOrder() {
        // The keys run against the numbers, key 1 having number 14 and key 2 number 12, so the
        // expected order can come only from the number.
        sample({{1, 14, "POPA", RequestStatus::Acordare}, {2, 12, "IONESCU", RequestStatus::Acordare}});
        // Number 13 would fall between the two listed requests if the school year were not taken
        // into account.
        insert({3, 13, "VECHI", RequestStatus::Acordare}, schoolYear - 1);
        whileOpen([&] {
            QCOMPARE(column("NUMES"), QStringList({"IONESCU", "POPA"}));
            QCOMPARE(count(), QString("2"));
            QCOMPARE(selectedSurname(), QString("IONESCU"));
            // The first row is number 12, dated by insert 12 days after 1 September, so the grid
            // has to show 13 September.
            QCOMPARE(column("DATAC").first(), QDate(schoolYear, 9, 1).addDays(12).toString("dd.MM.yyyy"));
            QCOMPARE(column("VENITM").first(), QString("250.00"));
        });
    }

    void searchFilterNarrowsAndCountFollows() {
        // The surname filter matches from the start of the name: "ION" finds IONESCU, IONITA and
        // ION, but not MARIN ION, where it stands second.
        sample({{1, 12, "IONESCU", RequestStatus::Acordare},
              {2, 13, "IONITA", RequestStatus::Acordare},
              {3, 14, "POPA", RequestStatus::Acordare},
              {4, 15, "ION", RequestStatus::Acordare},
              {5, 16, "MARIN ION", RequestStatus::Acordare}});
        whileOpen([&] {
            typeInto(evidente(), "NumeS", "ion");  // typed in capitals
            QCOMPARE(child<QLineEdit>(evidente(), "NumeS")->text(), QString("ION"));
            QCOMPARE(column("NUMES"), QStringList({"IONESCU", "IONITA", "ION"}));
            QCOMPARE(count(), QString("3"));
            // The two filters work together. Number 12 on top of "ION" leaves IONESCU alone, and
            // clearing the surname afterwards leaves the number filter in force.
            typeInto(evidente(), "NrC", "12");
            QCOMPARE(column("NUMES"), QStringList({"IONESCU"}));
            QCOMPARE(count(), QString("1"));
            typeInto(evidente(), "NumeS", "");
            QCOMPARE(column("NUMES"), QStringList({"IONESCU"}));
            typeInto(evidente(), "NrC", "");
            QCOMPARE(count(), QString("5"));
            typeInto(evidente(), "NumeS", "Z");
            QCOMPARE(count(), QString("0"));
            // With no request left there is none to edit or delete, while adding needs no current
            // row.
            QVERIFY(!button("EditCerereB")->isEnabled());
            QVERIFY(!button("DelCerereB")->isEnabled());
            QVERIFY(button("AddCerereB")->isEnabled());
        });
    }

    // Surnames are stored with the code page's cedilla letters; typed with the comma-below ones (as
    // a Romanian keyboard gives them) they find the same requests.
    void searchFilterTakesBothFormsOfRomanianLetters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("comma below") << "ȚÂR" << QStringList({"ŢÂRLEA", "ŢÂRŞOAGĂ"});
        QTest::newRow("comma below, small letters") << "țârș" << QStringList({"ŢÂRŞOAGĂ"});
        QTest::newRow("cedilla") << "ŢÂRL" << QStringList({"ŢÂRLEA"});
        // The marks do count: plain "TAR" finds TARAN but neither of the names that begin with the
        // marked letters.
        QTest::newRow("without the marks") << "TAR" << QStringList({"TARAN"});
    }
    void searchFilterTakesBothFormsOfRomanianLetters() {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        // The first surname goes in with the comma-below letter and is expected back with the
        // cedilla one, so the stored and shown form is checked along with the search.
        sample({{1, 12, "ȚÂRLEA", RequestStatus::Acordare},
                {2, 13, "ŢÂRŞOAGĂ", RequestStatus::Acordare},
                {3, 14, "TARAN", RequestStatus::Acordare}});
        whileOpen([&] {
            typeInto(evidente(), "NumeS", typed);
            QCOMPARE(column("NUMES"), shown);
            QCOMPARE(count(), QString::number(shown.size()));
        });
    }

    // The rows are read when the list opens; filtering works on them and reads nothing more.
    void searchFilterWorksOnTheRowsRead() {
        sample({{1, 12, "IONESCU", RequestStatus::Acordare}});
        whileOpen([&] {
            // IONITA would match the filter typed next, so its absence shows that typing did not
            // read the table again.
            insert({2, 13, "IONITA", RequestStatus::Acordare}, schoolYear);
            typeInto(evidente(), "NumeS", "ION");
            QCOMPARE(column("NUMES"), QStringList({"IONESCU"}));
        });
    }

    void openingStartsUnfilteredInNumberOrder() {
        // By number POPA comes first, by name ANTON does. A sort kept from the first opening would
        // turn the rows round, and a kept filter would hide ANTON.
        sample({{1, 12, "POPA", RequestStatus::Acordare}, {2, 13, "ANTON", RequestStatus::Acordare}});
        whileOpen([&] {
            typeInto(evidente(), "NumeS", "POPA");
            clickTitle("Nume");
        });
        // The same window object opens a second time here, so anything the first body left behind
        // would show.
        whileOpen([&] {
            QCOMPARE(child<QLineEdit>(evidente(), "NumeS")->text(), QString());
            QCOMPARE(column("NUMES"), QStringList({"POPA", "ANTON"}));
            QCOMPARE(count(), QString("2"));
        });
    }

    // The children of a request, and the requests sorted by a title click, in Romanian alphabetical
    // order.
    void namesAreInRomanianOrder() {
        // Chosen so that plain character order gives another result: it would put the names in Ş
        // and Ţ after ZAHARIA, and BĂLAN after BOŢAN.
        const char* const surnames[] = {"ŢUCĂ", "ZAHARIA", "BOŢAN", "ŞERBAN", "TUDOR", "BĂLAN", "SZABO", "BALAN"};
        for (qint64 i = 0; i < 8; ++i) {
            // The requests get keys 1 to 8. All eight children, with keys 21 to 28, belong to
            // request 1, which is ŢUCĂ, so that request has to be current when the children are
            // checked.
            insert({i + 1, i + 11, surnames[i], RequestStatus::Acordare}, schoolYear);
            addChild(1, i + 21, surnames[i], "ANA");
        }
        const QStringList inOrder = {"BALAN", "BĂLAN", "BOŢAN", "SZABO", "ŞERBAN", "TUDOR", "ŢUCĂ", "ZAHARIA"};
        whileOpen([&] {
            select("ŢUCĂ");
            QCOMPARE(cells("BenefGrid", 1), inOrder);
            clickTitle("Nume");
            QCOMPARE(column("NUMES"), inOrder);
        });
    }

    void titleClickSortsAscendingAndKeepsTheSelection() {
        sample({{1, 12, "POPA", RequestStatus::Acordare},
              {2, 13, "ANTON", RequestStatus::Acordare},
              {3, 14, "MARIN", RequestStatus::Acordare},
              {4, 15, "ANDREI", RequestStatus::Acordare}});
        whileOpen([&] {
            select("MARIN");
            clickTitle("Nume");
            QCOMPARE(column("NUMES"), QStringList({"ANDREI", "ANTON", "MARIN", "POPA"}));
            QCOMPARE(selectedSurname(), QString("MARIN"));
            // A second click on the same title does not turn the order round.
            clickTitle("Nume");
            QCOMPARE(column("NUMES"), QStringList({"ANDREI", "ANTON", "MARIN", "POPA"}));
            // Numbers sort as numbers, and the search filter stays in force across a re-sort.
            typeInto(evidente(), "NumeS", "AN");
            // The filter leaves ANTON with 13 and ANDREI with 15, so sorting by number turns the
            // name order round. Clearing the filter then shows all four by number, the hidden rows
            // having been sorted too.
            clickTitle("Numar");
            QCOMPARE(column("NRC"), QStringList({"13", "15"}));
            QCOMPARE(count(), QString("2"));
            typeInto(evidente(), "NumeS", "");
            QCOMPARE(column("NRC"), QStringList({"12", "13", "14", "15"}));
        });
    }

    void buttonStates_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("editable");
        QTest::newRow("fara dispozitie") << QString(RequestStatus::FaraDispozitie) << true;
        QTest::newRow("acordare") << QString(RequestStatus::Acordare) << true;
        QTest::newRow("suspendare") << QString(RequestStatus::Suspendare) << true;
        // Of the four statuses only this one closes a request to editing.
        QTest::newRow("incetare") << QString(RequestStatus::Incetare) << false;
    }

    void buttonStates() {
        QFETCH(QString, status);
        QFETCH(bool, editable);
        // Held in a named variable because SampleRequest keeps only the pointer; a temporary would
        // be gone before sample reads it.
        const QByteArray statusText = status.toLatin1();
        sample({{1, 12, "POPA", RequestStatus::Acordare}, {2, 13, "ANTON", statusText.constData()}});
        whileOpen([&] {
            select("ANTON");
            QCOMPARE(button("EditCerereB")->isEnabled(), editable);
            QVERIFY(button("DelCerereB")->isEnabled());  // whatever the status
            QVERIFY(button("AddCerereB")->isEnabled());
            // Going back to an editable request has to switch the button on again, which matters
            // in the INCETARE case, where it has just gone off.
            select("POPA");
            QVERIFY(button("EditCerereB")->isEnabled());
        });
    }

    void emptyListDisablesEditAndDelete() {
        whileOpen([&] {
            QCOMPARE(count(), QString("0"));
            QVERIFY(button("AddCerereB")->isEnabled());
            QVERIFY(!button("EditCerereB")->isEnabled());
            QVERIFY(!button("DelCerereB")->isEnabled());
        });
    }

    void doubleClickEditsOnlyWhenEditable() {
        sample({{1, 12, "POPA", RequestStatus::Incetare}, {2, 13, "ANTON", RequestStatus::Acordare}});
        whileOpen([&] {
            QStringList edited;
            // Notes whose dialog opened. If the double click on the INCETARE request opened it as
            // well, POPA would be in the list.
            onRequestDialog([&](QWidget* d) { edited << child<QLineEdit>(d, "NumeS")->text(); });
            select("POPA");
            // Calls the handler itself, so the current row set by select decides which request is
            // meant, not a mouse position.
            evidente()->CereriGridDblClick();
            select("ANTON");
            evidente()->CereriGridDblClick();
            QCOMPARE(edited, QStringList({"ANTON"}));
        });
    }

    void addedRequestAppearsSelected() {
        // Keys above the counter's next value, as start-up leaves them aligned.
        sample({{101, 12, "POPA", RequestStatus::Acordare}, {102, 13, "ZAHARIA", RequestStatus::Acordare}});
        SetCounter(folder().settings(), folder().db(), "IDCERERE", 103 * 10000);
        whileOpen([&] {
            // Another row than the new one is made current first, so that finding MORARU selected
            // later proves the selection moved.
            select("ZAHARIA");
            onRequestDialog([&](QWidget* d) {
                fillRequestOfMoraru(d, "20", QDate::currentDate());
                pressMemoBut(d);
            });
            button("AddCerereB")->click();
            QCOMPARE(column("NUMES"), QStringList({"POPA", "ZAHARIA", "MORARU"}));
            QCOMPARE(selectedSurname(), QString("MORARU"));
            QCOMPARE(count(), QString("3"));
            QCOMPARE(folder().count("Cereri WHERE NUMES = 'MORARU' AND STATUT = 'FARA DISPOZITIE'"), 1);
            QCOMPARE(folder().count("Log WHERE ACTIUNE LIKE 'Adaugare cerere nr.20/%'"), 1);
            // Checked before the text is read, so a missing hint fails here on its own.
            QVERIFY(BalloonHint::current());
            QCOMPARE(balloonText(), QString("Trebuie sa introduceti 2 beneficiari!"));
        });
    }

    void cancelledAddChangesNothing() {
        sample({{1, 12, "POPA", RequestStatus::Acordare}});
        whileOpen([&] {
            // Acts on the dialog without pressing its save button, which makes this a cancelled
            // add.
            onRequestDialog([](QWidget*) {});
            button("AddCerereB")->click();
            QCOMPARE(count(), QString("1"));
            QCOMPARE(folder().count("Cereri"), 1);
            QCOMPARE(folder().count("Log"), 0);
        });
    }

    // An income whose average the table cannot hold keeps the dialog open with what was typed; given
    // up, it leaves no request, no message and the number counter where it was.
    void anAverageTheTableCannotHoldKeepsTheDialogOpen() {
        whileOpen([&] {
            bool stayedOpen = false;
            QString kept;
            onRequestDialog([&](QWidget* d) {
                fillRequestOfMoraru(d, "9999", QDate(schoolYear, 10, 1));
                // Overrides the helper's values: an income of 30000000 shared by 2 members
                // averages 15000000. The sample rows have the same relation, 1000 over 4 members
                // giving 250.
                typeInto(d, "NrMembri", "2");
                typeInto(d, "NrBenef", "1");
                typeInto(d, "TVenit", "30000000");
                pressMemoBut(d);
                // Both values are taken inside the act, right after the press, because the dialog
                // is closed by the time the click below returns.
                stayedOpen = d->isVisible();
                kept = fieldText(d, "NumeS");
            });
            TErori::queueAnswer(MessageResult::OK);  // a message, if one came, is answered and seen below
            button("AddCerereB")->click();
            QVERIFY(stayedOpen);
            QCOMPARE(kept, QString("MORARU"));
            QCOMPARE(balloonField(), QString("TVenit"));
            // The refusal has to come as a hint at the income field, so no message box may have
            // been called.
            QVERIFY(TErori::takeCalls().isEmpty());
            QCOMPARE(folder().count("Cereri"), 0);
            QCOMPARE(PeekId(folder().settings(), "NRC"), QString("1"));
        });
    }

    void editedRequestStaysSelected() {
        sample({{1, 12, "POPA", RequestStatus::Acordare}, {2, 13, "ZAHARIA", RequestStatus::Acordare}});
        whileOpen([&] {
            select("POPA");
            onRequestDialog([&](QWidget* d) {
                // The dialog has to open filled with the request that was selected, not empty as
                // for an add.
                QCOMPARE(child<QLineEdit>(d, "NumeS")->text(), QString("POPA"));
                typeInto(d, "NumeS", "VOICU");
                pressMemoBut(d);
            });
            button("EditCerereB")->click();
            QCOMPARE(column("NUMES"), QStringList({"VOICU", "ZAHARIA"}));
            // The surname itself has changed, so the row cannot have been found again by name.
            QCOMPARE(selectedSurname(), QString("VOICU"));
            // The same key with the new surname and the old status shows that the row was changed
            // in place.
            QCOMPARE(folder().count("Cereri WHERE IDCERERE = 1 AND NUMES = 'VOICU' AND STATUT = 'ACORDARE'"), 1);
            QCOMPARE(folder().count("Log WHERE ACTIUNE LIKE 'Modificare cerere nr.12/%'"), 1);
        });
    }

    void editAsksAboutTheSavedForm_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("formKept");
        QTest::newRow("Da keeps the form") << MessageResult::Yes << true;
        QTest::newRow("Nu deletes the form") << MessageResult::No << false;
    }

    void editAsksAboutTheSavedForm() {
        QFETCH(int, answer);
        QFETCH(bool, formKept);
        sample({{7, 12, "POPA", RequestStatus::Acordare}});
        // The path is made from the request's key, 7, not from its number, 12.
        const QString form = RequestFormPath(folder().settings().dataFolder(), 7);
        // The file has to exist before the edit, as the question is about keeping it.
        zarnic::testing::writeFile(form.toStdString(), "{\\rtf1 }");
        whileOpen([&] {
            onRequestDialog([&](QWidget* d) { pressMemoBut(d); });
            // Queued before the click, because the dialog and the question both run their course
            // inside it. The form is saved with nothing altered, and the question is still
            // expected.
            TErori::queueAnswer(answer);
            button("EditCerereB")->click();
            const QList<TErori::Call> calls = TErori::takeCalls();
            QCOMPARE(calls.size(), 1);
            QCOMPARE(calls[0].title, QString("Modificare Cerere"));
            QCOMPARE(calls[0].text, QString("\rDoriti sa pastrati modificarile facute in Formularul de listare a cererii?"));
            QCOMPARE(QFile::exists(form), formKept);
        });
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("Da deletes") << MessageResult::Yes << QStringList({"ANTON", "ZAHARIA"});
        QTest::newRow("Nu keeps") << MessageResult::No << QStringList({"ANTON", "POPA", "ZAHARIA"});
    }

    void deleteAsksFirst() {
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        // The request to delete is INCETARE and stands in the middle: deletion is open to a status
        // that cannot be edited, and the selection has to move visibly, to ANTON in the first row.
        sample({{1, 12, "ANTON", RequestStatus::Acordare},
              {2, 13, "POPA", RequestStatus::Incetare},
              {3, 14, "ZAHARIA", RequestStatus::Acordare}});
        // A child of the request to be deleted, counted at the end to see that it goes with the
        // request and stays when the answer is Nu.
        folder().db().execute("INSERT INTO Benef (IDCERERE, IDBENEF, NUMEB) VALUES (2, 1, 'POPA')");
        whileOpen([&] {
            select("POPA");
            TErori::queueAnswer(answer);
            button("DelCerereB")->click();
            const QList<TErori::Call> calls = TErori::takeCalls();
            QCOMPARE(calls.size(), 1);
            // Compares the whole call at once, so the kind of message and the buttons offered are
            // checked along with the texts.
            QCOMPARE(calls[0], (TErori::Call{"Stergere Cerere", "Doriti sa stergeti cererea selectata?",
                                             MessageKind::Warning, MessageButton::Da | MessageButton::Nu}));
            QCOMPARE(column("NUMES"), left);
            QCOMPARE(count(), QString::number(left.size()));
            // The list stays on the request, or lands on the first one when it is gone.
            QCOMPARE(selectedSurname(), answer == MessageResult::Yes ? QString("ANTON") : QString("POPA"));
            QCOMPARE(folder().count("Benef"), answer == MessageResult::Yes ? 0 : 1);
        });
    }
    // Each list follows the one above it: the request's children (first selected), the child's
    // attendance and the request's decisions (last selected), with the calculated columns.
    void linkedListsFollowTheSelection() {
        sample({{1, 12, "POPA", RequestStatus::Suspendare}, {2, 13, "ANTON", RequestStatus::Acordare}});
        addChild(1, 10, "POPA", "VLAD");
        addChild(1, 11, "POPA", "ANA", ChildStatus::Suspendat);
        // Inserted last but first by surname, so BRAD is the child selected at opening. She has no
        // attendance, which is why that grid starts empty.
        addChild(1, 12, "BRAD", "IOANA");
        addChild(2, 13, "ANTON", "MIHAI");
        addAttendance(1, 11, 100, "01.2017", 0);
        addAttendance(1, 11, 101, "02.2017", 1);
        addAttendance(1, 11, 102, "04.2017", 3);
        // A month of the other POPA child, VLAD; it must not turn up among the months of ANA.
        addAttendance(1, 10, 103, "02.2017", 0);
        addDecision(1, 50, 7, DecisionKind::Stabilire);
        addDecision(1, 51, 8, DecisionKind::Suspendare);
        addDecision(2, 52, 9, DecisionKind::Stabilire);
        whileOpen([&] {
            QCOMPARE(selectedSurname(), QString("POPA"));
            QCOMPARE(cells("BenefGrid", 1), QStringList({"BRAD", "POPA", "POPA"}));
            QCOMPARE(current("BenefGrid", 2), QString("IOANA"));
            QCOMPARE(child<QLabel>(evidente(), "Label8")->text(), QString(" Prezenta : IOANA"));
            QCOMPARE(cells("AbsGrid", 0), QStringList());
            QCOMPARE(cells("DispGrid", 0), QStringList({"7", "8"}));
            QCOMPARE(current("DispGrid", 2), QString(DecisionKind::Suspendare));

            // A child with several months lands on its last month; the month shown is the month
            // of attendance, one before the month paid.
            QTableView* children = child<QTableView>(evidente(), "BenefGrid");
            // Row 2 is ANA: the two children named POPA come in the order of their keys, VLAD with
            // 10 before ANA with 11, not by first name.
            children->setCurrentIndex(children->model()->index(2, 0));
            QCOMPARE(current("BenefGrid", 2), QString("ANA"));
            // Paid months 01, 02 and 04 of 2017 show one month back, the first of them crossing
            // into 2016. The gap between the second and the third stays.
            QCOMPARE(cells("AbsGrid", 0), QStringList({"12.2016", "01.2017", "03.2017"}));
            QCOMPARE(cells("AbsGrid", 5), QStringList({"", "!", "X"}));
            QCOMPARE(current("AbsGrid", 0), QString("03.2017"));
            QCOMPARE(child<QLabel>(evidente(), "Label8")->text(), QString(" Prezenta : ANA"));

            select("ANTON");
            QCOMPARE(cells("BenefGrid", 2), QStringList({"MIHAI"}));
            QCOMPARE(cells("AbsGrid", 0), QStringList());
            QCOMPARE(cells("DispGrid", 0), QStringList({"9"}));

            // A search that leaves no request narrows every list to nothing.
            typeInto(evidente(), "NumeS", "Z");
            QCOMPARE(cells("BenefGrid", 1), QStringList());
            QCOMPARE(cells("DispGrid", 0), QStringList());
            QCOMPARE(child<QLabel>(evidente(), "Label8")->text(), QString(" Prezenta : "));
            for (const char* name : {"AddBenefB", "EditBenefB", "DelbenefB", "AddAbsB", "DelAbsB", "AddDispB",
                                     "DelDispB", "EditDispB"})
                QVERIFY2(!button(name)->isEnabled(), name);
            // These two do not depend on a current request, so they stay enabled over an empty
            // list.
            QVERIFY(button("AddDispCB")->isEnabled());
            QVERIFY(button("CopilFindB")->isEnabled());
        });
    }

    // Every button acts on the current request: a search narrowed to it and widened again keeps it,
    // and shows it.
    void selectedRequestStaysInViewWhenTheSearchWidens() {
        QList<SampleRequest> requests;
        // Sixty rows, with the one of interest near the end, at row 55 counted from 0. Of the
        // numbers 1 to 60 only 56 matches the text typed below.
        for (int n = 1; n <= 60; ++n) requests.append({n, n, n == 56 ? "STAN" : "POPA", RequestStatus::Acordare});
        sample(requests);
        whileOpen([&] {
            typeInto(evidente(), "NrC", "56");
            QCOMPARE(selectedSurname(), QString("STAN"));
            typeInto(evidente(), "NrC", "");
            QCOMPARE(count(), QString("60"));
            QCOMPARE(selectedSurname(), QString("STAN"));
            const QRect row = grid()->visualRect(grid()->currentIndex());
            // visualRect counts from the top of the viewport: a row scrolled off above has a
            // negative top, one below has its bottom at or past the height.
            QVERIFY(row.top() >= 0 && row.bottom() < grid()->viewport()->height());
        });
    }

    // Which record buttons a request's status, its child's status and its rows enable.
    void recordButtonStates_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("childStatus");
        QTest::addColumn<QStringList>("enabled");
        const QStringList all = {"AddBenefB", "EditBenefB", "DelbenefB", "AddAbsB",
                                 "DelAbsB",   "AddDispB",   "DelDispB",  "EditDispB"};
        // The child is in payment, so it is the request's status that keeps the attendance buttons
        // and AddDispB off.
        QTest::newRow("fara dispozitie") << QString(RequestStatus::FaraDispozitie) << QString(ChildStatus::InPlata)
                                         << QStringList({"AddBenefB", "EditBenefB", "DelbenefB", "DelDispB",
                                                         "EditDispB"});
        QTest::newRow("acordare") << QString(RequestStatus::Acordare) << QString(ChildStatus::InPlata) << all;
        QTest::newRow("suspendare") << QString(RequestStatus::Suspendare) << QString(ChildStatus::Suspendat) << all;
        // Only deleting and editing a decision remain; children and attendance can no longer be
        // changed.
        QTest::newRow("incetare") << QString(RequestStatus::Incetare) << QString(ChildStatus::InPlata)
                                  << QStringList({"DelDispB", "EditDispB"});
        // The request itself allows everything here, so the child's status alone takes away
        // AddAbsB, while its existing month can still be deleted.
        QTest::newRow("child without decision") << QString(RequestStatus::Acordare)
                                                << QString(ChildStatus::FaraDispozitie)
                                                << QStringList({"AddBenefB", "EditBenefB", "DelbenefB", "DelAbsB",
                                                                "AddDispB", "DelDispB", "EditDispB"});
    }

    void recordButtonStates() {
        QFETCH(QString, status);
        QFETCH(QString, childStatus);
        QFETCH(QStringList, enabled);
        const QByteArray statusText = status.toLatin1();
        const QByteArray childText = childStatus.toLatin1();
        sample({{1, 12, "POPA", statusText.constData()}});
        // One child, one month and one decision, so a disabled button is due to a status and not
        // to an empty list.
        addChild(1, 10, "POPA", "ANA", childText.constData());
        addAttendance(1, 10, 100, "02.2017", 0);
        addDecision(1, 50, 7, DecisionKind::Stabilire);
        whileOpen([&] {
            for (const char* name : {"AddBenefB", "EditBenefB", "DelbenefB", "AddAbsB", "DelAbsB", "AddDispB",
                                     "DelDispB", "EditDispB"})
                QVERIFY2(button(name)->isEnabled() == enabled.contains(name), name);
            QVERIFY(button("AddDispCB")->isEnabled());
        });
    }

    // Without children, attendance or decisions the buttons that need them stay disabled.
    void emptyRequestDisablesWhatNeedsRows() {
        // In this status all eight buttons are enabled once each list has a row, so those found
        // disabled below are off for want of one.
        sample({{1, 12, "POPA", RequestStatus::Acordare}});
        whileOpen([&] {
            QVERIFY(button("AddBenefB")->isEnabled());
            QVERIFY(button("AddDispB")->isEnabled());
            for (const char* name : {"EditBenefB", "DelbenefB", "AddAbsB", "DelAbsB", "DelDispB", "EditDispB"})
                QVERIFY2(!button(name)->isEnabled(), name);
        });
    }
};

// The class declares Q_OBJECT in a source file, not in a header, so the moc output has to be
// included after it for the test to link.
QTEST_MAIN(RecordsWindowTest)
#include "RecordsWindowTest.moc"
