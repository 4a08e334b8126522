// TContor: the small progress window of long operations. While it shows, the window that was
// active when it appeared is disabled and shows the wait cursor; hiding it gives that window
// back to the user.
#pragma once

#include <QPointer>
#include <QWidget>

#include "core/services/Progress.h"

class QLabel;
class QProgressBar;

namespace zarnic {

class GradientPanel;

class TContor : public QWidget, public Progress {
    Q_OBJECT
public:
    explicit TContor(QWidget* parent = nullptr);

    // Set before ShowCounter. The maximum stays until a caller sets another.
    void setDescription(const QString& description);
    void setMaximum(int maximum);

    // Resets the bar; shows the window when it is hidden.
    void ShowCounter();
    // Advances the bar by one, up to its maximum, and repaints at once.
    void StepCounter();
    void HideCounter();

    // Progress
    void begin(const QString& description, int steps) override;
    void setPosition(int position) override;
    void end() override;

private:
    void repaintNow();

    GradientPanel* background_;
    QLabel* description_;
    QProgressBar* bar_;
    QPointer<QWidget> disabledWindow_;
    // Disabling a window takes the focus from its control: it gets it back afterwards.
    QPointer<QWidget> focusedControl_;
};

}  // namespace zarnic
