/*
 * Builds the fields, labels and buttons of the decision dialogs and holds the pair of controls for
 * the report reference. The free functions create widgets as children of the dialog,
 * addLabelledField places them in a grid, and moveFocusOnEnter attaches an event filter to the
 * fields it is given. ReportFields uses the same helpers: propose() fills its two controls from
 * the settings, cleanNumber() tidies the typed number and reference() joins both into text, so
 * cleaning has to come before the reference is read.
 */
#include "ReportFields.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "records/CapitalsValidator.h"
#include "records/DecisionData.h"
#include "records/TNumericF.h"
#include "startup/BalloonHint.h"
#include "startup/Counters.h"
#include "startup/Settings.h"
#include "startup/TextRules.h"

namespace zarnic {

namespace {

constexpr int kReportNumberLength = 14;

// Turns Enter in the field it watches into the Tab of its window, which moves the focus on.
class EnterMovesFocus : public QObject {
public:
    using QObject::QObject;

protected:
    // Runs before the field handles the key. Returning true keeps Enter from the field and from
    // the dialog, while the Tab sent to the window moves the focus on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(static_cast<QWidget*>(watched)->window(), &tab);
        return true;
    }
};

}  // namespace

QLabel* makeDialogHeader(const QString& text, const char* name, QWidget* dialog) {
    auto* header = new QLabel(text, dialog);
    header->setObjectName(name);
    QFont font = header->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    header->setFont(font);
    return header;
}

TNumericF* makeNumberField(const char* name, int digits, QWidget* dialog) {
    auto* field = new TNumericF(dialog);
    field->setObjectName(name);
    // The same count goes to the mask and to the length, so the two limits have to change
    // together.
    field->setMaskInt(digits);
    field->setMaxLength(digits);
    return field;
}

// The cast drops a fraction rather than rounding it: 12.9 would give 12.
qint64 wholeValue(const TNumericF* field) { return static_cast<qint64>(field->Valoare()); }

QDateEdit* makeDatePicker(const char* name, QWidget* dialog) {
    auto* picker = new QDateEdit(QDate::currentDate(), dialog);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    picker->setCalendarPopup(true);
    return picker;
}

// The label takes one cell and the field starts in the next: column 0 with a span of 3 puts the
// field across columns 1 to 3.
void addLabelledField(QGridLayout* grid, const QString& label, QWidget* field, int row, int column, int span) {
    auto* l = new QLabel(label, field->parentWidget());
    l->setBuddy(field);
    grid->addWidget(l, row, column, column == 0 ? Qt::AlignRight : Qt::AlignCenter);
    grid->addWidget(field, row, column + 1, 1, span);
}

void moveFocusOnEnter(const QList<QWidget*>& fields) {
    // The field is the parent of its filter, so the two are destroyed together.
    for (QWidget* field : fields) field->installEventFilter(new EnterMovesFocus(field));
}

QHBoxLayout* makeDialogButtons(QDialog* dialog, const QString& saveText, const std::function<void()>& onSave) {
    auto* save = new QPushButton(saveText, dialog);
    save->setObjectName("MemoBut");
    auto* close = new QPushButton(QStringLiteral("&Renunt"), dialog);
    close->setObjectName("CloseBut");
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in a field could
    // then press it.
    for (QPushButton* button : {save, close}) button->setAutoDefault(false);
    // The dialog is the context of the connection, so the callback is dropped with the dialog and
    // may capture it.
    QObject::connect(save, &QPushButton::clicked, dialog, onSave);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(save);
    row->addWidget(close);
    return row;
}

// A failure returns at once, so at most one balloon appears for each attempt to save.
bool newDecisionNumberAndDatePass(TNumericF* number, QDateEdit* date) {
    if (number->Valoare() < 1) {
        ShowProblem(QStringLiteral("Nu ati scris numarul dispozitiei!"), number);
        return false;
    }
    if (date->date() > QDate::currentDate()) {
        ShowProblem(QStringLiteral("Data dispozitiei este din viitor!"), date);
        return false;
    }
    return true;
}

// number_ is declared before date_ and therefore created first, which gives the tab order.
ReportFields::ReportFields(QWidget* dialog)
    : QObject(dialog), number_(new QLineEdit(dialog)), date_(makeDatePicker("RefData", dialog)) {
    number_->setObjectName("RefNr");
    number_->setMaxLength(kReportNumberLength);
    number_->setValidator(new CapitalsValidator(number_));
}

void ReportFields::addToGrid(QGridLayout* grid, int row) const {
    addLabelledField(grid, QStringLiteral("Referat   Nr."), number_, row, 0);
    addLabelledField(grid, QStringLiteral("/"), date_, row, 2);
}

// Reading the counter without advancing it means that a cancelled dialog uses up no number.
void ReportFields::propose(const Settings& settings) {
    number_->setText(PeekId(settings, QStringLiteral("RefNr")));
    date_->setDate(settings.readDate(QStringLiteral("CONST"), QStringLiteral("REFDATA")));
}

void ReportFields::cleanNumber() { number_->setText(CleanText(number_->text())); }

QString ReportFields::reference() const { return reportReference(number_->text(), date_->date()); }

}  // namespace zarnic
