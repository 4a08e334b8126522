/*
 * Lets the user enter or change the number, dates and report reference of one decision under a
 * title the caller gives. For a decision that already exists the caller fills the fields with
 * setDecision and runs without clearing; otherwise RunDialog proposes fresh values. MemoButClick
 * confirms, RunDialog then stores the reference text, and data() combines it with what the
 * controls hold, so it is meant to be read after a true result.
 */
#include "TDispModF.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "records/TNumericF.h"
#include "startup/BalloonHint.h"

namespace zarnic {

TDispModF::TDispModF(ProgramContext& context, QWidget* parent) : QDialog(parent), context_(context) {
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
    addLabelledField(grid, "Numarul", nrD_, 0, 0);
    addLabelledField(grid, "din data", dataD_, 0, 2);
    addLabelledField(grid, "incepand cu data de", startData_, 1, 0);
    report_->addToGrid(grid, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titluL_);
    layout->addLayout(grid);
    layout->addLayout(makeDialogButtons(this, "&Memoreaza", [this] { MemoButClick(); }));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TDispModF::ClearFields() {
    const QDate today = QDate::currentDate();
    dataD_->setDate(today);
    startData_->setDate(today);
    nrD_->setText("0");
    report_->propose(*context_.settings);
}

// The report fields are left alone and keep what they last held.
void TDispModF::setDecision(qint64 number, const QDate& date, const QDate& startDate) {
    nrD_->setText(QString::number(number));
    dataD_->setDate(date);
    startData_->setDate(startDate);
}

bool TDispModF::RunDialog(const QString& title, bool clear) {
    titluL_->setText(title);
    // Clearing would overwrite what setDecision put in, so clear has to be false after that call.
    if (clear) ClearFields();
    // Only MemoButClick sets this again, so closing the dialog in another way returns false.
    confirmed_ = false;
    nrD_->setFocus();
    exec();
    if (confirmed_) reference_ = report_->reference();
    return confirmed_;
}

DecisionData TDispModF::data() const {
    return {wholeValue(nrD_), dataD_->date(), startData_->date(), reference_};
}

void TDispModF::MemoButClick() {
    report_->cleanNumber();
    // Rewrites the field from its value, so that 007 shows as 7 and the text agrees with what
    // data() returns.
    nrD_->setText(QString::number(wholeValue(nrD_)));
    if (wholeValue(nrD_) < 1) {
        ShowProblem("Nu ati scris Numarul dispozitiei!", nrD_);
        return;
    }
    confirmed_ = true;
    accept();
}

}  // namespace zarnic
