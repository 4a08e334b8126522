/*
 * Collects one month of a child's attendance and refuses figures that cannot be true. RunDialog
 * stores the child and record keys, resets the fields for a new record and shows the dialog.
 * MemoButClick then checks the fields against each other, the calendar and the database, and sets
 * saved_ when they pass. The working days pass through the settings, stored per month, so that the
 * next child of that month starts with them. The caller reads month() and figures() afterwards.
 */
#include "TAddAbsenteF.h"

#include <algorithm>

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/records/AttendanceOperations.h"
#include "ui/controls/DateField.h"
#include "ui/controls/DialogParts.h"
#include "ui/controls/TNumericF.h"
#include "ui/kit/BalloonHint.h"

namespace zarnic {

namespace {

// The field shows no day, yet its date still holds one, so months are compared through
// firstOfMonth.
const QString kMonthFormat = QStringLiteral("MM.yyyy");
const QString kWorkingDaysSection = QStringLiteral("CONST");
constexpr int kDayDigits = 2;
// No month has more working days, nor more absences of one kind.
constexpr int kMostDaysInMonth = 23;

// The cast drops any fraction: 4.7 counts as 4.
int days(const TNumericF* field) { return static_cast<int>(field->Valoare()); }

QDate firstOfMonth(const QDate& date) { return QDate(date.year(), date.month(), 1); }

}  // namespace

TAddAbsenteF::TAddAbsenteF(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setObjectName("TAddAbsenteF");
    setWindowTitle("Absente");
    header_ = makeDialogHeader("Adaugare Prezenta", "Header", this);
    numeB_ = makeShownText("NumeB", this);
    gradinita_ = makeShownText("Gradinita", this);

    // Created in tab order.
    luna_ = new DateField(this);
    luna_->setObjectName("Luna");
    luna_->setDisplayFormat(kMonthFormat);
    zileActiv_ = addDays("ZileActiv");
    absNemotiv_ = addDays("AbsNemotiv");
    absMotiv_ = addDays("AbsMotiv");
    absMed_ = addDays("AbsMed");
    // The same order as the creation above, so that Enter and Tab walk the fields alike.
    moveFocusOnEnter({luna_, zileActiv_, absNemotiv_, absMotiv_, absMed_});

    buttons_ = makeDialogButtons(this, "&Memoreaza", [this] { MemoButClick(); });

    buildLayout();
}

TNumericF* TAddAbsenteF::addDays(const char* name) {
    auto* field = new TNumericF(this);
    field->setObjectName(name);
    field->setMaskInt(kDayDigits);
    return field;
}

// Runs last in the constructor, because it places the header, fields and buttons already made
// there.
void TAddAbsenteF::buildLayout() {
    QList<QLabel*> labels;
    auto addRow = [&](QFormLayout* form, const char* text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(field);
        form->addRow(label, field);
        labels << label;
    };

    auto* childBox = new QGroupBox(this);
    auto* childForm = new QFormLayout(childBox);
    addRow(childForm, "Beneficiar", numeB_);
    addRow(childForm, "Gradinita", gradinita_);
    addRow(childForm, "Prezenta in luna scolara", luna_);

    auto* daysBox = new QGroupBox("Prezenta din luna anterioara:", this);
    auto* daysForm = new QFormLayout(daysBox);
    addRow(daysForm, "Numar zile de activitate", zileActiv_);
    addRow(daysForm, "Absente nemotivate", absNemotiv_);
    addRow(daysForm, "Absente motivate", absMotiv_);
    addRow(daysForm, "Absente medicale", absMed_);

    // The labels of both boxes share one width, so that their fields line up.
    int labelWidth = 0;
    // The widest label must be known before any is set, hence two passes.
    for (QLabel* label : labels) labelWidth = std::max(labelWidth, label->sizeHint().width());
    for (QLabel* label : labels) label->setMinimumWidth(labelWidth);

    const int digitWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000"));
    for (TNumericF* field : {zileActiv_, absNemotiv_, absMotiv_, absMed_}) field->setFixedWidth(digitWidth + 16);
    luna_->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00.00000")) + 40);
    for (QFormLayout* form : {childForm, daysForm}) form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    auto* boxes = new QVBoxLayout;
    boxes->addWidget(childBox);
    boxes->addWidget(daysBox);
    layOutDialog(this, header_, boxes, buttons_.row);
}

// Display only: the checks use the key given to RunDialog, so the caller must pass the same child
// to both.
void TAddAbsenteF::setChild(const QString& childText, const QString& kindergarten) {
    showText(numeB_, childText);
    showText(gradinita_, kindergarten);
}

QString TAddAbsenteF::rememberedWorkingDays(const QDate& month) const {
    return QString::number(session_.settings->readIntegerText(kWorkingDaysSection, workingDaysKey(month)));
}

void TAddAbsenteF::ClearFields() {
    // The month comes first, since the working days below are looked up by it. Qt shortens the day
    // where needed: 31 March gives the last day of February.
    luna_->setDate(QDate::currentDate().addMonths(-1));
    for (TNumericF* field : {absNemotiv_, absMotiv_, absMed_}) field->setText("0");
    zileActiv_->setText(rememberedWorkingDays(luna_->date()));
}

// The keys are stored before the dialog opens because MemoButClick needs them for its search. With
// a key other than kNewRecord the fields stay as they were.
bool TAddAbsenteF::RunDialog(qint64 childId, qint64 recordId) {
    childId_ = childId;
    recordId_ = recordId;
    const bool adding = recordId == kNewRecord;
    header_->setText(adding ? "Adaugare Prezenta" : "Modificare Prezenta");
    if (adding) ClearFields();
    runModally(this, zileActiv_, saved_);
    // Saved or not, the days typed are the best guess for the next child of the same month.
    if (adding) session_.settings->WriteSetting(kWorkingDaysSection, workingDaysKey(month()), zileActiv_->text());
    return saved_;
}

QDate TAddAbsenteF::month() const { return luna_->date(); }

// The values go in by position: working days, then unexcused, excused and medical absences.
AttendanceFigures TAddAbsenteF::figures() const {
    return {days(zileActiv_), days(absNemotiv_), days(absMotiv_), days(absMed_)};
}

void TAddAbsenteF::MemoButClick() {
    auto problem = [](const QString& message, QWidget* field) { ShowProblem(message, field); };
    // Each field is rewritten as the whole number that is checked, so what the user sees is what
    // figures() returns.
    for (TNumericF* field : {zileActiv_, absNemotiv_, absMotiv_, absMed_}) field->setText(QString::number(days(field)));
    const AttendanceFigures f = figures();
    // Only finished months pass: on 15.03.2024 any day of February is accepted and any day of
    // March refused.
    if (firstOfMonth(month()) >= firstOfMonth(QDate::currentDate()))
        return problem("Inca nu s-a terminat aceasta luna!", luna_);
    // Equality is allowed: 20 working days take 12 + 5 + 3 absences, but not 12 + 5 + 4.
    if (f.workingDays < f.unexcusedAbsences + f.excusedAbsences + f.medicalAbsences)
        return problem("Copilul a lipsit mai mult decat zile in luna!", zileActiv_);
    // Reached when the working days are too many as well: 30 of them with 25 medical absences
    // stops here, on the absences.
    for (TNumericF* absences : {absNemotiv_, absMotiv_, absMed_})
        if (days(absences) > kMostDaysInMonth) return problem("Absente mai multe decat zilele din calendar!", absences);
    if (f.workingDays > kMostDaysInMonth) return problem("Prea multe zile lucratoare intr-o luna!", zileActiv_);
    // The database is asked last, once the figures themselves hold.
    if (HasAttendanceForMonth(*session_.db, childId_, month(), recordId_))
        return problem(DuplicateMonthRefusal(month()), luna_);
    saved_ = true;
    accept();
}

}  // namespace zarnic
