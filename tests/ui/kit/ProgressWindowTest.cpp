// The progress window: it takes the active window away from the user while it shows and gives
// it back when it hides; its bar counts up to the maximum and no further.
#include <QLabel>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>
#include <memory>

#include "core/services/IniFile.h"
#include "storage/FolderLock.h"
#include "storage/WaitNotice.h"
#include "ui/kit/TContor.h"

using namespace zarnic;

// Exercises the progress window together with an ordinary window that is active when it shows.
// Before each test init() builds an active window holding a focused field and a hidden contor_,
// and cleanup() destroys both, so no test sees another's state. The tests drive contor_ through
// its counter calls or through the Progress interface, then read the outcome from its child
// widgets and from window_. The last ones hold a lock, run a blocking wait on it and sample what
// contor_ shows until a timer lets go.
class ProgressWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window_;
    // Owned by window_, which deletes it in cleanup(); init() sets it anew.
    QLineEdit* field_ = nullptr;
    std::unique_ptr<TContor> contor_;

    // Found by object name, and callers use the result unchecked, so the name "Bar" must stay in
    // step with the window's code.
    QProgressBar* bar() { return contor_->findChild<QProgressBar*>("Bar"); }

    static void activate(QWidget& window) {
        window.show();
        window.activateWindow();
        // A failed check returns from this helper only: the test is marked as failed, but its
        // caller runs on.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    void verifyGivenBack() {
        QVERIFY(window_->isEnabled());
        QCOMPARE(window_->cursor().shape(), Qt::ArrowCursor);
    }

private slots:
    void init() {
        window_ = std::make_unique<QWidget>();
        window_->setObjectName("Records");
        field_ = new QLineEdit(window_.get());
        (new QVBoxLayout(window_.get()))->addWidget(field_);
        activate(*window_);
        // Gives hidingGivesTheWindowBack() a focus widget to find again.
        field_->setFocus();
        contor_ = std::make_unique<TContor>();
    }
    void cleanup() {
        // Goes first: some tests end with it still showing, and the window it disabled should
        // outlive it.
        contor_.reset();
        window_.reset();
    }

    void isTheSmallFramelessWindowOfTheProgram() {
        QCOMPARE(contor_->size(), QSize(323, 65));
        QCOMPARE(contor_->windowTitle(), QString("Contor"));
        QVERIFY(contor_->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(contor_->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(contor_->cursor().shape(), Qt::WaitCursor);
        QCOMPARE(contor_->findChild<QLabel*>("Descr")->pos(), QPoint(16, 12));
        QCOMPARE(bar()->geometry(), QRect(14, 28, 300, 24));
        QCOMPARE(bar()->maximum(), 100);
    }

    void showingDisablesTheActiveWindowWithTheWaitCursor() {
        contor_->setDescription("Pregatesc datele...");
        contor_->ShowCounter();
        QVERIFY(contor_->isVisible());
        QVERIFY(!window_->isEnabled());
        QCOMPARE(window_->cursor().shape(), Qt::WaitCursor);
        QCOMPARE(contor_->findChild<QLabel*>("Descr")->text(), QString("Pregatesc datele..."));
        QCOMPARE(bar()->value(), 0);
        QCOMPARE(bar()->text(), QString("0%"));
        QCOMPARE(contor_->geometry().center(), window_->screen()->availableGeometry().center());
    }

    void hidingGivesTheWindowBack() {
        contor_->ShowCounter();
        // Takes the activation off window_; otherwise window_ might have stayed active all along
        // and the checks below would prove nothing about giving it back.
        contor_->activateWindow();  // as a click on it would
        QTRY_VERIFY(contor_->isActiveWindow());
        contor_->HideCounter();
        QVERIFY(!contor_->isVisible());
        verifyGivenBack();
        // Activation arrives from the window system through events, so it is polled for instead of
        // being read once.
        QTRY_COMPARE(QApplication::activeWindow(), window_.get());
        QCOMPARE(QApplication::focusWidget(), field_);
    }

    void hidingForgetsTheWindow() {
        contor_->ShowCounter();
        contor_->HideCounter();
        window_->setEnabled(false);  // disabled by someone else meanwhile
        // A second hide has no window left to give back; had contor_ kept the first one, it would
        // enable it here.
        contor_->HideCounter();
        QVERIFY(!window_->isEnabled());
    }

    void aWindowHiddenMeanwhileIsEnabledButNotActivated() {
        QWidget other;
        contor_->ShowCounter();
        window_->hide();
        // The user has moved on to another window, which must keep the activation when the counter
        // hides.
        activate(other);
        contor_->HideCounter();
        verifyGivenBack();
        QVERIFY(!window_->isVisible());
        QCOMPARE(QApplication::activeWindow(), &other);
    }

    void stepsStopAtTheMaximum() {
        contor_->setMaximum(3);
        contor_->ShowCounter();
        contor_->StepCounter();
        QCOMPARE(bar()->value(), 1);
        QCOMPARE(bar()->text(), QString("33%"));
        // With the step above this makes five steps for a maximum of 3, so the last two must
        // change nothing.
        for (int i = 0; i < 4; ++i)
            contor_->StepCounter();
        QCOMPARE(bar()->value(), 3);
        QCOMPARE(bar()->text(), QString("100%"));
    }

    void theMaximumStaysForTheNextOperation() {
        contor_->setMaximum(5);
        contor_->ShowCounter();
        contor_->HideCounter();
        contor_->ShowCounter();
        QCOMPARE(bar()->maximum(), 5);
    }

    void aSecondShowOnlyResetsTheBar() {
        contor_->ShowCounter();
        contor_->StepCounter();
        contor_->StepCounter();
        QWidget other;
        // Now a different window is active while contor_ shows. The second ShowCounter() must
        // neither disable it nor take it in place of window_, which the hide below still has to
        // give back.
        activate(other);
        contor_->ShowCounter();
        QCOMPARE(bar()->value(), 0);
        QVERIFY(other.isEnabled());
        contor_->HideCounter();
        verifyGivenBack();
        QVERIFY(other.isEnabled());
    }

    void withoutAnActiveWindowNothingIsDisabled() {
        window_->hide();
        QTRY_VERIFY(!QApplication::activeWindow());
        contor_->ShowCounter();
        QVERIFY(contor_->isVisible());
        contor_->HideCounter();
        QVERIFY(!contor_->isVisible());
        QVERIFY(window_->isEnabled());
    }

    void reportsTheProgressOfHeadlessWork() {
        Progress& progress = *contor_;
        progress.begin("Salvez datele...", 7);
        QVERIFY(contor_->isVisible());
        QVERIFY(!window_->isEnabled());
        QCOMPARE(contor_->findChild<QLabel*>("Descr")->text(), QString("Salvez datele..."));
        QCOMPARE(bar()->maximum(), 7);
        QCOMPARE(bar()->value(), 0);
        progress.setPosition(4);
        QCOMPARE(bar()->value(), 4);
        // QProgressBar ignores a value beyond its maximum, which would leave the bar at 4; the
        // window has to cut 9 down to 7 itself.
        progress.setPosition(9);
        QCOMPARE(bar()->value(), 7);
        // No end() comes between the two, and the single end() below must still give window_ back.
        progress.begin("Desfac baza de date...", 2);  // the next stretch, still on screen
        QCOMPARE(bar()->value(), 0);
        QCOMPARE(bar()->maximum(), 2);
        progress.end();
        QVERIFY(!contor_->isVisible());
        verifyGivenBack();
    }

private:
    QString description() { return contor_->findChild<QLabel*>("Descr")->text(); }

    // What the progress window said, while it showed, during wait(); another program lets go
    // after 1.6 s. The window's timers keep running through the wait: that is how it ends.
    QStringList shownDuring(const std::function<void()>& wait, const std::function<void()>& letGo) {
        const zarnic::storage::InstalledWaitNotice installed(*contor_);
        QStringList shown;
        QTimer look;
        // Keeps each text once, in the order first seen; one shown for less than the 100 ms
        // between looks can be missed.
        connect(&look, &QTimer::timeout, [&] {
            if (contor_->isVisible() && !shown.contains(description())) shown << description();
        });
        look.start(100);
        // Both timers are set before wait() because it blocks. letGo refers to the caller's
        // locals, so wait() has to last until it has run.
        QTimer::singleShot(1600, letGo);
        wait();
        return shown;
    }

private slots:
    void aWaitForAnotherProgramShowsWhatItWaitsFor_data() {
        QTest::addColumn<QString>("waitedFor");
        QTest::newRow("data folder") << "Astept eliberarea dosarului de date...";
        QTest::newRow("settings file") << "Astept eliberarea fisierului Zarnic.set...";
    }
    void aWaitForAnotherProgramShowsWhatItWaitsFor() {
        QFETCH(QString, waitedFor);
        QTemporaryDir folder;
        const std::string path = folder.path().toStdString();
        zarnic::storage::FolderLock other(path);
        QLockFile otherWriter(folder.filePath("Zarnic.set.lock"));
        std::function<void()> wait;
        std::function<void()> letGo;
        // The row's own text picks the case: "dosarului" contains "dosarul", "fisierului" does
        // not. A reworded message must keep that difference.
        if (waitedFor.contains("dosarul")) {
            // Held exclusively, the folder refuses even the shared lock that wait asks for.
            other.lock(zarnic::storage::FolderLock::Mode::Exclusive);
            wait = [&] { zarnic::storage::FolderLock(path).lock(zarnic::storage::FolderLock::Mode::Shared); };
            letGo = [&] { other.unlock(); };
        } else {
            QVERIFY(otherWriter.tryLock());
            wait = [&] { IniFile(folder.filePath("Zarnic.set")).write("CONST", "LOCALIT", "VOLUNTARI"); };
            letGo = [&] { otherWriter.unlock(); };
        }
        // Equality, not contains: no other text may appear during the wait.
        QCOMPARE(shownDuring(wait, letGo), QStringList{waitedFor});
        QVERIFY(!contor_->isVisible());
        verifyGivenBack();
    }

    // A wait inside a long operation shows, then the operation's own progress comes back.
    void aWaitInsideAnOperationGivesItsProgressBack() {
        QTemporaryDir folder;
        QLockFile otherWriter(folder.filePath("Zarnic.set.lock"));
        QVERIFY(otherWriter.tryLock());
        contor_->begin("Salvez datele...", 10);
        contor_->setPosition(4);
        const QStringList shown = shownDuring([&] { IniFile(folder.filePath("Zarnic.set")).write("CONST", "X", "1"); },
                                              [&] { otherWriter.unlock(); });
        // Only contains here, since the looks may also catch the operation's own text.
        QVERIFY(shown.contains("Astept eliberarea fisierului Zarnic.set..."));
        QVERIFY(contor_->isVisible());
        QCOMPARE(description(), QString("Salvez datele..."));
        QCOMPARE(bar()->maximum(), 10);
        QCOMPARE(bar()->value(), 4);
        // The wait in between must not have made contor_ forget the window that begin() disabled.
        contor_->end();
        verifyGivenBack();
    }
};

QTEST_MAIN(ProgressWindowTest)
#include "ProgressWindowTest.moc"
