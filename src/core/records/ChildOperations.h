// The database work of the child operations. Each operation is one atomic operation of the data
// folder: identifiers, rows, counter moves, the modification decision it makes and its
// change-log row are written together or not at all.
#pragma once

#include <optional>

#include <QString>

#include "core/records/DecisionData.h"
#include "core/records/RequestOperations.h"

namespace zarnic {

// What the child dialog gathers, column by column of Benef.
struct ChildFields {
    QString surname;       // NUMEB
    QString firstName;     // PRENUMEB
    QString cnp;           // CNPB
    QString kindergarten;  // GRADINITA

    friend bool operator==(const ChildFields&, const ChildFields&) = default;
};

// A child of a live request of the school year that already carries a personal numeric code.
struct DuplicateChild {
    qint64 requestNumber = 0;  // its request's NRC
    QString applicantSurname;  // NUMES
    QString applicantFirstName;// PRENUMES
    QString surname;           // NUMEB
    QString firstName;         // PRENUMEB

    // Why a child with this code is refused, as the child dialog says it and the operations
    // repeat it: "Acest C.N.P. mai exista in anul scolar 2015,\rla Cererea nr.3 - POPA ANA, copil POPA ION!".
    QString cnpRefusal(int schoolYear) const;
};
// The first child other than excludedChildId (-1 for a new child) with this code whose request
// belongs to the school year and is not "INCETARE".
std::optional<DuplicateChild> FindDuplicateChild(storage::Database& db, int schoolYear, const QString& cnp,
                                                 qint64 excludedChildId);

std::optional<ChildFields> ReadChildFields(storage::Database& db, qint64 childId);

struct AddedChild {
    qint64 childId = -1;
    qint64 decisionId = -1;  // the modification decision, -1 when none was made
};
// Adds a child ("IN PLATA") to the request. With a modification (the request has a decision) the
// request is copied under a new decision key first, the "MODIFICARE" decision is written and the
// declared figures move; the decision's child list then holds every child of the request.
AddedChild AddChild(const RequestScope& scope, qint64 requestId, const ChildFields& fields,
                    const std::optional<DecisionData>& modification);

// Rewrites the entered columns of a child; no status, counter or decision changes.
void EditChild(const RequestScope& scope, qint64 childId, const ChildFields& fields);

// Removes a child (its attendance stays). With a modification the request is copied first and a
// "MODIFICARE" decision removing one voucher is written, listing the remaining children.
// Returns the decision's key, -1 when none was made.
qint64 RemoveChild(const RequestScope& scope, qint64 childId, const std::optional<DecisionData>& modification);

}  // namespace zarnic
