/*
 * Builds the status window once, hidden, and later grows it into view from the bottom of the
 * screen. The growth waits in nested event loops, so slideIn returns only after its last step,
 * while timers, clicks and other events are still handled in between. Nothing here starts the
 * closing timer, which is left to the caller; its timeout hides the window before telling the
 * listeners.
 */
#include "TViewUp.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>

#include "ui/kit/GradientPanel.h"

namespace zarnic::updater {

TViewUp::TViewUp(const UpdaterSetup& setup, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      slideStep_(setup.slideStep) {
    setObjectName("ViewUp");
    // It slides up while the clerk works in the program, often typing: it only tells, and the
    // keys stay with the program.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle("Actualizare");
    // Only the width is fixed: the height must stay free for slideIn to take it from 1 to 76.
    setFixedWidth(kWidth);
    resize(kWidth, kHeight);

    auto* background = new GradientPanel(GradientPanel::Direction::FromCentre, 32, this);
    background->setColours(QColor(0xACB8CC), QColor(0x526687));
    background->setGeometry(0, 0, kWidth, kHeight);

    auto* caption = new QLabel("Actualizare", background);
    caption->setObjectName("Caption");
    caption->setGeometry(12, 6, kWidth - 24, 18);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);

    Descr = new QLabel(background);
    Descr->setObjectName("Descr");
    Descr->setTextFormat(Qt::PlainText);
    Descr->setGeometry(12, 26, kWidth - 24, 18);
    for (QLabel* l : {caption, Descr}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(p);
    }

    Bar = new QProgressBar(background);
    Bar->setObjectName("Bar");
    Bar->setGeometry(12, 48, kWidth - 24, 18);
    Bar->setTextVisible(false);

    Closer = new QTimer(this);
    Closer->setObjectName("Closer");
    Closer->setSingleShot(true);
    Closer->setInterval(setup.closePause);
    connect(Closer, &QTimer::timeout, this, [this] {
        hide();
        emit closed();
    });
}

void TViewUp::slideIn() {
    if (isVisible()) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int bottom = free.bottom();
    const int left = free.right() - kWidth;
    setGeometry(left, bottom - 1, kWidth, 1);
    show();
    // The top edge climbs as the height grows, so the lower edge stays put: with bottom at 767,
    // height 2 starts at y 765 and height 76 at y 691, both ending on row 766. At the default 5
    // ms, the 75 steps take about 375 ms.
    for (int height = 2; height <= kHeight; ++height) {
        setGeometry(left, bottom - height, kWidth, height);
        // The tray menu stays usable while the window grows.
        QEventLoop pause;
        QTimer::singleShot(slideStep_, &pause, &QEventLoop::quit);
        pause.exec();
    }
}

}  // namespace zarnic::updater
