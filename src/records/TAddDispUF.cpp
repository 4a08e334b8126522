/*
 * Asks for a common decision, Stabilire or Acordare, and lets it through only after a chain of
 * checks. RunDialog proposes values, chooses the allowed option and shows the dialog; MemoButClick
 * runs the checks and sets confirmed_, upon which RunDialog saves the decision date and the
 * reference text. TipD0Click keeps the caption of the start date in step with the option. data()
 * reads the controls together with reference_, so it belongs after a confirmed run and before the
 * fields are cleared again.
 */
#include "TAddDispUF.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "records/CommonDecisions.h"
#include "records/DomainRules.h"
#include "records/IndividualDecisions.h"
#include "records/ReportFields.h"
#include "records/TNumericF.h"
#include "startup/BalloonHint.h"
#include "startup/TErori.h"

namespace zarnic {

namespace {

const QString kSettingsSection = QStringLiteral("CONST");
const QString kDecisionDateKey = QStringLiteral("DATADISPU");

// Months compared as year x 100 + month.
int monthKey(const QDate& date) { return date.year() * 100 + date.month(); }

}  // namespace

TAddDispUF::TAddDispUF(ProgramContext& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName("TAddDispUF");
    setWindowTitle("Dispozitii");
    QLabel* header = makeDialogHeader("Adaugare Dispozitie Comuna", "Header", this);

    auto* kindBox = new QGroupBox("Tipul Dispozitiei", this);
    // The common parent makes the two options exclude each other, so establishment() needs to look
    // at tipD0_ alone.
    tipD0_ = new QRadioButton(DecisionKind::Stabilire, kindBox);
    tipD0_->setObjectName("TipD0");
    tipD1_ = new QRadioButton(DecisionKind::Acordare, kindBox);
    tipD1_->setObjectName("TipD1");
    nrD_ = makeNumberField("NrD", 10, this);
    dataD_ = makeDatePicker("DataD", this);
    startData_ = makeDatePicker("StartData", this);
    report_ = new ReportFields(this);
    // Either option changes TipD0, whether clicked, chosen with the arrow keys or set by RunDialog.
    connect(tipD0_, &QRadioButton::toggled, this, &TAddDispUF::TipD0Click);

    moveFocusOnEnter({nrD_, dataD_, startData_, report_->date()});

    auto* kindRow = new QHBoxLayout(kindBox);
    kindRow->addWidget(tipD0_);
    kindRow->addWidget(tipD1_);
    kindRow->addStretch(1);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(kindBox, 0, 0, 1, 4);
    addLabelledField(grid, "Numarul", nrD_, 1, 0);
    addLabelledField(grid, "din data", dataD_, 1, 2);
    // The one label whose caption follows the option chosen.
    label1_ = new QLabel(this);
    // addLabelledField hands no label back, so this one is placed by hand, with the same alignment
    // and buddy link. It has to exist before tipD0_ is first toggled, because TipD0Click writes to
    // it.
    label1_->setObjectName("Label1");
    label1_->setBuddy(startData_);
    grid->addWidget(label1_, 2, 0, Qt::AlignRight);
    grid->addWidget(startData_, 2, 1);
    report_->addToGrid(grid, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(grid);
    layout->addLayout(makeDialogButtons(this, "&Adauga", [this] { MemoButClick(); }));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // No option is checked yet, so this shows the caption for Acordare until RunDialog chooses
    // one.
    TipD0Click();
}

void TAddDispUF::ClearFields() {
    // Proposes the date of the last confirmed common decision rather than today.
    dataD_->setDate(context_.settings->readDate(kSettingsSection, kDecisionDateKey));
    nrD_->setText("0");
    const QDate today = QDate::currentDate();
    startData_->setDate(QDate(today.year(), today.month(), 1).addMonths(1));
    report_->propose(*context_.settings);
}

bool TAddDispUF::RunDialog(bool establishmentAllowed) {
    ClearFields();
    // A disabled option cannot be chosen by the user, so tipD1_, checked next, stays the choice.
    tipD0_->setEnabled(establishmentAllowed);
    (establishmentAllowed ? tipD0_ : tipD1_)->setChecked(true);
    // toggled is emitted only on a change, so the caption is set here for a run that starts with
    // the same option as the last.
    TipD0Click();
    confirmed_ = false;
    nrD_->setFocus();
    exec();
    if (confirmed_) {
        // Saved only on confirmation, so a cancelled run leaves the next proposal as it was.
        context_.settings->writeDate(kSettingsSection, kDecisionDateKey, dataD_->date());
        reference_ = report_->reference();
    }
    return confirmed_;
}

bool TAddDispUF::establishment() const { return tipD0_->isChecked(); }

DecisionData TAddDispUF::data() const {
    return {wholeValue(nrD_), dataD_->date(), startData_->date(), reference_};
}

QString TAddDispUF::reportNumber() const { return report_->number()->text(); }

QDate TAddDispUF::reportDate() const { return report_->date()->date(); }

void TAddDispUF::TipD0Click() {
    label1_->setText(tipD0_->isChecked() ? "incepand cu data de" : "pentru luna");
}

// The chain stops at the first check that fails, so the user sees one problem at a time. The
// checks on the fields stand before the two that query the database.
void TAddDispUF::MemoButClick() {
    report_->cleanNumber();
    if (!newDecisionNumberAndDatePass(nrD_, dataD_) || !grantMonthPasses() || !numberUnusedThisYear() ||
        !noNewerDecision())
        return;
    confirmed_ = true;
    accept();
}

// A decision of 05.10.2016 has the key 201610: a start date of 30.09.2016 gives 201609 and passes,
// while 01.10.2016 gives 201610 and fails. The year counts first, so December 2016 (201612) comes
// before January 2017 (201701). ClearFields proposes next month, so for a grant the user has to
// pick an earlier one.
bool TAddDispUF::grantMonthPasses() {
    // Vouchers are granted for a month that has ended by the month of the decision.
    if (establishment() || monthKey(startData_->date()) < monthKey(dataD_->date())) return true;
    ShowProblem("Luna pentru care se acorda tichete trebuie sa fie o luna anterioara!", startData_);
    return false;
}

// Passes when no applicant comes back for the number; otherwise the message names the one who has
// it and the dialog stays open.
bool TAddDispUF::numberUnusedThisYear() {
    const auto applicant = DecisionNumberUsedBy(*context_.db, wholeValue(nrD_), dataD_->date());
    if (!applicant) return true;
    context_.erori->Mesaj("Validare Dispozitie",
                          "\rNumarul " + nrD_->text() + " mai exista anul acesta la cererea lui" + *applicant + " !",
                          MessageKind::Error, MessageButton::OK);
    return false;
}

// Compares with the date chosen for this decision, so that decisions are entered in date order;
// the message identifies the later one that stands in the way.
bool TAddDispUF::noNewerDecision() {
    const auto newer = FindNewerDecision(*context_.db, dataD_->date());
    if (!newer) return true;
    context_.erori->Mesaj("Validare Dispozitie",
                          "\rNu se respecta ordinea introducerii Dispozitiilor!\rExista Dispozitia " +
                              QString::number(newer->number) + " / " + newer->date.toString("dd.MM.yyyy") + " - " +
                              newer->applicant + " mai noua!",
                          MessageKind::Error, MessageButton::OK);
    return false;
}

}  // namespace zarnic
