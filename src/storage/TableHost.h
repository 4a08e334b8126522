// TableHost: what the SQL module asks of the connection that registered its tables.
#pragma once

#include <cstddef>
#include <vector>

#include "CachedTable.h"

namespace zarnic::storage {

class TableHost {
public:
    virtual ~TableHost() = default;
    virtual CachedTable* tableAt(std::size_t index) = 0;
    // The columns a table declares to SQL, from its image or, when not read yet, its header.
    virtual std::vector<DbfField> fieldsOf(CachedTable& table) = 0;
    // Makes the image current under the lock the running statement holds; throws on damage.
    virtual void prepareRead(CachedTable& table) = 0;
    // Same, for a change: only allowed inside a writing operation.
    virtual void prepareWrite(CachedTable& table) = 0;
    // Same, for the planner: false instead of an error when the image cannot be made
    // current (no lock held, a damaged file); the statement's scan reports the damage.
    virtual bool prepareForPlanning(CachedTable& table) = 0;
    // A failure met in a callback of the module: SQLite carries on only its text, so the host
    // keeps the error itself for the statement that called.
    virtual void moduleFailed(const StorageError& error) = 0;
};

}  // namespace zarnic::storage
