/*
 * Gathers a child's names, code and kindergarten and lets them be saved once they are complete and
 * the code is free. RunDialog sets the title and the keys for the duplicate search but leaves the
 * fields alone, so the caller prepares them first with ClearFields, setRequest and, for known
 * data, setFields. MemoButClick cleans and checks the fields, and its saved_ flag becomes the
 * result of RunDialog.
 */
#include "TAddBenefF.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/services/TextRules.h"
#include "ui/controls/CapitalsValidator.h"
#include "ui/controls/ComboFill.h"
#include "ui/controls/DialogParts.h"
#include "ui/controls/TCNPEdit.h"
#include "ui/kit/BalloonHint.h"
#include "ui/kit/TErori.h"

namespace zarnic {

namespace {

// Qt cuts longer text at these limits, also when it is set from code.
constexpr int kNameLength = 32;
constexpr int kKindergartenLength = 40;

}  // namespace

TAddBenefF::TAddBenefF(Session& session, TErori& erori, QWidget* parent) : QDialog(parent), session_(session), erori_(erori) {
    setObjectName("TAddBenefF");
    setWindowTitle("Beneficiar");
    header_ = makeDialogHeader("Adaugare Beneficiar", "Header", this);
    cerere_ = makeShownText("Cerere", this);
    solicitant_ = makeShownText("Solicitant", this);

    // Created in tab order.
    numeB_ = addName("NumeB");
    prenumeB_ = addName("PrenumeB");
    cnpB_ = new TCNPEdit(this);
    cnpB_->setObjectName("CNPB");
    cnpB_->setAcceptGol(false);
    gradinita_ = new QComboBox(this);
    gradinita_->setObjectName("Gradinita");
    // Must come before the lines below: a combo box has a line edit, and takes a validator, only
    // while it is editable.
    gradinita_->setEditable(true);
    // A typed kindergarten stays out of the list, which holds just the names read from the
    // database.
    gradinita_->setInsertPolicy(QComboBox::NoInsert);
    gradinita_->lineEdit()->setMaxLength(kKindergartenLength);
    gradinita_->setValidator(new CapitalsValidator(gradinita_));
    moveFocusOnEnter({numeB_, prenumeB_, cnpB_, gradinita_});

    buttons_ = makeDialogButtons(this, "&Memoreaza", [this] { MemoButClick(); });

    buildLayout();
}

// The validator belongs to the field and is deleted with it.
QLineEdit* TAddBenefF::addName(const char* name) {
    auto* field = new QLineEdit(this);
    field->setObjectName(name);
    field->setMaxLength(kNameLength);
    field->setValidator(new CapitalsValidator(field));
    return field;
}

void TAddBenefF::buildLayout() {
    auto* requestBox = new QGroupBox(this);
    auto* requestForm = new QFormLayout(requestBox);
    requestForm->addRow("Cererea", cerere_);
    requestForm->addRow("Solicitant", solicitant_);

    auto* childBox = new QGroupBox(this);
    auto* childForm = new QFormLayout(childBox);
    childForm->addRow("Numele", numeB_);
    childForm->addRow("Prenume", prenumeB_);
    childForm->addRow("C.N.P.", cnpB_);
    childForm->addRow("Gradinita", gradinita_);
    // The code field needs room for its 13 digits only.
    cnpB_->setFixedWidth(cnpB_->fontMetrics().horizontalAdvance(QString(15, '0')) + 12);
    for (QFormLayout* form : {requestForm, childForm}) {
        form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    }

    auto* boxes = new QVBoxLayout;
    boxes->addWidget(requestBox);
    boxes->addWidget(childBox);
    layOutDialog(this, header_, boxes, buttons_.row);
}

// Call it before setFields: refilling the list changes the kindergarten shown, so the other order
// would lose the child's own.
void TAddBenefF::ClearFields() {
    numeB_->clear();
    prenumeB_->clear();
    cnpB_->clear();
    gradinita_->clear();
    FillDistinct(gradinita_, *session_.db, "Benef", QString(), "GRADINITA");
}

void TAddBenefF::setRequest(const QString& requestText, const QString& applicantText) {
    showText(cerere_, requestText);
    showText(solicitant_, applicantText);
}

void TAddBenefF::setFields(const ChildFields& fields) {
    numeB_->setText(fields.surname);
    prenumeB_->setText(fields.firstName);
    cnpB_->setText(fields.cnp);
    // Set as text, not by index, so a kindergarten that is not in the list is shown too.
    gradinita_->setEditText(fields.kindergarten);
}

// The values go in by position: surname, first name, code, kindergarten. After a successful
// RunDialog they are the cleaned texts, because MemoButClick writes those back.
ChildFields TAddBenefF::fields() const {
    return {numeB_->text(), prenumeB_->text(), cnpB_->text(), gradinita_->currentText()};
}

// addMode picks the title only; the duplicate search goes by childId. The caller must keep the two
// in agreement.
bool TAddBenefF::RunDialog(int schoolYear, qint64 childId, bool addMode) {
    schoolYear_ = schoolYear;
    childId_ = childId;
    header_->setText(addMode ? "Adaugare Beneficiar" : "Modificare Beneficiar");
    return runModally(this, numeB_, saved_);
}

// Passes the child's own key along with the year and code, and shows the refusal itself, so
// MemoButClick has nothing more to report.
bool TAddBenefF::codeIsFree() {
    const auto duplicate = FindDuplicateChild(*session_.db, schoolYear_, cnpB_->text(), childId_);
    if (!duplicate) return true;
    erori_.Mesaj("Memorare Beneficiar", "\r" + duplicate->cnpRefusal(schoolYear_), MessageKind::Error,
                 MessageButton::OK);
    return false;
}

// Each text is cleaned in its field before it is tested, and the first failure ends the run with
// the dialog still open. Fields further down are then not yet cleaned.
void TAddBenefF::MemoButClick() {
    auto problem = [](const QString& message, QWidget* field) { ShowProblem(message, field); };
    numeB_->setText(CleanText(numeB_->text()));
    if (numeB_->text().isEmpty()) return problem("Nu ati scris Numele!", numeB_);
    prenumeB_->setText(CleanText(prenumeB_->text()));
    if (prenumeB_->text().isEmpty()) return problem("Nu ati scris Prenumele!", prenumeB_);
    if (!cnpB_->Corect()) return problem("C.N.P. incorect!", cnpB_);
    gradinita_->setEditText(CleanText(gradinita_->currentText()));
    if (gradinita_->currentText().isEmpty()) return problem("Nu ati scris Gradinita!", gradinita_);
    // Last, because it queries the database and needs a code that has passed Corect().
    if (!codeIsFree()) return;
    saved_ = true;
    accept();
}

}  // namespace zarnic
