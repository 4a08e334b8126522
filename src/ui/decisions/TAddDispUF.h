// TAddDispUF: the common decision dialog. It offers the establishment (while the school year has
// requests without a decision) and the monthly grant, gathers the decision's number, dates and
// report reference, and checks them (no future date, a grant only for an earlier month, a number
// not used in the same calendar year, no decision of the database dated later).
#pragma once

#include <QDialog>

#include "core/records/DecisionData.h"
#include "core/services/Session.h"
#include "ui/decisions/ReportFields.h"

class QDateEdit;
class QLabel;

namespace zarnic {

class TErori;

class TNumericF;

class TAddDispUF : public QDialog {
    Q_OBJECT
public:
    TAddDispUF(Session& session, TErori& erori, QWidget* parent = nullptr);

    void ClearFields();
    // Clears the fields and shows the dialog modally; "STABILIRE" is offered (and chosen) only
    // when allowed, else "ACORDARE" is chosen. When confirmed, remembers the decision date as the
    // next one proposed. True when confirmed.
    bool RunDialog(bool establishmentAllowed);

    bool establishment() const;  // "STABILIRE" chosen; otherwise "ACORDARE"
    // The confirmed decision, with its report reference text.
    DecisionData data() const;
    // The report number as typed (cleaned) and the report date, which the caller remembers.
    QString reportNumber() const;
    QDate reportDate() const;

    void TipD0Click();
    void MemoButClick();

private:
    // The checks after the number and the date, in their order; false after showing the first
    // problem.
    bool grantMonthPasses();
    bool noNewerDecision();

    Session& session_;
    TErori& erori_;
    bool confirmed_ = false;
    QString reference_;

    DecisionKindChoice kinds_;
    TNumericF* nrD_;
    QDateEdit* dataD_;
    QLabel* label1_;
    QDateEdit* startData_;
    ReportFields* report_;
};

}  // namespace zarnic
