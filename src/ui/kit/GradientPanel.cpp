#include "GradientPanel.h"

#include <algorithm>

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace zarnic {

namespace {

int blend(int from, int to, int index, int count) {
    return count <= 1 ? from : from + (to - from) * index / (count - 1);
}

}  // namespace

QGradientStops bandedStops(const QColor& from, const QColor& to, int count) {
    count = std::max(count, 1);
    // Each band ends a hair before the next one starts, so the gradient never blends two bands.
    constexpr qreal hair = 1e-6;
    QGradientStops stops;
    for (int band = 0; band < count; ++band) {
        const QColor colour(blend(from.red(), to.red(), band, count), blend(from.green(), to.green(), band, count),
                            blend(from.blue(), to.blue(), band, count));
        const qreal start = qreal(band) / count;
        const qreal end = qreal(band + 1) / count;
        stops.append({band == 0 ? 0.0 : start, colour});
        stops.append({band == count - 1 ? 1.0 : end - hair, colour});
    }
    return stops;
}

GradientPanel::GradientPanel(Direction direction, int colourCount, QWidget* parent)
    : QWidget(parent), direction_(direction), colourCount_(colourCount) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientPanel::setColours(const QColor& from, const QColor& to) {
    from_ = from;
    to_ = to;
    update();
}

void GradientPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QGradientStops stops = bandedStops(from_, to_, colourCount_);
    if (direction_ == Direction::RightToLeft) {
        QLinearGradient gradient(width(), 0, 0, 0);
        gradient.setStops(stops);
        painter.fillRect(rect(), gradient);
    } else {
        // Stretched over the panel, the circle becomes an ellipse that reaches the middle of
        // every edge; the corners beyond it keep the edge colour.
        QRadialGradient gradient(0.5, 0.5, 0.5);
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setStops(stops);
        painter.fillRect(rect(), gradient);
    }
}

}  // namespace zarnic
