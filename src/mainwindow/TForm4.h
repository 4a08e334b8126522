// TForm4: the administration dialog. Its fields are also the run's copy of the local
// authority's data and of the selected school year's thresholds: they are loaded from the
// settings files at start and whenever the school year changes, and other windows read the
// current values from them.
#pragma once

#include <optional>

#include <QDialog>
#include <QStringList>

#include "startup/ProgramContext.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zarnic {

class TNumericF;

// The locality types of TipLoc.
const QStringList& localityTypes();

// Where the automatic backups go when this computer has no folder for them yet, in the order
// they are tried: the folder Salvari_Date on the drives D: to G: on Windows, in the user's
// home folder elsewhere.
QStringList backupFolderCandidates();
// The first candidate that exists or can be created, in native form; empty when none can.
QString firstUsableFolder(const QStringList& candidates);
// A chosen folder without one trailing separator ("D:\Date\" -> "D:\Date").
QString withoutTrailingSeparator(const QString& folder);
// Whether two folder paths name the same folder, letter case and separators aside.
bool sameFolder(const QString& first, const QString& second);

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(ProgramContext& context, QWidget* parent = nullptr);

    // Clears the password boxes, puts the focus on UnitateE and shows the dialog modally.
    void OpenAdmin();
    // Offers to open the dialog while the unit's name is still empty.
    void CheckUnitName();
    // Every field from the settings files, the thresholds from the selected school year.
    void LoadAdminFields();
    // Every field into the settings files.
    void SaveAdminFields();

    void SaveButClick();
    void MemoPass();
    void ModiCaleBClick();
    void DelCaleBClick();
    void ModiSaveBClick();
    void DelSaveBClick();
    void ReCalcBClick();

    // The values other windows compute with and print.
    double venitMax() const;
    double valTichet() const;
    QString localitate() const;
    int judetIndex() const;
    QString judet() const;
    QString unitate() const;
    int tipLocIndex() const;
    QString tipLoc() const;
    QString primar() const;
    QString secretar() const;
    // Empty when no fiscal code is set (the field then shows "" or "0").
    QString codFiscal() const;
    QString referent() const;
    // 0 for the "2003" workbook format, 1 for "2017".
    int excelFormat() const;
    QString caleServer() const;
    QString caleSalvari() const;

    // The folder the next folder choice returns instead of asking the user; an empty text
    // answers as a cancelled choice. Consumed by that choice.
    static void setNextFolderChoice(const QString& folder);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    QString chooseFolder(const QString& title);
    QString loadBackupFolder();
    QString yearSection() const;
    void endProgram();

    ProgramContext& context_;
    static std::optional<QString> nextFolderChoice_;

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
