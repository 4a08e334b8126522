#include "BalloonHint.h"

#include <algorithm>
#include <cmath>

#include <QBitmap>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

namespace zarnic {

namespace {

constexpr int padding = 10;
constexpr int rowGap = 6;
constexpr int iconSize = 16;
constexpr int tailHeight = 14;
constexpr int tailBaseWidth = 16;
constexpr int tailBaseStart = 3;  // the base starts this far right of the tip: the tail leans
constexpr int tailPreferredX = 22;
constexpr qreal cornerRadius = 6;
const QColor borderColour(0x767676);

QPointer<BalloonHint>& balloonOnScreen() {
    static QPointer<BalloonHint> balloon;
    return balloon;
}

// Rounded up from the fractional advances the label lays its text out with, so that a text
// that fits on one line is not wrapped for want of a pixel.
int naturalTextWidth(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return int(std::ceil(widest));
}

}  // namespace

void ShowProblem(const QString& message, QWidget* control) {
    BalloonHint::popUp(BalloonHint::Kind::Problem, message, control);
}

void ShowIndication(const QString& message, QWidget* control) {
    BalloonHint::popUp(BalloonHint::Kind::Indication, message, control);
}

BalloonHint* BalloonHint::popUp(Kind kind, const QString& message, QWidget* control) {
    delete balloonOnScreen().data();
    if (!control)
        return nullptr;
    auto* balloon = new BalloonHint(kind, message, control);
    balloonOnScreen() = balloon;
    balloon->placeAt(control->mapToGlobal(offsetInControl));
    balloon->show();
    return balloon;
}

BalloonHint* BalloonHint::current() {
    return balloonOnScreen();
}

BalloonHint::BalloonHint(Kind kind, const QString& message, QWidget* control)
    : QWidget(control->window(), Qt::ToolTip | Qt::FramelessWindowHint), control_(control) {
    setObjectName("BalloonHint");
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // In the program's hint colours, as its tooltips are.
    const QPalette hints = QToolTip::palette();
    QPalette colours = palette();
    colours.setColor(QPalette::Window, hints.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, hints.color(QPalette::ToolTipText));
    setPalette(colours);

    const bool problem = kind == Kind::Problem;
    icon_ = new QLabel(this);
    icon_->setObjectName("BalloonIcon");
    icon_->setPixmap(style()
                         ->standardIcon(problem ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation)
                         .pixmap(iconSize, iconSize));
    title_ = new QLabel(problem ? "Problema !" : "Indicatie !", this);
    title_->setObjectName("BalloonTitle");
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    title_->setFont(titleFont);
    text_ = new QLabel(this);
    text_->setObjectName("BalloonText");
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setText(message);

    // It closes on its own, and with the control it points at.
    QTimer::singleShot(displayMilliseconds, this, &QWidget::close);
    connect(control, &QObject::destroyed, this, &QWidget::close);
}

void BalloonHint::placeAt(const QPoint& tip) {
    tip_ = tip;
    const int titleRowWidth = iconSize + rowGap + title_->sizeHint().width();
    const int textWidth = std::min(naturalTextWidth(text_->font(), text_->text()), preferredWidth - 2 * padding);
    const int contentWidth = std::max({textWidth, titleRowWidth, tailPreferredX + tailBaseWidth});
    const int titleRowHeight = std::max(iconSize, title_->sizeHint().height());
    const int textHeight = text_->heightForWidth(contentWidth);
    const int width = contentWidth + 2 * padding;
    const int bodyHeight = padding + titleRowHeight + rowGap + textHeight + padding;
    const int height = bodyHeight + tailHeight;

    // Below the tip when it fits on the screen, above it otherwise; shifted sideways to stay on it.
    const QScreen* screen = QGuiApplication::screenAt(tip);
    if (!screen)
        screen = control_->screen();
    const QRect area = screen->availableGeometry();
    const bool tailOnTop = tip.y() + height <= area.bottom() + 1;
    const int left = std::clamp(tip.x() - tailPreferredX, area.left(), std::max(area.left(), area.right() + 1 - width));
    const int tailX =
        std::clamp(tip.x() - left, int(cornerRadius), width - int(cornerRadius) - tailBaseStart - tailBaseWidth);
    const int top = tailOnTop ? tip.y() : tip.y() - height + 1;
    setGeometry(tip.x() - tailX, top, width, height);

    const int bodyTop = tailOnTop ? tailHeight : 0;
    icon_->setGeometry(padding, bodyTop + padding + (titleRowHeight - iconSize) / 2, iconSize, iconSize);
    title_->setGeometry(padding + iconSize + rowGap, bodyTop + padding, title_->sizeHint().width(), titleRowHeight);
    text_->setGeometry(padding, bodyTop + padding + titleRowHeight + rowGap, contentWidth, textHeight);

    // The body's outline runs on pixel centres, so that a one-pixel pen stays sharp. The tail
    // ends in a one-pixel-wide flat end on the widget's edge, so that the pixel it points at
    // belongs to the balloon: a sharp end would stop short of it.
    QPainterPath body;
    body.addRoundedRect(QRectF(0.5, bodyTop + 0.5, width - 1, bodyHeight - 1), cornerRadius, cornerRadius);
    const qreal bodyEdge = tailOnTop ? tailHeight + 0.5 : bodyHeight - 0.5;
    const qreal tipEdge = tailOnTop ? 0 : height;
    QPainterPath tail;
    tail.moveTo(tailX, tipEdge);
    tail.lineTo(tailX + 1, tipEdge);
    tail.lineTo(tailX + tailBaseStart + tailBaseWidth + 0.5, bodyEdge + (tailOnTop ? 1 : -1));
    tail.lineTo(tailX + tailBaseStart + 0.5, bodyEdge + (tailOnTop ? 1 : -1));
    tail.closeSubpath();
    const QPainterPath outline = body.united(tail).simplified();

    QBitmap shape(size());
    shape.fill(Qt::color0);
    QPainter shapePainter(&shape);
    shapePainter.setPen(QPen(Qt::color1, 1));
    shapePainter.setBrush(Qt::color1);
    shapePainter.drawPath(outline);
    shapePainter.end();
    setMask(shape);
    outline_ = outline;
}

void BalloonHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), borderColour);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(borderColour, 1));
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawPath(outline_);
}

void BalloonHint::mousePressEvent(QMouseEvent*) {
    close();
}

}  // namespace zarnic
