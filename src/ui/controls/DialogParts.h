// What the record dialogs are built from, so that they look and behave alike: the bold header,
// the read-only texts that show what an entry belongs to, the whole-number and date fields, the
// labelled fields of a grid, Enter moving on to the next field, the "MemoBut" / "CloseBut" pair
// of buttons, the column the dialog is laid out in and the modal run that ends in a saved flag.
//
// Typical use in a dialog's constructor, which makes its controls in tab order:
//
//     auto* header = makeDialogHeader("Adaugare ...", "Header", this);
//     nrD_ = makeNumberField("NrD", 10, this);
//     dataD_ = makeDatePicker("DataD", this);
//     moveFocusOnEnter({nrD_, dataD_});
//     auto* grid = new QGridLayout;
//     addLabelledField(grid, "Numarul", nrD_, 0, 0);  ...
//     layOutDialog(this, header, grid, makeDialogButtons(this, "&Memoreaza", [this] { MemoButClick(); }).row);
//
// and in RunDialog `return runModally(this, nrD_, saved_);`, MemoButClick setting saved_ before
// it accepts.
#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QtGlobal>

class QDateEdit;
class QDialog;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zarnic {

class TNumericF;

// A bold title above the fields of a dialog.
QLabel* makeDialogHeader(const QString& text, const char* name, QWidget* dialog);

// A text the dialog shows and the user cannot change or reach with Tab; it has the window's
// colour so that it does not pass for a field to fill, and room for a long name.
QLineEdit* makeShownText(const char* name, QWidget* dialog);

// Shows a text from its start, however long.
void showText(QLineEdit* shown, const QString& text);

// A right-aligned field for a whole number of up to `digits` digits, holding "0".
TNumericF* makeNumberField(const char* name, int digits, QWidget* dialog);

// The whole number a number field shows (0 when it shows none).
qint64 wholeValue(const TNumericF* field);

// A number a dialog is about to store: what it is (as its label names it), its value, the table
// and column it goes to, and the field a refusal points at (for a computed number, the field it is
// computed from).
struct StoredNumber {
    QString caption;
    double value;
    const char* table;
    const char* column;
    QWidget* field;
};
// The check that every number fits the column it is stored in, whose width and decimals the
// table's definition gives. False after the problem balloon of the first that does not: what does
// not fit where, the most the column holds, and what to correct.
bool numbersFitTheirColumns(const QList<StoredNumber>& numbers);

// A date field (DateField, typed straight through) shown as "dd.MM.yyyy", with a calendar that
// drops down; it holds today.
QDateEdit* makeDatePicker(const char* name, QWidget* dialog);

// Puts a field into the grid with its label on its left: the label in `column` (right-aligned in
// the first column, centred in the others), the field across the next `span` columns. Returns the
// label, whose buddy the field is.
QLabel* addLabelledField(QGridLayout* grid, const QString& label, QWidget* field, int row, int column, int span = 1);

// Enter (Return or the keypad's Enter) in any of these fields moves the focus to the next field
// in tab order, as Tab does, and presses no button; in other fields Enter does nothing. An
// editable list must be made editable before.
void moveFocusOnEnter(const QList<QWidget*>& fields);

// Enter on any of these buttons, while it has the focus, presses it as Space does. They are no
// default buttons, so that Enter in a field never presses one; without this Enter on them would
// do nothing.
void pressOnEnter(const QList<QPushButton*>& buttons);

struct DialogButtons {
    QPushButton* memoBut = nullptr;   // runs the saving checks
    QPushButton* closeBut = nullptr;  // closes without a result, as Escape does
    QHBoxLayout* row = nullptr;       // both, at the right, for the foot of the dialog
};
// "MemoBut" with the given caption calls onSave, "CloseBut" "&Renunt" rejects the dialog. Neither
// is a default button: Enter belongs to the fields, and presses a button only once it is on it.
DialogButtons makeDialogButtons(QDialog* dialog, const QString& saveText, const std::function<void()>& onSave);

// Lays the dialog out in a column, the header above its fields and the button row below them; the
// dialog keeps the size they need.
void layOutDialog(QDialog* dialog, QLabel* header, QLayout* fields, QLayout* buttonRow);

// Shows the dialog modally with the focus on `first`. `saved` is false until the dialog's saving
// checks set it, just before they accept; returns what it holds when the dialog closes.
bool runModally(QDialog* dialog, QWidget* first, bool& saved);

}  // namespace zarnic
