// TAddDispF: the individual decision dialog. It offers the suspension (when the request may take
// one) and the termination, gathers the decision's number, dates, reason and report reference,
// and checks them (no future date, a number not used in the same calendar year).
#pragma once

#include <QDialog>

#include "core/decisions/IndividualDecisions.h"
#include "core/services/Session.h"
#include "ui/decisions/ReportFields.h"

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace zarnic {

class TErori;

class TNumericF;

class TAddDispF : public QDialog {
    Q_OBJECT
public:
    TAddDispF(Session& session, TErori& erori, QWidget* parent = nullptr);

    // The request shown above the fields: "NRC / DATAC" and "NUMES PRENUMES".
    void setRequest(const QString& requestText, const QString& applicantText);
    void ClearFields();
    // Clears the fields and shows the dialog modally; "SUSPENDARE" is offered (and chosen) only
    // when allowed, else "INCETARE" is chosen. True when confirmed.
    bool RunDialog(bool suspensionAllowed);
    // The confirmed decision, with its report reference text.
    IndividualDecision decision() const;

    void MemoButClick();

private:
    Session& session_;
    TErori& erori_;
    bool confirmed_ = false;
    QString reference_;

    QLineEdit* nrC_;
    QLineEdit* numeS_;
    DecisionKindChoice kinds_;
    TNumericF* nrD_;
    QDateEdit* dataD_;
    QDateEdit* startData_;
    QComboBox* motiv_;
    ReportFields* report_;
};

}  // namespace zarnic
