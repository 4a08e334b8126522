#include "Schema.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "storage/FileIo.h"
#include "storage/FolderFiles.h"

namespace zarnic::schema {

namespace fs = std::filesystem;

namespace {

using Columns = std::vector<std::pair<std::string, std::string>>;

// The order of the pairs is the order of the columns in the created table. CereriOld is built from
// this same list, so a column added here also appears in newly created snapshots; tables that
// already exist are not changed by it.
const Columns kCereri = {
    {"IDCERERE", "DECIMAL(10,0)"}, {"ANSCOLAR", "DECIMAL(6,0)"},  {"STATUT", "CHAR(16)"},      {"NRC", "DECIMAL(10,0)"},
    {"DATAC", "DATE"},             {"VALTIC", "DECIMAL(6,0)"},    {"NRMEMBRI", "DECIMAL(6,0)"}, {"NRBENEF", "DECIMAL(6,0)"},
    {"NRBENEFP", "DECIMAL(6,0)"},  {"TVENIT", "DECIMAL(10,0)"},   {"VENITM", "DECIMAL(10,2)"},  {"TAJUTOR", "DECIMAL(10,0)"},
    {"TAJUTORP", "DECIMAL(10,0)"}, {"DISPSUSP", "CHAR(1)"},       {"NUMES", "CHAR(32)"},        {"PRENUMES", "CHAR(32)"},
    {"CNPS", "CHAR(13)"},          {"BITIP", "CHAR(6)"},          {"BISERIA", "CHAR(6)"},       {"BINR", "CHAR(12)"},
    {"STRADAS", "CHAR(40)"},       {"STRNRS", "CHAR(10)"},        {"BLOCS", "CHAR(12)"},        {"SCARAS", "CHAR(6)"},
    {"ETAJS", "CHAR(6)"},          {"APTS", "CHAR(6)"},           {"LOCS", "CHAR(40)"},         {"JUDS", "CHAR(40)"},
    {"TELS", "CHAR(26)"},          {"BENEF", "CHAR(4)"},
};

const Columns kBenef = {
    {"IDCERERE", "DECIMAL(10,0)"}, {"IDBENEF", "DECIMAL(10,0)"}, {"STATUTB", "CHAR(16)"},  {"NUMEB", "CHAR(32)"},
    {"PRENUMEB", "CHAR(32)"},      {"CNPB", "CHAR(13)"},         {"GRADINITA", "CHAR(40)"},
};

const Columns kAbsente = {
    {"IDABS", "DECIMAL(10,0)"},    {"IDCERERE", "DECIMAL(10,0)"}, {"IDBENEF", "DECIMAL(10,0)"},
    {"LUNA", "CHAR(7)"},           {"ZILEACTIV", "DECIMAL(6,0)"}, {"ABSNEMOTIV", "DECIMAL(6,0)"},
    {"ABSMOTIV", "DECIMAL(6,0)"},  {"ABSMED", "DECIMAL(6,0)"},    {"GRAV", "DECIMAL(6,0)"},
};

const Columns kDispozitii = {
    {"IDDISP", "DECIMAL(10,0)"}, {"IDCERERE", "DECIMAL(10,0)"}, {"NRD", "DECIMAL(10,0)"},     {"DATAD", "DATE"},
    {"TIPD", "CHAR(16)"},        {"NRTIC", "DECIMAL(6,0)"},     {"STARTDATA", "DATE"},        {"VALOARE", "DECIMAL(10,0)"},
    {"MOTIV", "CHAR(160)"},      {"REFERAT", "CHAR(25)"},
};

const Columns kLog = {
    {"IDLOG", "DECIMAL(10,0)"}, {"DATAL", "DATE"}, {"ORA", "CHAR(12)"}, {"ACTIUNE", "CHAR(120)"}, {"UTILIZATOR", "CHAR(16)"},
};

const Columns kSusp = {
    {"IDBENEF", "DECIMAL(10,0)"}, {"NUMEB", "CHAR(65)"}, {"IDCERERE", "DECIMAL(10,0)"},
    {"NRC", "DECIMAL(10,0)"},     {"NUMES", "CHAR(65)"}, {"NRX", "DECIMAL(10,0)"},
};

const Columns kAnx2 = {
    {"IDBENEF", "DECIMAL(10,0)"}, {"NUMEB", "CHAR(32)"},          {"PRENUMEB", "CHAR(32)"},
    {"CNPB", "CHAR(13)"},         {"NUMES", "CHAR(32)"},          {"PRENUMES", "CHAR(32)"},
    {"CNPS", "CHAR(13)"},         {"ABSNEMOTIV", "DECIMAL(6,0)"}, {"ABSMOTIV", "DECIMAL(6,0)"},
    {"ABSMED", "DECIMAL(6,0)"},
};

// A snapshot table is its live twin with the decision that caused the copy in front.
Columns snapshotOf(const Columns& live) {
    // For kBenef, with seven columns, this gives eight: IDDISP, then IDCERERE, IDBENEF and the
    // rest in their live order. The live list must not hold an IDDISP of its own, or the name
    // would occur twice in the CREATE TABLE statement.
    Columns c{{"IDDISP", "DECIMAL(10,0)"}};
    c.insert(c.end(), live.begin(), live.end());
    return c;
}

const std::map<std::string, TableDefinition>& definitions() {
    // Built on the first call and kept for the whole run, so the references definitionOf hands out
    // stay valid. Names are matched with their letter case: "Cereri" is found, "cereri" is not.
    static const std::map<std::string, TableDefinition> all = [] {
        std::map<std::string, TableDefinition> m;
        auto add = [&](const std::string& name, Columns columns) { m[name] = TableDefinition{name, std::move(columns)}; };
        add("Cereri", kCereri);
        add("Benef", kBenef);
        add("Absente", kAbsente);
        add("Dispozitii", kDispozitii);
        // DispBenef and BenefOld have the same layout, both made from kBenef; a change to that
        // list reaches three tables.
        add("DispBenef", snapshotOf(kBenef));
        add("CereriOld", snapshotOf(kCereri));
        add("BenefOld", snapshotOf(kBenef));
        add("AbsenteOld", snapshotOf(kAbsente));
        add("Log", kLog);
        add("Susp", kSusp);
        add("Anx2", kAnx2);
        return m;
    }();
    return all;
}

}  // namespace

// Susp and Anx2 have definitions but are left out here, so a walk over the list does not touch
// them. A new permanent table needs an entry in this list, in definitions() and in the creation
// order of CreateTables.
const std::vector<std::string>& tableList() {
    static const std::vector<std::string> list = {"Cereri",    "Benef",   "Absente",    "Dispozitii", "DispBenef",
                                                  "CereriOld", "BenefOld", "AbsenteOld", "Log"};
    return list;
}

const TableDefinition& definitionOf(const std::string& name) {
    const auto it = definitions().find(name);
    if (it == definitions().end()) throw storage::programFault("no definition for table " + name);
    return it->second;
}

double NumericColumn::largest() const {
    const int integerDigits = width - (decimals > 0 ? decimals + 1 : 0);
    return std::pow(10.0, integerDigits) - std::pow(10.0, -decimals);
}

bool NumericColumn::holds(double value) const {
    const double scale = std::pow(10.0, decimals);
    // A sign takes a place of the width as a digit does.
    const double room = value < 0 ? NumericColumn{width - 1, decimals}.largest() : largest();
    return std::isfinite(value) && std::round(std::fabs(value) * scale) <= std::round(room * scale);
}

NumericColumn numericColumnOf(const std::string& table, const std::string& column) {
    for (const auto& [name, type] : definitionOf(table).columns) {
        if (name != column) continue;
        NumericColumn numeric;
        if (std::sscanf(type.c_str(), "DECIMAL(%d,%d)", &numeric.width, &numeric.decimals) == 2) return numeric;
        break;
    }
    throw storage::programFault("no numeric column " + column + " in table " + table);
}

// For the log and the target Log the text begins "CREATE TABLE Log (IDLOG DECIMAL(10,0), DATAL
// DATE, ". The target goes in exactly as given, so a caller that passes a path must put the quotes
// round it first.
std::string createStatement(const TableDefinition& definition, const std::string& target) {
    std::string sql = "CREATE TABLE " + target + " (";
    for (std::size_t i = 0; i < definition.columns.size(); ++i)
        sql += (i ? ", " : "") + definition.columns[i].first + " " + definition.columns[i].second;
    return sql + ")";
}

bool hasTableFile(const std::string& folder, const std::string& name) {
    const auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string wanted = lower(name + ".dbf");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(storage::fsPath(folder), ec))
        if (entry.is_regular_file() && lower(storage::utf8Path(entry.path().filename())) == wanted) return true;
    return false;
}

void CreateTables(storage::Database& db, DamagedTableFiles damaged) {
    // The log first: it is the table every later step writes to.
    static const std::vector<std::string> creationOrder = {"Log",      "Cereri",     "Benef",      "Absente",  "CereriOld",
                                                           "BenefOld", "AbsenteOld", "Dispozitii", "DispBenef"};
    for (const std::string& name : creationOrder) {
        if (db.hasTable(name)) continue;
        if (damaged == DamagedTableFiles::LeaveAlone && db.unusableTables().count(storage::lowerAscii(name))) continue;
        // The log has always been stored as "LOG.DBF"; the others under their own name.
        const std::string target = name == "Log" ? "\"" + storage::utf8Path(storage::fsPath(db.folder()) / "LOG.DBF") + "\"" : name;
        db.execute(createStatement(definitionOf(name), target));
    }
}

void AddReferatColumnIfMissing(storage::Database& db) {
    // A table made by CreateTables already has the column, since kDispozitii lists it, and returns
    // here. The type in the ALTER statement has to stay equal to the one in kDispozitii, or old
    // and new folders would differ.
    for (const auto& column : db.columnsOf("Dispozitii"))
        if (column.first == "REFERAT") return;
    db.execute("ALTER TABLE Dispozitii ADD REFERAT CHAR(25)");
}

void DetachIndex(const std::string& path) {
    {
        std::fstream file(storage::fsPath(path), std::ios::in | std::ios::out | std::ios::binary);
        if (!file) return;
        // A file shorter than a table's header is no table, and writing its flag would lengthen it.
        if (file.seekg(0, std::ios::end).tellg() > 28) {
            file.seekp(28);
            file.put('\0');
        }
    }
    std::error_code ignored;
    fs::remove(storage::fsPath(path.substr(0, path.size() >= 4 ? path.size() - 4 : 0) + ".mdx"), ignored);
}

}  // namespace zarnic::schema
