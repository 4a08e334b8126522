/*
 * Lets a date be typed section by section, keeping the half-typed values in typing_, apart from
 * the date the QDateEdit holds, until they make a whole one. keyPressEvent passes digits and
 * separators to typeDigit and typeSeparator, which finish a section through endSection; after the
 * last section settleTyping tries the result. takeTypedDate sets the date if it exists and lies in
 * the field's range. Setting a new date, stopTyping and focusInEvent all empty typing_, so a
 * reference into it must not be used after them.
 */
#include "DateField.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace zarnic {

namespace {

constexpr int kLastDay = 31;
constexpr int kLastMonth = 12;
constexpr int kLastYear = 9999;
constexpr int kYearDigits = 4;
constexpr int kDayOrMonthDigits = 2;

// The sections of the display formats the dialogs use ("dd.MM.yyyy", "MM.yyyy"), in order.
struct FormatSection {
    QDateTimeEdit::Section kind;
    // The literal text between the section before, or the start of the format, and this one.
    QString textBefore;
};
struct FormatLayout {
    QList<FormatSection> sections;
    QString textAfter;
};

// Cuts the format at its dd, MM and yyyy marks; everything else is literal text. "dd.MM.yyyy"
// gives the day with nothing before it, then month and year with "." before each, and an empty
// textAfter.
FormatLayout layoutOf(const QString& format) {
    static const QRegularExpression token(QStringLiteral("dd|MM|yyyy"));
    FormatLayout layout;
    qsizetype from = 0;
    for (auto it = token.globalMatch(format); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured();
        const auto kind = name == u"dd"   ? QDateTimeEdit::DaySection
                          : name == u"MM" ? QDateTimeEdit::MonthSection
                                          : QDateTimeEdit::YearSection;
        layout.sections.append({kind, format.mid(from, match.capturedStart() - from)});
        from = match.capturedEnd();
    }
    layout.textAfter = format.mid(from);
    return layout;
}

int digitsOf(QDateTimeEdit::Section kind) {
    return kind == QDateTimeEdit::YearSection ? kYearDigits : kDayOrMonthDigits;
}

int largestOf(QDateTimeEdit::Section kind) {
    switch (kind) {
        case QDateTimeEdit::DaySection: return kLastDay;
        case QDateTimeEdit::MonthSection: return kLastMonth;
        default: return kLastYear;
    }
}

// Whether a section can hold the value; a year is judged with the whole date.
bool givesValue(QDateTimeEdit::Section kind, int value) {
    return kind == QDateTimeEdit::YearSection || (value >= 1 && value <= largestOf(kind));
}

bool isSeparator(QChar c) { return c == u'.' || c == u',' || c == u'/' || c == u'-'; }

int valueIn(const QDate& date, QDateTimeEdit::Section kind) {
    switch (kind) {
        case QDateTimeEdit::DaySection: return date.day();
        case QDateTimeEdit::MonthSection: return date.month();
        default: return date.year();
    }
}

}  // namespace

DateField::DateField(QWidget* parent) : QDateEdit(parent) {
    // A date set from outside, by the program or the calendar, replaces what was being typed.
    connect(this, &QDateTimeEdit::dateChanged, this, [this] { typing_.reset(); });
}

// True when nothing is being typed or the typed date was taken. On false the typing stays open
// with the section to correct selected, and the held date is unchanged.
bool DateField::settleTyping() {
    if (!typing_ || takeTypedDate()) return true;
    // The section to retype: a year out of the field's range, or else the day the month lacks.
    Typing& typed = *typing_;
    const auto sections = layoutOf(displayFormat()).sections;
    for (int i = 0; i < sections.size(); ++i) {
        const int value = typed.values[i];
        // A bad year wins over the day wherever it stands in the format, hence the break here and
        // none for the day.
        if (sections[i].kind == YearSection && (value < minimumDate().year() || value > maximumDate().year())) {
            typed.section = i;
            break;
        }
        if (sections[i].kind == DaySection) typed.section = i;
    }
    // The move to this section was not made by filling one up, so the next separator must count
    // and not be swallowed.
    typed.justMoved = false;
    showTyping();
    QApplication::beep();
    return false;
}

QValidator::State DateField::validate(QString& input, int& pos) const {
    // Half-typed text such as "3.05.2024" is neither refused nor accepted; the base class judges
    // the text again once the typing has ended.
    if (typing_) return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

void DateField::keyPressEvent(QKeyEvent* event) {
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QChar typed = event->text().size() == 1 ? event->text().at(0) : QChar();
    if (!isReadOnly() && !shortcut) {
        if (typed >= u'0' && typed <= u'9') {
            typeDigit(typed);
            return;
        }
        if (isSeparator(typed)) {
            typeSeparator();
            return;
        }
        // Backspace takes back a digit of the section being typed. With no digit pending it ends
        // the typing and goes to the base class like the other keys.
        if (event->key() == Qt::Key_Backspace && typing_ && !typing_->digits.isEmpty()) {
            typing_->digits.chop(1);
            showTyping();
            return;
        }
    }
    leaveTyping();
    QDateEdit::keyPressEvent(event);
}

void DateField::focusInEvent(QFocusEvent* event) {
    typing_.reset();
    QDateEdit::focusInEvent(event);
}

void DateField::focusOutEvent(QFocusEvent* event) {
    leaveTyping();
    QDateEdit::focusOutEvent(event);
}

void DateField::mousePressEvent(QMouseEvent* event) {
    leaveTyping();
    QDateEdit::mousePressEvent(event);
}

void DateField::wheelEvent(QWheelEvent* event) {
    leaveTyping();
    QDateEdit::wheelEvent(event);
}

bool DateField::focusNextPrevChild(bool next) {
    // Returning true without moving the focus keeps the user in the field, at the section
    // settleTyping has chosen.
    if (!settleTyping()) return true;
    return QDateEdit::focusNextPrevChild(next);
}

// Starts a typing from the held date if none is under way, so sections the user does not touch
// keep their present values.
DateField::Typing& DateField::typing() {
    if (!typing_) {
        Typing fresh;
        for (const FormatSection& section : layoutOf(displayFormat()).sections)
            fresh.values.append(valueIn(date(), section.kind));
        fresh.section = qBound(0, currentSectionIndex(), int(fresh.values.size()) - 1);
        typing_ = fresh;
    }
    return *typing_;
}

void DateField::typeDigit(QChar digit) {
    Typing& typed = typing();
    const QDateTimeEdit::Section kind = layoutOf(displayFormat()).sections[typed.section].kind;
    const QString digits = typed.digits + digit;
    const int value = digits.toInt();
    // A section is complete when its digits are full or when one more would pass its largest
    // value. For a day, 3 waits because 30 fits, while 4 is complete because 40 is over 31; for a
    // month, 1 waits and 2 is complete.
    const bool whole = digits.size() == digitsOf(kind) || value * 10 > largestOf(kind);
    // The digit is dropped and those before it stay: 3 and then 2 in the day leaves 3 pending.
    if (whole && !givesValue(kind, value)) return;  // no day 32, no month 13
    typed.justMoved = false;
    if (whole) {
        endSection(value);
    } else {
        typed.digits = digits;
        showTyping();
    }
}

void DateField::typeSeparator() {
    Typing& typed = typing();
    // Typing "4." for a day moves on at the 4 already; without this flag the dot would pass over
    // the month as well.
    if (typed.justMoved) {  // the section filled up and moved on already
        typed.justMoved = false;
        return;
    }
    if (typed.digits.isEmpty()) {  // a section passed over keeps its value
        endSection(typed.values[typed.section]);
        return;
    }
    const int value = typed.digits.toInt();
    // A pending 0 for day or month is no value, so the separator does nothing. A year is taken as
    // written: 24 means the year 24, and the range check decides on it.
    if (givesValue(layoutOf(displayFormat()).sections[typed.section].kind, value)) endSection(value);
}

void DateField::endSection(int value) {
    Typing& typed = *typing_;
    typed.values[typed.section] = value;
    typed.digits.clear();
    if (typed.section + 1 == typed.values.size()) {
        // This may empty typing_ and leave typed dangling, so nothing may follow it but the
        // return.
        settleTyping();
        return;
    }
    ++typed.section;
    typed.justMoved = true;
    showTyping();
}

// Digits still pending are taken if they make a value; otherwise the section falls back to the
// value it had. On false typing_ is still there, its pending digits cleared, for the caller to
// correct or drop.
bool DateField::takeTypedDate() {
    Typing& typed = *typing_;
    if (!typed.digits.isEmpty()) {
        const int value = typed.digits.toInt();
        if (givesValue(layoutOf(displayFormat()).sections[typed.section].kind, value))
            typed.values[typed.section] = value;
        typed.digits.clear();
    }
    const QDate date = typedDate();
    if (!holdsDate(date)) return false;
    // Copied first: setDate emits dateChanged when the date differs, and the handler from the
    // constructor then resets typing_, which typed refers to.
    const int section = typed.section;
    setDate(date);
    stopTyping(section);
    return true;
}

// The quiet counterpart of settleTyping: a date that cannot be taken is given up without a beep,
// and the field shows the held date again.
void DateField::leaveTyping() {
    if (typing_ && !takeTypedDate()) stopTyping(typing_->section);
}

// Puts the typed values over the held date, which supplies the parts the format does not show.
// With "MM.yyyy", a held 31 January and 02.2023 typed, the day becomes 28.
QDate DateField::typedDate() const {
    const QDate held = date();
    int day = held.day();
    int month = held.month();
    int year = held.year();
    bool dayShown = false;
    const auto sections = layoutOf(displayFormat()).sections;
    for (int i = 0; i < sections.size(); ++i) {
        const int value = typing_->values[i];
        switch (sections[i].kind) {
            case DaySection:
                day = value;
                dayShown = true;
                break;
            case MonthSection: month = value; break;
            default: year = value;
        }
    }
    // A day the field does not show follows the month into its last day.
    if (!dayShown) day = qMin(day, QDate(year, month, 1).daysInMonth());
    // Day 31 with month 4 gives an invalid QDate, which holdsDate turns down.
    return QDate(year, month, day);
}

bool DateField::holdsDate(const QDate& date) const {
    return date.isValid() && date >= minimumDate() && date <= maximumDate();
}

void DateField::showTyping() {
    const Typing& typed = *typing_;
    const FormatLayout layout = layoutOf(displayFormat());
    QString text;
    qsizetype start = 0;
    qsizetype length = 0;
    for (int i = 0; i < layout.sections.size(); ++i) {
        text += layout.sections[i].textBefore;
        // Pending digits are shown bare and the other sections padded with zeros: 3 typed over the
        // day of 15.05.2024 shows "3.05.2024".
        const QString shown = i == typed.section && !typed.digits.isEmpty()
                                  ? typed.digits
                                  : QStringLiteral("%1").arg(typed.values[i], digitsOf(layout.sections[i].kind), 10,
                                                             QLatin1Char('0'));
        if (i == typed.section) {
            start = text.size();
            length = shown.size();
        }
        text += shown;
    }
    text += layout.textAfter;
    // Nor must it take the text as typed by the user: it reads the date only when the typing ends.
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->setText(text);
    // With no digit pending the whole section is selected as the one to be typed next; otherwise
    // the cursor stands behind the last digit.
    if (typed.digits.isEmpty())
        lineEdit()->setSelection(int(start), int(length));
    else
        lineEdit()->setCursorPosition(int(start + length));
}

void DateField::stopTyping(int section) {
    // Emptied before the text is set, so that validate is back to the base class's rules by then.
    typing_.reset();
    // Written out again because setting an unchanged date would not necessarily replace the digits
    // as they were typed.
    lineEdit()->setText(textFromDateTime(dateTime()));
    setCurrentSectionIndex(section);
    setSelectedSection(sectionAt(section));
}

}  // namespace zarnic
