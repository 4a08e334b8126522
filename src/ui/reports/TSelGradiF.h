// TSelGradiF: the attendance centraliser's dialog. It offers the months around today (an
// earlier month is typed as the list shows them) and the kindergartens of the school year,
// and makes the centraliser of the chosen pair while it stays open for the next one.
#pragma once

#include <QDate>
#include <QDialog>

#include "core/services/Session.h"

class QComboBox;
class QPushButton;

namespace zarnic {

class TErori;

class TSelGradiF : public QDialog {
    Q_OBJECT
public:
    TSelGradiF(Session& session, TErori& erori, QWidget* parent = nullptr);

    // Refreshes both lists for `today` and the selected school year, then shows the dialog
    // modally; the reports are made while it is open.
    void ShowAnnex2Dialog(const QDate& today = QDate::currentDate());
    // "&Arata": the centraliser of the chosen month and kindergarten.
    void MemoButClick();

private:
    void fillLists(const QDate& today);

    Session& session_;
    TErori& erori_;
    QComboBox* Luna;
    QComboBox* Gradinita;
    QPushButton* MemoBut;
};

}  // namespace zarnic
