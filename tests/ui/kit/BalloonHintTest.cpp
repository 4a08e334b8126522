// Balloon hints: which balloon shows on which control, where it points, that it leaves the
// focus where it was and that it goes away by itself.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>
#include <memory>

#include "ui/kit/BalloonHint.h"

using namespace zarnic;

namespace {

// Matches on object name and visibility, so a balloon that exists but is hidden is not counted.
// Top-level widgets cover the whole application, which is how two balloons at once would be
// noticed.
QList<BalloonHint*> balloonsOnScreen() {
    QList<BalloonHint*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "BalloonHint" && widget->isVisible())
            found << qobject_cast<BalloonHint*>(widget);
    return found;
}

// The label has to exist under this object name, because the result of findChild is used directly.
QString labelText(QWidget* balloon, const char* name) {
    return balloon->findChild<QLabel*>(name)->text();
}

using Show = std::function<void(const QString&, QWidget*)>;

}  // namespace

// Each test starts with an active window holding two line edits and the focus in cnp_. Many cases
// aim the balloon at nume_, the field without the focus, so a balloon that moved the focus to its
// control would be noticed.
class BalloonHintTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window_;
    QLineEdit* nume_ = nullptr;
    QLineEdit* cnp_ = nullptr;

    // Gives null both when no balloon is visible and when there are several, so one QVERIFY on the
    // result proves that exactly one is showing.
    BalloonHint* theOnlyBalloon() {
        const QList<BalloonHint*> balloons = balloonsOnScreen();
        return balloons.size() == 1 ? balloons.first() : nullptr;
    }

private slots:
    void init() {
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        nume_ = new QLineEdit(window_.get());
        cnp_ = new QLineEdit(window_.get());
        layout->addWidget(nume_);
        layout->addWidget(cnp_);
        window_->setGeometry(100, 100, 300, 90);
        window_->show();
        window_->activateWindow();
        // The focus checks need a window that is really active, and activation is asynchronous on
        // some platforms, hence the wait before setFocus.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        cnp_->setFocus();
    }
    void cleanup() {
        // The balloon goes before the window that holds its control. Deleting null is harmless, so
        // tests that end without a balloon need no special case.
        delete BalloonHint::current();
        window_.reset();
    }

    void showsTheTitleAndIconOfItsKind_data() {
        QTest::addColumn<bool>("problem");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::newRow("problem") << true << "Problema !" << int(QStyle::SP_MessageBoxCritical);
        QTest::newRow("indication") << false << "Indicatie !" << int(QStyle::SP_MessageBoxInformation);
    }
    void showsTheTitleAndIconOfItsKind() {
        QFETCH(bool, problem);
        QFETCH(QString, title);
        QFETCH(int, icon);
        // Both branches are converted to Show explicitly, which gives the conditional expression a
        // single type.
        const Show show = problem ? Show(ShowProblem) : Show(ShowIndication);
        show("Nu ati scris numele!", nume_);
        BalloonHint* balloon = theOnlyBalloon();
        QVERIFY(balloon);
        QCOMPARE(BalloonHint::current(), balloon);
        QCOMPARE(balloon->control(), nume_);
        QCOMPARE(labelText(balloon, "BalloonTitle"), title);
        QCOMPARE(labelText(balloon, "BalloonText"), QString("Nu ati scris numele!"));
        // The expected icon comes from the balloon's own style, so the comparison holds under
        // whichever style the test runs. Images are compared because they compare by pixel
        // content.
        const QPixmap expected = balloon->style()->standardIcon(QStyle::StandardPixmap(icon)).pixmap(16, 16);
        QCOMPARE(balloon->findChild<QLabel*>("BalloonIcon")->pixmap().toImage(), expected.toImage());
    }

    void pointsIntoTheControl_data() {
        QTest::addColumn<bool>("nearScreenBottom");
        QTest::newRow("room below") << false;
        QTest::newRow("at the bottom of the screen") << true;
    }
    void pointsIntoTheControl() {
        QFETCH(bool, nearScreenBottom);
        if (nearScreenBottom) {
            const QRect screen = window_->screen()->availableGeometry();
            // Puts the last row of the frame one pixel above the bottom of the available area:
            // with bottom 1079 and a frame 120 high, y is 959 and the last row 1078. The balloon
            // then has to open upwards.
            window_->move(window_->x(), screen.bottom() - window_->frameGeometry().height());
            // The window system may carry out the move later, so this polls until the new position
            // is reported; showing the balloon earlier could use the old one.
            QTRY_VERIFY(window_->geometry().bottom() > screen.bottom() - 100);
        }
        ShowProblem("CNP invalid!", cnp_);
        BalloonHint* balloon = theOnlyBalloon();
        QVERIFY(balloon);
        // The tip lies 10 pixels right and down from the control's top left corner, in screen
        // coordinates.
        const QPoint tip = cnp_->mapToGlobal(QPoint(10, 10));
        QCOMPARE(balloon->tip(), tip);
        // The tail's very end is part of the balloon's shape, on its upper or lower edge.
        const QPoint local = balloon->mapFromGlobal(tip);
        QVERIFY(balloon->mask().contains(local));
        // Row 0 means the balloon hangs below the tip, and row height - 1, its last one, means it
        // stands above.
        QCOMPARE(local.y(), nearScreenBottom ? balloon->height() - 1 : 0);
        QVERIFY(balloon->window()->screen()->availableGeometry().contains(balloon->geometry()));
    }

    void wrapsLongMessagesAtThePreferredWidth() {
        ShowProblem("Scurt", nume_);
        BalloonHint* balloon = theOnlyBalloon();
        QVERIFY(balloon);
        QVERIFY(balloon->width() < BalloonHint::preferredWidth);
        // Kept as a number because the next ShowProblem destroys this balloon and its label. For
        // the same reason the balloon is fetched again after each later call.
        const int oneLine = balloon->findChild<QLabel*>("BalloonText")->height();

        // Wider than the title, narrower than the balloon: one line, however its letters round.
        for (const char* fitting : {"Data dispozitiei este din viitor!", "Nu ati scris Numarul dispozitiei!",
                                    "Trebuie sa introduceti 2 beneficiari!", "Listati Dispozitia de modificare!"}) {
            ShowProblem(fitting, nume_);
            QCOMPARE(BalloonHint::current()->findChild<QLabel*>("BalloonText")->height(), oneLine);
        }

        const QString message = "Data nasterii din CNP nu corespunde cu data nasterii scrisa in cerere; "
                                "verificati ambele campuri inainte de a memora.";
        ShowProblem(message, nume_);
        balloon = theOnlyBalloon();
        QVERIFY(balloon);
        QCOMPARE(balloon->width(), BalloonHint::preferredWidth);
        auto* text = balloon->findChild<QLabel*>("BalloonText");
        QCOMPARE(text->text(), message);
        // More than two single lines high, so the label has grown with the wrapped text instead of
        // cutting it off.
        QVERIFY(text->height() > 2 * oneLine);
        QVERIFY(text->geometry().right() < balloon->width());
    }

    void aNewBalloonReplacesTheOneOnScreen() {
        ShowProblem("Nu ati scris numele!", nume_);
        // QPointer turns null when the object is destroyed, so it can be tested after the balloon
        // is gone, unlike a plain pointer.
        const QPointer<BalloonHint> first = BalloonHint::current();
        QVERIFY(first);
        ShowIndication("Completati CNP-ul!", cnp_);
        // No event loop runs between the two calls, so the first balloon must be destroyed within
        // ShowIndication itself; a deferred deletion would fail here.
        QVERIFY(first.isNull());
        BalloonHint* second = theOnlyBalloon();
        QVERIFY(second);
        QCOMPARE(second->control(), cnp_);
        QCOMPARE(labelText(second, "BalloonTitle"), QString("Indicatie !"));
    }

    void leavesTheFocusWhereItWas() {
        ShowProblem("Nu ati scris numele!", nume_);
        // Lets pending window events run first, since a change of activation or focus could arrive
        // only after the balloon is shown.
        QTest::qWait(100);
        QVERIFY(theOnlyBalloon());
        QCOMPARE(QApplication::activeWindow(), window_.get());
        QCOMPARE(QApplication::focusWidget(), cnp_);
        QTest::keyClicks(QApplication::focusWidget(), "123");
        QCOMPARE(cnp_->text(), QString("123"));
    }

    void goesAwayByItselfAfterFiveSeconds() {
        QCOMPARE(BalloonHint::displayMilliseconds, 5000);
        ShowIndication("Listati Dispozitia de modificare!", nume_);
        const QPointer<BalloonHint> balloon = BalloonHint::current();
        // Still visible after 4 seconds and gone within 3 more, so the accepted lifetime runs from
        // about 4 to 7 seconds around the nominal 5, which leaves slack for a slow machine.
        QTest::qWait(4000);
        QVERIFY(balloon && balloon->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(balloon.isNull(), 3000);
        QVERIFY(balloonsOnScreen().isEmpty());
        QVERIFY(!BalloonHint::current());
    }

    void goesAwayWithItsControlOrAClick() {
        ShowProblem("Nu ati scris numele!", nume_);
        QPointer<BalloonHint> balloon = BalloonHint::current();
        // Deleting a child also removes it from its parent, so cleanup does not delete it twice.
        // The pointer is not used again until init sets a new one.
        delete nume_;
        QTRY_VERIFY_WITH_TIMEOUT(balloon.isNull(), 1000);  // well before it would go by itself

        ShowProblem("CNP invalid!", cnp_);
        balloon = BalloonHint::current();
        QTest::mouseClick(balloon, Qt::LeftButton, {}, QPoint(balloon->width() / 2, balloon->height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(balloon.isNull(), 1000);
    }

    void withoutAControlNothingShows() {
        // A null control is valid input: the call returns without creating a current balloon.
        ShowProblem("Nu ati scris numele!", nullptr);
        QVERIFY(balloonsOnScreen().isEmpty());
        QVERIFY(!BalloonHint::current());
    }
};

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included after it.
QTEST_MAIN(BalloonHintTest)
#include "BalloonHintTest.moc"
