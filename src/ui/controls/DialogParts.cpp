/*
 * Builds dialog controls as children of the dialog, so Qt frees them with it and their order of
 * creation gives the tab order. Two event filters share out the Enter key before the widgets see
 * it: on a field it becomes a Tab sent to the window, on a button a click. The button row starts
 * without a parent and is taken over by the dialog's column layout. The outcome of a run travels
 * through the caller's saved flag, not through the dialog's result code.
 */
#include "DialogParts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/services/Schema.h"
#include "ui/controls/DateField.h"
#include "ui/controls/TNumericF.h"
#include "ui/kit/BalloonHint.h"
#include "ui/kit/Handlers.h"

namespace zarnic {

namespace {

// Counted in capital N's of the field's own font, so the width follows the font.
constexpr int kShownTextCharacters = 32;

bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Turns Enter in the field it watches into the Tab of its window, which moves the focus on. It
// sits on the field itself, and on an editable list's own line edit (which would otherwise take
// the key for itself), so that it sees the key before the field does.
class EnterMovesFocus : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key, so neither the field nor the dialog acts on Enter; other
    // events pass through untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!isEnter(event)) return false;
        // A typed date that does not exist keeps the focus until it is retyped.
        if (auto* date = qobject_cast<DateField*>(watched); date && !date->settleTyping()) return true;
        // A Tab given to the window walks its tab order from the field that has the focus.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // sendEvent delivers before it returns, so the event can live on the stack. The watched
        // object may be a list's inner line edit, and window() still finds the same dialog.
        QCoreApplication::sendEvent(static_cast<QWidget*>(watched)->window(), &tab);
        return true;
    }
};

// Gives Enter to buttons whose autoDefault is off, since QPushButton itself answers Enter only
// when it is an auto-default or default button.
class EnterPressesButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!isEnter(event)) return false;
        auto* button = static_cast<QPushButton*>(watched);
        // A disabled button is not clicked, yet the key is still consumed and does not travel on
        // to the dialog.
        if (button->isEnabled()) button->click();
        return true;
    }
};

}  // namespace

QLabel* makeDialogHeader(const QString& text, const char* name, QWidget* dialog) {
    auto* header = new QLabel(text, dialog);
    header->setObjectName(name);
    QFont font = header->font();
    font.setBold(true);
    // A 10 point dialog font gives a 13 point header.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    header->setFont(font);
    return header;
}

QLineEdit* makeShownText(const char* name, QWidget* dialog) {
    auto* shown = new QLineEdit(dialog);
    shown->setObjectName(name);
    shown->setReadOnly(true);
    // Keeps the text out of the tab order and also stops a click from giving it the focus.
    shown->setFocusPolicy(Qt::NoFocus);
    shown->setMinimumWidth(shown->fontMetrics().horizontalAdvance(QString(kShownTextCharacters, 'N')));
    QPalette palette = shown->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    shown->setPalette(palette);
    return shown;
}

void showText(QLineEdit* shown, const QString& text) {
    shown->setText(text);
    // setText leaves the caret at the end, which would scroll a long text to its tail.
    shown->setCursorPosition(0);
}

TNumericF* makeNumberField(const char* name, int digits, QWidget* dialog) {
    auto* field = new TNumericF(dialog);
    field->setObjectName(name);
    field->setMaskInt(digits);
    field->setMaxLength(digits);
    return field;
}

qint64 wholeValue(const TNumericF* field) { return static_cast<qint64>(field->Valoare()); }

// Stops at the first number that does not fit, so one balloon is shown per call; an empty list
// passes.
bool numbersFitTheirColumns(const QList<StoredNumber>& numbers) {
    for (const StoredNumber& number : numbers) {
        const schema::NumericColumn column = schema::numericColumnOf(number.table, number.column);
        if (column.holds(number.value)) continue;
        // Both figures are printed with the column's decimals: in a two-decimal column whose
        // largest value is 99999.99, a value of 100000 reads 100000.00 against 99999.99.
        ShowProblem(number.caption + " " + QString::number(number.value, 'f', column.decimals) +
                        " nu incape in tabela " + number.table + ", coloana " + number.column + ": cel mult " +
                        QString::number(column.largest(), 'f', column.decimals) + "! Corectati valorile introduse.",
                    number.field);
        return false;
    }
    return true;
}

QDateEdit* makeDatePicker(const char* name, QWidget* dialog) {
    auto* picker = new DateField(dialog);
    picker->setDate(QDate::currentDate());
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    picker->setCalendarPopup(true);
    return picker;
}

QLabel* addLabelledField(QGridLayout* grid, const QString& label, QWidget* field, int row, int column, int span) {
    auto* caption = new QLabel(label, field->parentWidget());
    caption->setBuddy(field);
    // The label takes one cell and the field starts in the next: column 0 with span 3 puts the
    // field in columns 1 to 3, so a following pair on that row can start at column 4.
    grid->addWidget(caption, row, column, column == 0 ? Qt::AlignRight : Qt::AlignCenter);
    grid->addWidget(field, row, column + 1, 1, span);
    return caption;
}

void moveFocusOnEnter(const QList<QWidget*>& fields) {
    for (QWidget* field : fields) {
        // The guard is a child of the field and lives as long as it.
        auto* guard = new EnterMovesFocus(field);
        field->installEventFilter(guard);
        if (auto* list = qobject_cast<QComboBox*>(field); list && list->lineEdit())
            list->lineEdit()->installEventFilter(guard);
    }
}

void pressOnEnter(const QList<QPushButton*>& buttons) {
    // Each filter is a child of its button and goes when the button does.
    for (QPushButton* button : buttons) button->installEventFilter(new EnterPressesButton(button));
}

DialogButtons makeDialogButtons(QDialog* dialog, const QString& saveText, const std::function<void()>& onSave) {
    // The saving button is created first, so Tab reaches it before the closing one.
    DialogButtons buttons{new QPushButton(saveText, dialog), new QPushButton(QStringLiteral("&Renunt"), dialog),
                          new QHBoxLayout};
    buttons.memoBut->setObjectName("MemoBut");
    buttons.closeBut->setObjectName("CloseBut");
    buttons.row->addStretch(1);
    for (QPushButton* button : {buttons.memoBut, buttons.closeBut}) {
        // Buttons in a QDialog are auto-default from the start, and Enter in a field could then
        // press one of them.
        button->setAutoDefault(false);
        buttons.row->addWidget(button);
    }
    pressOnEnter({buttons.memoBut, buttons.closeBut});
    connectHandler(buttons.memoBut, &QPushButton::clicked, dialog, onSave);
    // Rejecting does not touch the saved flag, so a run ended here reports what the flag already
    // held.
    QObject::connect(buttons.closeBut, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

void layOutDialog(QDialog* dialog, QLabel* header, QLayout* fields, QLayout* buttonRow) {
    // Constructed with the dialog as parent, the column becomes its top-level layout, so the
    // dialog must not have one already.
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(header);
    column->addLayout(fields);
    column->addLayout(buttonRow);
    // Ties the dialog to its size hint: the user cannot resize it, and it follows when its
    // contents need more or less room.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

bool runModally(QDialog* dialog, QWidget* first, bool& saved) {
    // Cleared before each run, so a dialog shown again does not return the true of an earlier
    // save.
    saved = false;
    first->setFocus();
    // Blocks until the dialog closes, by which time a save handler has set the flag through the
    // same reference.
    dialog->exec();
    return saved;
}

}  // namespace zarnic
