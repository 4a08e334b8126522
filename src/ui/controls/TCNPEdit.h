// TCNPEdit: the field of a Romanian personal numeric code (C.N.P.).
//
// Only digits get in: QLineEdit's own typing, pasting and dropping are shut off and every key
// goes through cnpKeystroke. textChanged fires after every key that changes the code, so a dialog
// can look the code up as soon as it is Corect. A dialog's event filter sees each key first.
#pragma once

#include <QDate>
#include <QString>

#include "ui/controls/KeyboardOnlyEditing.h"

namespace zarnic {

class TCNPEdit : public KeyboardOnlyEdit {
    Q_OBJECT
    Q_PROPERTY(bool AcceptGol READ AcceptGol WRITE setAcceptGol)
    Q_PROPERTY(bool Corect READ Corect)
    Q_PROPERTY(QDate NascutLa READ NascutLa)
    Q_PROPERTY(QString Sex READ Sex)

public:
    explicit TCNPEdit(QWidget* parent = nullptr);

    // Whether an empty code counts as valid; false unless set.
    bool AcceptGol() const { return acceptGol_; }
    void setAcceptGol(bool accept) { acceptGol_ = accept; }

    bool Corect() const;
    // A null date when the code holds no birth date yet.
    QDate NascutLa() const;
    // "masculin" or "feminin".
    QString Sex() const;

protected:
    void typeCharacter(QChar key) override;

private:
    bool acceptGol_ = false;
};

}  // namespace zarnic
