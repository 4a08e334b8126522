// TAddCerereF: the request dialog. It gathers one request's fields, computes the income average
// and aid value as they are typed, fills an applicant's data from an earlier request with the
// same personal numeric code, and checks the fields in a fixed order before it lets them be
// saved. It writes nothing to the tables: the caller saves fields() after RunDialog returns.
//
// The thresholds and the local authority's place are the session's authority data of the
// selected school year.
#pragma once

#include <QDialog>

#include "core/records/RequestOperations.h"
#include "core/services/Session.h"
#include "ui/controls/DialogParts.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace zarnic {

class TErori;

class TCNPEdit;
class TNumericF;

class TAddCerereF : public QDialog {
    Q_OBJECT
public:
    static constexpr qint64 kNewRequest = -1;

    TAddCerereF(Session& session, TErori& erori, QWidget* parent = nullptr);

    // The empty state: the next request number, the last request date, the authority's place.
    void ClearFields();
    // Shows the dialog modally for a new request (kNewRequest) or the request with this key;
    // true when the user saved. It writes nothing: the number counter moves once AddRequest has
    // stored the request.
    bool RunDialog(qint64 key);
    // Copies a request into the fields; the number, date and code only when asked to.
    void FillRequestDialog(const RequestFields& fields, bool withNumberDateAndCode);
    // The fields as they stand, the computed average and aid value as shown.
    RequestFields fields() const;

    // Handlers.
    void Calculeaza();
    void CNPSChange();
    void MemoButClick();

private:
    QLineEdit* addText(const char* name, int maxLength);
    QComboBox* addList(const char* name, const QStringList& items, bool editable, int maxLength);
    TNumericF* addNumber(const char* name, int maskInt);
    void buildLayout();
    // The saving checks up to the duplicate check; false after showing the first problem.
    bool fieldsPassChecks();
    bool duplicateCheckPasses();

    Session& session_;
    TErori& erori_;
    qint64 key_ = kNewRequest;
    bool saved_ = false;

    QLabel* header_;
    TNumericF* nrC_;
    QDateEdit* dataC_;
    TCNPEdit* cnpS_;
    QLineEdit* numeS_;
    QLineEdit* prenumeS_;
    QComboBox* biTip_;
    QLineEdit* biSeria_;
    QLineEdit* biNr_;
    QComboBox* stradaS_;
    QLineEdit* strNrS_;
    QLineEdit* blocS_;
    QLineEdit* scaraS_;
    QLineEdit* etajS_;
    QLineEdit* aptS_;
    QComboBox* locS_;
    QComboBox* judS_;
    QLineEdit* telS_;
    QComboBox* benef_;
    TNumericF* nrMembri_;
    TNumericF* nrBenef_;
    TNumericF* tVenit_;
    QLineEdit* venitM_;
    QLineEdit* tAjutor_;
    DialogButtons buttons_;
    QList<QWidget*> fieldsInOrder_;
};

}  // namespace zarnic
