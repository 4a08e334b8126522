/*
 * Gathers a social aid request, computes its average income and aid while the user types, and lets
 * it be saved after checks. The caller prepares the fields with ClearFields or FillRequestDialog,
 * then calls RunDialog, which keeps the request's key for the prefill and the duplicate search. A
 * complete code typed into a new request fetches an earlier one through CNPSChange and copies its
 * data. Changes to members, children or income run Calculeaza, whose two read-only boxes are the
 * sole store of the results: fields() and the checks read them back from there.
 */
#include "TAddCerereF.h"

#include <cmath>

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include "core/records/DomainRules.h"
#include "core/services/TextRules.h"
#include "ui/controls/CapitalsValidator.h"
#include "ui/controls/ComboFill.h"
#include "ui/controls/DialogParts.h"
#include "ui/controls/TCNPEdit.h"
#include "ui/controls/TNumericF.h"
#include "ui/kit/BalloonHint.h"
#include "ui/kit/Handlers.h"
#include "ui/kit/TErori.h"

namespace zarnic {

namespace {

// A remembered request date older than this is stale: the dialog offers today instead.
const QDate kOldestRememberedDate(2016, 1, 1);
// Counted from today, the last day included: on 10 May a request dated 13 May passes and one dated
// 14 May does not.
constexpr int kDaysAheadAllowed = 3;

// The cleaned text is written back, so the checks and fields() see the same value as the user.
void cleanField(QLineEdit* field) { field->setText(CleanText(field->text())); }
// For editable lists only: Qt ignores setEditText on the others.
void cleanField(QComboBox* field) { field->setEditText(CleanText(field->currentText())); }

}  // namespace

// The add helpers append each field to fieldsInOrder_, so the order of the calls below decides how
// Enter and Tab move. Moving a call changes that order, not the place on screen, which buildLayout
// sets.
TAddCerereF::TAddCerereF(Session& session, TErori& erori, QWidget* parent) : QDialog(parent), session_(session), erori_(erori) {
    setObjectName("TAddCerereF");
    setWindowTitle("Cereri");
    header_ = makeDialogHeader("Adaugare Cerere", "Header", this);

    // Created in tab order.
    nrC_ = addNumber("NrC", 10);
    dataC_ = makeDatePicker("DataC", this);
    // Made without an add helper, so it has to join the order by hand, as the code field does
    // below.
    fieldsInOrder_ << dataC_;
    // Comes before the names in the order though it is shown beneath them: the prefill can then
    // complete the names before the user gets there.
    cnpS_ = new TCNPEdit(this);
    cnpS_->setObjectName("CNPS");
    cnpS_->setAcceptGol(false);
    fieldsInOrder_ << cnpS_;
    numeS_ = addText("NumeS", 32);
    prenumeS_ = addText("PrenumeS", 32);
    biTip_ = addList("BITip", {"C.I.", "B.I."}, true, 6);
    biSeria_ = addText("BISeria", 6);
    biNr_ = addText("BINr", 12);
    stradaS_ = addList("StradaS", {}, true, 40);
    strNrS_ = addText("StrNrS", 10);
    blocS_ = addText("BlocS", 12);
    scaraS_ = addText("ScaraS", 6);
    etajS_ = addText("EtajS", 6);
    aptS_ = addText("AptS", 6);
    locS_ = addList("LocS", {}, true, 40);
    // The order of the counties matters, because ClearFields selects the authority's county by its
    // index in this list.
    judS_ = addList("JudS", countiesInOrder(), false, 0);
    telS_ = addText("TelS", 26);
    // No other aid stands first, which makes it the choice when ClearFields selects index 0.
    benef_ = addList("Benef", {OtherAid::None, OtherAid::Vmg, OtherAid::Asf}, false, 0);
    nrMembri_ = addNumber("NrMembri", 2);
    nrBenef_ = addNumber("NrBenef", 2);
    tVenit_ = addNumber("TVenit", 10);
    venitM_ = new QLineEdit("0.00", this);
    venitM_->setObjectName("VenitM");
    tAjutor_ = new QLineEdit("0", this);
    tAjutor_->setObjectName("TAjutor");
    // The computed boxes take no focus and are not in fieldsInOrder_, so neither Enter nor Tab
    // stops at them.
    for (QLineEdit* computed : {venitM_, tAjutor_}) {
        computed->setReadOnly(true);
        computed->setFocusPolicy(Qt::NoFocus);
        computed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    moveFocusOnEnter(fieldsInOrder_);

    buttons_ = makeDialogButtons(this, "&Memoreaza", [this] { MemoButClick(); });

    // textChanged also fires when code sets a new text, so filling the dialog recomputes as typing
    // does.
    for (TNumericF* field : {nrMembri_, nrBenef_, tVenit_})
        connectHandler(field, &QLineEdit::textChanged, this, &TAddCerereF::Calculeaza);
    connectHandler(cnpS_, &QLineEdit::textChanged, this, &TAddCerereF::CNPSChange);

    // Qt links two widgets at a time, so the chain is built pair by pair, each field after the one
    // before it, and then runs on to the two buttons.
    for (int i = 1; i < fieldsInOrder_.size(); ++i) setTabOrder(fieldsInOrder_[i - 1], fieldsInOrder_[i]);
    setTabOrder(fieldsInOrder_.last(), buttons_.memoBut);
    setTabOrder(buttons_.memoBut, buttons_.closeBut);
    buildLayout();
}

QLineEdit* TAddCerereF::addText(const char* name, int maxLength) {
    auto* field = new QLineEdit(this);
    field->setObjectName(name);
    field->setMaxLength(maxLength);
    field->setValidator(new CapitalsValidator(field));
    fieldsInOrder_ << field;
    return field;
}

// maxLength counts for editable lists only; the fixed ones pass 0, and it is not used.
QComboBox* TAddCerereF::addList(const char* name, const QStringList& items, bool editable, int maxLength) {
    auto* list = new QComboBox(this);
    list->setObjectName(name);
    list->setEditable(editable);
    list->addItems(items);
    if (editable) {
        list->setInsertPolicy(QComboBox::NoInsert);
        list->lineEdit()->setMaxLength(maxLength);
        list->setValidator(new CapitalsValidator(list));
    }
    fieldsInOrder_ << list;
    return list;
}

TNumericF* TAddCerereF::addNumber(const char* name, int maskInt) {
    auto* field = new TNumericF(this);
    field->setObjectName(name);
    field->setMaskInt(maskInt);
    fieldsInOrder_ << field;
    return field;
}

void TAddCerereF::buildLayout() {
    // One row of "label field" pairs; a pair's field stretches by its weight.
    auto row = [this](QGridLayout* grid, int r, const QList<std::tuple<const char*, QWidget*, int>>& pairs) {
        int column = 0;
        for (const auto& [text, field, span] : pairs) {
            auto* label = new QLabel(text, this);
            label->setBuddy(field);
            grid->addWidget(label, r, column++, Qt::AlignRight);
            // The label takes one column and the field the next span columns. In the address box
            // "Strada" has its label in column 0 and its field in 1 to 7, which puts the "Nr."
            // label in column 8 and its field in 9.
            grid->addWidget(field, r, column, 1, span);
            column += span;
        }
    };
    auto group = [this](const char* title) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        grid->setHorizontalSpacing(8);
        return std::pair{box, grid};
    };

    auto [requestBox, requestGrid] = group("Cerere");
    row(requestGrid, 0, {{"Cererea nr.", nrC_, 1}, {"din data", dataC_, 1}});
    // The two pairs fill columns 0 to 3; the empty column 4 takes the spare width and keeps them
    // to the left.
    requestGrid->setColumnStretch(4, 1);

    auto [applicantBox, applicantGrid] = group("Solicitant");
    row(applicantGrid, 0, {{"Numele", numeS_, 3}, {"Prenume", prenumeS_, 3}});
    row(applicantGrid, 1, {{"C.N.P.", cnpS_, 3}});
    row(applicantGrid, 2, {{"Act de indentitate", biTip_, 1}, {"Seria", biSeria_, 1}, {"Numarul", biNr_, 1}});

    auto [addressBox, addressGrid] = group("Domiciliu");
    row(addressGrid, 0, {{"Strada", stradaS_, 7}, {"Nr.", strNrS_, 1}});
    // Four pairs of one column each end at column 7, as do the street field above and the two
    // pairs of span 3 below, so the edges line up.
    row(addressGrid, 1, {{"Blocul", blocS_, 1}, {"Scara", scaraS_, 1}, {"Etajul", etajS_, 1}, {"Apt.", aptS_, 1}});
    row(addressGrid, 2, {{"Localitatea", locS_, 3}, {"Judetul", judS_, 3}});
    row(addressGrid, 3, {{"Telefon", telS_, 3}});

    auto [familyBox, familyGrid] = group("Familie");
    row(familyGrid, 0, {{"Alte tipuri de ajutoare primite", benef_, 1}});
    row(familyGrid, 1, {{"Total membri familie", nrMembri_, 1}, {"Numar copii beneficiari", nrBenef_, 1}});
    row(familyGrid, 2, {{"Venit total familie - lei -", tVenit_, 1}, {"Venit mediu/membru -lei-", venitM_, 1}});
    row(familyGrid, 3, {{"Valoare ajutor", tAjutor_, 1}});

    auto* boxes = new QVBoxLayout;
    for (QGroupBox* box : {requestBox, applicantBox, addressBox, familyBox}) boxes->addWidget(box);
    layOutDialog(this, header_, boxes, buttons_.row);
}


// Prepares a new request: the next number, the last date used, the authority's own locality and
// county, and empty or zero fields for the rest. Call it before FillRequestDialog, whose values it
// would wipe out.
void TAddCerereF::ClearFields() {
    Settings& settings = *session_.settings;
    nrC_->setText(NextRequestNumber(settings));
    const QDate remembered = LastRequestDate(settings);
    // The limit itself is still accepted: 1 January 2016 is offered again, 31 December 2015 is
    // replaced by today.
    dataC_->setDate(remembered < kOldestRememberedDate ? QDate::currentDate() : remembered);

    for (QLineEdit* field : {numeS_, prenumeS_, biSeria_, biNr_, strNrS_, blocS_, scaraS_, etajS_, aptS_, telS_})
        field->clear();
    cnpS_->clear();
    biTip_->setCurrentIndex(0);
    // Emptied and read again at each call, so that streets and localities saved since the last
    // time are offered and none appears twice.
    for (QComboBox* list : {stradaS_, locS_}) {
        list->clear();
        FillDistinct(list, *session_.db, "Cereri", QString(), list == stradaS_ ? "STRADAS" : "LOCS");
    }
    // Filling an empty combo box selects its first entry, so the text is set afterwards; otherwise
    // a street from some other request would stand in the field.
    stradaS_->setEditText(QString());
    locS_->setEditText(session_.authority().locality);
    judS_->setCurrentIndex(session_.authority().countyIndex);
    benef_->setCurrentIndex(0);
    for (TNumericF* field : {nrMembri_, nrBenef_, tVenit_}) field->setText("0");
}

// The fields must be ready before the call. key_ is set ahead of exec() because CNPSChange and the
// duplicate search depend on it while the dialog is open.
bool TAddCerereF::RunDialog(qint64 key) {
    key_ = key;
    // Cleared for each run, so closing the dialog without saving returns false even after an
    // earlier run that saved.
    saved_ = false;
    header_->setText(key == kNewRequest ? "Adaugare Cerere" : "Modificare Cerere");
    nrC_->setFocus();
    // Needed even if no field changed: the income limit or voucher value may differ since the last
    // run, and setting a text equal to the old one sends no signal.
    Calculeaza();
    exec();
    return saved_;
}

// Without the flag, the number, date and code already in the dialog stay. That is the prefill
// case, where the data comes from another request.
void TAddCerereF::FillRequestDialog(const RequestFields& f, bool withNumberDateAndCode) {
    if (withNumberDateAndCode) {
        nrC_->setText(QString::number(f.number));
        dataC_->setDate(f.date);
        cnpS_->setText(f.cnp);
    }
    numeS_->setText(f.surname);
    prenumeS_->setText(f.firstName);
    biTip_->setEditText(f.idType);
    biSeria_->setText(f.idSeries);
    biNr_->setText(f.idNumber);
    stradaS_->setEditText(f.street);
    strNrS_->setText(f.streetNumber);
    blocS_->setText(f.block);
    scaraS_->setText(f.staircase);
    etajS_->setText(f.floor);
    aptS_->setText(f.apartment);
    locS_->setEditText(f.locality);
    // The county and other-aid lists are not editable, so an entry has to be selected; setEditText
    // would do nothing.
    SelectComboText(judS_, f.county);
    telS_->setText(f.phone);
    SelectComboText(benef_, f.otherAid);
    nrMembri_->setText(QString::number(f.members));
    nrBenef_->setText(QString::number(f.declaredChildren));
    tVenit_->setText(QString::number(f.totalIncome));
    // Computed again rather than copied: an earlier request's aid is at its own year's voucher
    // value, and the request is saved with today's.
    Calculeaza();
}

RequestFields TAddCerereF::fields() const {
    RequestFields f;
    f.number = wholeValue(nrC_);
    f.date = dataC_->date();
    f.cnp = cnpS_->text();
    f.surname = numeS_->text();
    f.firstName = prenumeS_->text();
    f.idType = biTip_->currentText();
    f.idSeries = biSeria_->text();
    f.idNumber = biNr_->text();
    f.street = stradaS_->currentText();
    f.streetNumber = strNrS_->text();
    f.block = blocS_->text();
    f.staircase = scaraS_->text();
    f.floor = etajS_->text();
    f.apartment = aptS_->text();
    f.locality = locS_->currentText();
    f.county = judS_->currentText();
    f.phone = telS_->text();
    f.otherAid = benef_->currentText();
    f.members = wholeValue(nrMembri_);
    f.declaredChildren = wholeValue(nrBenef_);
    f.totalIncome = wholeValue(tVenit_);
    f.averageIncome = venitM_->text().toDouble();
    f.aid = tAjutor_->text().toDouble();
    return f;
}

void TAddCerereF::Calculeaza() {
    // The aid at the whole-lei voucher value the request keeps, as it is stored.
    const double voucherLei = static_cast<double>(std::llround(session_.authority().voucherValue));
    // Units differ between the arguments: the family's income goes in as whole lei, the limit and
    // the voucher value in bani. Both results come back in bani and are formatted for the boxes.
    const IncomeResult result =
        applyIncomeRule(wholeValue(nrMembri_), wholeValue(nrBenef_), wholeValue(tVenit_),
                        baniFromLei(session_.authority().incomeLimit), baniFromLei(voucherLei));
    venitM_->setText(formatTwoDecimals(result.averageBani));
    tAjutor_->setText(formatPlainAmount(result.aidBani));
}

void TAddCerereF::CNPSChange() {
    // Three conditions protect data: an existing request is not overwritten by another one,
    // filling the hidden dialog from code starts no search, and a half-typed code is not looked
    // up.
    if (key_ != kNewRequest || !isVisible() || !cnpS_->Corect()) return;
    if (const auto earlier = FindPrefillRequest(*session_.db, cnpS_->text()))
        FillRequestDialog(*earlier, false);
}

// Stops at the first failure and points at its field. The texts are cleaned along the way, so the
// dialog may be partly cleaned when this returns false.
bool TAddCerereF::fieldsPassChecks() {
    auto problem = [](const QString& message, QWidget* field) {
        ShowProblem(message, field);
        return false;
    };
    const QDate today = QDate::currentDate();
    if (wholeValue(nrC_) < 1) return problem("Nu ati scris Numarul cererii!", nrC_);
    if (dataC_->date() > today.addDays(kDaysAheadAllowed)) return problem("Data Cererii este incorecta!", dataC_);
    // The earliest date is 1 January of the session's school year: for 2023, 31.12.2022 is refused
    // and 01.01.2023 accepted.
    if (dataC_->date() < QDate(session_.schoolYear, 1, 1)) return problem("Data Cererii este incorecta!", dataC_);
    cleanField(numeS_);
    // At least three characters: "Ion" passes, "Io" does not. The first name follows the same
    // rule.
    if (numeS_->text().size() <= 2) return problem("Nume lipsa sau incorect!", numeS_);
    cleanField(prenumeS_);
    if (prenumeS_->text().size() <= 2) return problem("Prenume lipsa sau incorect!", prenumeS_);
    if (!cnpS_->Corect()) return problem("C.N.P. incorect!", cnpS_);
    // Of these fields the locality alone is compulsory; the others are cleaned and may stay empty.
    for (QComboBox* list : {biTip_, stradaS_, locS_}) cleanField(list);
    for (QLineEdit* field : {biSeria_, biNr_, strNrS_, blocS_, scaraS_, etajS_, aptS_}) cleanField(field);
    if (locS_->currentText().isEmpty()) return problem("Lipseste Localitatea!", locS_);
    cleanField(telS_);
    if (wholeValue(nrMembri_) < kMinimumMembers) return problem("Numarul membrilor este incorect!", nrMembri_);
    if (wholeValue(nrBenef_) < 1) return problem("Numarul Beneficiarilor este incorect!", nrBenef_);
    // Equal numbers pass: three members with three children is accepted, two members with three is
    // not.
    if (wholeValue(nrMembri_) < wholeValue(nrBenef_))
        return problem("Familia nu poate avea mai putini membri decat copii beneficiari!", nrMembri_);
    // Rewritten as a whole number before the last check. If the text changes, Calculeaza runs at
    // once, so the average and aid tested below belong to the income that is saved.
    tVenit_->setText(QString::number(wholeValue(tVenit_)));
    // The average is refused at the income it is computed from, which is what the user corrects.
    return numbersFitTheirColumns({{"Cererea nr.", double(wholeValue(nrC_)), "Cereri", "NRC", nrC_},
                                   {"Total membri familie", double(wholeValue(nrMembri_)), "Cereri", "NRMEMBRI", nrMembri_},
                                   {"Numar copii beneficiari", double(wholeValue(nrBenef_)), "Cereri", "NRBENEF", nrBenef_},
                                   {"Venit total familie", double(wholeValue(tVenit_)), "Cereri", "TVENIT", tVenit_},
                                   {"Venit mediu/membru", venitM_->text().toDouble(), "Cereri", "VENITM", tVenit_},
                                   {"Valoare ajutor", tAjutor_->text().toDouble(), "Cereri", "TAJUTOR", nrBenef_}});
}

// Two degrees of duplicate: a number already used in the school year cannot be saved, while a code
// already used is left to the user.
bool TAddCerereF::duplicateCheckPasses() {
    const auto duplicate =
        FindDuplicateRequest(*session_.db, session_.schoolYear, wholeValue(nrC_), cnpS_->text(), key_);
    if (!duplicate) return true;
    const QString year = QString::number(session_.schoolYear);
    const QString applicant = duplicate->surname + " " + duplicate->firstName;
    // Tested first, so a request that matches in both number and code is refused without the
    // question.
    if (duplicate->sameNumber) {
        erori_.Mesaj("Memorare Cerere", "\r" + duplicate->numberRefusal(session_.schoolYear), MessageKind::Error,
                     MessageButton::OK);
        return false;
    }
    // Any answer other than yes counts as a refusal and leaves the dialog open.
    return erori_.Mesaj("Memorare Cerere",
                                 "\rAcest CNP mai exista la cererea nr." + QString::number(duplicate->number) + "/" +
                                     year + " - " + applicant + "!" + "\r" + "O memoram totusi?",
                                 MessageKind::Warning, MessageButton::Da | MessageButton::Nu) == MessageResult::Yes;
}

void TAddCerereF::MemoButClick() {
    // The database is searched only after the fields pass, so it gets a checked number and code.
    if (!fieldsPassChecks() || !duplicateCheckPasses()) return;
    // A reminder, not a refusal: an existing request whose aid has come to 0 is still saved once
    // the message is closed.
    if (key_ != kNewRequest && tAjutor_->text().toDouble() == 0)
        erori_.Mesaj("Modificare cerere", "\rVa trebui sa dati Dispozitie de incetare!", MessageKind::Warning,
                              MessageButton::OK);
    // Set before accept(), which ends exec() in RunDialog, where the flag is returned.
    saved_ = true;
    accept();
}

}  // namespace zarnic
