// The child search: the children of the selected school year with their requests, the filter by
// the applicant's and the child's names, the combined status, sorting by a column title, and
// choosing a child (or not).
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "support/DialogTestHelpers.h"
#include "ui/controls/BandedHeader.h"
#include "platform/Desktop.h"
#include "support/LinuxOnly.h"
#include "support/WorkbookCells.h"
#include "ui/records/TFindCopilF.h"

using namespace zarnic;
using namespace zarnic::testing;

// Each test gets a dialog and services of its own from init(), and drives the dialog through
// search(), whose body runs while the dialog shows. A failing QCOMPARE or QVERIFY returns only
// from the function or lambda it stands in, so after a failure inside a body the search still ends
// and the test goes on with the lines below it.
class ChildSearchTest : public QObject {
    Q_OBJECT

private:
    // The dialog is built from the session and the error reporter held here, so the services have
    // to outlive it. The order of the two members gives that too, as members are destroyed last to
    // first.
    std::unique_ptr<DialogServices> services;
    std::unique_ptr<TFindCopilF> dialog;

    // The requests of the sample: four of 2015 and one of 2014.
    qint64 popescu = 0;  // ACORDARE, number 5
    // Qt Test runs all test functions on one object, so these ids keep the values of an earlier
    // test until addSample() sets them again. A test that compares with one of them must call
    // addSample() first.
    qint64 ionescu = 0;  // SUSPENDARE, number 3
    qint64 popa = 0;     // FARA DISPOZITIE, number 12
    qint64 dobre = 0;    // INCETARE, number 1

    RecordsFolder& folder() { return services->folder; }

    // Children of every status under requests of every status. The dates and numbers are chosen
    // so that their order as values differs from their order as texts.
    void addSample() {
        // The numbers 5, 3, 12 and 1 sort as 1, 3, 5, 12 by value but as 1, 12, 3, 5 by text. The
        // dates work alike: 14.09.2015 comes before 02.10.2015 as a date and after it as text.
        popescu = folder().addRequest(RequestRow{.number = 5, .status = RequestStatus::Acordare, .surname = "POPESCU",
                                                .firstName = "ION", .date = QDate(2015, 9, 14)});
        ionescu = folder().addRequest(RequestRow{.number = 3, .status = RequestStatus::Suspendare,
                                                .surname = "IONESCU", .firstName = "MARIA",
                                                .date = QDate(2015, 10, 2)});
        popa = folder().addRequest(RequestRow{.number = 12, .status = RequestStatus::FaraDispozitie,
                                             .surname = "POPA", .firstName = "ELENA", .date = QDate(2016, 1, 5)});
        dobre = folder().addRequest(RequestRow{.number = 1, .status = RequestStatus::Incetare, .surname = "DOBRE",
                                              .firstName = "VASILE", .date = QDate(2015, 12, 20)});
        // The applicant has the same names as the first request's, so only the school year can
        // tell this request and its child from those of 2015.
        const qint64 lastYear = folder().addRequest(RequestRow{.number = 2, .schoolYear = 2014, .surname = "POPESCU",
                                                              .firstName = "ION", .date = QDate(2014, 9, 10)});
        // ANDREI is added before ANA, so a list in the order of entry would not pass for a list in
        // the order of names.
        folder().addChild(popescu, ChildStatus::InPlata, "POPESCU", "ANDREI", "5150101123456", "GRADINITA 1");
        folder().addChild(popescu, ChildStatus::InPlata, "POPESCU", "ANA", "6150202123456", "GRADINITA 1");
        // The only suspended child. Its brother below stays in payment under the same request,
        // which lets the tests tell the child's status from the request's. ANAMARIA also begins
        // with ANA, so a filter by that text has to keep it.
        folder().addChild(ionescu, ChildStatus::Suspendat, "IONESCU", "ANAMARIA", "6140303123456", "GRADINITA 2");
        folder().addChild(ionescu, ChildStatus::InPlata, "IONESCU", "DAN", "5160404123456", "GRADINITA 2");
        folder().addChild(popa, ChildStatus::InPlata, "POPA", "ANA", "6150505123456", "GRADINITA 3");
        folder().addChild(dobre, ChildStatus::InPlata, "DOBRE", "ANA", "6150606123456", "GRADINITA 3");
        folder().addChild(lastYear, ChildStatus::InPlata, "POPESCU", "ANABELA", "6130707123456", "GRADINITA 1");
    }

    // Looked up by object name at every call, so no pointer is left over from the dialog of an
    // earlier test.
    QTableView* grid() { return child<QTableView>(dialog.get(), "BenefGrid"); }
    QPushButton* choose() { return child<QPushButton>(dialog.get(), "MemoBut"); }

    // The column under a band with a title ("Beneficar"/"Numele" is the child's surname).
    int column(const char* band, const char* title) {
        // Both texts have to match because "Numele" and "Prenumele" stand under the child's band
        // and under the applicant's. A column without a band is found with "", since a header that
        // has no band text gives an empty string.
        const QAbstractItemModel* model = grid()->model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal, kBandRole).toString() == band &&
                model->headerData(c, Qt::Horizontal).toString() == title)
                return c;
        // Ends the whole test program, not just the running test, so a mistyped title cannot pass
        // for an empty column. It does not return, which is why no value follows.
        qFatal("no column %s / %s", band, title);
    }
    // The cells of one column as shown, top to bottom.
    QStringList cells(int c) {
        // Reads the model and not the painted view, so rows scrolled out of sight are included.
        QStringList shown;
        for (int r = 0; r < grid()->model()->rowCount(); ++r) shown << grid()->model()->index(r, c).data().toString();
        return shown;
    }
    // "SURNAME FIRSTNAME" of each child shown, top to bottom.
    QStringList children() {
        // The two columns are read one after the other and joined row by row, so the list must not
        // change between the two reads.
        const QStringList surnames = cells(column("Beneficar", "Numele"));
        const QStringList firstNames = cells(column("Beneficar", "Prenumele"));
        QStringList names;
        for (int r = 0; r < surnames.size(); ++r) names << surnames[r] + " " + firstNames[r];
        return names;
    }
    // Goes by the current index, not by the highlighted rows. Without a current row it gives an
    // empty string, which tests compare with the first entry of an empty list.
    QString selectedChild() {
        const QModelIndex current = grid()->currentIndex();
        return current.isValid() ? children().value(current.row()) : QString();
    }
    // Takes the first child with this name, so names in the sample must differ within a school
    // year. When the name is not shown, the check fails and returns from here only: the caller
    // goes on with the old current row.
    void select(const QString& name) {
        const int row = children().indexOf(name);
        QVERIFY2(row >= 0, qPrintable(name));
        grid()->setCurrentIndex(grid()->model()->index(row, 0));
    }
    // Emits the header's own signal in place of a mouse click, so the test does not depend on the
    // column being wide enough or scrolled into view.
    void clickTitle(const char* band, const char* title) {
        emit grid()->horizontalHeader()->sectionClicked(column(band, title));
    }

    // Runs the search with `body` acting while the dialog shows; closes it when `body` left it
    // open and returns what the search returned.
    qint64 search(const std::function<void()>& body) {
        // RunSearch() returns only once the dialog is closed, so anything that needs the open
        // dialog belongs in the body. The tests below expect the chosen child's request id, or -1
        // when nothing was chosen.
        return runDialog(dialog.get(), [&] { return dialog->RunSearch(); }, [&](QDialog*) { body(); });
    }

private slots:
    void init() {
        // The school year has to match the one that RequestRow takes by default, because the
        // sample names a year only for its request of 2014.
        services = std::make_unique<DialogServices>(2015);
        dialog = std::make_unique<TFindCopilF>(services->session, services->erori);
    }

    void cleanup() {
        // The dialog goes first, since it was built from parts of the services.
        dialog.reset();
        services.reset();
    }

    // The child "&L-am ales" chooses is the current one: it stays in view when the list is sorted
    // so that it moves to the other end, and when the filter that found it is emptied again.
    void chosenChildStaysInView() {
        const qint64 request = folder().addRequest(RequestRow{.number = 5, .surname = "POPESCU", .firstName = "ION"});
        // ALBU comes first by name, so it is current as the dialog opens. The forty others take
        // the default kindergarten, which has to sort before "GRADINITA 9" for ALBU to land last.
        folder().addChild(request, ChildStatus::InPlata, "ALBU", "DAN", "5150101123456", "GRADINITA 9");
        // The number is padded to two digits, as in ANA07, so the text order follows the count.
        // There must be more rows than the grid can show at once, or the row would be in view
        // without any scrolling.
        for (int i = 0; i < 40; ++i)
            folder().addChild(request, ChildStatus::InPlata, "POPESCU", QString("ANA%1").arg(i, 2, 10, QChar('0')));
        const auto chosenInView = [&] {
            // The rectangle is in viewport coordinates, so a row scrolled off the top has a
            // negative top. An invalid index gives an empty rectangle with top 0 and bottom -1,
            // which would pass, so the current child's name is compared before each use.
            const QRect row = grid()->visualRect(grid()->currentIndex());
            return row.top() >= 0 && row.bottom() < grid()->viewport()->height();
        };
        search([&] {
            QCOMPARE(selectedChild(), QString("ALBU DAN"));
            clickTitle("", "Gradinita");
            QCOMPARE(children().last(), QString("ALBU DAN"));
            QCOMPARE(selectedChild(), QString("ALBU DAN"));
            QVERIFY(chosenInView());
            // "ALB" leaves a single row at the top. Emptying the field brings all 41 back, with
            // ALBU last again because the sort is kept, so the view has to scroll to it once more.
            typeInto(dialog.get(), "NumeB", "ALB");
            typeInto(dialog.get(), "NumeB", "");
            QCOMPARE(selectedChild(), QString("ALBU DAN"));
            QVERIFY(chosenInView());
        });
    }

    // The list comes in Romanian alphabetical order, and a title click sorts the same way.
    void namesAreInRomanianOrder() {
        // Each surname serves for the applicant and for the child, so one expected list fits both
        // columns. The names are entered out of order on purpose.
        for (const char* surname : {"ŢUCĂ", "ZAHARIA", "BOŢAN", "ŞERBAN", "TUDOR", "BĂLAN", "SZABO", "BALAN"}) {
            const qint64 request = folder().addRequest(RequestRow{.surname = surname, .firstName = "ION"});
            folder().addChild(request, ChildStatus::InPlata, surname, "ANA");
        }
        // Ş and Ţ are letters of their own after S and T: SZABO comes before ŞERBAN, though E
        // precedes Z, and TUDOR before ŢUCĂ. Sorting by character code would put ŞERBAN and ŢUCĂ
        // after ZAHARIA.
        const QStringList inOrder = {"BALAN", "BĂLAN", "BOŢAN", "SZABO", "ŞERBAN", "TUDOR", "ŢUCĂ", "ZAHARIA"};
        search([&] {
            QCOMPARE(cells(column("Beneficar", "Numele")), inOrder);
            clickTitle("Solicitant", "Numele");
            QCOMPARE(cells(column("Solicitant", "Numele")), inOrder);
        });
    }

    void exportHoldsTheListAsShownAndKeepsTheSelection() {
        addSample();
        services->session.state.programFolder = QString::fromStdString(folder().path()) + "/program";
        // Has to be on before the export button is clicked, so that the workbook's path can be
        // collected afterwards. It is switched off again after the search, which is reached even
        // when a check in the body fails.
        platform::recordOpenedDocuments(true);
        QStringList opened;
        search([&] {
            typeInto(dialog.get(), "NumeB", "POP");
            // By name POPA would come first. By status the two POPESCU children under ACORDARE
            // come before POPA under FARA DISPOZITIE, so the export can be seen to follow the
            // grid's order and not that of the names.
            clickTitle("Beneficar", "Stare ajutor");
            select("POPESCU ANA");
            QTest::mouseClick(child<QPushButton>(dialog.get(), "ExportB"), Qt::LeftButton);
            opened = platform::takeOpenedDocuments();
            QCOMPARE(selectedChild(), QString("POPESCU ANA"));
            QCOMPARE(children(), QStringList({"POPESCU ANA", "POPESCU ANDREI", "POPA ANA"}));
        });
        platform::recordOpenedDocuments(false);
        QVERIFY(TErori::takeCalls().isEmpty());
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].endsWith(".xlsx"));
        // The checks that do without a workbook reader stand above this line, so they do not
        // depend on Python being there.
        ZARNIC_LINUX_ONLY_QT("python3-openpyxl to read the workbook");
        // Dates read back in the form 2015-09-14, where the grid shows 14.09.2015.
        const WorkbookCells cells = workbookCells(opened[0]);
        QVERIFY(cells.read);
        // Rows in the grid's order, numbered, with the combined status; the last row empty.
        QCOMPARE(cells.row("Export_Benef", 4, 10),
                 QStringList({"1", "POPESCU", "ANA", "6150202123456", "in plata", "POPESCU", "ION", "5",
                              "2015-09-14", "GRADINITA 1"}));
        QCOMPARE(cells.row("Export_Benef", 5, 3), QStringList({"2", "POPESCU", "ANDREI"}));
        QCOMPARE(cells.row("Export_Benef", 6, 10),
                 QStringList({"3", "POPA", "ANA", "6150505123456", "fara disp.", "POPA", "ELENA", "12", "2016-01-05",
                              "GRADINITA 3"}));
        // Ten empty cells after the third child: DOBRE and the two IONESCU children, hidden by the
        // filter, were not exported.
        QCOMPARE(cells.row("Export_Benef", 7, 10), QStringList(10, ""));
    }

    void listsTheChildrenOfTheSchoolYearWithTheirRequests() {
        addSample();
        search([&] {
            QCOMPARE(dialog->windowTitle(), QString("Cautare Beneficiar"));
            QCOMPARE(children(), QStringList({"DOBRE ANA", "IONESCU ANAMARIA", "IONESCU DAN", "POPA ANA", "POPESCU ANA",
                                              "POPESCU ANDREI"}));
            QCOMPARE(selectedChild(), QString("DOBRE ANA"));
            // The cursor waits in the field for the child's surname, so the clerk can type at
            // once.
            QCOMPARE(dialog->focusWidget(), child<QLineEdit>(dialog.get(), "NumeB"));
            QVERIFY(choose()->isEnabled());
            QCOMPARE(choose()->text(), QString("&L-am ales"));
            QVERIFY(child<QPushButton>(dialog.get(), "ExportB")->isEnabled());

            // One child is followed through the columns by its row. Its brother has the same
            // request, so only the child's own columns tell the two apart.
            const int row = children().indexOf("IONESCU DAN");
            QCOMPARE(cells(column("Beneficar", "C.N.P.")).at(row), QString("5160404123456"));
            QCOMPARE(cells(column("Solicitant", "Numele")).at(row), QString("IONESCU"));
            QCOMPARE(cells(column("Solicitant", "Prenumele")).at(row), QString("MARIA"));
            QCOMPARE(cells(column("Cerere", "Numar")).at(row), QString("3"));
            QCOMPARE(cells(column("Cerere", "Data")).at(row), QString("02.10.2015"));
            QCOMPARE(cells(column("", "Gradinita")).at(row), QString("GRADINITA 2"));
            // Four columns for the child, two for the applicant, two for the request and the
            // kindergarten, which has no band. The exported workbook puts a running number before
            // them and so has ten.
            QCOMPARE(grid()->model()->columnCount(), 9);
        });
    }

    void childOfTheOtherSchoolYearIsNeverListed() {
        addSample();
        search([&] {
            QVERIFY(!children().contains("POPESCU ANABELA"));
            // The two texts fit ANABELA by name and no child of 2015, so an empty list shows that
            // the filter searches within the school year only.
            typeInto(dialog.get(), "NumeB", "POPESCU");
            typeInto(dialog.get(), "PrenumeB", "ANAB");
            QCOMPARE(children(), QStringList());
        });
        // The same dialog is used again, so the year has to be read from the session at each
        // search and not once at construction.
        services->session.schoolYear = 2014;
        search([&] { QCOMPARE(children(), QStringList({"POPESCU ANABELA"})); });
    }

    void filterKeepsTheNamesBeginningWithEveryTypedText_data() {
        QTest::addColumn<QString>("applicantSurname");
        QTest::addColumn<QString>("applicantFirstName");
        QTest::addColumn<QString>("childSurname");
        QTest::addColumn<QString>("childFirstName");
        QTest::addColumn<QStringList>("shown");
        const QStringList everyone = {"DOBRE ANA",   "IONESCU ANAMARIA", "IONESCU DAN",
                                      "POPA ANA",    "POPESCU ANA",      "POPESCU ANDREI"};
        // POPESCU ANDREI fits "pop" but not "ana", so the two texts narrow the list together.
        QTest::newRow("child surname and first name, typed in small letters")
            << "" << "" << "pop" << "ana" << QStringList({"POPA ANA", "POPESCU ANA"});
        QTest::newRow("child first name alone") << "" << "" << "" << "ANA"
                                                << QStringList({"DOBRE ANA", "IONESCU ANAMARIA", "POPA ANA",
                                                                "POPESCU ANA"});
        // "ESCU" is found inside IONESCU and POPESCU, but no surname begins with it.
        QTest::newRow("a prefix, not a part") << "" << "" << "ESCU" << "" << QStringList();
        QTest::newRow("applicant surname") << "IONESCU" << "" << "" << ""
                                           << QStringList({"IONESCU ANAMARIA", "IONESCU DAN"});
        // "POP" fits the applicants POPESCU ION and POPA ELENA, and "E" leaves the second.
        QTest::newRow("applicant surname and first name") << "POP" << "E" << "" << "" << QStringList({"POPA ANA"});
        // Each text alone would find children: "POPA" as applicant finds POPA ANA, and "POPE" as
        // child finds the two of POPESCU. No child fits both.
        QTest::newRow("applicant and child must both match") << "POPA" << "" << "POPE" << "" << QStringList();
        QTest::newRow("applicant and child together") << "POPESCU" << "ION" << "" << "AND"
                                                      << QStringList({"POPESCU ANDREI"});
        // Spaces count as no text at all. Taken literally they would empty the list, as no name
        // begins with a space.
        QTest::newRow("blank texts filter nothing") << " " << "  " << " " << " " << everyone;
    }
    void filterKeepsTheNamesBeginningWithEveryTypedText() {
        QFETCH(QString, applicantSurname);
        QFETCH(QString, applicantFirstName);
        QFETCH(QString, childSurname);
        QFETCH(QString, childFirstName);
        QFETCH(QStringList, shown);
        addSample();
        search([&] {
            typeInto(dialog.get(), "NumeS", applicantSurname);
            typeInto(dialog.get(), "PrenumeS", applicantFirstName);
            typeInto(dialog.get(), "NumeB", childSurname);
            typeInto(dialog.get(), "PrenumeB", childFirstName);
            QCOMPARE(children(), shown);
            // The choose button follows the list: it is enabled exactly when a child is shown.
            QCOMPARE(choose()->isEnabled(), !shown.isEmpty());
            // The first child shown is current after filtering. For an empty list value(0) gives
            // an empty string, the same as selectedChild() without a current row.
            QCOMPARE(selectedChild(), shown.value(0));
        });
    }

    // Names are stored with the code page's cedilla letters; "ș" and "ş", "ț" and "ţ" are one letter
    // to the user, however they are typed.
    void romanianLettersFindTheStoredNames_data() {
        QTest::addColumn<QString>("applicantSurname");
        QTest::addColumn<QString>("childFirstName");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("comma below, in capitals") << "ȚÂR" << "" << QStringList({"ŢÂRLEA ŞTEFAN"});
        QTest::newRow("comma below, in small letters") << "țâr" << "ștef" << QStringList({"ŢÂRLEA ŞTEFAN"});
        QTest::newRow("cedilla, as stored") << "ŢÂRLEA" << "Ş" << QStringList({"ŢÂRLEA ŞTEFAN"});
        // A and Â, T and Ţ stay different letters: only the two ways of writing the same mark are
        // treated as one.
        QTest::newRow("without the marks: another name") << "TAR" << "" << QStringList();
    }
    void romanianLettersFindTheStoredNames() {
        QFETCH(QString, applicantSurname);
        QFETCH(QString, childFirstName);
        QFETCH(QStringList, shown);
        addSample();
        // The names are given with the comma below and expected back with the cedilla, so the test
        // covers the change of letters on the way in as well as in the filter.
        const qint64 request = folder().addRequest(RequestRow{.number = 7, .surname = "ȚÂRLEA", .firstName = "ION"});
        folder().addChild(request, ChildStatus::InPlata, "ȚÂRLEA", "ȘTEFAN", "5150808123456", "GRADINITA 2");
        search([&] {
            typeInto(dialog.get(), "NumeS", applicantSurname);
            typeInto(dialog.get(), "PrenumeB", childFirstName);
            QCOMPARE(children(), shown);
        });
    }

    void emptyingTheFieldsShowsEveryChildAgainAndKeepsTheSelection() {
        addSample();
        search([&] {
            typeInto(dialog.get(), "NumeB", "POP");
            typeInto(dialog.get(), "PrenumeB", "ANA");
            QCOMPARE(children(), QStringList({"POPA ANA", "POPESCU ANA"}));
            // The second of two rows is chosen. In the full list POPESCU ANA is the fifth row, so
            // a selection kept by row number would end on IONESCU ANAMARIA.
            select("POPESCU ANA");
            typeInto(dialog.get(), "PrenumeB", "");
            QCOMPARE(selectedChild(), QString("POPESCU ANA"));
            typeInto(dialog.get(), "NumeB", "");
            QCOMPARE(children().size(), 6);
            QCOMPARE(selectedChild(), QString("POPESCU ANA"));
        });
    }

    void combinedStatusOfEachChild_data() {
        QTest::addColumn<QString>("requestStatus");
        QTest::addColumn<QString>("childStatus");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no decision yet") << RequestStatus::FaraDispozitie << ChildStatus::InPlata << "fara disp.";
        QTest::newRow("established") << RequestStatus::Acordare << ChildStatus::InPlata << "in plata";
        // This row and the next share the request status, so here the child's own status decides.
        // Under FARA DISPOZITIE and INCETARE the request's status shows even though the child is
        // in payment.
        QTest::newRow("brother suspended") << RequestStatus::Suspendare << ChildStatus::InPlata << "in plata";
        QTest::newRow("itself suspended") << RequestStatus::Suspendare << ChildStatus::Suspendat << "suspendat";
        QTest::newRow("terminated") << RequestStatus::Incetare << ChildStatus::InPlata << "incetat";
    }
    void combinedStatusOfEachChild() {
        QFETCH(QString, requestStatus);
        QFETCH(QString, childStatus);
        QFETCH(QString, shown);
        // A single request with a single child, so the status column holds exactly one cell to
        // compare.
        folder().addChild(folder().addRequest(RequestRow{.status = requestStatus}), childStatus);
        search([&] { QCOMPARE(cells(column("Beneficar", "Stare ajutor")), QStringList({shown})); });
    }

    void choosingReturnsTheRequestOfTheSelectedChild_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("double click") << "double click";
        QTest::newRow("Enter in the grid") << "enter";
    }
    void choosingReturnsTheRequestOfTheSelectedChild() {
        QFETCH(QString, how);
        addSample();
        const qint64 result = search([&] {
            // The dialog opens on a child of another request, so the id returned at the end can
            // only come from the choice made below.
            QCOMPARE(selectedChild(), QString("DOBRE ANA"));
            if (how == "button") {
                select("IONESCU DAN");
                QTest::mouseClick(choose(), Qt::LeftButton);
            } else if (how == "double click") {
                // The pointer lands on the row with a click, then double-clicks it.
                const QModelIndex row = grid()->model()->index(children().indexOf("IONESCU DAN"), 2);
                // The point is the middle of a cell in the grid's viewport, which is why the mouse
                // events go to the viewport and not to the grid itself.
                const QPoint cell = grid()->visualRect(row).center();
                QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell);
                QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell);
            } else {
                select("IONESCU DAN");
                grid()->setFocus();
                QTest::keyClick(grid(), Qt::Key_Return);
            }
            // Checked inside the body, because search() closes a dialog that is still open and the
            // difference would be lost afterwards.
            QVERIFY(!dialog->isVisible());
        });
        QCOMPARE(result, ionescu);
    }

    void withNoChildShownNothingCanBeChosen() {
        addSample();
        const qint64 result = search([&] {
            typeInto(dialog.get(), "NumeB", "ZAHARIA");
            QCOMPARE(children(), QStringList());
            QVERIFY(!choose()->isEnabled());
            grid()->setFocus();
            QTest::keyClick(grid(), Qt::Key_Return);
            // There is no row to aim at, so a fixed point near the top left corner is used, where
            // the first row would stand.
            QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
            QVERIFY(dialog->isVisible());
        });
        // The dialog was still open when the body ended, so this is the answer of a search closed
        // without a choice.
        QCOMPARE(result, -1);
    }

    void emptySchoolYearOffersNoChoice() {
        search([&] { QVERIFY(!choose()->isEnabled()); });
    }

    void escClosesWithoutAChoice() {
        addSample();
        const qint64 result = search([&] {
            // A child is selected first, so -1 shows that Esc drops the selection and not merely
            // that there was none.
            select("POPA ANA");
            grid()->setFocus();
            // The key is sent to the grid, which has the focus, and has to reach the dialog from
            // there.
            QTest::keyClick(grid(), Qt::Key_Escape);
            QVERIFY(!dialog->isVisible());
        });
        QCOMPARE(result, -1);
    }

    void everySearchStartsAfresh() {
        addSample();
        // The first search leaves a filter, a sort order, a selection and a result behind, and the
        // second must show none of them.
        QCOMPARE(search([&] {
                     typeInto(dialog.get(), "NumeB", "IONESCU");
                     clickTitle("Beneficar", "Stare ajutor");
                     select("IONESCU ANAMARIA");
                     QTest::mouseClick(choose(), Qt::LeftButton);
                 }),
                 ionescu);
        // Added between two searches of the same dialog, so the second one has to load the list
        // anew to show BOGDAN.
        folder().addChild(popa, ChildStatus::InPlata, "POPA", "BOGDAN");
        const qint64 result = search([&] {
            for (const char* field : {"NumeS", "PrenumeS", "NumeB", "PrenumeB"})
                QCOMPARE(child<QLineEdit>(dialog.get(), field)->text(), QString());
            QCOMPARE(children(), QStringList({"DOBRE ANA", "IONESCU ANAMARIA", "IONESCU DAN", "POPA ANA", "POPA BOGDAN",
                                              "POPESCU ANA", "POPESCU ANDREI"}));
        });
        // The first search returned a request id, so -1 here shows that the earlier result does
        // not linger.
        QCOMPARE(result, -1);
    }

    void sortingByAColumnTitleKeepsTheSelectedChild_data() {
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("order");
        // Rows with equal keys keep the order of the children's names.
        QTest::newRow("aid state: request status, then child status")
            << "Beneficar" << "Stare ajutor"
            << QStringList({"POPESCU ANA", "POPESCU ANDREI", "POPA ANA", "DOBRE ANA", "IONESCU DAN",
                            "IONESCU ANAMARIA"});
        // The numbers run 1, 3, 5, 12. As texts 12 would follow 1, and POPA ANA would be second
        // and not last.
        QTest::newRow("request number as a number")
            << "Cerere" << "Numar"
            << QStringList({"DOBRE ANA", "IONESCU ANAMARIA", "IONESCU DAN", "POPESCU ANA", "POPESCU ANDREI",
                            "POPA ANA"});
        // The dates run 14.09.2015, 02.10.2015, 20.12.2015, 05.01.2016. As texts the two IONESCU
        // children would lead with 02.10.2015.
        QTest::newRow("request date as a date")
            << "Cerere" << "Data"
            << QStringList({"POPESCU ANA", "POPESCU ANDREI", "IONESCU ANAMARIA", "IONESCU DAN", "DOBRE ANA",
                            "POPA ANA"});
        // The applicants are ELENA, ION, MARIA and VASILE. Brothers and sisters share one, so they
        // fall back to the order of their own names.
        QTest::newRow("applicant first name")
            << "Solicitant" << "Prenumele"
            << QStringList({"POPA ANA", "POPESCU ANA", "POPESCU ANDREI", "IONESCU ANAMARIA", "IONESCU DAN",
                            "DOBRE ANA"});
    }
    void sortingByAColumnTitleKeepsTheSelectedChild() {
        QFETCH(QString, band);
        QFETCH(QString, title);
        QFETCH(QStringList, order);
        addSample();
        search([&] {
            // Not the child that is current on opening, so a sort that went back to the first row
            // would be noticed.
            select("IONESCU DAN");
            clickTitle(qPrintable(band), qPrintable(title));
            QCOMPARE(children(), order);
            QCOMPARE(selectedChild(), QString("IONESCU DAN"));
        });
    }

    void theFilterStaysAcrossASortAndTheOrderAcrossTheFilter() {
        addSample();
        search([&] {
            typeInto(dialog.get(), "NumeB", "POP");
            clickTitle("Beneficar", "Stare ajutor");
            QCOMPARE(children(), QStringList({"POPESCU ANA", "POPESCU ANDREI", "POPA ANA"}));
            typeInto(dialog.get(), "PrenumeB", "ANA");
            QCOMPARE(children(), QStringList({"POPESCU ANA", "POPA ANA"}));
            typeInto(dialog.get(), "PrenumeB", "");
            typeInto(dialog.get(), "NumeB", "");
            // With the filter gone, all six children are still in status order. The texts are not
            // alphabetical because the sort goes by request status first: ACORDARE, FARA
            // DISPOZITIE, INCETARE, SUSPENDARE. Within the last, the child in payment comes before
            // the suspended one.
            QCOMPARE(cells(column("Beneficar", "Stare ajutor")),
                     QStringList({"in plata", "in plata", "fara disp.", "incetat", "in plata", "suspendat"}));
        });
    }
};

QTEST_MAIN(ChildSearchTest)
#include "ChildSearchTest.moc"
