#include "WindowPlacement.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace zarnic {

namespace {

QPointer<QWidget> mainStrip;

QMargins frameMarginsOf(const QWidget* window) {
    return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
}

// The frame a window will have. Before its first showing the window system has not framed it yet;
// the strip's frame, from the same window manager, is the best guess then.
QMargins expectedFrame(const QWidget* window) {
    const QMargins own = frameMarginsOf(window);
    if (!own.isNull() || !mainStrip || !mainStrip->isVisible()) return own;
    return frameMarginsOf(mainStrip);
}

// The frame, of frameSize or the area's size when smaller, centred over `over` and then moved
// into the area.
QRect fittedFrame(const QRect& area, const QSize& frameSize, const QRect& over) {
    QRect frame(QPoint(), frameSize.boundedTo(area.size()));
    frame.moveCenter(over.center());
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() + 1 - frame.height()));
    return frame;
}

// The visible window that owns `window`, if any: a dialog opens centred over it.
const QWidget* ownerOf(const QWidget* window) {
    const QWidget* parent = window->parentWidget();
    const QWidget* owner = parent ? parent->window() : nullptr;
    return owner && owner->isVisible() ? owner : nullptr;
}

class PlacesWindowsAsTheyShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog) && widget != mainStrip &&
            !(widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            WindowPlacement::place(widget);
        return false;
    }
};

}  // namespace

void WindowPlacement::setMainStrip(QWidget* strip) { mainStrip = strip; }

void WindowPlacement::placeEveryWindow() { qApp->installEventFilter(new PlacesWindowsAsTheyShow(qApp)); }

QRect WindowPlacement::openingArea(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    QRect area = screen->availableGeometry();
    if (mainStrip && mainStrip->isVisible() && mainStrip->screen() == screen) {
        const int belowStrip = mainStrip->frameGeometry().bottom() + 1;
        if (belowStrip > area.top() && belowStrip < area.bottom()) area.setTop(belowStrip);
    }
    return area;
}

void WindowPlacement::place(QWidget* window) {
    const QRect area = openingArea(window);
    const QMargins frame = expectedFrame(window);
    const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize client = window->size().boundedTo(area.size() - frameExtra).expandedTo(window->minimumSize());
    const QWidget* owner = ownerOf(window);
    const QRect placed = fittedFrame(area, client + frameExtra, owner ? owner->frameGeometry() : area);
    // Placed by its inside, never by its frame: a position given for the frame of a hidden window
    // the window manager has framed before goes through the frame twice (once in Qt, once in the
    // window manager), and the window would open a title bar lower at every opening but the first.
    window->setGeometry(QRect(placed.topLeft() + QPoint(frame.left(), frame.top()), client));
}

}  // namespace zarnic
