// The rules behind the two input controls of the record dialogs, as plain functions:
//  - the Romanian personal numeric code (C.N.P., 13 digits): validity, birth date, sex, and what
//    a key does to the code field (TCNPEdit);
//  - the numeric field (TNumericF): the digit mask, the value of its text, and what a typed
//    character does to the field.
// The controls only read their state, call these and apply the result, so the rules can be
// checked without any window.
#pragma once

#include <QChar>
#include <QDate>
#include <QString>

namespace zarnic {

inline constexpr int kCnpLength = 13;

// Whether a code is a valid C.N.P.: 13 digits, a first digit other than 0, 3 and 4, a birth date
// that exists and the control digit of the key 279146358279. An empty code is valid only when
// acceptEmpty is set.
bool isCnpValid(const QString& code, bool acceptEmpty);

// The birth date written in characters 2 to 7 (yymmdd; 20yy when the code starts with 5 or 6,
// 19yy otherwise). A null date when the code has 6 characters or fewer or those characters are
// not digits; 1 January 1900 when they name no day of the calendar.
QDate cnpBirthDate(const QString& code);

// "masculin" for an empty code or one starting with 1, 5, 7 or 9; "feminin" otherwise.
QString cnpSex(const QString& code);

// Whether a candidate text of a numeric field keeps within its mask: at most maskInt digits before
// the decimal separator "." (0: no limit) and at most maskZec after it, no "00" at the start.
// A leading "-" does not count; with both limits 0 every text passes.
bool fitsNumericMask(const QString& candidate, int maskInt, int maskZec);

// The number a numeric field shows; a text that is no number (the empty text too) is 0.
double numericValue(const QString& text);

// A line edit as a key finds it: its text and its selection, or the caret alone (length 0).
struct EditState {
    QString text;
    int start = 0;   // the first selected character, or the caret
    int length = 0;  // selected characters

    friend bool operator==(const EditState&, const EditState&) = default;
};

// Keys that type no character of their own travel as these two control characters.
inline constexpr QChar kBackspaceKey = u'\b';
inline constexpr QChar kDeleteKey = u'\x7f';

// The code field after one key: Backspace and Delete delete the selection or one character, a
// digit replaces the selection, or a lone "0", and is inserted unless the code is full or a "-"
// follows the caret; every other key changes nothing.
EditState cnpKeystroke(const EditState& before, QChar key);

struct NumericKeyResult {
    EditState after;  // equal to the state before when the key is refused or ignored
    bool beep = false;
};

// The numeric field after one typed character (kBackspaceKey and kDeleteKey included): refused
// keys leave it as it was, with a beep; Delete is ignored; Backspace of the last character
// leaves "0".
NumericKeyResult numericKeystroke(const EditState& before, QChar key, int maskInt, int maskZec, int maxLength);

}  // namespace zarnic
