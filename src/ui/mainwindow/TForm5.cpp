/*
 * Asks for a password in a small fixed-size window and hands the typed text back without judging
 * it. The constructor builds the widgets once and ties the two buttons to accept and reject;
 * InputQuery2 then runs the same window for each request, clearing the box first and reading it
 * after acceptance.
 */
#include "TForm5.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/DialogParts.h"

namespace zarnic {

TForm5::TForm5(QWidget* parent)
    : QDialog(parent),
      Label1(new QLabel("Introduceti parola", this)),
      Edit1(new QLineEdit(this)),
      CheckBut(new QPushButton("&Verifica", this)),
      CloseBut(new QPushButton("&Inchide", this)) {
    setObjectName("Form5");
    setWindowTitle("Autentificare");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(256, 121);

    Label1->setObjectName("Label1");
    Edit1->setObjectName("Edit1");
    Edit1->setEchoMode(QLineEdit::Password);
    CheckBut->setObjectName("CheckBut");
    CloseBut->setObjectName("CloseBut");
    Label1->setBuddy(Edit1);
    // Enter in the box confirms; Escape (QDialog's own) closes without confirming.
    CheckBut->setDefault(true);
    // QDialog makes its push buttons auto-default, so this one would take over the default role
    // from CheckBut on gaining focus.
    CloseBut->setAutoDefault(false);
    pressOnEnter({CloseBut});  // not the default button's press

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CheckBut);
    buttons->addWidget(CloseBut);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(CheckBut, &QPushButton::clicked, this, &QDialog::accept);
    connect(CloseBut, &QPushButton::clicked, this, &QDialog::reject);
}

// typed is written on confirmation alone, so a caller's value survives a cancelled dialog.
bool TForm5::InputQuery2(QString& typed) {
    Edit1->clear();
    Edit1->setFocus();
    if (exec() != QDialog::Accepted) return false;
    typed = Edit1->text();
    return true;
}

}  // namespace zarnic
