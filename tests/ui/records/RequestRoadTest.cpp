// One request's road through the records window, driven through the real windows as a clerk
// drives them: the request and its children, the establishment, two months of attendance with a
// suspension, the suspension decision, a monthly grant, a modification, a termination, and then
// every decision withdrawn again, newest first, back to the request as it was entered.
//
// At each stage with a decision the newest decision, its report and the request form are
// printed; after the grant, the attendance centraliser and the four lists of the grant are made
// too. When ZARNIC_E2E_KEEP names a folder, the data folder as it stands after each stage
// is copied into a numbered subfolder there ("01-request", ...) and every printed document into
// its "Documents" subfolder, so that each stage can be examined afterwards.
#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

#include "core/reports/SpreadsheetReports.h"
#include "platform/Desktop.h"
#include "support/DocumentText.h"
#include "support/LinuxOnly.h"
#include "support/RecordsWindows.h"
#include "support/WorkbookCells.h"
#include "ui/reports/TSelAnx4F.h"
#include "ui/reports/TSelGradiF.h"

using namespace zarnic;
using namespace zarnic::testing;

namespace {

// The first day of the month `back` months before this one.
QDate monthsAgo(int back) {
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1).addMonths(-back);
}

// Copies every file of a folder into another (made when missing).
void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& file : QDir(from).entryInfoList(QDir::Files)) {
        QFile::remove(to + "/" + file.fileName());
        QFile::copy(file.absoluteFilePath(), to + "/" + file.fileName());
    }
}

}  // namespace

class RequestRoadTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RecordsWindows> windows;
    qint64 request = -1;

    RecordsFolder& folder() { return windows->folder(); }
    TEvidente* evidente() { return &windows->evidente; }

    // Saves a dialog; it must close (a refusal shows its balloon).
    void save(QDialog* dialog) {
        pressMemoBut(dialog);
        if (dialog->isVisible() && BalloonHint::current()) QFAIL(qPrintable(balloonText()));
        QVERIFY(!dialog->isVisible());
    }
    void click(const char* button) {
        QPushButton* b = child<QPushButton>(evidente(), button);
        QVERIFY2(b->isEnabled(), button);
        b->click();
    }
    // The titles of the messages answered since the last check, oldest first.
    void expectMessages(const QStringList& titles) {
        QStringList shown;
        for (const TErori::Call& call : TErori::takeCalls()) shown << call.title;
        QCOMPARE(shown, titles);
    }
    void selectDecision(int row) {
        QTableView* grid = child<QTableView>(evidente(), "DispGrid");
        grid->setCurrentIndex(grid->model()->index(row, 0));
    }
    QStringList decisionKinds() {
        QStringList kinds;
        for (const auto& row : folder().rows("SELECT TIPD FROM Dispozitii ORDER BY IDDISP"))
            kinds << textOf(row.at(0));
        return kinds;
    }
    void expectRequest(const RequestCounters& expected) { QCOMPARE(folder().counters(request), expected); }

    int stage = 0;
    QStringList printed;

    // The workbooks printed on the road, read once it is over by python3-openpyxl: copies kept
    // as they were printed (a later print may take the same name), and whether each names the
    // family.
    QList<std::pair<QString, bool>> workbooks;

    // A filled document: no placeholder left, and the family named where it should be.
    static void expectFilled(const QByteArray& text, const QString& document, bool namesTheFamily) {
        QVERIFY2(!text.contains("[NRD]") && !text.contains("[NUMES]") && !text.contains("[UAT]") &&
                     !text.contains("#DBF"),
                 qPrintable(document));
        QVERIFY2(!namesTheFamily || text.contains("MORARU"), qPrintable(document));
    }
    void expectFilled(const QString& document, bool namesTheFamily) {
        if (document.endsWith(".xlsx")) {
            const QString copy = QDir(windows->services.session.state.programFolder)
                                     .filePath(QString("read%1-").arg(workbooks.size()) + QFileInfo(document).fileName());
            QVERIFY2(QFile::copy(document, copy), qPrintable(document));
            workbooks.append({copy, namesTheFamily});
            return;
        }
        QFile file(document);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(document));
        expectFilled(file.readAll(), document, namesTheFamily);
    }

    // Prints the newest decision, its report and the request form; each must be a filled
    // document.
    void printNewestDecision() {
        QTableView* grid = child<QTableView>(evidente(), "DispGrid");
        selectDecision(grid->model()->rowCount() - 1);
        const QString kind = grid->currentIndex().siblingAtColumn(2).data().toString();
        QStringList titles;
        if (kind == DecisionKind::Incetare) {
            TErori::queueAnswer(MessageResult::Yes);
            titles << "Dispozitie incetare";
        }
        const bool common = kind == DecisionKind::Stabilire || kind == DecisionKind::Acordare;
        click("ListDispB");
        click("ListRefB");
        click("PrintCerereB");
        expectMessages(titles);
        const QStringList documents = platform::takeOpenedDocuments();
        QCOMPARE(documents.size(), 3);
        // The common decisions' reports speak of totals, every other document of the family.
        for (const QString& document : documents)
            expectFilled(document, !(common && QFileInfo(document).fileName().startsWith("Referat")));
        printed += documents;
    }

    // The attendance centraliser of the children's kindergarten and the four lists of the
    // newest grant, chosen in their dialogs as the reports menu offers them. Each workbook is
    // kept under the report's name: the next report may take the same temporary name.
    void makeGrantReports() {
        Session& session = windows->services.session;
        const auto keep = [&](const QString& name) {
            const QStringList opened = platform::takeOpenedDocuments();
            QCOMPARE(opened.size(), 1);
            const QString kept = QDir(session.state.programFolder).filePath(name + ".xlsx");
            QFile::remove(kept);
            QVERIFY(QFile::copy(opened[0], kept));
            expectFilled(kept, true);
            printed << kept;
        };
        TSelGradiF selGradi(session, windows->services.erori);
        actWhenShown(&selGradi, [](QDialog* d) {
            QCOMPARE(child<QComboBox>(d, "Gradinita")->currentText(), QString("GRADINITA NR.3"));
            pressMemoBut(d);
        });
        selGradi.ShowAnnex2Dialog();
        keep("Anexa2");
        TSelAnx4F selAnx4(session);
        const auto chosen = [&](int mode) {
            actWhenShown(&selAnx4, [](QDialog* d) { pressMemoBut(d); });
            return selAnx4.ChooseDecision(mode);
        };
        const qint64 grant = chosen(TSelAnx4F::Annex4Mode);
        QVERIFY(grant >= 0);
        reports::MakeAnnex4(session, grant, reports::Annex4Variant::Annex4);
        keep("Anexa4");
        reports::MakeAnnex4(session, chosen(TSelAnx4F::ElectronicListMode), reports::Annex4Variant::ElectronicList2016);
        keep("AJPIS2016");
        reports::MakeBeneficiaryList(session, chosen(TSelAnx4F::BeneficiaryListMode));
        keep("AJPIS");
        reports::MakeCountyList(session, chosen(TSelAnx4F::BeneficiaryListMode));
        keep("AJPISBZ");
        expectMessages({});
    }

    // Ends a stage: its documents printed when it made a decision, and the data folder kept.
    void endStage(const QString& name, bool printsDecision, bool makesGrantReports = false) {
        const qsizetype before = printed.size();
        if (printsDecision) printNewestDecision();
        if (makesGrantReports) makeGrantReports();
        const QByteArray keep = qgetenv("ZARNIC_E2E_KEEP");
        if (keep.isEmpty()) return;
        const QString stageName = QString::number(++stage).rightJustified(2, '0') + "-" + name;
        const QString kept = QString::fromLocal8Bit(keep);
        copyFolder(QString::fromStdString(folder().path()), kept + "/" + stageName);
        QDir().mkpath(kept + "/Documents");
        for (qsizetype i = before; i < printed.size(); ++i) {
            const QString copy = kept + "/Documents/" + stageName + "-" + QFileInfo(printed[i]).fileName();
            QFile::remove(copy);
            QFile::copy(printed[i], copy);
        }
    }

    // ---- the steps ----

    void addRequest() {
        actWhenShown(&windows->addCerere, [this](QDialog* d) {
            fillRequestOfMoraru(d, "1", monthsAgo(4).addDays(2));
            save(d);
        });
        click("AddCerereB");
        const auto stored = folder().row("SELECT IDCERERE FROM Cereri WHERE NUMES = 'MORARU'");
        QVERIFY(!stored.empty());
        request = integerOf(stored.at(0));
        expectRequest({RequestStatus::FaraDispozitie, kPendingDecision, 2, 0, 210, 0, 105});
    }

    void addChild(const char* firstName, const QString& cnp) {
        actWhenShown(&windows->addBenef, [&](QDialog* d) {
            QCOMPARE(child<QLineEdit>(d, "NumeB")->text(), QString("MORARU"));
            typeInto(d, "PrenumeB", firstName);
            typeInto(d, "CNPB", cnp);
            typeInto(d, "Gradinita", "gradinita nr.3");
            save(d);
        });
        TErori::queueAnswer(MessageResult::OK);
        click("AddBenefB");
        expectMessages({"Adaugare Beneficiar"});
    }

    void commonDecision(bool establishment, int number, const QDate& date, const QDate& start) {
        actWhenShown(&windows->addDispU, [&](QDialog* d) {
            QCOMPARE(child<QRadioButton>(d, "TipD0")->isEnabled(), establishment);
            if (!establishment) QVERIFY(child<QRadioButton>(d, "TipD1")->isChecked());
            typeInto(d, "NrD", QString::number(number));
            setDate(d, "DataD", date);
            setDate(d, "StartData", start);
            save(d);
        });
        TErori::queueAnswer(MessageResult::Yes);
        TErori::queueAnswer(MessageResult::OK);
        click("AddDispCB");
        const QString title = establishment ? "Adaugare Dispozitie de Stabilire" : "Adaugare Dispozitie de Acordare";
        expectMessages({title, title});
    }

    void attendance(const QString& firstName, const QDate& month, int unexcused) {
        QTableView* children = child<QTableView>(evidente(), "BenefGrid");
        for (int row = 0; row < children->model()->rowCount(); ++row)
            if (children->model()->index(row, 2).data().toString() == firstName)
                children->setCurrentIndex(children->model()->index(row, 0));
        QCOMPARE(children->currentIndex().siblingAtColumn(2).data().toString(), firstName);
        actWhenShown(&windows->addAbsente, [&](QDialog* d) {
            setDate(d, "Luna", month);
            typeInto(d, "ZileActiv", "20");
            typeInto(d, "AbsNemotiv", QString::number(unexcused));
            save(d);
        });
        click("AddAbsB");
    }

    void individualDecision(bool suspension, int number, const QDate& date) {
        actWhenShown(&windows->addDisp, [&](QDialog* d) {
            child<QRadioButton>(d, suspension ? "TipD0" : "TipD1")->setChecked(true);
            typeInto(d, "NrD", QString::number(number));
            setDate(d, "DataD", date);
            typeInto(d, "Motiv", suspension ? "absente nemotivate" : "la cererea titularului");
            save(d);
        });
        click("AddDispB");
    }

    void withdrawLastDecision(const QString& kind) {
        QTableView* grid = child<QTableView>(evidente(), "DispGrid");
        selectDecision(grid->model()->rowCount() - 1);
        TErori::queueAnswer(MessageResult::Yes);
        if (kind == DecisionKind::Stabilire) TErori::queueAnswer(MessageResult::Yes);
        click("DelDispB");
        QStringList titles = {"Stergere Dispozitie"};
        if (kind == DecisionKind::Stabilire) titles << "Stergere Dispozitie de Stabilire";
        expectMessages(titles);
    }

private slots:
    void init() {
        platform::recordOpenedDocuments(true);
        // The school year whose first months have passed: the one that began last September.
        const QDate lastMonth = monthsAgo(4);
        windows = std::make_unique<RecordsWindows>(lastMonth.month() >= 9 ? lastMonth.year() : lastMonth.year() - 1);
    }

    void cleanup() {
        platform::recordOpenedDocuments(false);
        windows.reset();
    }

    void roadOfOneRequest() {
        windows->whileOpen([&] { runRoad(); });
        if (QTest::currentTestFailed()) return;
        ZARNIC_LINUX_ONLY_QT("python3-openpyxl and LibreOffice to read the documents printed on the road");
        for (const auto& [workbook, namesTheFamily] : workbooks) {
            const WorkbookCells cells = workbookCells(workbook);
            QVERIFY2(cells.read, qPrintable(workbook));
            QByteArray values;
            for (const QString& value : cells.values) values += value.toUtf8() + "\n";
            expectFilled(values, workbook, namesTheFamily);
        }
        // The termination's decision as a word processor reads it.
        const auto termination = std::find_if(printed.crbegin(), printed.crend(),
                                              [](const QString& d) { return QFileInfo(d).fileName().startsWith("DIndiv"); });
        QVERIFY(termination != printed.crend());
        const QString text = documentText(*termination);
        for (const char* expected : {"MORARU", "ELENA", "IOANA", "VLAD"}) QVERIFY2(text.contains(expected), expected);
    }

private:
    void runRoad() {
        addRequest();
        if (QTest::currentTestFailed()) return;
        addChild("vlad", validCnp("515010112345"));
        if (QTest::currentTestFailed()) return;
        addChild("ana", validCnp("615020212345"));
        if (QTest::currentTestFailed()) return;
        expectRequest({RequestStatus::FaraDispozitie, kPendingDecision, 2, 2, 210, 0, 105});
        endStage("request", false);

        // The establishment puts the request into payment.
        commonDecision(true, 1, monthsAgo(3).addDays(9), monthsAgo(3));
        if (QTest::currentTestFailed()) return;
        expectRequest({RequestStatus::Acordare, "", 2, 2, 210, 210, 105});
        QCOMPARE(folder().count("DispBenef"), 2);
        endStage("establishment", true);

        // Two months of attendance; in the second one ANA misses days without excuse.
        attendance("ANA", monthsAgo(3), 0);
        if (QTest::currentTestFailed()) return;
        attendance("VLAD", monthsAgo(3), 0);
        if (QTest::currentTestFailed()) return;
        attendance("ANA", monthsAgo(2), 3);
        if (QTest::currentTestFailed()) return;
        expectRequest({RequestStatus::Suspendare, kPendingDecision, 2, 1, 210, 105, 105});
        QCOMPARE(folder().count("Benef WHERE STATUTB = 'SUSPENDAT' AND PRENUMEB = 'ANA'"), 1);
        endStage("attendance", false);

        // The suspension decision records the suspended child and clears the marker.
        individualDecision(true, 2, monthsAgo(1).addDays(1));
        if (QTest::currentTestFailed()) return;
        expectRequest({RequestStatus::Suspendare, "", 2, 1, 210, 105, 105});
        endStage("suspension", true);

        // The grant for the second month pays the child still in payment.
        commonDecision(false, 3, monthsAgo(1).addDays(4), monthsAgo(2));
        if (QTest::currentTestFailed()) return;
        QCOMPARE(folder().row("SELECT NRTIC, VALOARE FROM Dispozitii WHERE TIPD = 'ACORDARE'"),
                 (std::vector<storage::Value>{whole(1), whole(105)}));
        expectRequest({RequestStatus::Suspendare, "", 2, 1, 210, 105, 105});
        endStage("grant", true, true);

        // A third child joins through a modification decision.
        actWhenShown(&windows->dispMod, [this](QDialog* d) {
            typeInto(d, "NrD", "4");
            save(d);
        });
        actWhenShown(&windows->addBenef, [this](QDialog* d) {
            typeInto(d, "PrenumeB", "ioana");
            typeInto(d, "CNPB", validCnp("621030312345"));
            save(d);
        });
        TErori::queueAnswer(MessageResult::OK);
        click("AddBenefB");
        if (QTest::currentTestFailed()) return;
        expectMessages({"Adaugare Beneficiar"});
        expectRequest({RequestStatus::Suspendare, "", 3, 2, 315, 210, 105});
        QCOMPARE(folder().count("CereriOld"), 1);
        endStage("modification", true);

        // The termination closes the request and keeps what it stopped paying.
        individualDecision(false, 5, QDate::currentDate());
        if (QTest::currentTestFailed()) return;
        expectRequest({RequestStatus::Incetare, "", 3, 0, 315, 0, 105});
        QCOMPARE(decisionKinds(), QStringList({"STABILIRE", "SUSPENDARE", "ACORDARE", "MODIFICARE", "INCETARE"}));
        QVERIFY(!child<QPushButton>(evidente(), "AddBenefB")->isEnabled());
        QVERIFY(!child<QPushButton>(evidente(), "AddDispB")->isEnabled());
        endStage("termination", true);

        // An older decision cannot be withdrawn first.
        selectDecision(0);
        TErori::queueAnswer(MessageResult::OK);
        click("DelDispB");
        if (QTest::currentTestFailed()) return;
        expectMessages({"Stergere Dispozitie"});
        QCOMPARE(decisionKinds().size(), 5);

        // Withdrawals, newest first. With the termination gone the request is in payment again,
        // its status as its children make it: one of them is still suspended.
        withdrawLastDecision(DecisionKind::Incetare);
        if (QTest::currentTestFailed()) return;
        expectRequest({RequestStatus::Suspendare, "", 3, 2, 315, 210, 105});

        // The modification's snapshot brings back the request and children as they were before.
        withdrawLastDecision(DecisionKind::Modificare);
        if (QTest::currentTestFailed()) return;
        expectRequest({RequestStatus::Suspendare, "", 2, 1, 210, 105, 105});
        QCOMPARE(folder().count("Benef"), 2);
        QCOMPARE(folder().count("CereriOld"), 0);

        withdrawLastDecision(DecisionKind::Acordare);
        if (QTest::currentTestFailed()) return;
        // The suspended child is still suspended: the request with it, waiting for its decision.
        withdrawLastDecision(DecisionKind::Suspendare);
        if (QTest::currentTestFailed()) return;
        expectRequest({RequestStatus::Suspendare, kPendingDecision, 2, 1, 210, 105, 105});

        // Withdrawing the establishment takes the attendance with it and the children back to
        // how the decision found them.
        withdrawLastDecision(DecisionKind::Stabilire);
        if (QTest::currentTestFailed()) return;
        expectRequest({RequestStatus::FaraDispozitie, kPendingDecision, 2, 2, 210, 0, 105});
        QCOMPARE(folder().count("Absente"), 0);
        QCOMPARE(folder().count("Benef WHERE STATUTB = 'IN PLATA'"), 2);
        QCOMPARE(folder().count("Dispozitii"), 0);
        QCOMPARE(folder().count("DispBenef"), 0);
        endStage("withdrawn", false);
    }
};

QTEST_MAIN(RequestRoadTest)
#include "RequestRoadTest.moc"
