#include "Snapshots.h"

#include <string>

#include "core/records/RowValues.h"

namespace zarnic {

namespace {

// Each snapshot table with the live table it copies and the columns after IDDISP.
struct SnapshotTable {
    const char* snapshot;
    const char* live;
    const char* columns;
};
const SnapshotTable kSnapshotTables[] = {
    {"CereriOld", "Cereri",
     "IDCERERE, ANSCOLAR, STATUT, NRC, DATAC, VALTIC, NRMEMBRI, NRBENEF, NRBENEFP, TVENIT, VENITM, TAJUTOR, "
     "TAJUTORP, NUMES, PRENUMES, CNPS, BITIP, BISERIA, BINR, STRADAS, STRNRS, BLOCS, SCARAS, ETAJS, APTS, LOCS, "
     "JUDS, TELS, BENEF, DISPSUSP"},
    {"BenefOld", "Benef", "IDCERERE, IDBENEF, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA"},
    {"AbsenteOld", "Absente", "IDABS, IDCERERE, IDBENEF, LUNA, ZILEACTIV, ABSNEMOTIV, ABSMOTIV, ABSMED, GRAV"},
};

}  // namespace

void TakeSnapshot(storage::Database& db, qint64 requestId, qint64 decisionId) {
    db.atomically([&] {
        for (const SnapshotTable& t : kSnapshotTables)
            db.execute(std::string("INSERT INTO ") + t.snapshot + " (IDDISP, " + t.columns + ") SELECT ?, " +
                           t.columns + " FROM " + t.live + " WHERE IDCERERE = ?",
                       {whole(decisionId), whole(requestId)});
    });
}

void RestoreSnapshot(storage::Database& db, qint64 decisionId) {
    db.atomically([&] {
        for (const SnapshotTable& t : kSnapshotTables)
            db.execute(std::string("INSERT INTO ") + t.live + " (" + t.columns + ") SELECT " + t.columns + " FROM " +
                           t.snapshot + " WHERE IDDISP = ?",
                       {whole(decisionId)});
        for (const SnapshotTable& t : kSnapshotTables)
            db.execute(std::string("DELETE FROM ") + t.snapshot + " WHERE IDDISP = ?", {whole(decisionId)});
    });
}

}  // namespace zarnic
