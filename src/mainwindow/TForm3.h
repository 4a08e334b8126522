// The main window: the program's home once start-up is done.
#pragma once

#include <QLabel>
#include <QMainWindow>

namespace zarnic {

class TForm3 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    // The status bar's panels, counted from 0 as the rest of the program names them.
    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;

    // Shows the window and returns once it has been closed.
    void RunMainWindow();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* panels_[2];
};

}  // namespace zarnic
