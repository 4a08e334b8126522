/*
 * Hands the field's text to the C.N.P. rules on each call, so the validity, birth date and sex
 * always follow the current text without being stored.
 */
#include "TCNPEdit.h"

#include "core/records/CnpRules.h"

namespace zarnic {

TCNPEdit::TCNPEdit(QWidget* parent) : KeyboardOnlyEdit(QString(), parent) { setMaxLength(kCnpLength); }

bool TCNPEdit::Corect() const { return isCnpValid(text(), acceptGol_); }

QDate TCNPEdit::NascutLa() const { return cnpBirthDate(text()); }

QString TCNPEdit::Sex() const { return cnpSex(text()); }

void TCNPEdit::typeCharacter(QChar key) { applyEditState(*this, cnpKeystroke(editStateOf(*this), key)); }

}  // namespace zarnic
