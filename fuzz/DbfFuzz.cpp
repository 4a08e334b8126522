// libFuzzer target: any bytes given to the dBASE codec either fail with StorageError or
// give a table whose every row and field can be read, changed, packed and written again.
// Then the same bytes as a table file of a data folder take an UPDATE and an INSERT through
// SQL: the file is either unchanged or sound (nothing for check to report), its field
// descriptors as they were and every row the statements did not touch byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "storage/Database.h"
#include "storage/DbfTable.h"

namespace fs = std::filesystem;
using zarnic::storage::Database;
using zarnic::storage::DbfTable;
using zarnic::storage::StorageError;
using zarnic::storage::Value;

namespace {

void readChangePack(const std::string& bytes) {
    try {
        DbfTable table = DbfTable::parse(bytes, "fuzz");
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
        const std::string copy = table.headerFor(table.rowCount(), 2026, 1, 1) + std::string(table.records()) + '\x1A';
        const DbfTable again = DbfTable::parse(copy, "fuzz again");
        if (again.fields().size() != table.fields().size()) __builtin_trap();
    } catch (const StorageError&) {
    }
}

const std::string& dataFolder() {
    static const std::string folder = [] {
        std::string pattern = (fs::temp_directory_path() / "zarnic-dbf-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}

std::string bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A value the column takes when the table is sound (text for columns we only carry, which
// must be refused).
Value valueFor(const std::string& declaration) {
    if (declaration.rfind("DECIMAL", 0) == 0) return Value::of(1);
    if (declaration == "DATE") return Value::of("2020-01-02");
    return Value::of("z");
}

void writeThroughSql(const std::string& bytes) {
    const std::string path = dataFolder() + "/T.dbf";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    std::optional<DbfTable> before;
    try {
        before = DbfTable::parse(bytes, path);
    } catch (const StorageError&) {
    }
    try {
        Database db(dataFolder());
        if (db.hasTable("T")) {
            const auto [column, declaration] = db.columnsOf("T").front();
            const std::string quoted = "\"" + column + "\"";
            for (const std::string& sql : {"UPDATE T SET " + quoted + " = ? WHERE rowid = 0",
                                           "INSERT INTO T (" + quoted + ") VALUES (?)"}) {
                try {
                    db.execute(sql, {valueFor(declaration)});
                } catch (const StorageError&) {
                    // Refused: the file must then be as it was, checked below.
                }
            }
        }
    } catch (const StorageError&) {
    }
    const std::string after = bytesOf(path);
    if (after == bytes) return;
    // Written: only a table the codec reads without any problem may have been.
    if (!before || !before->problems().empty()) __builtin_trap();
    const DbfTable written = DbfTable::parse(after, "written");
    if (!written.problems().empty()) __builtin_trap();
    if (written.header().substr(32) != before->header().substr(32) || written.version() != before->version())
        __builtin_trap();
    if (written.rowCount() < before->rowCount() || written.rowCount() > before->rowCount() + 1) __builtin_trap();
    for (std::size_t r = 0; r < before->rowCount(); ++r) {
        if (r > 0 && written.record(r) != before->record(r)) __builtin_trap();
        for (std::size_t c = 1; c < before->fields().size(); ++c)
            if (written.rawField(r, static_cast<int>(c)) != before->rawField(r, static_cast<int>(c))) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    readChangePack(bytes);
    writeThroughSql(bytes);
    return 0;
}
