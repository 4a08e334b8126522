// TContor: the small progress window of long operations. While it shows, the window that was
// active when it appeared is disabled and shows the wait cursor; hiding it gives that window
// back to the user.
//
// It is also the program's wait notice: a wait for another program that lasts (a lock it
// holds, a conversion it runs) shows the window with what is awaited and keeps every window
// painted meanwhile, without taking the clerk's input; when the wait ends the window goes, or
// shows again the operation the wait interrupted.
#pragma once

#include <QPointer>
#include <optional>
#include <QWidget>

#include "core/services/Progress.h"
#include "storage/WaitNotice.h"

class QLabel;
class QProgressBar;

namespace zarnic {

class GradientPanel;

class TContor : public QWidget, public Progress, public storage::WaitNotice {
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

    // storage::WaitNotice; waits of other threads are not shown (they cannot paint).
    void waitBegan(const std::string& what) override;
    void stillWaiting(double share) override;
    void waitEnded() override;

private:
    void repaintNow();

    // What the window showed when a wait began, put back when it ends.
    struct Interrupted {
        bool shown = false;
        QString description;
        int maximum = 0;
        int position = 0;
    };
    std::optional<Interrupted> interrupted_;
    int waits_ = 0;  // waits begun and not ended: one may begin while another lasts

    GradientPanel* background_;
    QLabel* description_;
    QProgressBar* bar_;
    QPointer<QWidget> disabledWindow_;
    // Disabling a window takes the focus from its control: it gets it back afterwards.
    QPointer<QWidget> focusedControl_;
};

}  // namespace zarnic
