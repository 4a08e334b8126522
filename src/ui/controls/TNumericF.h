// TNumericF: a right-aligned field for a number with a limited count of digits.
//
// Every typed character goes through numericKeystroke, which keeps the text a number within
// MaskInt integer and MaskZec decimal digits; a refused character beeps. Pasting and dropping
// are shut off. Entering the field selects its text, so typing replaces it.
#pragma once

#include "ui/controls/KeyboardOnlyEditing.h"

namespace zarnic {

class TNumericF : public KeyboardOnlyEdit {
    Q_OBJECT
    Q_PROPERTY(int MaskInt READ MaskInt WRITE setMaskInt)
    Q_PROPERTY(int MaskZec READ MaskZec WRITE setMaskZec)
    Q_PROPERTY(double Valoare READ Valoare)

public:
    explicit TNumericF(QWidget* parent = nullptr);

    // The most digits before the decimal separator "."; 0 sets no limit and allows a "-".
    int MaskInt() const { return maskInt_; }
    void setMaskInt(int digits) { maskInt_ = digits; }
    // The most digits after the separator; 0 lets no separator be typed.
    int MaskZec() const { return maskZec_; }
    void setMaskZec(int digits) { maskZec_ = digits; }

    // The number shown; 0 when the text is no number.
    double Valoare() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void typeCharacter(QChar key) override;

private:
    int maskInt_ = 0;
    int maskZec_ = 0;
};

}  // namespace zarnic
