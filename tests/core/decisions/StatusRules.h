// What a request's status and pending marker mean, held against its children and decisions: a
// request in payment is "SUSPENDARE" exactly while one of its children is suspended, waits for a
// decision ("X") only while one is, and certainly waits while a suspended child appears in no
// suspension decision of the request; a request without a decision waits for its
// establishment, a terminated one for nothing.
#pragma once

#include <optional>
#include <string>

#include "storage/Database.h"

namespace zarnic::testing {

// The first request whose status or marker contradicts its rows, in words; none when all agree.
std::optional<std::string> firstBrokenStatusRule(storage::Database& db);

}  // namespace zarnic::testing
