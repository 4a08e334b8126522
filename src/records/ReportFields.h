// The parts the decision dialogs (TAddDispF, TDispModF, TAddDispUF) are built from, so that the
// three look and behave alike: the header label, the whole-number and date fields, Enter moving
// on, the two buttons, the number and date checks of a new decision, and the report reference
// fields with their proposal and reference text.
//
// Typical use in a dialog's constructor, which makes its controls in tab order:
//
//     auto* nrD = makeNumberField("NrD", 10, this);
//     auto* dataD = makeDatePicker("DataD", this);
//     report_ = new ReportFields(this);                // RefNr and RefData, owned by the dialog
//     moveFocusOnEnter({nrD, dataD, report_->date()});
//     addLabelledField(grid, "Numarul", nrD, 0, 0);  ...  report_->addToGrid(grid, 1);
//     layout->addLayout(makeDialogButtons(this, "&Memoreaza", [this] { MemoButClick(); }));
//
// and in ClearFields `report_->propose(*context.settings)`, in MemoButClick
// `report_->cleanNumber()` first, and once confirmed `report_->reference()`.
#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QtGlobal>
#include <QString>

class QDateEdit;
class QDialog;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace zarnic {

class Settings;
class TNumericF;

// A bold title above the fields of a dialog.
QLabel* makeDialogHeader(const QString& text, const char* name, QWidget* dialog);

// A right-aligned field for a whole number of up to `digits` digits, holding "0".
TNumericF* makeNumberField(const char* name, int digits, QWidget* dialog);

// The whole number a number field shows (0 when it shows none).
qint64 wholeValue(const TNumericF* field);

// A date field shown as "dd.MM.yyyy", with a calendar that drops down; it holds today.
QDateEdit* makeDatePicker(const char* name, QWidget* dialog);

// Puts a field into the grid with its label on its left: the label in `column` (right-aligned in
// the first column, centred in the others), the field across the next `span` columns.
void addLabelledField(QGridLayout* grid, const QString& label, QWidget* field, int row, int column, int span = 1);

// Enter (Return or the keypad's Enter) in any of these fields moves the focus to the next field
// in tab order, as Tab does; in other fields Enter does nothing.
void moveFocusOnEnter(const QList<QWidget*>& fields);

// The button row at the foot of a decision dialog: "MemoBut" with the given caption calls
// onSave, "CloseBut" "&Renunt" closes the dialog without a result (as Escape does). Neither
// button takes Enter from the fields.
QHBoxLayout* makeDialogButtons(QDialog* dialog, const QString& saveText, const std::function<void()>& onSave);

// The first checks of a new decision, in this order: a number of at least 1 ("Nu ati scris
// numarul dispozitiei!") and a decision date not after today ("Data dispozitiei este din
// viitor!"; today passes). Shows the problem balloon on the first field that fails; false then.
bool newDecisionNumberAndDatePass(TNumericF* number, QDateEdit* date);

// The report a decision rests on: "RefNr" (up to 14 characters, typed in capitals) and
// "RefData", made in the dialog in that tab order where the dialog makes this object (a child of
// the dialog, which owns it). The number starts empty and the date at today until propose() is
// called; a dialog that is not cleared keeps what they last held.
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

    // Cleans the typed number in the field (CleanText), as saving does before anything else.
    void cleanNumber();

    // The reference text: the number, "/" and the date as "dd.MM.yyyy" ("12/05.10.2016"), or "/"
    // alone when the number is empty.
    QString reference() const;

private:
    QLineEdit* number_;
    QDateEdit* date_;
};

}  // namespace zarnic
