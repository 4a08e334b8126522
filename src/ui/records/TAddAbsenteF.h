// TAddAbsenteF: the attendance dialog. It gathers one month of a child's kindergarten attendance
// and checks the figures before it lets them be saved; it remembers the working days typed for
// each month in the shared settings. It writes no record: the caller saves month() and
// figures() after RunDialog returns true.
#pragma once

#include <QDate>
#include <QDialog>

#include "core/records/DomainRules.h"
#include "core/services/Session.h"
#include "ui/controls/DialogParts.h"

class QDateEdit;
class QLabel;
class QLineEdit;

namespace zarnic {

class TNumericF;

class TAddAbsenteF : public QDialog {
    Q_OBJECT
public:
    static constexpr qint64 kNewRecord = -1;

    explicit TAddAbsenteF(Session& session, QWidget* parent = nullptr);

    // The child shown above the fields: "NUMEB PRENUMEB" and its kindergarten.
    void setChild(const QString& childText, const QString& kindergarten);
    // Last month, no absences, the working days remembered for last month.
    void ClearFields();
    // Shows the dialog modally for a new record of the child (kNewRecord); true when saved.
    bool RunDialog(qint64 childId, qint64 recordId);

    // A date in the month of attendance chosen.
    QDate month() const;
    AttendanceFigures figures() const;

    void MemoButClick();

private:
    TNumericF* addDays(const char* name);
    void buildLayout();
    // The working days last typed for the month, "0" when none were.
    QString rememberedWorkingDays(const QDate& month) const;

    Session& session_;
    qint64 childId_ = -1;
    qint64 recordId_ = kNewRecord;
    bool saved_ = false;

    QLabel* header_;
    QLineEdit* numeB_;
    QLineEdit* gradinita_;
    QDateEdit* luna_;
    TNumericF* zileActiv_;
    TNumericF* absNemotiv_;
    TNumericF* absMotiv_;
    TNumericF* absMed_;
    DialogButtons buttons_;
};

}  // namespace zarnic
