/*
 * Asks for a month and a kindergarten and makes the centraliser for them. ShowAnnex2Dialog refills
 * both lists and blocks in exec, while each press of the button runs MemoButClick, which does not
 * close the dialog.
 */
#include "TSelGradiF.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/reports/ReportRows.h"
#include "core/reports/SpreadsheetReports.h"
#include "ui/controls/CapitalsValidator.h"
#include "ui/controls/DialogParts.h"
#include "ui/kit/BalloonHint.h"
#include "ui/kit/TErori.h"

namespace zarnic {

namespace {

constexpr int kKindergartenLength = 40;

}  // namespace

TSelGradiF::TSelGradiF(Session& session, TErori& erori, QWidget* parent)
    : QDialog(parent), session_(session), erori_(erori) {
    setObjectName("SelGradiF");
    setWindowTitle("Anexa 2");
    auto* header = makeDialogHeader("Centralizator prezenta", "Header", this);

    Luna = new QComboBox(this);
    Luna->setObjectName("Luna");
    Luna->setMinimumWidth(120);
    Gradinita = new QComboBox(this);
    Gradinita->setObjectName("Gradinita");
    // Must precede the calls on lineEdit(), which is null while a combo box is not editable.
    Gradinita->setEditable(true);
    // A typed name can be used for a report but does not join the list.
    Gradinita->setInsertPolicy(QComboBox::NoInsert);
    Gradinita->lineEdit()->setMaxLength(kKindergartenLength);
    Gradinita->setValidator(new CapitalsValidator(Gradinita));
    Gradinita->setMinimumWidth(340);
    moveFocusOnEnter({Luna, Gradinita});

    auto* fields = new QGridLayout;
    addLabelledField(fields, "Pentru luna", Luna, 0, 0);
    addLabelledField(fields, "Gradinita", Gradinita, 1, 0);
    const DialogButtons buttons = makeDialogButtons(this, "&Arata", [this] { MemoButClick(); });
    MemoBut = buttons.memoBut;
    layOutDialog(this, header, fields, buttons.row);
}

void TSelGradiF::fillLists(const QDate& today) {
    Gradinita->clear();
    Gradinita->addItems(reports::kindergartensOfYear(*session_.db, session_.schoolYear));
    // An empty list gets no selection; a name can still be typed.
    Gradinita->setCurrentIndex(Gradinita->count() > 0 ? 0 : -1);
    Luna->clear();
    Luna->addItems(reports::centraliserMonths(today));
    Luna->setCurrentIndex(0);
}

void TSelGradiF::ShowAnnex2Dialog(const QDate& today) {
    fillLists(today);
    Luna->setFocus();
    exec();
}

void TSelGradiF::MemoButClick() {
    // Trimmed once, so that a name of spaces is refused and outer spaces do not reach the report.
    const QString kindergarten = Gradinita->currentText().trimmed();
    if (kindergarten.isEmpty()) {
        ShowProblem("Nu aveti introdusa nicio gradinita!", Gradinita);
        return;
    }
    // Disabled during the call, so that a click handled meanwhile cannot start a second report.
    MemoBut->setEnabled(false);
    runShowingErrors(erori_, [&] { reports::MakeCentraliser(session_, kindergarten, Luna->currentText()); });
    MemoBut->setEnabled(true);
}

}  // namespace zarnic
