// The database work of the request operations. Each operation is one atomic operation of the
// data folder: the identifier it takes, its rows and its change-log row are written together or
// not at all (a failure may leave at most an identifier unused).
#pragma once

#include <optional>

#include <QDate>
#include <QString>
#include <QtGlobal>

#include "core/services/Settings.h"
#include "storage/Database.h"

namespace zarnic {

// What the request dialog gathers, column by column of Cereri.
struct RequestFields {
    qint64 number = 0;          // NRC
    QDate date;                 // DATAC
    QString cnp;                // CNPS
    QString surname;            // NUMES
    QString firstName;          // PRENUMES
    QString idType;             // BITIP
    QString idSeries;           // BISERIA
    QString idNumber;           // BINR
    QString street;             // STRADAS
    QString streetNumber;       // STRNRS
    QString block;              // BLOCS
    QString staircase;          // SCARAS
    QString floor;              // ETAJS
    QString apartment;          // APTS
    QString locality;           // LOCS
    QString county;             // JUDS
    QString phone;              // TELS
    QString otherAid;           // BENEF
    qint64 members = 0;         // NRMEMBRI
    qint64 declaredChildren = 0;// NRBENEF
    qint64 totalIncome = 0;     // TVENIT
    double averageIncome = 0;   // VENITM, as the dialog shows it
    double aid = 0;             // TAJUTOR, as the dialog shows it

    friend bool operator==(const RequestFields&, const RequestFields&) = default;
};

// Where an operation runs: the data folder's tables and settings, the user the change-log rows
// name, and the school year the main window has selected.
struct RequestScope {
    storage::Database& db;
    const Settings& settings;
    QString userIdentity;
    int schoolYear = 2015;
};

// Inserts a new request of the school year ("FARA DISPOZITIE", decision pending) under the next
// IDCERERE and logs it; returns its IDCERERE. voucherValue is the school year's current value.
// A number another request of the school year holds is refused with nothing written. Once it is
// stored, the request number counter (NRC) moves past its number and its date is remembered as
// the one the next request proposes (LastRequestDate).
qint64 AddRequest(const RequestScope& scope, const RequestFields& fields, qint64 voucherValue);

// The number the next request proposes (the counter NRC, "1" when not set yet) and the date of the
// last request added (VAR/DATAC; 30 December 1899 when none is remembered).
QString NextRequestNumber(const Settings& settings);
QDate LastRequestDate(const Settings& settings);

// Rewrites the entered columns of a request, its voucher value and its amount in payment
// (NRBENEFP x voucherValue), and logs it. Its school year, status, pending marker and count in
// payment stay. A terminated request, or a number another request of its school year holds, is
// refused with nothing written.
void EditRequest(const RequestScope& scope, qint64 requestId, const RequestFields& fields, qint64 voucherValue);

// Logs the removal and deletes every row of the request from Cereri, Benef, Absente,
// Dispozitii, DispBenef, CereriOld, BenefOld and AbsenteOld; then deletes its saved printed
// form. Nothing happens for an unknown request.
void DeleteRequest(const RequestScope& scope, qint64 requestId);

// The file the request listing saves the printed form of a request in.
QString RequestFormPath(const QString& dataFolder, qint64 requestId);

// A request of the school year that clashes with the one being saved.
struct DuplicateRequest {
    bool sameNumber = false;  // refused; otherwise only the personal numeric code matches
    qint64 number = 0;        // its NRC
    QString surname;
    QString firstName;

    // Why a request with the same number is refused, as the request dialog says it and the
    // operations repeat it: "Cererea nr.12/2015 mai exista la POPA ANA!".
    QString numberRefusal(int schoolYear) const;
};
// The requests of the school year other than excludedId (-1 for a new request) with the same
// number or the same personal numeric code: the one with the same number when there is one,
// else the first with the same code, else none.
std::optional<DuplicateRequest> FindDuplicateRequest(storage::Database& db, int schoolYear, qint64 number,
                                                     const QString& cnp, qint64 excludedId);

// The applicant's most recent request (of the latest school year) with this personal numeric
// code, of any school year; none when there is none.
std::optional<RequestFields> FindPrefillRequest(storage::Database& db, const QString& cnp);

// The entered columns of a request; none for an unknown request.
std::optional<RequestFields> ReadRequestFields(storage::Database& db, qint64 requestId);

// Rewrites the amounts of every request of the school year with the given voucher value:
// VALTIC = value, TAJUTOR = NRBENEF x value, TAJUTORP = NRBENEFP x value.
void RecalculateSchoolYear(storage::Database& db, int schoolYear, qint64 voucherValue);
// The same for the scope's school year, logged as "Recalculare Cereri." in the same operation.
void RecalculateRequests(const RequestScope& scope, qint64 voucherValue);

}  // namespace zarnic
