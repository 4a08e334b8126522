// Where windows open on a 1366x768 screen with the main strip docked at its top: inside the
// area below the strip, shrunk when larger than it, at the same place at every opening.
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>
#include <memory>

#include "ui/kit/WindowPlacement.h"

using namespace zarnic;

namespace {

// With a frameless strip at the top of the 768-pixel screen, the area below it runs from row 120
// to row 767, which is 648 rows.
constexpr int kStripHeight = 120;

// QRect::contains counts shared edges as inside, so a frame that fills the area exactly passes.
bool inside(const QRect& area, const QRect& frame) { return area.contains(frame); }

// A shown window's frame once the window manager is done with it: under X, after its frame's
// size has arrived (a loaded machine may take its time), and the same for 200 ms running. The
// window system's own figure: a widget's frameGeometry() may still lack margins that arrived.
QRect settledFrame(const QWidget& widget) {
    const QWindow& window = *widget.windowHandle();
    QElapsedTimer waited;
    waited.start();
    if (QGuiApplication::platformName() == "xcb")
        while (window.frameMargins().isNull() && waited.elapsed() < 5000) QTest::qWait(20);
    QRect frame = window.frameGeometry();
    QElapsedTimer unchanged;
    unchanged.start();
    while (unchanged.elapsed() < 200 && waited.elapsed() < 5000) {
        QTest::qWait(20);
        if (window.frameGeometry() != frame) {
            frame = window.frameGeometry();
            unchanged.restart();
        }
    }
    return frame;
}

}  // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> strip_;

    QRect screenArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

private slots:
    void initTestCase() {
        // The sizes in the tests assume this screen. Another resolution, or a desktop panel taking
        // part of it, is reported here at once.
        QCOMPARE(screenArea().size(), QSize(1366, 768));
        WindowPlacement::placeEveryWindow();
        strip_ = std::make_unique<QWidget>();
        strip_->setGeometry(0, 0, 1366, kStripHeight);
        // The strip is handed over as a bare pointer. It remains owned by strip_, a member, so it
        // stays alive through all the tests.
        WindowPlacement::setMainStrip(strip_.get());
    }

    void init() {
        // The strip may have been hidden by the test before. It is moved after being shown, so
        // that its frame ends up in the corner wherever it opened.
        strip_->show();
        QVERIFY(QTest::qWaitForWindowExposed(strip_.get()));
        strip_->move(0, 0);
    }

    void opensBelowTheStripWhole_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("small dialog keeps its size") << QSize(400, 300) << QSize(400, 300);
        // -1 marks a dimension that cannot fit and should fill the area. Here 1100 fits in 1366
        // and is kept, while 760 is more than the 648 rows below the strip.
        QTest::newRow("too tall: as tall as the area") << QSize(1100, 760) << QSize(1100, -1);
        QTest::newRow("too wide: as wide as the area") << QSize(1600, 400) << QSize(-1, 400);
        QTest::newRow("larger both ways") << QSize(2000, 1000) << QSize(-1, -1);
    }
    void opensBelowTheStripWhole() {
        QFETCH(QSize, size);
        QFETCH(QSize, expected);
        QDialog dialog;
        dialog.resize(size);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        const QRect area = WindowPlacement::openingArea(&dialog);
        // QRect::bottom() is the last row inside, so a strip occupying rows 0 to 119 puts the top
        // of the area at 120.
        QCOMPARE(area.top(), strip_->frameGeometry().bottom() + 1);
        QCOMPARE(area.bottom(), screenArea().bottom());
        const QRect frame = dialog.frameGeometry();
        QVERIFY2(inside(area, frame), qPrintable(QString("frame %1,%2 %3x%4").arg(frame.x()).arg(frame.y())
                                                      .arg(frame.width()).arg(frame.height())));
        // width() and height() leave the window frame out, so a filled dimension is the area's
        // less the margins: with 1 pixel on each side, 1366 - 2 = 1364.
        const QMargins margins = dialog.windowHandle()->frameMargins();
        // A dimension that did not fit fills the area, frame included; one that fitted is kept.
        QCOMPARE(dialog.width(), expected.width() > 0 ? expected.width()
                                                      : area.width() - margins.left() - margins.right());
        QCOMPARE(dialog.height(), expected.height() > 0 ? expected.height()
                                                        : area.height() - margins.top() - margins.bottom());
        // Centred in the area when it fits.
        if (expected.width() > 0) QVERIFY(qAbs(frame.center().x() - area.center().x()) <= 1);
        // center() is a whole pixel, so an even and an odd length can differ by one.
        if (expected.height() > 0) QVERIFY(qAbs(frame.center().y() - area.center().y()) <= 1);
    }

    void aShrunkWindowGivesTheLossToWhatStretches() {
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* grid = new QWidget(&dialog);
        auto* buttons = new QWidget(&dialog);
        // A fixed height cannot give way, so the rows lost from 1200 must come from `grid`, the
        // one item with a stretch factor.
        buttons->setFixedHeight(60);
        layout->addWidget(grid, 1);
        layout->addWidget(buttons);
        dialog.resize(900, 1200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(inside(WindowPlacement::openingArea(&dialog), dialog.frameGeometry()));
        QCOMPARE(buttons->height(), 60);
        // Keeping its 60 pixels is not enough: the row could still have been pushed past the
        // dialog's lower edge.
        QVERIFY(dialog.rect().contains(buttons->geometry()));
    }

    void reopensAtTheSamePlace() {
        QDialog dialog;
        dialog.resize(420, 260);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect first = settledFrame(dialog);
        for (int opening = 0; opening < 3; ++opening) {
            dialog.hide();
            // Where a window system may leave a hidden window: a title bar lower.
            dialog.move(dialog.pos() + QPoint(0, 20));
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(settledFrame(dialog), first);
        }
    }

    // A dialog of the program: owned by its window, of the size its fields need, shown modally
    // again and again. Where a window manager frames it, a place given for the frame of a window
    // it framed before would be taken twice over.
    void anOwnedDialogReopensAtTheSamePlace() {
        QWidget owner;
        owner.resize(900, 500);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QDialog dialog(&owner);
        auto* layout = new QVBoxLayout(&dialog);
        auto* fields = new QWidget(&dialog);
        fields->setMinimumSize(420, 200);
        layout->addWidget(fields);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        QList<QRect> frames;
        for (int opening = 0; opening < 3; ++opening) {
            QTimer::singleShot(0, &dialog, [&] {
                if (QTest::qWaitForWindowExposed(&dialog)) frames << settledFrame(dialog);
                dialog.reject();
            });
            dialog.exec();
        }
        QCOMPARE(frames.size(), 3);
        QCOMPARE(frames[1], frames[0]);
        QCOMPARE(frames[2], frames[0]);
    }

    void anOwnedDialogOpensOverItsOwnerInsideTheArea() {
        QWidget owner;
        owner.resize(500, 400);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        // Moved after it is shown, so that its placement at opening does not bring it back onto
        // the screen.
        owner.move(1200, 300);  // most of it is off the screen
        QDialog dialog(&owner);
        dialog.resize(300, 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect frame = dialog.frameGeometry();
        QVERIFY(inside(WindowPlacement::openingArea(&dialog), frame));
        // Downwards there is room: without frames the owner covers rows 300 to 699, and a
        // 200-pixel dialog centred on it covers 400 to 599.
        QVERIFY(qAbs(frame.center().y() - owner.frameGeometry().center().y()) <= 1);
        // Across there is not: centred on an owner at columns 1200 to 1699 it would cover 1300 to
        // 1599, so it is pushed left until its edge meets the last column, 1365.
        QCOMPARE(frame.right(), screenArea().right());
    }

    void withoutTheStripTheWholeAvailableAreaIsUsed() {
        // A hidden strip takes no room even though it is still registered. The dialog's 900 rows
        // exceed the 768 available, so it must start at the very top.
        strip_->hide();
        QDialog dialog;
        dialog.resize(800, 900);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(WindowPlacement::openingArea(&dialog), screenArea());
        QCOMPARE(dialog.frameGeometry().top(), screenArea().top());
        QVERIFY(inside(screenArea(), dialog.frameGeometry()));
    }

    void menusAndToolTipsAreLeftWhereTheyAreShown() {
        QWidget tip(nullptr, Qt::ToolTip);
        // At row 5 the tip lies over the strip, where a dialog would be moved down. Its geometry
        // must come back untouched.
        tip.setGeometry(10, 5, 120, 30);
        tip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tip));
        QCOMPARE(tip.geometry(), QRect(10, 5, 120, 30));
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
