// DateField: the date field of the record dialogs, typed straight through as a clerk types a date
// from a paper: "01112026" or "1.11.2026" gives 01.11.2026 in a "dd.MM.yyyy" field, "112026" or
// "11.2026" gives 11.2026 in a "MM.yyyy" one.
//
// A typed date starts in the section under the caret and walks on by itself: a section moves to
// the next once it holds its digits (two for the day and the month, four for the year) or once no
// further digit could follow ("4" is a whole day, "2" a whole month). A separator (. , / -) ends a
// section early, so a single digit stands for itself; one typed right after a section filled up
// is taken as that move. Digits that give no day (00, 32) or no month (13) are refused as they
// are typed. Backspace takes back the last digit of the section being typed.
//
// The field takes the typed date once it is a real date within its range: when the last section
// is typed, on Enter or Tab, and when the focus leaves. A typed date that does not exist (31.02,
// 29.02 of a common year, a year of fewer than four digits) is never changed into another one:
// the field keeps it in view, beeps and selects the section to retype, and Enter and Tab stay in
// the field; a click elsewhere puts back the date the field held before the typing began.
//
// The arrow keys, the wheel and the calendar act as in any QDateEdit.
#pragma once

#include <optional>

#include <QDateEdit>
#include <QList>

namespace zarnic {

class DateField : public QDateEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent);

    // Ends a typing that is going on. True when there is none or the field took the typed date;
    // false, with the typed date kept in view and the wrong section selected, when that date
    // does not exist.
    bool settleTyping();

protected:
    // While a date is being typed its text is the field's own: the spin box would put a date of
    // its own in its place (31.02 turned into 28.02).
    QValidator::State validate(QString& input, int& pos) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // A date being typed: a value for each section of the display format, the section the digits
    // go into, the digits typed there so far, and whether the last key moved on to it.
    struct Typing {
        QList<int> values;
        int section = 0;
        QString digits;
        bool justMoved = false;
    };

    Typing& typing();
    void typeDigit(QChar digit);
    void typeSeparator();
    // Ends the typed section with `value` and moves on; after the last section the typing ends.
    void endSection(int value);
    // Takes the digits typed into their section and the typed date into the field, and ends the
    // typing; false, with the typing going on, when the typed date does not exist.
    bool takeTypedDate();
    // Ends the typing as the field is left: with the typed date, or else the date held before.
    void leaveTyping();
    QDate typedDate() const;
    bool holdsDate(const QDate& date) const;
    void showTyping();
    // Puts back the date held and the caret into `section`, with no typing going on.
    void stopTyping(int section);

    std::optional<Typing> typing_;
};

}  // namespace zarnic
