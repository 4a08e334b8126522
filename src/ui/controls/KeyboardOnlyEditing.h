// KeyboardOnlyEditing: makes a line edit's own key handling the only way its text changes.
//
// Installed on a KeyboardOnlyEdit (TCNPEdit, TNumericF), it turns away what QLineEdit would otherwise insert by
// itself: drops, input-method text, the X11 middle-button paste and the editing entries of the
// context menu (which keeps Copy and Select All). The controls pass keys that only move the
// caret or the selection, copy, or leave the field on to QLineEdit, and turn every other key into
// a character for their rules (CnpRules.h); the helpers below are those shared steps.
#pragma once

#include <QLineEdit>
#include <QObject>

#include "core/records/CnpRules.h"

class QKeyEvent;

namespace zarnic {

class KeyboardOnlyEditing : public QObject {
public:
    // The guard becomes a child of edit and lives as long as it.
    static void install(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

// A line edit whose text changes only through its own rules, one typed character at a time:
// the guard above is installed, keys that leave the text alone go to QLineEdit, keys that type
// nothing are ignored (a dialog may take them), and every other key is a character for
// typeCharacter.
class KeyboardOnlyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit KeyboardOnlyEdit(const QString& text, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) final;
    // One character as typedCharacter gives it: a digit, kBackspaceKey, kDeleteKey or a printable.
    virtual void typeCharacter(QChar key) = 0;
};

// Keys QLineEdit may keep handling itself: caret and selection moves, Copy, Select All, Enter
// and Escape. None of them changes the text.
bool leavesTextAlone(const QKeyEvent& event);

// The character a key types for the fields' rules: the digit of a main or keypad digit key,
// kBackspaceKey, kDeleteKey, or the printable character typed without Ctrl, Alt or Meta.
// A null QChar for keys that type nothing, shortcuts such as Ctrl+V among them.
QChar typedCharacter(const QKeyEvent& event);

EditState editStateOf(const QLineEdit& edit);

// Puts the state's text and caret into the edit, the text as one edit of the user's so that
// textEdited and textChanged fire once. A state equal to the edit's own changes nothing; any other
// leaves a bare caret, as every key result does.
void applyEditState(QLineEdit& edit, const EditState& state);

}  // namespace zarnic
