/*
 * Runs the dialog that asks for a month and a kindergarten and makes the attendance centraliser
 * for that pair. Each showing refills both lists from the session's school year and the given day,
 * then waits in a modal loop. Inside that loop the button handler checks the month first and the
 * kindergarten second, and only a pair that passes both reaches the report call. A refused entry
 * or a finished report leaves the dialog open for the next pair.
 */
#include "TSelGradiF.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "core/reports/ReportRows.h"
#include "core/reports/SpreadsheetReports.h"
#include "ui/controls/CapitalsValidator.h"
#include "ui/controls/DialogParts.h"
#include "ui/kit/BalloonHint.h"
#include "ui/kit/TErori.h"

namespace zarnic {

namespace {

constexpr int kKindergartenLength = 40;

// A month as typed ("9.2015", "09.2015") in the form the list shows it, "MM.yyyy"; empty when
// the text is not a month.
QString typedMonth(const QString& typed) {
    static const QRegularExpression form("^(\\d{1,2})\\.(\\d{4})$");
    const QRegularExpressionMatch match = form.match(typed.trimmed());
    if (!match.hasMatch()) return {};
    // QDate makes the range check that the pattern leaves out: "9.2015" becomes 1 September 2015
    // and returns as "09.2015", while "13.2015" fits the pattern but is no date and returns empty.
    const QDate month(match.captured(2).toInt(), match.captured(1).toInt(), 1);
    return month.isValid() ? month.toString("MM.yyyy") : QString();
}

}  // namespace

TSelGradiF::TSelGradiF(Session& session, TErori& erori, QWidget* parent)
    : QDialog(parent), session_(session), erori_(erori) {
    setObjectName("SelGradiF");
    setWindowTitle("Anexa 2");
    auto* header = makeDialogHeader("Centralizator prezenta", "Header", this);

    Luna = new QComboBox(this);
    Luna->setObjectName("Luna");
    Luna->setMinimumWidth(120);
    // The three months around today are offered; an earlier one is typed, to make a lost
    // centraliser again.
    Luna->setEditable(true);
    Luna->setInsertPolicy(QComboBox::NoInsert);
    Luna->lineEdit()->setMaxLength(7);
    // Keeps out only text that cannot grow into a month. Unfinished or undotted text such as "9"
    // or "92015" still passes, so MemoButClick has to run typedMonth before it uses the entry.
    Luna->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,2}\\.?[0-9]{0,4}"), Luna));
    Gradinita = new QComboBox(this);
    Gradinita->setObjectName("Gradinita");
    Gradinita->setEditable(true);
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
    // With no kindergarten in the school year the index is -1 and the field stays empty, which
    // MemoButClick refuses until a name is typed.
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
    const QString month = typedMonth(Luna->currentText());
    if (month.isEmpty()) {
        ShowProblem("Luna nu este corecta! Alegeti o luna din lista sau scrieti-o ca in lista: luna si anul, de "
                    "exemplu 09.2015.",
                    Luna);
        return;
    }
    // The list's form replaces what was typed, so the field shows the same text that the report
    // receives.
    Luna->setEditText(month);
    const QString kindergarten = Gradinita->currentText().trimmed();
    if (kindergarten.isEmpty()) {
        ShowProblem("Nu aveti introdusa nicio gradinita!", Gradinita);
        return;
    }
    // Disabled while the report is made, so that a second click cannot start another one
    // meanwhile.
    MemoBut->setEnabled(false);
    runShowingErrors(erori_, [&] {
        const QString nothingListed = reports::MakeCentraliser(session_, kindergarten, month).nothingListed;
        if (!nothingListed.isEmpty()) erori_.Mesaj("Anexa 2", nothingListed, MessageKind::Information, MessageButton::OK);
    });
    MemoBut->setEnabled(true);
}

}  // namespace zarnic
