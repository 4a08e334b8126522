// TForm1: the splash window that runs the start-up sequence, and that keeps, for the whole
// run, what the sequence establishes (RunState), the settings and the data folder's SQL
// connection.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <memory>

#include "core/services/Session.h"

namespace zarnic {

class TContor;
class TErori;
class TForm3;

class TForm1 : public QDialog {
    Q_OBJECT
public:
    // programFolder: the executable's folder; arguments: the command line after the program;
    // updatePublicKey: what a pending update must be signed with. It fills in the session,
    // reports through the message dialog and the progress window, and hands over to the main
    // window.
    TForm1(Session& session, TErori& erori, TContor& contor, TForm3& form3, QString programFolder,
           QStringList arguments, QByteArray updatePublicKey);
    ~TForm1() override;

    // Steps 1 to 25 of start-up: false when the run ends here (a pending update was
    // started, backup mode could not start, or an error was reported).
    bool RunStartup();

    RunState& state() { return session_.state; }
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
    void startUpdater();
    // Puts back the data a restore cut short left half replaced; false when it cannot, and the
    // run must end.
    bool putBackInterruptedRestore();
    bool enterBackupMode();
    void chooseServerMode();
    // Tells the clerk when the shared settings file was damaged and what was done about it.
    void recoverSharedSettings(const Settings& settings);
    // Names the damaged tables to the clerk; returns them.
    QStringList reportDamagedTables();
    void dailyPack(const QStringList& damaged);

    QString launchFolder_;  // the executable's folder, whatever the mode makes the program folder
    QStringList arguments_;
    QByteArray updatePublicKey_;
    QString updateRejection_;  // why the pending update was deleted, when it was
    Session& session_;
    TErori& erori_;
    TContor& contor_;
    TForm3& form3_;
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
