/*
 * Builds the main window with its two-panel status bar and lets a caller wait on it. RunMainWindow
 * blocks in a local event loop, which closeEvent ends through closed() once the close is accepted.
 */
#include "TForm3.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QStatusBar>

namespace zarnic {

TForm3::TForm3(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form3");
    setWindowTitle("Zarnic");
    setWindowIcon(QIcon(":/zarnic.png"));
    resize(900, 600);
    for (int i = 0; i < 2; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QString("Panel%1").arg(i));
        statusBar()->addWidget(panels_[i], i == 0 ? 0 : 1);
    }
    panels_[0]->setMinimumWidth(160);
}

// panel must be 0 or 1, as it indexes the array directly.
void TForm3::setPanelText(int panel, const QString& text) { panels_[panel]->setText(text); }

QString TForm3::panelText(int panel) const { return panels_[panel]->text(); }

void TForm3::RunMainWindow() {
    QEventLoop loop;
    connect(this, &TForm3::closed, &loop, &QEventLoop::quit);
    show();
    loop.exec();
}

void TForm3::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) emit closed();
}

}  // namespace zarnic
