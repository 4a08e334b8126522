// TAddBenefF: the child dialog. It shows the request the child belongs to, gathers the child's
// names, personal numeric code and kindergarten, and checks them (a code already used by a child
// of a live request of the same school year is refused) before it lets them be saved. It writes
// nothing: the caller saves fields() after RunDialog returns true.
#pragma once

#include <QDialog>

#include "core/records/ChildOperations.h"
#include "core/services/Session.h"
#include "ui/controls/DialogParts.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace zarnic {

class TErori;

class TCNPEdit;

class TAddBenefF : public QDialog {
    Q_OBJECT
public:
    static constexpr qint64 kNewChild = -1;

    TAddBenefF(Session& session, TErori& erori, QWidget* parent = nullptr);

    // Empties the fields and refills the kindergarten suggestions (the first one is shown).
    void ClearFields();
    // The request shown above the fields: "NRC / DATAC" and "NUMES PRENUMES".
    void setRequest(const QString& requestText, const QString& applicantText);
    void setFields(const ChildFields& fields);
    ChildFields fields() const;
    // Shows the dialog modally for a new child (kNewChild) or the child with this key of a request
    // of the school year; true when the user saved.
    bool RunDialog(int schoolYear, qint64 childId, bool addMode);

    void MemoButClick();

private:
    QLineEdit* addName(const char* name);
    void buildLayout();
    // False after telling the user of a child of the school year with the same code.
    bool codeIsFree();

    Session& session_;
    TErori& erori_;
    int schoolYear_ = 0;
    qint64 childId_ = kNewChild;
    bool saved_ = false;

    QLabel* header_;
    QLineEdit* cerere_;
    QLineEdit* solicitant_;
    QLineEdit* numeB_;
    QLineEdit* prenumeB_;
    TCNPEdit* cnpB_;
    QComboBox* gradinita_;
    DialogButtons buttons_;
};

}  // namespace zarnic
