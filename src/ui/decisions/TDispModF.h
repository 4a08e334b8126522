// TDispModF: the decision-data dialog. It asks for a decision's number, dates and report
// reference, for a modification decision made by a child operation and for the correction of an
// existing decision. It checks only that a number was given.
#pragma once

#include <QDialog>

#include "core/records/DecisionData.h"
#include "core/services/Session.h"
#include "ui/decisions/ReportFields.h"

class QDateEdit;
class QLabel;

namespace zarnic {

class TNumericF;

class TDispModF : public QDialog {
    Q_OBJECT
public:
    explicit TDispModF(Session& session, QWidget* parent = nullptr);

    // Today's dates, no number, the proposed report number and date.
    void ClearFields();
    // Puts a stored decision into the fields: its number, its dates and its report reference,
    // which data() hands back as stored unless the user changes the report fields.
    void setDecision(const DecisionData& stored);
    // Shows the dialog modally under the title, cleared first when asked; true when confirmed.
    bool RunDialog(const QString& title, bool clear);
    // The confirmed decision data, with its report reference text.
    DecisionData data() const;

    void MemoButClick();

private:
    Session& session_;
    bool confirmed_ = false;
    QString reference_;

    QLabel* titluL_;
    TNumericF* nrD_;
    QDateEdit* dataD_;
    QDateEdit* startData_;
    ReportFields* report_;
};

}  // namespace zarnic
