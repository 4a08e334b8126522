/*
 * Lets the user pick one grant decision from a dialog that is reused for several reports.
 * ChooseDecision sets the captions for the mode, reloads the list and waits in exec; MemoButClick
 * records the chosen position and closes. The position is then turned into the decision's id
 * through entries_, which must keep the order of the combo box's items.
 */
#include "TSelAnx4F.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/DialogParts.h"
#include "ui/kit/BalloonHint.h"

namespace zarnic {

namespace {

// Both pointers refer to string literals, so the struct can be copied and returned freely.
struct ModeTexts {
    const char* button;
    const char* heading;
};

ModeTexts textsOf(int mode) {
    switch (mode) {
    case TSelAnx4F::Annex4Mode: return {"&Arata Anexa 4", "Situatia analitica a tichetelor distribuite titularilor"};
    case TSelAnx4F::ElectronicListMode: return {"&Creeaza Raport", "Lista electronica AJPIS 2016"};
    // BeneficiaryListMode comes here, and so does a number outside the enum.
    default: return {"&Arata Lista", "Lista cu datele beneficiarilor"};
    }
}

}  // namespace

TSelAnx4F::TSelAnx4F(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setObjectName("SelAnx4F");
    setWindowTitle("Anexa 4");
    Header = makeDialogHeader(textsOf(Annex4Mode).heading, "Header", this);

    auto* label = new QLabel("Alegeti Dispozitia de acordare corespunzatoare", this);
    label->setObjectName("Label1");
    Dispozitia = new QComboBox(this);
    Dispozitia->setObjectName("Dispozitia");
    Dispozitia->setMinimumWidth(360);
    label->setBuddy(Dispozitia);
    moveFocusOnEnter({Dispozitia});

    auto* fields = new QVBoxLayout;
    fields->addWidget(label);
    fields->addWidget(Dispozitia);
    const DialogButtons buttons = makeDialogButtons(this, textsOf(Annex4Mode).button, [this] { MemoButClick(); });
    MemoBut = buttons.memoBut;
    layOutDialog(this, Header, fields, buttons.row);
}

qint64 TSelAnx4F::ChooseDecision(int mode) {
    // Cleared on each call, as the dialog keeps its members between calls.
    chosen_ = -1;
    const ModeTexts texts = textsOf(mode);
    MemoBut->setText(texts.button);
    Header->setText(texts.heading);
    entries_ = reports::grantDecisionsOfYear(*session_.db, session_.schoolYear);
    Dispozitia->clear();
    for (const reports::DecisionEntry& entry : entries_) Dispozitia->addItem(entry.text());
    // Without decisions the index is -1 and the text is empty, which MemoButClick refuses.
    Dispozitia->setCurrentIndex(entries_.empty() ? -1 : 0);
    Dispozitia->setFocus();
    exec();
    // Picking the second of three decisions gives position 1 and returns entries_.at(1).id.
    return chosen_ >= 0 ? entries_.at(chosen_).id : -1;
}

void TSelAnx4F::MemoButClick() {
    if (Dispozitia->currentText().trimmed().isEmpty()) {
        ShowProblem("Nu ati ales nicio Dispozitie!", Dispozitia);
        return;
    }
    chosen_ = Dispozitia->currentIndex();
    accept();
}

}  // namespace zarnic
