// TAddDispUF: the common decision dialog. It offers the establishment (while the school year has
// requests without a decision) and the monthly grant, gathers the decision's number, dates and
// report reference, and checks them (no future date, a grant only for an earlier month, a number
// not used in the same calendar year, no decision of the database dated later).
#pragma once

#include <QDialog>

#include "records/DecisionData.h"
#include "records/ReportFields.h"
#include "startup/ProgramContext.h"

class QDateEdit;
class QLabel;

namespace zarnic {

class TNumericF;

class TAddDispUF : public QDialog {
    Q_OBJECT
public:
    explicit TAddDispUF(ProgramContext& context, QWidget* parent = nullptr);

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

    ProgramContext& context_;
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
