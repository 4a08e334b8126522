#include "KeyboardOnlyEditing.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

namespace zarnic {

namespace {

constexpr Qt::KeyboardModifiers kShortcutModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

void showCopyOnlyMenu(QLineEdit& edit, const QPoint& globalPos) {
    // QLineEdit names none of its menu entries; its read-only menu is exactly Copy and Select All.
    // setReadOnly also switches input methods on and off, so both settings go back as they were.
    const bool wasReadOnly = edit.isReadOnly();
    const bool tookInputMethods = edit.testAttribute(Qt::WA_InputMethodEnabled);
    edit.setReadOnly(true);
    QMenu* menu = edit.createStandardContextMenu();
    edit.setReadOnly(wasReadOnly);
    edit.setAttribute(Qt::WA_InputMethodEnabled, tookInputMethods);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

}  // namespace

void KeyboardOnlyEditing::install(QLineEdit* edit) {
    edit->setAcceptDrops(false);
    // Without an input method every character arrives as a key event the control can judge.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->installEventFilter(new KeyboardOnlyEditing(edit));
}

bool KeyboardOnlyEditing::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ContextMenu:
            showCopyOnlyMenu(*static_cast<QLineEdit*>(watched), static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        case QEvent::MouseButtonRelease:  // the middle button pastes the X11 selection
            return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
        case QEvent::InputMethod:  // in case setReadOnly(false) switched input methods back on
            return true;
        default:
            return false;
    }
}

bool leavesTextAlone(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return true;
        default:
            return event.matches(QKeySequence::Copy) || event.matches(QKeySequence::SelectAll);
    }
}

QChar typedCharacter(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Backspace) return kBackspaceKey;
    if (event.key() == Qt::Key_Delete) return kDeleteKey;
    if (event.modifiers() & kShortcutModifiers) return {};
    // The keypad digits come as the same key codes, with KeypadModifier.
    if (event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9) return QChar(u'0' + (event.key() - Qt::Key_0));
    const QString text = event.text();
    return text.size() == 1 && text.at(0).isPrint() ? text.at(0) : QChar();
}

EditState editStateOf(const QLineEdit& edit) {
    if (edit.hasSelectedText()) return {edit.text(), edit.selectionStart(), edit.selectionLength()};
    return {edit.text(), edit.cursorPosition(), 0};
}

void applyEditState(QLineEdit& edit, const EditState& state) {
    if (state == editStateOf(edit)) return;
    if (state.text != edit.text()) {
        edit.selectAll();
        edit.insert(state.text);
    }
    edit.setCursorPosition(state.start);
}

KeyboardOnlyEdit::KeyboardOnlyEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    KeyboardOnlyEditing::install(this);
}

void KeyboardOnlyEdit::keyPressEvent(QKeyEvent* event) {
    if (leavesTextAlone(*event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar key = typedCharacter(*event);
    if (key.isNull()) {
        event->ignore();
        return;
    }
    typeCharacter(key);
}

}  // namespace zarnic
