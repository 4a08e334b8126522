// TSelAnx4F: the choice of a grant decision for annex 4 and the agency's lists. Each call
// lists the school year's grant decisions, newest first, and gives the captions of the report
// it is for; the report runs after the dialog has closed.
#pragma once

#include <vector>

#include <QDialog>

#include "core/reports/ReportRows.h"
#include "core/services/Session.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace zarnic {

class TSelAnx4F : public QDialog {
    Q_OBJECT
public:
    // 1: annex 4; 2: the beneficiary lists; 3: the 2016 electronic list.
    enum Mode { Annex4Mode = 1, BeneficiaryListMode = 2, ElectronicListMode = 3 };

    explicit TSelAnx4F(Session& session, QWidget* parent = nullptr);

    // The chosen decision's IDDISP, or -1 when the dialog was left without a choice.
    qint64 ChooseDecision(int mode);
    void MemoButClick();

private:
    Session& session_;
    std::vector<reports::DecisionEntry> entries_;
    int chosen_ = -1;
    QLabel* Header;
    QComboBox* Dispozitia;
    QPushButton* MemoBut;
};

}  // namespace zarnic
