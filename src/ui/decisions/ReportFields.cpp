/*
 * Supplies the parts that decision dialogs share: the choice of kind, the number and date rows
 * with their checks, and the report's number and date. ReportFields is filled by either propose or
 * showStored, and reference then gives the text to keep. After showStored, it returns the stored
 * reference unchanged until the number or date differs from what was first shown.
 */
#include "ReportFields.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "core/records/DecisionData.h"
#include "core/services/Counters.h"
#include "core/services/Settings.h"
#include "core/services/TextRules.h"
#include "ui/controls/CapitalsValidator.h"
#include "ui/controls/DialogParts.h"
#include "ui/controls/TNumericF.h"
#include "ui/kit/BalloonHint.h"
#include "ui/kit/TErori.h"

namespace zarnic {

namespace {

constexpr int kReportNumberLength = 14;

// The report date last confirmed, today when there is none.
QDate proposedReportDate(const Settings& settings) {
    return settings.readDate(QStringLiteral("CONST"), QStringLiteral("REFDATA"));
}

}  // namespace

// Neither button is checked here; chooseDecisionKind does that. Sharing the box as parent makes
// the two exclude each other.
DecisionKindChoice makeDecisionKindChoice(const QString& firstKind, const QString& secondKind, QWidget* dialog) {
    auto* box = new QGroupBox(QStringLiteral("Tipul Dispozitiei"), dialog);
    DecisionKindChoice choice{box, new QRadioButton(firstKind, box), new QRadioButton(secondKind, box)};
    choice.tipD0->setObjectName("TipD0");
    choice.tipD1->setObjectName("TipD1");
    auto* row = new QHBoxLayout(box);
    row->addWidget(choice.tipD0);
    row->addWidget(choice.tipD1);
    row->addStretch(1);
    return choice;
}

void chooseDecisionKind(const DecisionKindChoice& kinds, bool firstAllowed) {
    kinds.tipD0->setEnabled(firstAllowed);
    (firstAllowed ? kinds.tipD0 : kinds.tipD1)->setChecked(true);
}

// Takes two rows of the grid, `row` and the one below, and returns the label of the start date.
QLabel* addDecisionDateRows(QGridLayout* grid, int row, TNumericF* number, QDateEdit* date, QDateEdit* startDate,
                            const QString& startLabel) {
    addLabelledField(grid, QStringLiteral("Numarul"), number, row, 0);
    addLabelledField(grid, QStringLiteral("din data"), date, row, 2);
    return addLabelledField(grid, startLabel, startDate, row + 1, 0);
}

QDate proposedStartDate() {
    const QDate today = QDate::currentDate();
    // Going through day 1 gives the first of next month, over a year's end too: 15 December 2017
    // becomes 1 December, then 1 January 2018.
    return QDate(today.year(), today.month(), 1).addMonths(1);
}

bool newDecisionNumberAndDatePass(TNumericF* number, QDateEdit* date) {
    // Valoare is 0 when the text is no number, so an empty field is refused here as well.
    if (number->Valoare() < 1) {
        ShowProblem(QStringLiteral("Nu ati scris numarul dispozitiei!"), number);
        return false;
    }
    if (date->date() > QDate::currentDate()) {
        ShowProblem(QStringLiteral("Data dispozitiei este din viitor!"), date);
        return false;
    }
    return true;
}

bool decisionNumberUnused(storage::Database& db, TErori& erori, const TNumericF* number, const QDate& date,
                          DecisionDialog dialog) {
    const auto applicant = DecisionNumberUsedBy(db, wholeValue(number), date);
    if (!applicant) return true;
    erori.Mesaj("Validare Dispozitie", "\r" + DecisionNumberRefusal(number->text(), *applicant, dialog),
                MessageKind::Error, MessageButton::OK);
    return false;
}

// The dialog owns both fields as their parent; they join a layout only when addToGrid is called.
ReportFields::ReportFields(QWidget* dialog)
    : QObject(dialog), number_(new QLineEdit(dialog)), date_(makeDatePicker("RefData", dialog)) {
    number_->setObjectName("RefNr");
    number_->setMaxLength(kReportNumberLength);
    number_->setValidator(new CapitalsValidator(number_));
}

void ReportFields::addToGrid(QGridLayout* grid, int row) const {
    addLabelledField(grid, QStringLiteral("Referat   Nr."), number_, row, 0);
    addLabelledField(grid, QStringLiteral("/"), date_, row, 2);
}

void ReportFields::propose(const Settings& settings) {
    // Forgets any stored reference, so that reference() builds its text from the fields even if
    // they happen to match the earlier record.
    stored_.reset();
    number_->setText(PeekId(settings, QStringLiteral("RefNr")));
    date_->setDate(proposedReportDate(settings));
}

void ReportFields::showStored(const QString& storedReference, const Settings& settings) {
    const ReportReferenceParts parts = splitReportReference(storedReference);
    number_->setText(parts.number);
    date_->setDate(parts.date.isValid() ? parts.date : proposedReportDate(settings));
    // Read back from the fields, not from `parts`, so that what the fields themselves change does
    // not count as an edit: a number longer than 14 characters is shown cut, and a missing date is
    // replaced by the proposed one, yet the stored reference survives.
    stored_ = Shown{storedReference, CleanText(number_->text()), date_->date()};
}

void ReportFields::cleanNumber() { number_->setText(CleanText(number_->text())); }

QString ReportFields::reference() const {
    const QString number = CleanText(number_->text());
    // Both numbers were put through CleanText, so an edit that it removes is no change, and typing
    // the first values back restores the stored text.
    if (stored_ && number == stored_->number && date_->date() == stored_->date) return stored_->reference;
    return reportReference(number, date_->date());
}

}  // namespace zarnic
