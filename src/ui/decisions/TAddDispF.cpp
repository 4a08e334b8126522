/*
 * Collects one individual decision, a suspension or a termination, from a modal dialog and hands
 * it back as a value. The caller sets the request texts, calls RunDialog, and reads decision()
 * only after it returns true. RunDialog resets the fields and picks the kind before showing the
 * dialog. The confirm button runs MemoButClick, which closes the dialog as confirmed only when its
 * checks pass.
 */
#include "TAddDispF.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "core/records/DomainRules.h"
#include "core/services/TextRules.h"
#include "ui/controls/CapitalsValidator.h"
#include "ui/controls/ComboFill.h"
#include "ui/controls/DialogParts.h"
#include "ui/controls/TNumericF.h"
#include "ui/kit/BalloonHint.h"

namespace zarnic {

namespace {

// Caps the edit line of motiv_; as currentText() of an editable combo box reads that line, a
// longer reason picked from the list is cut too.
constexpr int kReasonLength = 160;

}  // namespace

TAddDispF::TAddDispF(Session& session, TErori& erori, QWidget* parent) : QDialog(parent), session_(session), erori_(erori) {
    setObjectName("TAddDispF");
    setWindowTitle("Dispozitii");
    QLabel* header = makeDialogHeader("Adaugare Comunicare", "Header", this);

    nrC_ = makeShownText("NrC", this);
    numeS_ = makeShownText("NumeS", this);
    kinds_ = makeDecisionKindChoice(DecisionKind::Suspendare, DecisionKind::Incetare, this);
    nrD_ = makeNumberField("NrD", 10, this);
    dataD_ = makeDatePicker("DataD", this);
    startData_ = makeDatePicker("StartData", this);
    motiv_ = new QComboBox(this);
    motiv_->setObjectName("Motiv");
    motiv_->setEditable(true);
    // Without this, Enter in the edit line would add the typed text to the list.
    motiv_->setInsertPolicy(QComboBox::NoInsert);
    motiv_->lineEdit()->setMaxLength(kReasonLength);
    motiv_->setValidator(new CapitalsValidator(motiv_));  // typed text is stored in capitals
    motiv_->setMinimumWidth(420);
    // Long reasons in the list must not widen the dialog.
    motiv_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    report_ = new ReportFields(this);

    moveFocusOnEnter({nrD_, dataD_, startData_, report_->date()});

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    addLabelledField(grid, "Cererea", nrC_, 0, 0, 3);
    addLabelledField(grid, "Titular", numeS_, 1, 0, 3);
    grid->addWidget(kinds_.box, 2, 0, 1, 4);
    // Fills grid rows 3 and 4, so the reason starts at row 5.
    addDecisionDateRows(grid, 3, nrD_, dataD_, startData_, "incepand cu data de");
    addLabelledField(grid, "Motivul", motiv_, 5, 0, 3);
    report_->addToGrid(grid, 6);
    layOutDialog(this, header, grid, makeDialogButtons(this, "&Memoreaza", [this] { MemoButClick(); }).row);
}

void TAddDispF::setRequest(const QString& requestText, const QString& applicantText) {
    showText(nrC_, requestText);
    showText(numeS_, applicantText);
}

void TAddDispF::ClearFields() {
    dataD_->setDate(QDate::currentDate());
    // Zero fails the check for a number of at least 1, so the user has to type one.
    nrD_->setText("0");
    startData_->setDate(proposedStartDate());
    motiv_->clear();
    FillDistinct(motiv_, *session_.db, "Dispozitii", QString(), "MOTIV");
    // Filling an empty combo box makes its first entry current; without this reset an old reason
    // would stand as the proposal.
    motiv_->setCurrentIndex(-1);
    motiv_->setEditText(QString());
    report_->propose(*session_.settings);
}

bool TAddDispF::RunDialog(bool suspensionAllowed) {
    ClearFields();
    chooseDecisionKind(kinds_, suspensionAllowed);
    if (runModally(this, nrD_, confirmed_)) reference_ = report_->reference();
    return confirmed_;
}

// The kind, number, dates and reason come live from the controls, but the report reference is the
// copy RunDialog took on confirmation.
IndividualDecision TAddDispF::decision() const {
    return {kinds_.tipD0->isChecked(), {wholeValue(nrD_), dataD_->date(), startData_->date(), reference_},
            motiv_->currentText()};
}

void TAddDispF::MemoButClick() {
    report_->cleanNumber();
    if (!newDecisionNumberAndDatePass(nrD_, dataD_)) return;
    motiv_->setEditText(CleanText(motiv_->currentText()));
    // Cleaning leaves a space of a reason made of quotes alone: that is no reason either.
    if (motiv_->currentText().trimmed().isEmpty()) {
        ShowProblem("Nu ati scris Motivul!", motiv_);
        return;
    }
    // Comes last, so the database is asked only about complete input. Number 12 used in 2016 does
    // not block 12 dated 2017.
    if (!decisionNumberUnused(*session_.db, erori_, nrD_, dataD_->date(), DecisionDialog::Individual)) return;
    confirmed_ = true;
    accept();
}

}  // namespace zarnic
