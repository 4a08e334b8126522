// The centraliser dialog and the choice of a grant decision: their lists, their refusals, the
// captions of each mode, and the reports menu making a workbook from them.
#include <QDir>
#include <QMenu>
#include <QtTest>

#include "platform/Desktop.h"
#include "support/DialogTestHelpers.h"
#include "support/LinuxOnly.h"
#include "support/WorkbookCells.h"
#include "ui/kit/TContor.h"
#include "ui/mainwindow/TForm21.h"
#include "ui/mainwindow/TForm3.h"
#include "ui/mainwindow/TForm4.h"
#include "ui/mainwindow/TForm5.h"
#include "ui/reports/TSelAnx4F.h"
#include "ui/reports/TSelGradiF.h"

namespace zarnic::testing {

namespace {

// The entries in the order the combo shows them, so a comparison with a literal list checks
// sorting and duplicates as well as content.
QStringList items(QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
}

// Searches depth first through the submenus. The caption must match an action's text exactly,
// mnemonic ampersands included, and an action is compared before its own submenu is entered, so
// the first match in menu order wins. The result is null when nothing matches, so check it before
// triggering.
QAction* menuItem(QMenu* menu, const QString& caption) {
    for (QAction* item : menu->actions()) {
        if (item->text() == caption) return item;
        if (item->menu())
            if (QAction* found = menuItem(item->menu(), caption)) return found;
    }
    return nullptr;
}

}  // namespace

// Each test function, and each row of a data-driven one, gets its own services and data folder
// from init(). The dialogs are locals of the tests because they work on that session: they must be
// gone before cleanup() destroys it.
class ReportDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DialogServices> services;

    // Both accessors dereference services, so they work only between init() and cleanup().
    Session& session() { return services->session; }
    RecordsFolder& folder() { return services->folder; }

    // Fills only the surname, number and school year; the other fields keep the defaults of
    // RequestRow. The default year is the one init() opens; pass another to make a request that
    // the dialogs must leave out. The returned id is what children, attendance and decisions are
    // attached to.
    qint64 addRequest(const QString& surname, qint64 number, int schoolYear = 2015) {
        RequestRow r;
        r.surname = surname;
        r.number = number;
        r.schoolYear = schoolYear;
        return folder().addRequest(r);
    }
    // The small models of the reports, written into the data folder by python3-openpyxl.
    bool makeModels() { return makeReportModels(session().state.dataFolder); }
    // Stores a grant decision for one request and returns its id. Passing the id of an earlier
    // grant puts a second request under that same decision, which the choice dialog must then list
    // once.
    qint64 grant(qint64 number, const QDate& date, qint64 request, qint64 id = -1) {
        return folder().addDecisionRow(request, DecisionKind::Acordare, number, date, 1, 133, id);
    }

private slots:
    // QtTest calls this before every test function and again before every data row, so nothing
    // stored by one case reaches the next.
    void init() {
        services = std::make_unique<DialogServices>(2015);
        const QString path = QString::fromStdString(folder().path());
        // The report models are written to this folder by makeModels() and looked for here when a
        // report is made, so both must go through the same session state.
        session().state.dataFolder = path;
        session().state.programFolder = path + "/program";
        session().schoolYearText = "2015 - 2016";
        platform::recordOpenedDocuments(true);
        // Throws away anything recorded earlier; the tests count opened documents and expect
        // exactly one or none.
        platform::takeOpenedDocuments();
    }
    // Runs after a failed test too, so the recording, which is not part of the services, does not
    // stay on for whatever follows.
    void cleanup() {
        platform::recordOpenedDocuments(false);
        services.reset();
    }

    void centraliserOffersTheMonthsAroundTodayAndTheYearsKindergartens() {
        const qint64 r = addRequest("POPA", 1);
        folder().addChild(r, ChildStatus::InPlata, "POPA", "ANA", "6150101000001", "GRADINITA 2");
        folder().addChild(r, ChildStatus::InPlata, "POPA", "DAN", "5150101000002", "GRADINITA 1");
        // Same request number but school year 2016: GRADINITA 9 must be missing from the list
        // below, since the session is in 2015.
        folder().addChild(addRequest("ENE", 1, 2016), ChildStatus::InPlata, "ENE", "ANA", "6150101000003", "GRADINITA 9");
        TSelGradiF dialog(session(), services->erori);
        // The date stands in for today, which keeps the month list fixed: 20.01.2016 gives the
        // month before, its own and the one after, with 12.2015 preselected. The kindergartens
        // were stored as 2 then 1 and are expected sorted.
        runDialog(&dialog, [&] { dialog.ShowAnnex2Dialog(QDate(2016, 1, 20)); }, [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QString("Anexa 2"));
            QCOMPARE(child<QLabel>(d, "Header")->text(), QString("Centralizator prezenta"));
            QCOMPARE(child<QPushButton>(d, "MemoBut")->text(), QString("&Arata"));
            auto* months = child<QComboBox>(d, "Luna");
            QCOMPARE(items(months), QStringList({"12.2015", "01.2016", "02.2016"}));
            QCOMPARE(months->currentText(), QString("12.2015"));
            QCOMPARE(d->focusWidget(), months);
            auto* kindergartens = child<QComboBox>(d, "Gradinita");
            QCOMPARE(items(kindergartens), QStringList({"GRADINITA 1", "GRADINITA 2"}));
            QCOMPARE(kindergartens->currentText(), QString("GRADINITA 1"));
        });
    }

    // With no child stored the kindergarten list is empty. The refusal is a balloon on that field:
    // the dialog stays open, no message box appears and no document is opened.
    void centraliserWithoutKindergartensRefuses() {
        TSelGradiF dialog(session(), services->erori);
        bool stayedOpen = false;
        runDialog(&dialog, [&] { dialog.ShowAnnex2Dialog(); }, [&](QDialog* d) { pressMemoBut(d); }, &stayedOpen);
        QVERIFY(stayedOpen);
        QCOMPARE(balloonText(), QString("Nu aveti introdusa nicio gradinita!"));
        QCOMPARE(balloonField(), QString("Gradinita"));
        QVERIFY(platform::takeOpenedDocuments().isEmpty());
        QVERIFY(TErori::takeCalls().isEmpty());
    }

    void centraliserIsMadeAndTheDialogStaysForTheNext() {
        ZARNIC_LINUX_ONLY_QT("python3-openpyxl to make the models and read the reports");
        QVERIFY(makeModels());
        const qint64 r = addRequest("POPA", 1);
        folder().addChild(r, ChildStatus::InPlata, "POPA", "ANA", "6150101000001", "GRADINITA 1");
        TSelGradiF dialog(session(), services->erori);
        bool stayedOpen = false;
        QStringList opened;
        TErori::queueAnswer(MessageResult::OK);  // for the failure's message
        runDialog(&dialog, [&] { dialog.ShowAnnex2Dialog(QDate(2016, 1, 20)); }, [&](QDialog* d) {
            pressMemoBut(d);
            // Taken between the two presses, because taking empties the record: the check at the
            // end then speaks of the failed report alone.
            opened = platform::takeOpenedDocuments();
            QVERIFY(child<QPushButton>(d, "MemoBut")->isEnabled());
            // The model gone: the next report fails with the reason, and the button comes back.
            QFile::remove(QDir(session().state.dataFolder).filePath("Anexa2.xlsx"));
            pressMemoBut(d);
            QVERIFY(child<QPushButton>(d, "MemoBut")->isEnabled());
        }, &stayedOpen);
        QVERIFY(stayedOpen);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(workbookCells(opened[0])["Anexa2!B12"], QString("POPA"));
        const QList<TErori::Call> calls = TErori::takeCalls();
        // One message for two presses: the successful report must not have shown any.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].title, QString("Eroare"));
        QVERIFY(calls[0].text.contains("Anexa2.xlsx"));
        QVERIFY(platform::takeOpenedDocuments().isEmpty());
    }

    // A centraliser lost months ago is made again: the month is typed, as the list shows
    // months, and its attendance (kept under the month after) is the one listed.
    void centraliserOfATypedEarlierMonth() {
        ZARNIC_LINUX_ONLY_QT("python3-openpyxl to make the models and read the reports");
        QVERIFY(makeModels());
        const qint64 r = addRequest("POPA", 1);
        const qint64 ana = folder().addChild(r, ChildStatus::InPlata, "POPA", "ANA", "6150101000001", "GRADINITA 1");
        // Attendance is stored under the month after the one it describes, so 10.2015 holds
        // September's. Typing 9.2015 must lead to this row, whose 4 and 2 are expected in H12 and
        // J12. The row for 01.2016 is a decoy: a 9 in those cells would mean the wrong month was
        // read.
        folder().addAttendanceRow(r, ana, "10.2015", 0, {20, 4, 1, 2});
        folder().addAttendanceRow(r, ana, "01.2016", 0, {20, 9, 9, 9});
        TSelGradiF dialog(session(), services->erori);
        QStringList opened;
        QString shown;
        runDialog(&dialog, [&] { dialog.ShowAnnex2Dialog(QDate(2016, 1, 20)); }, [&](QDialog* d) {
            // 9.2015 is not among the offered months (12.2015 to 02.2016) and lacks the leading
            // zero; after the press the field must read 09.2015.
            typeInto(d, "Luna", "9.2015");
            pressMemoBut(d);
            opened = platform::takeOpenedDocuments();
            shown = child<QComboBox>(d, "Luna")->currentText();
        });
        QCOMPARE(balloonText(), QString());
        QCOMPARE(shown, QString("09.2015"));
        QCOMPARE(opened.size(), 1);
        const WorkbookCells cells = workbookCells(opened[0]);
        QCOMPARE(cells["Anexa2!E5"], QString("pentru luna 09.2015"));
        QCOMPARE(cells["Anexa2!B12"], QString("POPA"));
        QCOMPARE(cells["Anexa2!H12"], QString("4"));
        QCOMPARE(cells["Anexa2!J12"], QString("2"));
    }

    // The short year is refused although a month of one digit is accepted in the test above.
    void centraliserRefusesATextThatIsNoMonth_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("month 13") << "13.2015";
        QTest::newRow("month 0") << "00.2015";
        QTest::newRow("year alone") << "2015";
        QTest::newRow("short year") << "09.15";
        QTest::newRow("empty") << "";
    }
    void centraliserRefusesATextThatIsNoMonth() {
        QFETCH(QString, typed);
        const qint64 r = addRequest("POPA", 1);
        // A kindergarten must exist here, otherwise the dialog could refuse for its absence and
        // the month would go untested.
        folder().addChild(r, ChildStatus::InPlata, "POPA", "ANA", "6150101000001", "GRADINITA 1");
        TSelGradiF dialog(session(), services->erori);
        bool stayedOpen = false;
        runDialog(&dialog, [&] { dialog.ShowAnnex2Dialog(QDate(2016, 1, 20)); }, [&](QDialog* d) {
            typeInto(d, "Luna", typed);
            pressMemoBut(d);
        }, &stayedOpen);
        QVERIFY(stayedOpen);
        // Only the start of the text is pinned; the whole balloon is printed if the check fails.
        QVERIFY2(balloonText().startsWith("Luna nu este corecta!"), qPrintable(balloonText()));
        QCOMPARE(balloonField(), QString("Luna"));
        QVERIFY(platform::takeOpenedDocuments().isEmpty());
        QVERIFY(TErori::takeCalls().isEmpty());
    }

    // The numbers are handed to ChooseDecision as they are, so they must stay in step with the
    // modes of TSelAnx4F.
    void decisionChoiceCaptionsFollowTheMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("heading");
        QTest::newRow("annex 4") << 1 << "&Arata Anexa 4" << "Situatia analitica a tichetelor distribuite titularilor";
        QTest::newRow("beneficiary lists") << 2 << "&Arata Lista" << "Lista cu datele beneficiarilor";
        QTest::newRow("electronic list") << 3 << "&Creeaza Raport" << "Lista electronica AJPIS 2016";
    }
    void decisionChoiceCaptionsFollowTheMode() {
        QFETCH(int, mode);
        QFETCH(QString, button);
        QFETCH(QString, heading);
        const qint64 popa = addRequest("POPA", 1);
        const qint64 ene = addRequest("ENE", 2);
        const qint64 october = grant(12, QDate(2016, 10, 5), popa);
        // Shares the id of the grant above, so two requests stand under decision 12 and the list
        // must still show it once, ahead of the older decision 4.
        grant(12, QDate(2016, 10, 5), ene, october);
        grant(4, QDate(2016, 3, 1), popa);
        // One dialog object serves both runs on purpose; a new one for the second run could not
        // show captions left over from the first.
        TSelAnx4F dialog(session());
        // The previous mode's captions must not stay.
        runDialog(&dialog, [&] { return dialog.ChooseDecision(mode == 1 ? 3 : 1); }, [](QDialog*) {});
        const qint64 chosen = runDialog(&dialog, [&] { return dialog.ChooseDecision(mode); }, [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QString("Anexa 4"));
            QCOMPARE(child<QPushButton>(d, "MemoBut")->text(), button);
            QCOMPARE(child<QLabel>(d, "Header")->text(), heading);
            auto* list = child<QComboBox>(d, "Dispozitia");
            QCOMPARE(items(list), QStringList({"NR.12 / 05.10.2016", "NR.4 / 01.03.2016"}));
            QCOMPARE(list->currentIndex(), 0);
            QCOMPARE(d->focusWidget(), list);
            pressMemoBut(d);
        });
        // The first entry is preselected, so pressing the button at once returns decision 12. The
        // result is the stored id, not the number shown in the list.
        QCOMPARE(chosen, october);
    }

    // The rows supply the escape column, which selects the way the dialog is cancelled in the
    // second half of the test.
    void decisionChoiceGivesTheChosenEntryOrNone_data() { addCancelRows(); }
    void decisionChoiceGivesTheChosenEntryOrNone() {
        QFETCH(bool, escape);
        const qint64 popa = addRequest("POPA", 1);
        grant(12, QDate(2016, 10, 5), popa);
        const qint64 march = grant(4, QDate(2016, 3, 1), popa);
        TSelAnx4F dialog(session());
        QCOMPARE(runDialog(&dialog, [&] { return dialog.ChooseDecision(1); },
                           [&](QDialog* d) {
                               child<QComboBox>(d, "Dispozitia")->setCurrentIndex(1);
                               pressMemoBut(d);
                           }),
                 march);
        // The second entry is selected before cancelling as well, so -1 shows that a selection
        // alone does not count without the button.
        QCOMPARE(runDialog(&dialog, [&] { return dialog.ChooseDecision(1); },
                           [&](QDialog* d) {
                               child<QComboBox>(d, "Dispozitia")->setCurrentIndex(1);
                               cancel(d, escape, "Dispozitia");
                           }),
                 qint64{-1});
    }

    void decisionChoiceWithoutGrantsRefuses() {
        // A decision does exist, but of another kind: the list must be empty because it takes
        // grants only. The refused press leaves the result at -1, the same value as a cancelled
        // choice.
        folder().addDecisionRow(addRequest("POPA", 1), DecisionKind::Stabilire, 1, QDate(2015, 10, 1));
        TSelAnx4F dialog(session());
        bool stayedOpen = false;
        const qint64 chosen = runDialog(&dialog, [&] { return dialog.ChooseDecision(2); },
                                        [&](QDialog* d) { pressMemoBut(d); }, &stayedOpen);
        QVERIFY(stayedOpen);
        QCOMPARE(chosen, qint64{-1});
        QCOMPARE(balloonText(), QString("Nu ati ales nicio Dispozitie!"));
        QCOMPARE(balloonField(), QString("Dispozitia"));
    }

    void reportsMenuMakesAnnex4OfTheChosenDecisionOnly() {
        const qint64 popa = addRequest("POPA", 1);
        grant(12, QDate(2016, 10, 5), popa);
        TForm4 form4(session(), services->erori);
        TForm5 form5;
        TContor contor;
        TForm21 form21(session(), services->erori, contor);
        TSelGradiF selGradi(session(), services->erori);
        TSelAnx4F selAnx4(session());
        // The form receives the very dialogs declared above, which is how actWhenShown can reach
        // the one the menu opens. They are declared before the form so that they outlive it.
        TForm3 form3(session(), services->erori, form4, form5, form21, {selGradi, selAnx4});
        QAction* annex4 = menuItem(form3.findChild<QMenu*>("PopupMenu1"), "Anexa 4 - Situatia tichetelor distribuite");
        QVERIFY(annex4 && annex4->isEnabled());

        // The reaction has to be in place before the trigger, since the dialog is opened and
        // answered within that call.
        actWhenShown(&selAnx4, [](QDialog* dialog) { dialog->reject(); });
        annex4->trigger();
        QVERIFY(platform::takeOpenedDocuments().isEmpty());

        // Placed after the cancelled choice, which makes no report and so needs neither the models
        // nor Python.
        ZARNIC_LINUX_ONLY_QT("python3-openpyxl to make the models and read the reports");
        QVERIFY(makeModels());
        actWhenShown(&selAnx4, [](QDialog* dialog) { pressMemoBut(dialog); });
        annex4->trigger();
        const QStringList opened = platform::takeOpenedDocuments();
        QCOMPARE(opened.size(), 1);
        const WorkbookCells cells = workbookCells(opened[0]);
        // The grant is dated 05.10.2016 and the annex speaks of the month before it, hence 09.
        QCOMPARE(cells["Anexa4!C5"], QString("in luna 09 anul 2016"));
        QCOMPARE(cells["Anexa4!B13"], QString("POPA ION"));
    }
};

}  // namespace zarnic::testing

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the definition.
QTEST_MAIN(zarnic::testing::ReportDialogsTest)
#include "ReportDialogsTest.moc"
