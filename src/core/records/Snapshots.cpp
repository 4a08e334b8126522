/*
 * Copies a request, with its children and attendance, into parallel tables keyed by a decision,
 * and later writes the copies back. TakeSnapshot has to run before the live rows change, since
 * RestoreSnapshot can return only what was copied. Child tables come back whole, while the request
 * row regains only its counters, as restoredFromCopy works them out. Each direction runs inside
 * one db.atomically call, so its tables change together.
 */
#include "Snapshots.h"

#include <string>

#include "core/records/RequestCounterRows.h"
#include "core/records/RowValues.h"

namespace zarnic {

namespace {

// Each snapshot table with the live table it copies and the columns after IDDISP.
struct SnapshotTable {
    const char* snapshot;
    const char* live;
    // One list names both the target and the source columns, so every name must exist in both
    // tables.
    const char* columns;
};
const SnapshotTable kRequestCopy = {
    "CereriOld", "Cereri",
    "IDCERERE, ANSCOLAR, STATUT, NRC, DATAC, VALTIC, NRMEMBRI, NRBENEF, NRBENEFP, TVENIT, VENITM, TAJUTOR, "
    "TAJUTORP, NUMES, PRENUMES, CNPS, BITIP, BISERIA, BINR, STRADAS, STRNRS, BLOCS, SCARAS, ETAJS, APTS, LOCS, "
    "JUDS, TELS, BENEF, DISPSUSP"};
// The rows that hang on the request: a restore puts them back whole.
const SnapshotTable kChildRowCopies[] = {
    {"BenefOld", "Benef", "IDCERERE, IDBENEF, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA"},
    {"AbsenteOld", "Absente", "IDABS, IDCERERE, IDBENEF, LUNA, ZILEACTIV, ABSNEMOTIV, ABSMOTIV, ABSMED, GRAV"},
};

// The decision key is bound as the first selected value and so lands in IDDISP, ahead of the
// copied columns.
void copyRows(storage::Database& db, const SnapshotTable& t, qint64 requestId, qint64 decisionId) {
    db.execute(std::string("INSERT INTO ") + t.snapshot + " (IDDISP, " + t.columns + ") SELECT ?, " + t.columns +
                   " FROM " + t.live + " WHERE IDCERERE = ?",
               {whole(decisionId), whole(requestId)});
}

}  // namespace

void TakeSnapshot(storage::Database& db, qint64 requestId, qint64 decisionId) {
    db.atomically([&] {
        copyRows(db, kRequestCopy, requestId, decisionId);
        for (const SnapshotTable& t : kChildRowCopies) copyRows(db, t, requestId, decisionId);
    });
}

bool RestoreSnapshot(storage::Database& db, qint64 decisionId) {
    bool restored = false;
    db.atomically([&] {
        const auto copies = db.query(std::string("SELECT ") + kRequestCounterColumns +
                                         ", IDCERERE FROM CereriOld WHERE IDDISP = ?",
                                     {whole(decisionId)})
                                .rows;
        if (copies.empty()) return;
        const RequestCounters copy = requestCountersOf(copies.front());
        // IDCERERE was selected after the counter columns, so its index equals their count.
        const qint64 requestId = integerOf(copies.front()[kRequestCounterColumnCount]);
        const auto current = db.query("SELECT VALTIC FROM Cereri WHERE IDCERERE = ?", {whole(requestId)}).rows;
        // The request itself is gone: its copies stay and the result is false.
        if (current.empty()) return;

        // Deleting first removes children added since the copy and frees the identifiers that the
        // INSERT brings back. The copies go last, once they have been read.
        for (const SnapshotTable& t : kChildRowCopies) {
            db.execute(std::string("DELETE FROM ") + t.live + " WHERE IDCERERE = ?", {whole(requestId)});
            db.execute(std::string("INSERT INTO ") + t.live + " (" + t.columns + ") SELECT " + t.columns + " FROM " +
                           t.snapshot + " WHERE IDDISP = ?",
                       {whole(decisionId)});
            db.execute(std::string("DELETE FROM ") + t.snapshot + " WHERE IDDISP = ?", {whole(decisionId)});
        }
        writeRequestCounters(db, requestId, restoredFromCopy(copy, integerOf(current.front()[0])));
        db.execute(std::string("DELETE FROM ") + kRequestCopy.snapshot + " WHERE IDDISP = ?", {whole(decisionId)});
        restored = true;
    });
    return restored;
}

}  // namespace zarnic
