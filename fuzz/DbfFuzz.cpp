// libFuzzer target: any bytes given to the dBASE codec either fail with StorageError or
// give a table whose every row and field can be read, changed, packed and written again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/DbfTable.h"

using zarnic::storage::DbfTable;
using zarnic::storage::StorageError;
using zarnic::storage::Value;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        DbfTable table = DbfTable::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
        std::vector<Value> first;
        for (std::size_t r = 0; r < table.rowCount(); ++r)
            for (std::size_t c = 0; c < table.fields().size(); ++c) {
                const Value v = table.value(r, static_cast<int>(c));
                if (r == 0) first.push_back(v);
            }
        table.valueProblems();
        if (!first.empty()) {
            try {
                table.appendRecord(table.encodeRecord(first, table.record(0)));
            } catch (const StorageError&) {
                // A stored value that does not fit its own field (a foreign writer's overflow).
            }
        }
        const DbfTable again = DbfTable::parse(table.packed().fileImage(), "fuzz again");
        if (again.fields().size() != table.fields().size()) __builtin_trap();
    } catch (const StorageError&) {
    }
    return 0;
}
