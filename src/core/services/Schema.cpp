#include "Schema.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "storage/FileIo.h"

namespace zarnic::schema {

namespace fs = std::filesystem;

namespace {

using Columns = std::vector<std::pair<std::string, std::string>>;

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
    Columns c{{"IDDISP", "DECIMAL(10,0)"}};
    c.insert(c.end(), live.begin(), live.end());
    return c;
}

const std::map<std::string, TableDefinition>& definitions() {
    static const std::map<std::string, TableDefinition> all = [] {
        std::map<std::string, TableDefinition> m;
        auto add = [&](const std::string& name, Columns columns) { m[name] = TableDefinition{name, std::move(columns)}; };
        add("Cereri", kCereri);
        add("Benef", kBenef);
        add("Absente", kAbsente);
        add("Dispozitii", kDispozitii);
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

const std::vector<std::string>& tableList() {
    static const std::vector<std::string> list = {"Cereri",    "Benef",   "Absente",    "Dispozitii", "DispBenef",
                                                  "CereriOld", "BenefOld", "AbsenteOld", "Log"};
    return list;
}

const TableDefinition& definitionOf(const std::string& name) {
    const auto it = definitions().find(name);
    if (it == definitions().end()) throw storage::StorageError("no definition for table " + name);
    return it->second;
}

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

void CreateTables(storage::Database& db) {
    // The log first: it is the table every later step writes to.
    static const std::vector<std::string> creationOrder = {"Log",      "Cereri",     "Benef",      "Absente",  "CereriOld",
                                                           "BenefOld", "AbsenteOld", "Dispozitii", "DispBenef"};
    for (const std::string& name : creationOrder) {
        if (db.hasTable(name)) continue;
        // The log has always been stored as "LOG.DBF"; the others under their own name.
        const std::string target = name == "Log" ? "\"" + storage::utf8Path(storage::fsPath(db.folder()) / "LOG.DBF") + "\"" : name;
        db.execute(createStatement(definitionOf(name), target));
    }
}

void AddReferatColumnIfMissing(storage::Database& db) {
    for (const auto& column : db.columnsOf("Dispozitii"))
        if (column.first == "REFERAT") return;
    db.execute("ALTER TABLE Dispozitii ADD REFERAT CHAR(25)");
}

void DetachIndex(const std::string& path) {
    {
        std::fstream file(storage::fsPath(path), std::ios::in | std::ios::out | std::ios::binary);
        if (!file) return;
        file.seekp(28);
        file.put('\0');
    }
    std::error_code ignored;
    fs::remove(storage::fsPath(path.substr(0, path.size() >= 4 ? path.size() - 4 : 0) + ".mdx"), ignored);
}

}  // namespace zarnic::schema
