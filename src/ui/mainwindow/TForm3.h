// TForm3: the main window. A strip across the top of the screen with the large buttons, the
// school-year selector and the status bar. It selects the school year for all work, lets the
// administrator in, and when it closes the program ends.
#pragma once

#include <QDate>
#include <QIcon>
#include <QMainWindow>

#include <functional>

#include "core/reports/SpreadsheetReports.h"
#include "core/services/Session.h"

class QComboBox;
class QLabel;
class QMenu;
class QToolButton;

namespace zarnic {

class TErori;
class TForm21;
class TForm4;
class TForm5;
class TSelAnx4F;
class TSelGradiF;

// The report dialogs the reports menu opens.
struct ReportDialogs {
    TSelGradiF& selGradi;
    TSelAnx4F& selAnx4;
};

// Whether the selected school year looks like the wrong one for today: before 1 September the
// year that has just ended should be selected, from 1 September the one that has just begun.
// The selected year is read from the last four characters of its text (2016 when they are not
// a number).
bool schoolYearLooksWrong(const QString& schoolYearText, const QDate& today);

class TForm3 : public QMainWindow {
    Q_OBJECT
public:
    // form4 and form5 are the administration and password dialogs it opens, form21 the backup
    // and restore window, which also makes the automatic backup at close.
    TForm3(Session& session, TErori& erori, TForm4& form4, TForm5& form5, TForm21& form21, ReportDialogs reports);

    // The status bar's panels, counted from 0 as the rest of the program names them.
    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;

    // The school years up to `today` into AnScolarC, with the stored one selected.
    void FillSchoolYears(const QDate& today = QDate::currentDate());
    // Shows the window across the top of the screen and returns once it has been closed.
    void RunMainWindow();

    // Whether the last close asked for the automatic backup of the data folder.
    bool saveRequested() const { return save_; }

public slots:
    void MButAdmClick();
    void MBut1Click();
    void ModelFClick();
    // The templates of the data folder: open one (for editing too), or put the program's own back.
    void OpenModel(const QString& file);
    // A blank form a clerk fills in for one family: a copy in the temporary folder is opened, so
    // saving it never writes one family's data over the template.
    void OpenModelCopy(const QString& file);
    void RefaModel(const QString& file);
    // The user manual and the blank request form, from copies in the temporary folder.
    void ManualShow();
    void Anexa1ModeldeCerere1Click();
    // The backup and restore window; after a restore the program ends without a question.
    void SaveBClick();
    // The reports menu: the attendance centraliser, and annex 4 and the agency's lists of a
    // grant decision chosen first.
    void Anexa2Click();
    void Anexa4Click();
    void ElectronicListClick();
    void BeneficiaryListClick();
    void CountyListClick();

signals:
    // "Evidenta" wants the records window opened.
    void recordsRequested();
    // "Condica de sugestii" and "Istoricul modificarii datelor" want their windows.
    void suggestionRequested();
    void changeLogRequested();
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString dataFile(const QString& name) const;
    void showEmbeddedDocument(const QString& resource, const QString& extension);
    // Runs the report of a decision chosen in the given mode, when one is chosen.
    void reportOfChosenDecision(int mode, const std::function<reports::ReportResult(qint64 decision)>& report);
    void buildStrip();
    void buildMenus();
    void AnScolarCChange();
    // Keeps the session's school year on the selected item.
    void rememberSchoolYear();
    void popUpUnder(QMenu* menu, QToolButton* button);
    void unlockAdministration();
    void showWorkingButtons();
    // The closing question that fits the working mode; false when the window stays.
    bool mayClose();
    // Asks a yes/no closing question: true to close, and `save_` set when the answer keeps
    // the work of the day.
    bool closeAfterAsking(const QString& title, const QString& text, bool yesSaves);
    // The closing log entry and the selected school year, each said when it fails, as every
    // run ends: into db, the tables the next start opens.
    void recordClosing(storage::Database& db);
    void deleteOldManualFiles() const;

    Session& session_;
    TErori& erori_;
    TForm4& form4_;
    TForm5& form5_;
    TForm21& form21_;
    ReportDialogs reports_;
    bool save_ = false;
    // The data folder was replaced by a restore: the run's connection and settings belong to
    // the folder that became "DataBAK", and nothing more is written through them.
    bool restored_ = false;
    QIcon unlockedPicture_;

    QToolButton* MBut1;
    QToolButton* MBut2;
    QToolButton* MBut3;
    QToolButton* MButAdm;
    QToolButton* ModelF;
    QLabel* Label1;
    QComboBox* AnScolarC;
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
    QLabel* panels_[2];
};

}  // namespace zarnic
