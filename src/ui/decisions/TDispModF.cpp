/*
 * A modal form for a decision's number, its two dates and its report reference. The caller runs
 * RunDialog and, once it returns true, reads data(): the number and dates come straight from the
 * fields, while the reference is the copy taken on confirmation. A stored decision must be loaded
 * with setDecision before RunDialog, and with clear false, since clearing overwrites every field.
 */
#include "TDispModF.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>

#include "ui/controls/DialogParts.h"
#include "ui/controls/TNumericF.h"
#include "ui/kit/BalloonHint.h"

namespace zarnic {

TDispModF::TDispModF(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setObjectName("TDispModF");
    setWindowTitle("Dispozitie");
    titluL_ = makeDialogHeader(QString(), "TitluL", this);

    nrD_ = makeNumberField("NrD", 6, this);
    dataD_ = makeDatePicker("DataD", this);
    startData_ = makeDatePicker("StartData", this);
    report_ = new ReportFields(this);
    moveFocusOnEnter({nrD_, dataD_, startData_, report_->date()});

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    addDecisionDateRows(grid, 0, nrD_, dataD_, startData_, "incepand cu data de");
    report_->addToGrid(grid, 2);
    layOutDialog(this, titluL_, grid, makeDialogButtons(this, "&Memoreaza", [this] { MemoButClick(); }).row);
}

void TDispModF::ClearFields() {
    const QDate today = QDate::currentDate();
    dataD_->setDate(today);
    startData_->setDate(today);
    nrD_->setText("0");
    report_->propose(*session_.settings);
}

void TDispModF::setDecision(const DecisionData& stored) {
    nrD_->setText(QString::number(stored.number));
    dataD_->setDate(stored.date);
    startData_->setDate(stored.startDate);
    report_->showStored(stored.reference, *session_.settings);
}

bool TDispModF::RunDialog(const QString& title, bool clear) {
    titluL_->setText(title);
    if (clear) ClearFields();
    // Copied only when the run succeeds, so a cancelled run leaves the reference of the last
    // confirmed one in place.
    if (runModally(this, nrD_, confirmed_)) reference_ = report_->reference();
    return confirmed_;
}

DecisionData TDispModF::data() const {
    return {wholeValue(nrD_), dataD_->date(), startData_->date(), reference_};
}

void TDispModF::MemoButClick() {
    report_->cleanNumber();
    nrD_->setText(QString::number(wholeValue(nrD_)));
    // A field left as ClearFields filled it holds 0, which stops here and keeps the dialog open; 1
    // is the lowest number accepted.
    if (wholeValue(nrD_) < 1) {
        ShowProblem("Nu ati scris Numarul dispozitiei!", nrD_);
        return;
    }
    // RunDialog returns this flag, not the dialog's result code.
    confirmed_ = true;
    accept();
}

}  // namespace zarnic
