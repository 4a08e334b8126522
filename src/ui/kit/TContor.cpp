/*
 * Drives a small always-on-top progress window from code that runs on the GUI thread, handling
 * pending events as the bar changes so that the window gets painted. Two users share the one bar:
 * an operation, through begin, setPosition or StepCounter, and end; and a wait, which saves what
 * the operation showed and puts it back afterwards. Showing the window disables the active one and
 * hiding it enables that one again, so each showing must be paired with a hiding.
 */
#include "TContor.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <utility>

#include "ui/kit/GradientPanel.h"

namespace zarnic {

namespace {

constexpr int clientWidth = 323;
constexpr int clientHeight = 65;
constexpr int gradientColours = 32;
constexpr int defaultMaximum = 100;

}  // namespace

TContor::TContor(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("Contor");
    setWindowTitle("Contor");
    setFixedSize(clientWidth, clientHeight);
    setCursor(Qt::WaitCursor);

    background_ = new GradientPanel(GradientPanel::Direction::FromCentre, gradientColours, this);
    background_->setGeometry(rect());
    background_->setColours(QColor(0xACB8CC), QColor(0x526687));

    description_ = new QLabel(background_);
    description_->setObjectName("Descr");
    description_->setTextFormat(Qt::PlainText);
    description_->setGeometry(16, 12, clientWidth - 2 * 16, 16);
    QPalette descriptionPalette = description_->palette();
    descriptionPalette.setColor(QPalette::WindowText, Qt::white);
    description_->setPalette(descriptionPalette);

    bar_ = new QProgressBar(background_);
    bar_->setObjectName("Bar");
    bar_->setGeometry(14, 28, 300, 24);
    bar_->setRange(0, defaultMaximum);
    bar_->setValue(0);
    bar_->setAlignment(Qt::AlignCenter);
    bar_->setFormat("%p%");
    bar_->setTextVisible(true);
}

void TContor::setDescription(const QString& description) {
    description_->setText(description);
}

void TContor::setMaximum(int maximum) {
    // A negative maximum counts as 0, and the range 0 to 0 is Qt's busy indicator. StepCounter
    // then returns at once, since 0 >= 0.
    bar_->setRange(0, std::max(maximum, 0));
}

void TContor::ShowCounter() {
    // The reset comes before the visibility test, so a second call restarts the bar but keeps the
    // window and focus remembered by the first.
    bar_->setValue(0);
    if (isVisible())
        return;
    QWidget* active = QApplication::activeWindow();
    if (active && active != this) {
        disabledWindow_ = active;
        focusedControl_ = active->focusWidget();
        active->setEnabled(false);
        active->setCursor(Qt::WaitCursor);
    }
    const QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    repaintNow();
}

void TContor::StepCounter() {
    if (bar_->value() >= bar_->maximum())
        return;
    bar_->setValue(bar_->value() + 1);
    repaintNow();
}

void TContor::HideCounter() {
    if (!isVisible())
        return;
    hide();
    // The pointer is null when no window was disabled, or when that window was destroyed while the
    // operation ran.
    if (QWidget* window = disabledWindow_) {
        // Enabled before it is activated, because a disabled widget cannot take the focus.
        window->setEnabled(true);
        window->unsetCursor();
        if (window->isVisible()) {
            window->activateWindow();
            (focusedControl_ ? focusedControl_.data() : window)->setFocus();
        }
    }
    disabledWindow_ = nullptr;
    focusedControl_ = nullptr;
}

void TContor::begin(const QString& description, int steps) {
    setDescription(description);
    setMaximum(steps);
    ShowCounter();
}

void TContor::setPosition(int position) {
    // QProgressBar ignores a value outside its range, so 120 of 100 would leave the bar where it
    // stood; clamped, it shows 100.
    bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum()));
    repaintNow();
}

void TContor::end() {
    HideCounter();
}

namespace {

constexpr int waitSteps = 1000;

bool onOwnThread(const QObject& object) { return QThread::currentThread() == object.thread(); }

}  // namespace

void TContor::waitBegan(const std::string& what) {
    // The thread is tested first so that other threads never touch the counter. Two overlapping
    // waits count 0, 1, 2 and back; only the first begins the notice and only the last to end
    // removes it.
    if (!onOwnThread(*this) || waits_++ > 0) return;
    // Taken before begin overwrites the text, the range and the position.
    interrupted_ = Interrupted{isVisible(), description_->text(), bar_->maximum(), bar_->value()};
    begin(QString::fromStdString(what), waitSteps);
}

void TContor::stillWaiting(double share) {
    if (!onOwnThread(*this) || waits_ == 0) return;
    // A share of 0.25 puts the bar at 250 of 1000.
    bar_->setValue(static_cast<int>(share * waitSteps));
    // Paints, and lets timers and the other program's answers in; what the clerk types or
    // clicks waits until the wait is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TContor::waitEnded() {
    if (!onOwnThread(*this) || waits_ == 0 || --waits_ > 0) return;
    // Holds a value here: waitBegan fills it whenever the count leaves 0.
    const Interrupted was = *std::exchange(interrupted_, std::nullopt);
    if (!was.shown) {
        HideCounter();
        return;
    }
    setDescription(was.description);
    // The range goes back before the position: 3000 of 5000 would be ignored while the maximum is
    // still 1000.
    setMaximum(was.maximum);
    bar_->setValue(was.position);
    repaintNow();
}

void TContor::repaintNow() {
    // The operation runs on the only thread: without this the window would freeze until it ends.
    // Input meant for the disabled window is dropped here rather than replayed afterwards.
    QCoreApplication::processEvents();
}

}  // namespace zarnic
