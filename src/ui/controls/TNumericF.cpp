#include "TNumericF.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTimer>

#include "core/records/CnpRules.h"

namespace zarnic {

TNumericF::TNumericF(QWidget* parent) : KeyboardOnlyEdit(QStringLiteral("0"), parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMaxLength(10);
}

double TNumericF::Valoare() const { return numericValue(text()); }

void TNumericF::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The click that brings the focus places the caret after this, so its selection has to wait.
    if (event->reason() == Qt::MouseFocusReason)
        QTimer::singleShot(0, this, &QLineEdit::selectAll);
    else
        selectAll();
}

void TNumericF::typeCharacter(QChar key) {
    const NumericKeyResult result = numericKeystroke(editStateOf(*this), key, maskInt_, maskZec_, maxLength());
    applyEditState(*this, result.after);
    if (result.beep) QApplication::beep();
}

}  // namespace zarnic
