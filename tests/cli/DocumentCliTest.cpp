// zarnic-cli document: each kind of document written from the command line is the one the
// records window prints for the same record, byte for byte (the common decision's workbook
// cell for cell); a kind or a record it does not know is refused and nothing is written.
#include <memory>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "core/records/DomainRules.h"
#include "platform/Desktop.h"
#include "support/LinuxOnly.h"
#include "support/RecordsFixture.h"
#include "support/RecordsWindows.h"
#include "support/WorkbookCells.h"
#include "ui/kit/TErori.h"

using namespace zarnic;
using namespace zarnic::testing;

namespace {

// Takes one record along two paths and compares the documents that come out. print() clicks a
// button in the records window and returns the path of the document it opened; cli() starts the
// zarnic-cli process on the same data folder and has it write into the folder's out directory. Qt
// Test calls init() and cleanup() around every data row, so rows share no records. The recording
// of opened documents switched on in init() is what print() reads, and a message box that a test
// does not collect makes cleanup() fail.
struct CliRun {
    int status = -1;
    QString errors;
};

// A file that cannot be opened reads as empty, so two missing files would compare equal; the tests
// therefore also look for a known value or check the path first.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class DocumentCliTest : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordsWindows> windows;
    QString data;
    qint64 request = 0;

    RecordsFolder& folder() { return windows->folder(); }

    // What the records window opens when the button is clicked with the decision of this
    // number selected (the one request of the folder stays selected).
    QString print(const char* button, const QString& decisionNumber = {}) {
        QStringList opened;
        windows->whileOpen([&] {
            // A QVERIFY that fails in here leaves only the lambda. opened then stays empty and
            // print() returns an empty string, which its callers reject.
            if (!decisionNumber.isEmpty())
                QVERIFY(selectRowShowing(child<QTableView>(&windows->evidente, "DispGrid"), 0, decisionNumber));
            child<QPushButton>(&windows->evidente, button)->click();
            opened = platform::takeOpenedDocuments();
        });
        // value(0) gives an empty string when nothing was opened, where at(0) would stop the
        // program.
        return opened.value(0);
    }
    CliRun cli(const QString& kind, qint64 id, const QString& output) {
        QProcess process;
        // The arguments go as a list with no shell between, so paths need no quoting.
        process.start(ZARNIC_CLI, {"document", data, kind, QString::number(id), output});
        // A start that fails or a run past two minutes keeps the default status of -1, which
        // matches neither the 0 nor the 1 the tests expect.
        if (!process.waitForFinished(120000)) return {};
        // exitCode() means nothing after a crash, so a crash is reported as -1 too.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
    }
    QString output(const QString& name) { return QDir(data).filePath("out/" + name); }

private slots:
    void init() {
        windows = std::make_unique<RecordsWindows>(2016);
        // Both paths read this one folder, which belongs to windows and so must be taken after
        // they are created.
        data = QString::fromStdString(folder().path());
        QDir(data).mkpath("out");
        // The command line names the school year from the record, as the main window shows it.
        windows->useLipova(2);
        request = folder().addRequest({.number = 57, .schoolYear = 2016, .status = RequestStatus::Incetare,
                                       .surname = QString::fromUtf8("ŞTEFĂNESCU"), .firstName = "MARIA"});
        folder().db().execute("UPDATE Cereri SET STRADAS = 'STR. MORII', STRNRS = '5' WHERE IDCERERE = ?",
                              {whole(request)});
        folder().addChild(request, ChildStatus::InPlata, "ZAHARIA", "ANA", validCnp("615020212345"));
        folder().addChild(request, ChildStatus::InPlata, "BARBU", "VLAD", validCnp("515010112345"));
        // Answers queued by an earlier row that failed halfway would otherwise reply to this row's
        // questions.
        TErori::clearAnswers();
        platform::recordOpenedDocuments(true);
    }
    void cleanup() {
        // Comes before the comparison because a failing QCOMPARE returns at once and would leave
        // the recording on.
        platform::recordOpenedDocuments(false);
        QCOMPARE(TErori::takeCalls().size(), 0);
        windows.reset();
    }

    void eachDocumentIsTheWindowsPrint_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("decisionKind");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("recoveryAnswer");  // to the window's question, when it asks
        QTest::addColumn<QString>("shows");       // a value the document must hold
        QTest::newRow("suspension") << "decision" << DecisionKind::Suspendare << "ListDispB" << -1 << "LIPOVA";
        QTest::newRow("modification") << "decision" << DecisionKind::Modificare << "ListDispB" << -1 << "LIPOVA";
        QTest::newRow("termination") << "decision" << DecisionKind::Incetare << "ListDispB" << int(MessageResult::No)
                                     << "LIPOVA";
        // Same decision and button as the row above; the answer Yes instead of No makes the window
        // print the variant that the command line asks for by its own kind. The amount comes from
        // the 266 given to addDecisionRow.
        QTest::newRow("recovery") << "decision-recovery" << DecisionKind::Incetare << "ListDispB"
                                  << int(MessageResult::Yes) << "266 lei";
        QTest::newRow("suspension report") << "report" << DecisionKind::Suspendare << "ListRefB" << -1 << "BARBU";
        QTest::newRow("establishment report") << "report" << DecisionKind::Stabilire << "ListRefB" << -1
                                              << "DAN LUP";
        QTest::newRow("request form") << "request" << QString() << "PrintCerereB" << -1 << "BARBU";
    }
    void eachDocumentIsTheWindowsPrint() {
        QFETCH(QString, kind);
        QFETCH(QString, decisionKind);
        QFETCH(QString, button);
        QFETCH(int, recoveryAnswer);
        QFETCH(QString, shows);
        // The request form is printed from the request itself; the other kinds replace this with
        // the id of a decision.
        qint64 id = request;
        if (!decisionKind.isEmpty()) {
            id = folder().addDecisionRow(request, decisionKind, 41, QDate(2016, 11, 3), 2, 266);
            folder().listChildren(id, request);
            folder().db().execute("UPDATE Dispozitii SET STARTDATA = '2016-12-01', MOTIV = 'ABSENTE', "
                                  "REFERAT = '12/01.11.2016' WHERE IDDISP = ?",
                                  {whole(id)});
        }
        // Queued before the click, because the window asks its question while printing; -1 marks
        // the rows where none is expected.
        if (recoveryAnswer >= 0) TErori::queueAnswer(recoveryAnswer);
        const QString printed = print(button.toLatin1(), decisionKind.isEmpty() ? QString() : "41");
        // Left in place, this call would be counted by cleanup() as an unexpected message.
        TErori::takeCalls();  // the recovery question
        QVERIFY(!printed.isEmpty());

        const CliRun run = cli(kind, id, output("document.rtf"));
        QCOMPARE(run.status, 0);
        QCOMPARE(run.errors, QString());
        const QByteArray written = contents(output("document.rtf"));
        // Looks for the known value first, so two equally empty documents cannot pass as the same.
        QVERIFY2(written.contains(shows.toLatin1()), written.constData());
        QVERIFY(written == contents(printed));
    }

    void theCommonListIsTheWindowsWorkbook() {
        ZARNIC_LINUX_ONLY_QT("python3-openpyxl to read the workbooks");
        // Acordare is a common decision, whose button yields a workbook and not a text document.
        const qint64 decision = folder().addDecisionRow(request, DecisionKind::Acordare, 8, QDate(2016, 11, 3), 2, 266);
        folder().listChildren(decision, request);
        const QString printed = print("ListDispB", "8");
        QVERIFY(!printed.isEmpty());
        QCOMPARE(cli("list", decision, output("list.xlsx")).status, 0);
        // Cells are compared instead of bytes, since two workbooks with the same content can
        // differ as files.
        const WorkbookCells byWindow = workbookCells(printed);
        const WorkbookCells byCli = workbookCells(output("list.xlsx"));
        QVERIFY(byWindow.read && byCli.read);
        QCOMPARE(byCli.values, byWindow.values);
        // Equal values alone would also hold for two blank sheets, so one child's name has to be
        // there.
        QVERIFY(byCli.values.values().contains("BARBU VLAD"));
    }

    void unknownKindsAndRecordsAreRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("knownDecision");  // else an id no table holds
        QTest::addColumn<QString>("problem");
        QTest::newRow("unknown kind") << "dispozitie" << true << "Nu cunosc documentul dispozitie";
        QTest::newRow("unknown decision") << "decision" << false << "Nu exista dispozitia cu IDDISP 999";
        QTest::newRow("unknown report") << "report" << false << "Nu exista dispozitia cu IDDISP 999";
        QTest::newRow("unknown request") << "request" << false << "Nu exista cererea cu IDCERERE 999";
        QTest::newRow("list of an individual decision") << "list" << true << "numai o dispozitie comuna are lista";
        QTest::newRow("recovery of a suspension") << "decision-recovery" << true
                                                  << "numai o dispozitie de incetare poate fi cu recuperarea";
    }
    void unknownKindsAndRecordsAreRefused() {
        QFETCH(QString, kind);
        QFETCH(bool, knownDecision);
        QFETCH(QString, problem);
        // The decision exists in every row, even those that ask for id 999, so a refusal there
        // concerns the id and not an empty table. It is a suspension, which is why neither list
        // nor decision-recovery applies to it.
        const qint64 decision = folder().addDecisionRow(request, DecisionKind::Suspendare, 41, QDate(2016, 11, 3));
        folder().listChildren(decision, request);
        const CliRun run = cli(kind, knownDecision ? decision : 999, output("document.rtf"));
        QCOMPARE(run.status, 1);
        QVERIFY2(run.errors.startsWith("zarnic-cli: ") && run.errors.contains(problem), qPrintable(run.errors));
        // The refusal must come before the output file is created, so that no empty document is
        // taken for a real one.
        QVERIFY(!QFile::exists(output("document.rtf")));
    }

    void aDecisionIdThatIsNoNumberIsRefused() {
        QProcess process;
        // Starts the process directly because cli() takes a number for the id and could not pass
        // this word.
        process.start(ZARNIC_CLI, {"document", data, "decision", "patru", output("document.rtf")});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains("ID-ul patru nu este un numar"));
        QVERIFY(!QFile::exists(output("document.rtf")));
    }
};

QTEST_MAIN(DocumentCliTest)
#include "DocumentCliTest.moc"
