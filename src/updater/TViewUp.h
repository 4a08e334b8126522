// TViewUp: the small status window that slides up at the bottom right of the screen with what
// the check found and, during a download, its progress. Its Closer timer ends the run.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include "updater/UpdaterSetup.h"

namespace zarnic::updater {

class TViewUp : public QWidget {
    Q_OBJECT
public:
    explicit TViewUp(const UpdaterSetup& setup, QWidget* parent = nullptr);

    QLabel* Descr;
    QProgressBar* Bar;
    QTimer* Closer;

    // Places it at the bottom right corner of the screen's free area and lets it grow up from
    // one pixel to its full height; one already on screen stays as it is.
    void slideIn();

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 76;

signals:
    // Closer fired: the window is hidden and the run is over.
    void closed();

private:
    milliseconds slideStep_;
};

}  // namespace zarnic::updater
