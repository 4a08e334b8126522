// A panel painted with a banded gradient of a fixed number of colours, as the header and
// footer of the message dialog and the background of the progress window show.
#pragma once

#include <QColor>
#include <QGradientStops>
#include <QWidget>

namespace zarnic {

class GradientPanel : public QWidget {
    Q_OBJECT
public:
    enum class Direction {
        RightToLeft,  // the first colour at the right edge, the second at the left
        FromCentre,   // the first colour at the centre, the second at the edges
    };

    GradientPanel(Direction direction, int colourCount, QWidget* parent = nullptr);

    void setColours(const QColor& from, const QColor& to);
    QColor fromColour() const { return from_; }
    QColor toColour() const { return to_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Direction direction_;
    int colourCount_;
    QColor from_;
    QColor to_;
};

// Stops that turn a gradient from `from` (position 0) to `to` (position 1) into `count` bands
// of one colour each; the first band is `from`, the last `to`.
QGradientStops bandedStops(const QColor& from, const QColor& to, int count);

}  // namespace zarnic
