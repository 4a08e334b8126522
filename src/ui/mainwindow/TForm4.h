// TForm4: the administration dialog. It edits a copy of the session's authority data: the
// fields follow the session whenever its data changes (at start, when the school year changes)
// and each time the dialog opens, and only "&Memoreaza" stores them, through the session.
// "&Renunt" leaves the run's values as they were saved.
#pragma once

#include <QDialog>
#include <QStringList>

#include "core/services/Session.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zarnic {

class TErori;
class TNumericF;

// Where the automatic backups go when this computer has no folder for them yet, in the order
// they are tried: the folder Salvari_Date on the drives D: to G: on Windows, in the user's
// home folder elsewhere.
QStringList backupFolderCandidates();
// Puts other candidates in their place, for tests: the drives of the computer a test runs on
// are not its own to write. An empty list brings back the system's.
void replaceBackupFolderCandidates(const QStringList& candidates);
// The first candidate that exists or can be created, in native form; empty when none can.
QString firstUsableFolder(const QStringList& candidates);
// A chosen folder without one trailing separator ("D:\Date\" -> "D:\Date").
QString withoutTrailingSeparator(const QString& folder);
// Whether two folder paths name the same folder, letter case and separators aside.
bool sameFolder(const QString& first, const QString& second);

class TForm4 : public QDialog {
    Q_OBJECT
public:
    TForm4(Session& session, TErori& erori, QWidget* parent = nullptr);

    // Loads the fields, clears the password boxes, puts the focus on UnitateE and shows the
    // dialog modally.
    void OpenAdmin();
    // Offers to open the dialog while the unit's name is still empty.
    void CheckUnitName();
    // Every field from the session's authority data and the machine's folders.
    void LoadAdminFields();
    // Every field into the settings files, through the session.
    void SaveAdminFields();

    void SaveButClick();
    void MemoPass();
    void ModiCaleBClick();
    void DelCaleBClick();
    void ModiSaveBClick();
    void DelSaveBClick();
    void ReCalcBClick();

    // The authority data as the fields show it (not yet saved).
    AuthorityData editedAuthority() const;
    // The automatic-backup folder of this computer, "-" when off.
    QString caleSalvari() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    QString loadBackupFolder();
    // Empty when no fiscal code is set (the field then shows "" or "0").
    QString codFiscal() const;
    void endProgram();

    Session& session_;
    TErori& erori_;

    QLineEdit* Localit;
    QComboBox* JudetC;
    QLineEdit* UnitateE;
    TNumericF* VenitMax;
    TNumericF* ValTichet;
    QComboBox* TipLoc;
    QLineEdit* PrimarE;
    QLineEdit* SecretarE;
    TNumericF* CF;
    QLineEdit* ReferentE;
    QComboBox* TipExcel;
    QLineEdit* CaleServer;
    QLineEdit* CaleSalvari;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* SaveBut;
    QPushButton* CloseBut;
    QPushButton* MemoPassB;
    QPushButton* ReCalcB;
    QPushButton* ModiCaleB;
    QPushButton* DelCaleB;
    QPushButton* ModiSaveB;
    QPushButton* DelSaveB;
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
};

}  // namespace zarnic
