// What the entry dialogs share: the bold header above the fields, the read-only texts that show
// what the entry belongs to, the "&Memoreaza" / "&Renunt" pair of buttons, and the Enter key
// taking the user to the next field.
#pragma once

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zarnic {

// The header label "Header", which tells adding from modifying.
inline QLabel* makeDialogHeader(QDialog* dialog) {
    auto* header = new QLabel(dialog);
    header->setObjectName("Header");
    QFont font = header->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    header->setFont(font);
    return header;
}

// A text the dialog shows and the user cannot change or reach with Tab; it has the window's
// colour so that it does not pass for a field to fill, and room for a long name.
inline QLineEdit* makeShownText(QDialog* dialog, const char* name) {
    auto* shown = new QLineEdit(dialog);
    shown->setObjectName(name);
    shown->setReadOnly(true);
    shown->setFocusPolicy(Qt::NoFocus);
    shown->setMinimumWidth(shown->fontMetrics().horizontalAdvance(QString(32, 'N')));
    QPalette palette = shown->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    shown->setPalette(palette);
    return shown;
}

// Shows a text from its start, however long.
inline void showText(QLineEdit* shown, const QString& text) {
    shown->setText(text);
    shown->setCursorPosition(0);
}

struct DialogButtons {
    QPushButton* memoBut;   // runs the saving checks
    QPushButton* closeBut;  // closes without saving, as Escape does
    QHBoxLayout* row;       // both, at the right, for the bottom of the dialog
};
// Neither button is a default button: Enter belongs to the fields.
inline DialogButtons makeDialogButtons(QDialog* dialog) {
    DialogButtons buttons{new QPushButton("&Memoreaza", dialog), new QPushButton("&Renunt", dialog), new QHBoxLayout};
    buttons.memoBut->setObjectName("MemoBut");
    buttons.closeBut->setObjectName("CloseBut");
    buttons.row->addStretch(1);
    for (QPushButton* button : {buttons.memoBut, buttons.closeBut}) {
        button->setAutoDefault(false);
        buttons.row->addWidget(button);
    }
    QObject::connect(buttons.closeBut, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

// Enter moves to the next field, as Tab does, and presses no button. The guard sits on each
// field, and on an editable list's own line edit (which would otherwise take the key for itself),
// so that it sees the key before the field does.
class EnterMovesToNextField : public QObject {
public:
    // The guard becomes a child of the field and lives as long as it. An editable list must be
    // made editable before.
    static void install(QWidget* field) {
        auto* guard = new EnterMovesToNextField(field);
        field->installEventFilter(guard);
        if (auto* list = qobject_cast<QComboBox*>(field); list && list->lineEdit())
            list->lineEdit()->installEventFilter(guard);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        // A Tab given to the window walks its tab order from the field that has the focus.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(static_cast<QWidget*>(watched)->window(), &tab);
        return true;
    }

private:
    using QObject::QObject;
};

}  // namespace zarnic
