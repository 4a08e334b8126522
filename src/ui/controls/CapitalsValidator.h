// The text fields of the dialogs hold capitals: whatever is typed or pasted is turned into
// capitals as it arrives.
#pragma once

#include <QValidator>

namespace zarnic {

class CapitalsValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

}  // namespace zarnic
