/*
 * Asks for a decision of one of two kinds on a single request and checks it before the caller gets
 * it. The caller sets the request's texts with setRequest, then calls RunDialog, which clears the
 * fields, shows the dialog modally and reports whether MemoButClick confirmed. decision() reads
 * the controls directly and adds the report text kept in reference_, so it belongs after a true
 * result and before the next run. The database is used for the list of reasons and for checking
 * the number.
 */
#include "TAddDispF.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "records/DomainRules.h"
#include "records/TNumericF.h"
#include "startup/BalloonHint.h"
#include "startup/ComboFill.h"
#include "startup/TErori.h"
#include "startup/TextRules.h"

namespace zarnic {

namespace {

constexpr int kReasonLength = 160;

// A read-only field could still take the focus; NoFocus keeps it out of the tab order.
QLineEdit* readOnlyField(const char* name, QWidget* dialog) {
    auto* field = new QLineEdit(dialog);
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    // Shown on the window's own background, so that it does not look like a field to fill in.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    field->setPalette(palette);
    return field;
}

}  // namespace

TAddDispF::TAddDispF(ProgramContext& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName("TAddDispF");
    setWindowTitle("Dispozitii");
    QLabel* header = makeDialogHeader("Adaugare Comunicare", "Header", this);

    nrC_ = readOnlyField("NrC", this);
    numeS_ = readOnlyField("NumeS", this);
    auto* kindBox = new QGroupBox("Tipul Dispozitiei", this);
    // Both options have kindBox as parent, which makes them exclude each other, so testing tipD0_
    // alone tells the kind.
    tipD0_ = new QRadioButton(DecisionKind::Suspendare, kindBox);
    tipD0_->setObjectName("TipD0");
    tipD1_ = new QRadioButton(DecisionKind::Incetare, kindBox);
    tipD1_->setObjectName("TipD1");
    nrD_ = makeNumberField("NrD", 10, this);
    dataD_ = makeDatePicker("DataD", this);
    startData_ = makeDatePicker("StartData", this);
    motiv_ = new QComboBox(this);
    motiv_->setObjectName("Motiv");
    motiv_->setEditable(true);
    // Without NoInsert, Enter on a typed reason would add it to the list.
    motiv_->setInsertPolicy(QComboBox::NoInsert);
    // The line edit exists only once the list is editable, so this has to follow setEditable.
    motiv_->lineEdit()->setMaxLength(kReasonLength);
    motiv_->setMinimumWidth(420);
    // Long reasons in the list must not widen the dialog.
    motiv_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    report_ = new ReportFields(this);

    // The reason and the report number are not among these, so Enter does not move the focus on
    // from them.
    moveFocusOnEnter({nrD_, dataD_, startData_, report_->date()});

    auto* kindRow = new QHBoxLayout(kindBox);
    kindRow->addWidget(tipD0_);
    kindRow->addWidget(tipD1_);
    kindRow->addStretch(1);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    addLabelledField(grid, "Cererea", nrC_, 0, 0, 3);
    addLabelledField(grid, "Titular", numeS_, 1, 0, 3);
    grid->addWidget(kindBox, 2, 0, 1, 4);
    addLabelledField(grid, "Numarul", nrD_, 3, 0);
    addLabelledField(grid, "din data", dataD_, 3, 2);
    addLabelledField(grid, "incepand cu data de", startData_, 4, 0);
    addLabelledField(grid, "Motivul", motiv_, 5, 0, 3);
    report_->addToGrid(grid, 6);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(grid);
    layout->addLayout(makeDialogButtons(this, "&Memoreaza", [this] { MemoButClick(); }));
    // The dialog keeps the size its contents ask for and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAddDispF::setRequest(const QString& requestText, const QString& applicantText) {
    nrC_->setText(requestText);
    numeS_->setText(applicantText);
}

void TAddDispF::ClearFields() {
    const QDate today = QDate::currentDate();
    dataD_->setDate(today);
    nrD_->setText("0");
    // Proposes the first day of the next month; the year rolls over by itself, so 20.12.2016 gives
    // 01.01.2017.
    startData_->setDate(QDate(today.year(), today.month(), 1).addMonths(1));
    motiv_->clear();
    FillDistinct(motiv_, *context_.db, "Dispozitii", QString(), "MOTIV");
    // A combo box that receives its first items chooses one; index -1 and an empty text make the
    // user give the reason.
    motiv_->setCurrentIndex(-1);
    motiv_->setEditText(QString());
    report_->propose(*context_.settings);
}

bool TAddDispF::RunDialog(bool suspensionAllowed) {
    ClearFields();
    tipD0_->setEnabled(suspensionAllowed);
    (suspensionAllowed ? tipD0_ : tipD1_)->setChecked(true);
    // Reset before exec, so that leaving with Escape reports false even after an earlier confirmed
    // run.
    confirmed_ = false;
    nrD_->setFocus();
    exec();
    // Stored only on confirmation; after a cancelled run reference_ still holds the earlier text.
    if (confirmed_) reference_ = report_->reference();
    return confirmed_;
}

IndividualDecision TAddDispF::decision() const {
    return {tipD0_->isChecked(), {wholeValue(nrD_), dataD_->date(), startData_->date(), reference_},
            motiv_->currentText()};
}

// The checks on the fields come before the database query, and each failure returns with the
// dialog still open for correction.
void TAddDispF::MemoButClick() {
    report_->cleanNumber();
    if (!newDecisionNumberAndDatePass(nrD_, dataD_)) return;
    // The cleaned text goes back into the field because decision() reads the reason from there.
    motiv_->setEditText(CleanText(motiv_->currentText()));
    // Cleaning leaves a space of a reason made of quotes alone: that is no reason either.
    if (motiv_->currentText().trimmed().isEmpty()) {
        ShowProblem("Nu ati scris Motivul!", motiv_);
        return;
    }
    // A result here is the applicant whose request already has the number. The date passed is the
    // one chosen for the decision, not today's.
    if (const auto applicant = DecisionNumberUsedBy(*context_.db, wholeValue(nrD_), dataD_->date())) {
        context_.erori->Mesaj("Validare Dispozitie",
                              "\rNumarul " + nrD_->text() + " mai exista anul acesta la cererea lui " + *applicant +
                                  " !",
                              MessageKind::Error, MessageButton::OK);
        return;
    }
    confirmed_ = true;
    accept();
}

}  // namespace zarnic
