// Balloon hints: a small bubble that points into a control to tell the user what is wrong
// with it (ShowProblem) or what to do next (ShowIndication). It never takes the focus, needs
// no answer and goes away by itself; a new balloon replaces the one on screen.
#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace zarnic {

void ShowProblem(const QString& message, QWidget* control);
void ShowIndication(const QString& message, QWidget* control);

// The balloon window itself: a top-level widget named "BalloonHint" whose labels are
// "BalloonIcon", "BalloonTitle" and "BalloonText".
class BalloonHint : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Problem, Indication };

    static constexpr int displayMilliseconds = 5000;
    static constexpr int preferredWidth = 300;
    static constexpr QPoint offsetInControl{10, 10};

    // Replaces the balloon on screen (if any) by a new one pointing into `control`.
    static BalloonHint* popUp(Kind kind, const QString& message, QWidget* control);
    // The balloon on screen, or null.
    static BalloonHint* current();

    QWidget* control() const { return control_; }
    // The point of the screen the balloon's tail touches.
    QPoint tip() const { return tip_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    BalloonHint(Kind kind, const QString& message, QWidget* control);
    void placeAt(const QPoint& tip);

    QPointer<QWidget> control_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* text_;
    QPoint tip_;
    QPainterPath outline_;
};

}  // namespace zarnic
