// The rules a data folder keeps whatever the records operations did to it: each key owned by one
// thing, no duplicate rows, one month per child, one number per school year, only the status
// values the program writes, statuses following the last month, counts and amounts in payment,
// decision rows that agree and name live requests, snapshots tied to their modification.
#pragma once

#include <optional>
#include <string>

#include "storage/Database.h"

namespace zarnic::testing {

// The first rule the folder breaks, in words; none when it holds together.
std::optional<std::string> firstBrokenRule(storage::Database& db);

}  // namespace zarnic::testing
