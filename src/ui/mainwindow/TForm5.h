// TForm5: the small password dialog of the administrator step.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zarnic {

class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);

    // Clears the box and shows the dialog modally. True, with the text typed, when the user
    // confirmed with "Verifica" or Enter in the box; false when the dialog was closed otherwise.
    bool InputQuery2(QString& typed);

private:
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* CheckBut;
    QPushButton* CloseBut;
};

}  // namespace zarnic
