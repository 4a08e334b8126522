// TForm21: "Copie - inlocuieste baza de date", the manual backup of the data folder and the
// restore of an earlier archive over it; also the automatic backup the main window makes when
// the program closes.
#pragma once

#include <QDialog>

#include "core/services/Session.h"

class QPushButton;

namespace zarnic {

class TContor;
class TErori;

class TForm21 : public QDialog {
    Q_OBJECT
public:
    TForm21(Session& session, TErori& erori, TContor& contor);

    // Shows the dialog modally; true when a restore replaced the data folder, after which the
    // program must end so that the next start opens the restored tables. Restoring is not
    // offered in backup mode.
    bool ShowBackupDialog();
    // "Salveaza o copie a datelor": an archive of the data folder where the user chooses.
    void SaveDate();
    // "Incarca o salvare anterioara": an archive put in place of the data folder.
    void LoadDate();
    // Writes an archive of the data folder to `archive` without asking anything; tells the user
    // when it could not. True when it was written.
    bool AutoBackup(const QString& archive);
    // The backup of the closing work: in backup mode into the opened archive, or beside it
    // when it did not unpack whole, else into the next free archive of the day in the backup
    // folder; in backup mode the work folder goes once the archive is complete.
    void BackupAtClose();

private:
    // "Restaurare esuata!" with what is wrong with the archive and the technical lines under it.
    void restoreFailed(const QString& whatIsWrong, const QString& detail);

    Session& session_;
    TErori& erori_;
    TContor& contor_;
    bool restored_ = false;

    QPushButton* SaveBut;
    QPushButton* LoadBut;
};

}  // namespace zarnic
