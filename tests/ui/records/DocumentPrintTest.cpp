// The documents of the records window as the clerk prints them: each decision and its report
// from the templates of the data folder, the request form made once, and a document that a
// word processor holds left alone. What they say is read back through LibreOffice.
#include <memory>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "core/records/DomainRules.h"
#include "platform/Desktop.h"
#include "support/DocumentText.h"
#include "support/LinuxOnly.h"
#include "support/RecordsFixture.h"
#include "support/RecordsWindows.h"
#include "support/WorkbookCells.h"
#include "ui/kit/TErori.h"

using namespace zarnic;
using namespace zarnic::testing;

// Each test starts from one suspended request of 2016 with two children, made in init(), and adds
// the decisions it needs before calling print(). Paths, counts and raw RTF are checked first, and
// the checks that need LibreOffice or Python come last, behind the Linux-only line.
class DocumentPrintTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RecordsWindows> windows;
    // Copied from the session in init(). Decisions and reports are made here, while templates and
    // request forms lie in the data folder.
    QString program;
    qint64 request = 0;

    RecordsFolder& folder() { return windows->folder(); }
    QTableView* grid(const char* name) { return child<QTableView>(&windows->evidente, name); }
    void select(const char* gridName, int column, const QString& text) {
        // Only this helper returns when the row is not found, so print() would go on and click
        // with whatever row was current.
        QVERIFY2(selectRowShowing(grid(gridName), column, text), qPrintable(text));
    }
    // Clicks a button of the records window with the decision of this number selected and
    // returns the documents it opened.
    QStringList print(const char* button, const QString& decisionNumber = {}) {
        // The row is selected before the button is looked at, since the button has to be enabled
        // for that decision. If it is disabled the lambda returns early, and the caller gets an
        // empty list.
        QStringList opened;
        windows->whileOpen([&] {
            if (!decisionNumber.isEmpty()) select("DispGrid", 0, decisionNumber);
            QPushButton* b = child<QPushButton>(&windows->evidente, button);
            QVERIFY2(b->isEnabled(), button);
            b->click();
            opened = platform::takeOpenedDocuments();
        });
        return opened;
    }
    // Where the request's form is made.
    QString requestForm() {
        // Named after the request's id and not its number 57: id 1 gives Cerere1.rtf, next to the
        // template Cerere.rtf.
        return QString::fromStdString(folder().path()) + "/Cerere" + QString::number(request) + ".rtf";
    }
    static QString read(const QString& path) {
        QFile file(path);
        // Latin-1 turns each byte into one character, so RTF files can be compared byte for byte.
        // A file that cannot be opened reads as an empty string.
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

private slots:
    void init() {
        windows = std::make_unique<RecordsWindows>(2016);
        Session& session = windows->services.session;
        program = session.state.programFolder;
        windows->useLipova(1);

        request = folder().addRequest(
            {.number = 57, .schoolYear = 2016, .status = RequestStatus::Suspendare, .surname = QString::fromUtf8("ŞTEFĂNESCU"),
             .firstName = "MARIA"});
        // ZAHARIA is entered before BARBU, so documents that list the children by name can be told
        // from those that keep the order of entry.
        folder().addChild(request, ChildStatus::Suspendat, "ZAHARIA", "ANA", validCnp("615020212345"));
        folder().addChild(request, ChildStatus::InPlata, "BARBU", "VLAD", validCnp("515010112345"));
        // Answers are queued globally, so one left unused by an earlier test would otherwise
        // answer a question in this one.
        TErori::clearAnswers();
        platform::recordOpenedDocuments(true);
    }
    void cleanup() {
        platform::recordOpenedDocuments(false);
        // A message nobody expected fails the test here. A test that provokes one has to collect
        // it with takeCalls() itself.
        QCOMPARE(TErori::takeCalls(), QList<TErori::Call>{});
        windows.reset();
    }

    void suspensionDecisionAndItsReport() {
        // The suspension takes one voucher away, worth 133, hence the negative count and value.
        // The report has to show the sign.
        const qint64 decision =
            folder().addDecisionRow(request, DecisionKind::Suspendare, 41, QDate(2016, 11, 3), -1, -133);
        folder().listChildren(decision, request);
        // The start date and the reason are written straight into the table, so this has to come
        // before the first print. The date should appear as 01.12.2016 in the decision and as
        // 12.2016 in the report, and the reason in capitals.
        folder().db().execute("UPDATE Dispozitii SET STARTDATA = '2016-12-01', MOTIV = 'absente nemotivate' "
                              "WHERE IDDISP = ?", {whole(decision)});

        const QStringList decisions = print("ListDispB", "41");
        // Decisions and reports are numbered separately, each from 0.
        QCOMPARE(decisions, QStringList{program + "/DIndiv0.rtf"});
        const QStringList reports = print("ListRefB", "41");
        QCOMPARE(reports, QStringList{program + "/Referat0.rtf"});

        ZARNIC_LINUX_ONLY_QT("LibreOffice to read the documents");
        const QString text = documentText(decisions[0]);
        for (const QString& expected :
             {QString::fromUtf8("ŞTEFĂNESCU"), QString("MARIA"), QString("41"), QString("03.11.2016"),
              QString("01.12.2016"), QString("ARAD"), QString("LIPOVA"), QString("ION POPA"), QString("ANA RUS"),
              QString("ABSENTE NEMOTIVATE"), QString("NOIEMBRIE.2016"), QString("domnului")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        // The children of the decision, by name.
        const qsizetype barbu = text.indexOf("BARBU VLAD - C.N.P. " + validCnp("515010112345"));
        // A text that is not found gives -1, so the check below fails for either child left out as
        // well as for the wrong order.
        const qsizetype zaharia = text.indexOf("ZAHARIA ANA - C.N.P. " + validCnp("615020212345"));
        QVERIFY(barbu >= 0 && zaharia > barbu);
        // The template's fields are written in square brackets, like [NUMES], so a remaining
        // bracket means a field that was not filled in.
        QVERIFY(!text.contains("["));

        const QString report = documentText(reports[0]);
        for (const QString& expected : {QString("DAN LUP"), QString("12.2016"), QString("-133"), QString("2016 - 2017")})
            QVERIFY2(report.contains(expected), qPrintable(expected));
    }

    // The recovery question is asked at every print, and its answer picks the template.
    void terminationAsksAboutRecoveryEachTime() {
        folder().db().execute("UPDATE Cereri SET STATUT = ? WHERE IDCERERE = ?",
                              {text(RequestStatus::Incetare), whole(request)});
        // The request was set to INCETARE above, so that its status agrees with the decision to be
        // printed.
        const qint64 decision = folder().addDecisionRow(request, DecisionKind::Incetare, 7, QDate(2016, 11, 3));
        folder().listChildren(decision, request);
        QStringList templates;
        for (const int answer : {MessageResult::Yes, MessageResult::No}) {
            // Queued before the click, because the question comes up while print() is still
            // running.
            TErori::queueAnswer(answer);
            const QStringList opened = print("ListDispB", "7");
            QCOMPARE(opened.size(), 1);
            // Read at once, since the next print may write to the same file name.
            templates << read(opened[0]);
            // takeCalls() also empties the record, so each round sees its own question only.
            // Exactly one is expected each time.
            QCOMPARE(TErori::takeCalls(),
                     (QList<TErori::Call>{{"Dispozitie incetare",
                                           "\r Dispozitia de incetare este cu Recuperarea tichetelor?",
                                           MessageKind::Confirmation, MessageButton::Da | MessageButton::Nu}}));
        }
        // The template with R at the end of its name belongs to the answer Yes, the plain one to
        // No.
        const QString withRecovery = read(QString::fromStdString(folder().path()) + "/DispIncetareR.rtf");
        const QString plain = read(QString::fromStdString(folder().path()) + "/DispIncetare.rtf");
        // If the two templates were equal, the comparisons below could not tell which one was
        // used.
        QVERIFY(withRecovery != plain);
        // Each document keeps its template's header line for line.
        QVERIFY(templates[0].startsWith(withRecovery.left(withRecovery.indexOf("\\pard"))));
        // The header is everything before the first \pard. If a template had none, indexOf() would
        // give -1 and left() the whole text, so the entire template would have to match.
        QVERIFY(templates[1].startsWith(plain.left(plain.indexOf("\\pard"))));
        QVERIFY(templates[0] != templates[1]);
    }

    // A modification report counts the decision's one voucher and its value.
    void modificationReportTotals() {
        // One voucher more, worth 133: the opposite signs of the suspension above.
        const qint64 decision =
            folder().addDecisionRow(request, DecisionKind::Modificare, 12, QDate(2016, 10, 5), 1, 133);
        folder().listChildren(decision, request);
        const QStringList reports = print("ListRefB", "12");
        QCOMPARE(reports.size(), 1);
        ZARNIC_LINUX_ONLY_QT("LibreOffice to read the report");
        const QString report = documentText(reports[0]);
        QVERIFY2(report.contains("133"), qPrintable(report));
        // Finding 133 does not show that both totals were filled in, so the names of the two
        // fields must be gone as well.
        QVERIFY(!report.contains("[NRBENEF]") && !report.contains("[VALOARE]"));
    }

    void requestFormHoldsTheRequest() {
        // No decision number is passed: the form belongs to the request, so print() selects
        // nothing in the decision grid.
        QCOMPARE(print("PrintCerereB"), QStringList{requestForm()});
        ZARNIC_LINUX_ONLY_QT("LibreOffice to read the form");
        const QString text = documentText(requestForm());
        for (const QString& expected : {QString::fromUtf8("ŞTEFĂNESCU"), QString("BARBU"), QString("ZAHARIA"),
                                        QString("2016 - 2017")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        // The request has two children, so the field of a third has to be emptied and not left
        // standing in the form.
        QVERIFY(!text.contains("[NUMEB3]"));
        QVERIFY2(text.contains(QString::fromUtf8("înregistrare 57 din")), qPrintable(text));
    }

    // Four children, the most a form holds, each in a slot of its own.
    void requestFormHoldsAFourthChild() {
        // With the two children from init() this makes four.
        folder().addChild(request, ChildStatus::InPlata, "CRISAN", "IOANA", validCnp("615030312345"));
        folder().addChild(request, ChildStatus::InPlata, "DOBRE", "PAUL", validCnp("515040412345"));
        QCOMPARE(print("PrintCerereB"), QStringList{requestForm()});
        ZARNIC_LINUX_ONLY_QT("LibreOffice to read the form");
        const QString text = documentText(requestForm());
        for (const char* child : {"BARBU VLAD", "CRISAN IOANA", "DOBRE PAUL", "ZAHARIA ANA"})
            QVERIFY2(text.contains(child), qPrintable(text));
        QVERIFY2(!text.contains("- -"), qPrintable(text));
    }

    // The office edits the form's template in the data folder ("Editeaza modelul"): that is
    // what prints.
    void requestFormComesFromTheDataFolderTemplate() {
        const QString model = QString::fromStdString(folder().path()) + "/Cerere.rtf";
        QFile edited(model);
        QVERIFY(edited.open(QIODevice::WriteOnly));
        // The template is replaced before the form is first made, since a form that already exists
        // is opened as it is. One applicant field and one child field are enough to see that
        // fields are still filled in.
        edited.write("{\\rtf1\\ansi\n\\pard FORMULAR AL PRIMARIEI [NUMES] [NUMEB1]\\par\n}\n");
        edited.close();
        QCOMPARE(print("PrintCerereB"), QStringList{requestForm()});
        const QString form = read(requestForm());
        QVERIFY2(form.contains("FORMULAR AL PRIMARIEI") && form.contains("BARBU"), qPrintable(form));
    }

    // Made once and kept: the second print opens the same file with the user's edits.
    void requestFormIsMadeOnce() {
        const QString form = requestForm();
        QCOMPARE(print("PrintCerereB"), QStringList{form});
        QFile edited(form);
        QVERIFY(edited.open(QIODevice::Append));
        // Added after the end of the RTF text, so a form that was made anew would lose it.
        edited.write("% edited\n");
        edited.close();
        QCOMPARE(print("PrintCerereB"), QStringList{form});
        QVERIFY(read(form).endsWith("% edited\n"));
    }

    void aDocumentAWordProcessorHoldsIsLeftAlone() {
        const qint64 decision = folder().addDecisionRow(request, DecisionKind::Suspendare, 41, QDate(2016, 11, 3));
        folder().listChildren(decision, request);
        QFile held(program + "/DIndiv0.rtf");
        QVERIFY(held.open(QIODevice::WriteOnly));
        // A text that no template could produce, so any writing to the file would show.
        held.write("the clerk's open decision");
        held.close();
        // LibreOffice marks an open document with a file of this name beside it. The file is left
        // empty here, so its presence alone has to be enough.
        QFile lock(program + "/.~lock.DIndiv0.rtf#");
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        // The name with 0 is taken, so the next number is used.
        QCOMPARE(print("ListDispB", "41"), QStringList{program + "/DIndiv1.rtf"});
        QCOMPARE(read(program + "/DIndiv0.rtf"), QString("the clerk's open decision"));
    }

    void requestExportHoldsTheRequestsAsShownAndKeepsTheSelection() {
        // This request has nothing in payment, which is what leaves two of its cells empty in the
        // workbook. The second one keeps the default status, ACORDARE.
        folder().addRequest({.number = 9, .schoolYear = 2016, .status = RequestStatus::FaraDispozitie, .inPayment = 0,
                             .surname = "POPESCU", .firstName = "DAN"});
        folder().addRequest({.number = 3, .schoolYear = 2016, .surname = "POPA", .firstName = "ION"});
        QStringList opened;
        windows->whileOpen([&] {
            typeInto(&windows->evidente, "NumeS", "POP");
            // Column 4 holds the applicant's surname. POPESCU is the second row of the filtered
            // list, so a selection reset to the first row by the export would be noticed.
            select("CereriGrid", 4, "POPESCU");
            child<QPushButton>(&windows->evidente, "ExpCereriB")->click();
            opened = platform::takeOpenedDocuments();
            // The applicant made in init() does not begin with "POP", so two of the three requests
            // remain.
            QCOMPARE(grid("CereriGrid")->model()->rowCount(), 2);
            QCOMPARE(grid("CereriGrid")->currentIndex().siblingAtColumn(4).data().toString(), QString("POPESCU"));
        });
        QCOMPARE(opened.size(), 1);
        ZARNIC_LINUX_ONLY_QT("python3-openpyxl to read the workbook");
        // The list starts at row 5. The amount 266 is twice the 133 that one voucher is worth in
        // the decisions above.
        const WorkbookCells cells = workbookCells(opened[0]);
        QVERIFY(cells.read);
        // The filtered list in its order; a request without a decision pays nothing: empty cells.
        QCOMPARE(cells.row("Export_Cereri", 5, 11),
                 QStringList({"1", "ACORDARE", "3", "2015-09-14", "POPA", "ION", "1800101123453", "2", "2", "266",
                              "266"}));
        QCOMPARE(cells.row("Export_Cereri", 6, 11),
                 QStringList({"2", "FARA DISPOZITIE", "9", "2015-09-14", "POPESCU", "DAN", "1800101123453", "2", "",
                              "266", ""}));
        QCOMPARE(cells.row("Export_Cereri", 7, 5), QStringList(5, ""));
    }

    void aMissingTemplateIsReported() {
        const qint64 decision = folder().addDecisionRow(request, DecisionKind::Suspendare, 41, QDate(2016, 11, 3));
        folder().listChildren(decision, request);
        // Each kind of decision has its own template, so only the one for suspensions is removed.
        QFile::remove(QString::fromStdString(folder().path()) + "/DispSuspendare.rtf");
        // The error message waits for an answer, so OK is queued before the click.
        TErori::queueAnswer(MessageResult::OK);
        QCOMPARE(print("ListDispB", "41"), QStringList{});
        // Collected here because cleanup() accepts no message left over.
        const QList<TErori::Call> calls = TErori::takeCalls();
        QCOMPARE(calls.size(), 1);
        QVERIFY(calls[0].text.contains("DispSuspendare.rtf"));
        QCOMPARE(calls[0].kind, MessageKind::Error);
    }
};

QTEST_MAIN(DocumentPrintTest)
#include "DocumentPrintTest.moc"
