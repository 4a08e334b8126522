/*
 * A line edit for a CNP that passes typed characters through the shared CNP rules and uses the
 * same rules to check its text and read birth date and sex from it.
 */
#include "TCNPEdit.h"

#include <QKeyEvent>

#include "records/CnpRules.h"
#include "records/KeyboardOnlyEditing.h"

namespace zarnic {

TCNPEdit::TCNPEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(kCnpLength);
    KeyboardOnlyEditing::install(this);
}

bool TCNPEdit::Corect() const { return isCnpValid(text(), acceptGol_); }

QDate TCNPEdit::NascutLa() const { return cnpBirthDate(text()); }

QString TCNPEdit::Sex() const { return cnpSex(text()); }

// Keys that leave the text alone go to the base class, and keys without a character are ignored so
// that the parent may handle them. For the others cnpKeystroke works out the new text and cursor
// state, and the base class does not see the key.
void TCNPEdit::keyPressEvent(QKeyEvent* event) {
    if (leavesTextAlone(*event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar key = typedCharacter(*event);
    if (key.isNull()) {
        event->ignore();
        return;
    }
    applyEditState(*this, cnpKeystroke(editStateOf(*this), key));
}

}  // namespace zarnic
