// TForm1: the splash window that runs the start-up sequence, and that keeps, for the whole
// run, what the sequence establishes (RunState), the settings and the data folder's SQL
// connection.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <memory>

#include "startup/ProgramContext.h"

namespace zarnic {

class TForm1 : public QDialog {
    Q_OBJECT
public:
    // programFolder: the executable's folder; arguments: the command line after the program.
    // The context's message dialog, progress window and main window must exist already.
    TForm1(ProgramContext& context, QString programFolder, QStringList arguments);
    ~TForm1() override;

    // Steps 1 to 25 of start-up: false when the run ends here (a pending update was
    // started, backup mode could not start, or an error was reported).
    bool RunStartup();

    RunState& state() { return context_.state; }
    Settings& settings() { return *settings_; }
    storage::Database& Sx() { return *sx_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void Timer1Timer();

private:
    void showStep(const QString& text);
    bool startPendingUpdate();
    bool enterBackupMode();
    void chooseServerMode();
    void dailyPack();

    QString launchFolder_;
    QStringList arguments_;
    ProgramContext& context_;
    RunState& state_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<storage::Database> sx_;

    QLabel* Label5;
    QLabel* Ver1;
    QLabel* Ver2;
    QProgressBar* Bar1;
    QTimer* Timer1;
};

// "1.0046": the program version as every label and setting shows it.
QString programVersionText();

}  // namespace zarnic
