// What the decision dialogs (TAddDispF, TDispModF, TAddDispUF) share beyond the general dialog
// parts (DialogParts.h): the report reference fields with their proposal and reference text, the
// choice between two kinds of decision, the rows of the decision's number and dates, the start
// date proposed, and the number and date checks of a new decision.
//
// Typical use in a dialog's constructor, which makes its controls in tab order:
//
//     nrD_ = makeNumberField("NrD", 10, this);  dataD_ = ...;  startData_ = ...;
//     report_ = new ReportFields(this);                // RefNr and RefData, owned by the dialog
//     moveFocusOnEnter({nrD_, dataD_, startData_, report_->date()});
//     addDecisionDateRows(grid, 0, nrD_, dataD_, startData_, "incepand cu data de");
//     report_->addToGrid(grid, 2);
//
// and in ClearFields `report_->propose(*session.settings)`, in MemoButClick
// `report_->cleanNumber()` first, and once confirmed `report_->reference()`.
#pragma once

#include <optional>

#include <QDate>
#include <QObject>
#include <QString>

#include "core/decisions/DecisionNumbers.h"

class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace zarnic {

class Settings;
class TErori;
class TNumericF;

// The group "Tipul Dispozitiei" of a dialog that makes one of two kinds of decision: the options
// "TipD0" and "TipD1" side by side, neither chosen.
struct DecisionKindChoice {
    QGroupBox* box = nullptr;
    QRadioButton* tipD0 = nullptr;
    QRadioButton* tipD1 = nullptr;
};
DecisionKindChoice makeDecisionKindChoice(const QString& firstKind, const QString& secondKind, QWidget* dialog);

// Offers the first kind only when it is allowed, and chooses it then; otherwise chooses the
// second, which is always offered.
void chooseDecisionKind(const DecisionKindChoice& kinds, bool firstAllowed);

// Puts "Numarul" NrD "din data" DataD into columns 0 to 3 of the grid's row, and the start date
// with its label below them; returns that label.
QLabel* addDecisionDateRows(QGridLayout* grid, int row, TNumericF* number, QDateEdit* date, QDateEdit* startDate,
                            const QString& startLabel);

// The start a new decision proposes: the first day of the month after today's month.
QDate proposedStartDate();

// The first checks of a new decision, in this order: a number of at least 1 ("Nu ati scris
// numarul dispozitiei!") and a decision date not after today ("Data dispozitiei este din
// viitor!"; today passes). Shows the problem balloon on the first field that fails; false then.
bool newDecisionNumberAndDatePass(TNumericF* number, QDateEdit* date);

// The check that no decision of any request and kind dated in the calendar year of `date` has the
// number already. False after the error message of `dialog` (DecisionNumberRefusal) titled
// "Validare Dispozitie".
bool decisionNumberUnused(storage::Database& db, TErori& erori, const TNumericF* number, const QDate& date,
                          DecisionDialog dialog);

// The report a decision rests on: "RefNr" (up to 14 characters, typed in capitals) and
// "RefData", made in the dialog in that tab order where the dialog makes this object (a child of
// the dialog, which owns it). The number starts empty and the date at today until propose() or
// showStored() is called; a dialog that calls neither keeps what they last held.
class ReportFields : public QObject {
public:
    explicit ReportFields(QWidget* dialog);

    QLineEdit* number() const { return number_; }
    QDateEdit* date() const { return date_; }

    // Puts the row "Referat   Nr." RefNr "/" RefData into columns 0 to 3 of the grid's row.
    void addToGrid(QGridLayout* grid, int row) const;

    // The proposal of an empty dialog: the next report number without taking it (the "RefNr"
    // counter, 1 when missing) and the report date last confirmed (CONST/REFDATA, today when it
    // is missing or not a date).
    void propose(const Settings& settings);

    // The reference a decision already has (REFERAT): its number and date as far as the text
    // holds them (splitReportReference), the proposed report date where it holds none. Until the
    // user changes the number or the date, reference() gives the stored text back as it was, so
    // that a correction of the decision's other data loses nothing of an old or odd reference.
    void showStored(const QString& storedReference, const Settings& settings);

    // Cleans the typed number in the field (CleanText), as saving does before anything else.
    void cleanNumber();

    // The reference text: the number, "/" and the date as "dd.MM.yyyy" ("12/05.10.2016"), or "/"
    // alone when the number is empty; the stored text while the fields still show it.
    QString reference() const;

private:
    // A stored reference and the cleaned number and the date it was shown as.
    struct Shown {
        QString reference;
        QString number;
        QDate date;
    };

    QLineEdit* number_;
    QDateEdit* date_;
    std::optional<Shown> stored_;
};

}  // namespace zarnic
