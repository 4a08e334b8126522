#include "TAddDispUF.h"

#include <algorithm>

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "core/decisions/CommonDecisions.h"
#include "core/records/DomainRules.h"
#include "ui/controls/DialogParts.h"
#include "ui/controls/TNumericF.h"
#include "ui/decisions/ReportFields.h"
#include "ui/kit/BalloonHint.h"
#include "ui/kit/Handlers.h"
#include "ui/kit/TErori.h"

namespace zarnic {

namespace {

const QString kSettingsSection = QStringLiteral("CONST");
const QString kDecisionDateKey = QStringLiteral("DATADISPU");

// The caption of StartData: the date an establishment takes effect from, the month a grant pays.
const QString kStartCaption = QStringLiteral("incepand cu data de");
const QString kMonthCaption = QStringLiteral("pentru luna");

// Months compared as year x 100 + month.
int monthKey(const QDate& date) { return date.year() * 100 + date.month(); }

}  // namespace

TAddDispUF::TAddDispUF(Session& session, TErori& erori, QWidget* parent) : QDialog(parent), session_(session), erori_(erori) {
    setObjectName("TAddDispUF");
    setWindowTitle("Dispozitii");
    QLabel* header = makeDialogHeader("Adaugare Dispozitie Comuna", "Header", this);

    kinds_ = makeDecisionKindChoice(DecisionKind::Stabilire, DecisionKind::Acordare, this);
    nrD_ = makeNumberField("NrD", 10, this);
    dataD_ = makeDatePicker("DataD", this);
    startData_ = makeDatePicker("StartData", this);
    report_ = new ReportFields(this);
    // Either option changes TipD0, whether clicked, chosen with the arrow keys or set by RunDialog.
    connectHandler(kinds_.tipD0, &QRadioButton::toggled, this, &TAddDispUF::TipD0Click);

    moveFocusOnEnter({nrD_, dataD_, startData_, report_->date()});

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(kinds_.box, 0, 0, 1, 4);
    // The one label whose caption follows the option chosen.
    label1_ = addDecisionDateRows(grid, 1, nrD_, dataD_, startData_, QString());
    label1_->setObjectName("Label1");
    // The caption has the room of the longer of its two texts from the start, so that choosing a
    // kind moves neither the fields nor the buttons under the mouse.
    int widestCaption = 0;
    for (const QString& caption : {kStartCaption, kMonthCaption}) {
        label1_->setText(caption);
        widestCaption = std::max(widestCaption, label1_->sizeHint().width());
    }
    label1_->setMinimumWidth(widestCaption);
    label1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    report_->addToGrid(grid, 3);
    layOutDialog(this, header, grid, makeDialogButtons(this, "&Adauga", [this] { MemoButClick(); }).row);
    TipD0Click();
}

void TAddDispUF::ClearFields() {
    dataD_->setDate(session_.settings->readDate(kSettingsSection, kDecisionDateKey));
    nrD_->setText("0");
    startData_->setDate(proposedStartDate());
    report_->propose(*session_.settings);
}

bool TAddDispUF::RunDialog(bool establishmentAllowed) {
    ClearFields();
    chooseDecisionKind(kinds_, establishmentAllowed);
    // toggled stays silent when TipD0 keeps the state it had, so the caption is set here whatever
    // the previous run left.
    TipD0Click();
    if (runModally(this, nrD_, confirmed_)) {
        // Written only after confirmation, so a cancelled dialog does not change the date proposed
        // next time.
        session_.settings->writeDate(kSettingsSection, kDecisionDateKey, dataD_->date());
        reference_ = report_->reference();
    }
    return confirmed_;
}

bool TAddDispUF::establishment() const { return kinds_.tipD0->isChecked(); }

DecisionData TAddDispUF::data() const {
    return {wholeValue(nrD_), dataD_->date(), startData_->date(), reference_};
}

// Read from the field itself, which MemoButClick has cleaned, so it lacks the date that reference_
// carries. The next ClearFields replaces it with a new proposal, so the caller has to read it
// before then.
QString TAddDispUF::reportNumber() const { return report_->number()->text(); }

QDate TAddDispUF::reportDate() const { return report_->date()->date(); }

void TAddDispUF::TipD0Click() {
    label1_->setText(kinds_.tipD0->isChecked() ? kStartCaption : kMonthCaption);
}

void TAddDispUF::MemoButClick() {
    report_->cleanNumber();
    if (!newDecisionNumberAndDatePass(nrD_, dataD_) || !grantMonthPasses() ||
        !decisionNumberUnused(*session_.db, erori_, nrD_, dataD_->date(), DecisionDialog::Common) ||
        !noNewerDecision())
        return;
    confirmed_ = true;
    accept();
}

// Only year and month count. For a decision of 05.10.2016 (201610), a start anywhere in September
// (201609) passes and any day of October fails. The year's end needs no special case, as December
// 2016 (201612) is below January 2017 (201701). An establishment passes with any start date.
bool TAddDispUF::grantMonthPasses() {
    // Vouchers are granted for a month that has ended by the month of the decision.
    if (establishment() || monthKey(startData_->date()) < monthKey(dataD_->date())) return true;
    ShowProblem("Luna pentru care se acorda tichete trebuie sa fie o luna anterioara!", startData_);
    return false;
}

// Applies to both kinds and looks at the decision date alone; the message names the decision
// found, so the user can see which date stands in the way.
bool TAddDispUF::noNewerDecision() {
    const auto newer = FindNewerDecision(*session_.db, dataD_->date());
    if (!newer) return true;
    erori_.Mesaj("Validare Dispozitie",
                          "\rNu se respecta ordinea introducerii Dispozitiilor!\rExista Dispozitia " +
                              QString::number(newer->number) + " / " + newer->date.toString("dd.MM.yyyy") + " - " +
                              newer->applicant + " mai noua!",
                          MessageKind::Error, MessageButton::OK);
    return false;
}

}  // namespace zarnic
