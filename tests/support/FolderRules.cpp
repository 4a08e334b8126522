/*
 * Reads a data folder with SELECT statements alone and returns at the first contradiction, as a
 * sentence naming the row or table concerned. The checks go from keys to stored values, then to
 * figures recomputed from the child rows, and last to the links between decisions, requests and
 * copies. No check hands data to the next, but their order decides which message a folder broken
 * in several ways gives.
 */
#include "support/FolderRules.h"

#include <map>
#include <utility>
#include <vector>

#include "core/records/DomainRules.h"
#include "core/records/RowValues.h"

namespace zarnic::testing {

namespace {

std::string n(qint64 value) { return std::to_string(value); }

}  // namespace

std::optional<std::string> firstBrokenRule(storage::Database& db) {
    const auto rows = [&](const std::string& sql) { return db.query(sql).rows; };

    // Each key names one thing wherever it is held: a request, a child of one request, a
    // month of one child, a decision of one type.
    const std::pair<const char*, const char*> owners[] = {
        {"IDBENEF", "IDCERERE"}, {"IDABS", "IDBENEF"}, {"IDDISP", "TIPD"}};
    // Row k holds the tables searched for key k of `owners`, so both arrays must keep the same
    // order. The loop stops at nullptr: six slots fit the longest list, five tables, and its end
    // mark.
    const char* holders[][6] = {{"Benef", "Absente", "DispBenef", "BenefOld", "AbsenteOld", nullptr},
                                {"Absente", "AbsenteOld", nullptr},
                                {"Dispozitii", nullptr}};
    for (std::size_t k = 0; k < std::size(owners); ++k) {
        // One map per key, so an IDBENEF and an IDABS may share a number; it spans the key's
        // tables, so a disagreement between Benef and BenefOld shows too.
        std::map<qint64, std::string> ownerOf;
        for (int t = 0; holders[k][t]; ++t)
            for (const auto& r : rows(std::string("SELECT ") + owners[k].first + ", " + owners[k].second + " FROM " +
                                      holders[k][t])) {
                // emplace leaves an entry already there untouched, so later rows are compared with
                // the first owner seen. Child 7 under request 3 in Benef and request 4 in Absente
                // gives "IDBENEF 7 held by IDCERERE 3 and 4".
                const auto [it, fresh] = ownerOf.emplace(integerOf(r[0]), r[1].toText());
                if (!fresh && it->second != r[1].toText())
                    return std::string(owners[k].first) + " " + n(integerOf(r[0])) + " held by " + owners[k].second +
                           " " + it->second + " and " + r[1].toText();
            }
    }
    // With two columns only the pair must be unique: a decision may have rows for several
    // requests, and an NRC may come back in another school year.
    for (const auto& [table, unique] : std::vector<std::pair<std::string, std::string>>{
             {"Cereri", "IDCERERE"}, {"Benef", "IDBENEF"}, {"Absente", "IDABS"}, {"Absente", "IDBENEF, LUNA"},
             {"Dispozitii", "IDDISP, IDCERERE"}, {"DispBenef", "IDDISP, IDBENEF"},
             {"Cereri", "ANSCOLAR, NRC"}})
        if (!rows("SELECT " + unique + " FROM " + table + " GROUP BY " + unique + " HAVING COUNT(*) > 1").empty())
            return "two rows of " + table + " share " + unique;

    // Only the values the program writes (a child's status is held to its last month below).
    struct Written {
        const char* table;
        const char* column;
        std::vector<std::string> values;
    };
    const Written written[] = {
        {"Cereri", "STATUT",
         {RequestStatus::FaraDispozitie, RequestStatus::Acordare, RequestStatus::Suspendare, RequestStatus::Incetare}},
        {"Cereri", "DISPSUSP", {kPendingDecision, kNoPendingDecision}},
        {"Dispozitii", "TIPD",
         {DecisionKind::Stabilire, DecisionKind::Acordare, DecisionKind::Suspendare, DecisionKind::Incetare,
          DecisionKind::Modificare}},
    };
    for (const Written& w : written) {
        std::string list;
        // The values are pasted between quotes as they stand, so none may contain an apostrophe.
        for (const std::string& value : w.values) list += (list.empty() ? "'" : ", '") + value + "'";
        // NULL NOT IN (...) is not true in SQL, so without COALESCE a null would pass unnoticed.
        const std::string columnText = std::string("COALESCE(") + w.column + ", '')";
        for (const auto& r : rows("SELECT DISTINCT " + columnText + " FROM " + w.table + " WHERE " + columnText +
                                  " NOT IN (" + list + ")"))
            return std::string(w.table) + "." + w.column + " holds \"" + r[0].toText() +
                   "\", a value the program never writes";
    }

    // The last month is the row with the highest IDABS. LUNA is text, "MM.yyyy", and would sort
    // 01.2016 before 12.2015.
    for (const auto& r : rows("SELECT B.IDBENEF, B.STATUTB, (SELECT A.GRAV FROM Absente A WHERE A.IDBENEF = "
                              "B.IDBENEF ORDER BY A.IDABS DESC LIMIT 1) FROM Benef B")) {
        // A child without attendance rows gets a null here and is expected to be in payment.
        const bool suspended = !r[2].isNull() && gravitySuspends(static_cast<int>(integerOf(r[2])));
        if (textOf(r[1]) != (suspended ? ChildStatus::Suspendat : ChildStatus::InPlata))
            return "child " + n(integerOf(r[0])) + " is " + r[1].toText() + " against its last month";
    }
    for (const auto& r : rows("SELECT C.IDCERERE, C.STATUT, C.NRBENEFP, C.TAJUTORP, C.VALTIC, "
                              "(SELECT COUNT(*) FROM Benef B WHERE B.IDCERERE = C.IDCERERE AND "
                              "B.STATUTB = 'IN PLATA') FROM Cereri C")) {
        const QString status = textOf(r[1]);
        const qint64 inPayment = integerOf(r[2]);
        // An ended request must count 0 even while its child rows still say 'IN PLATA'.
        const qint64 expected = status == RequestStatus::Incetare ? 0 : integerOf(r[5]);
        if (inPayment != expected)
            return "request " + n(integerOf(r[0])) + " counts " + n(inPayment) + " in payment, " + n(expected) +
                   " children are";
        // For example, 2 children at 133 must give 266. A request still without a decision is
        // exempt from this product, though not from the count above.
        if (status != RequestStatus::FaraDispozitie && integerOf(r[3]) != inPayment * integerOf(r[4]))
            return "request " + n(integerOf(r[0])) + " pays " + n(integerOf(r[3])) + " for " + n(inPayment) +
                   " children at " + n(integerOf(r[4]));
    }
    // A decision's rows agree and name live requests; its child list names only its requests.
    if (!rows("SELECT IDDISP FROM Dispozitii GROUP BY IDDISP HAVING COUNT(DISTINCT TIPD) > 1 OR "
              "COUNT(DISTINCT NRD) > 1 OR COUNT(DISTINCT DATAD) > 1")
             .empty())
        return "the rows of one decision disagree";
    if (!rows("SELECT IDDISP FROM Dispozitii D WHERE NOT EXISTS "
              "(SELECT 1 FROM Cereri C WHERE C.IDCERERE = D.IDCERERE)")
             .empty())
        return "a decision row names a request that is gone";
    // Both keys must match in one row: a decision that exists for another request is not enough.
    if (!rows("SELECT IDDISP FROM DispBenef L WHERE NOT EXISTS (SELECT 1 FROM Dispozitii D "
              "WHERE D.IDDISP = L.IDDISP AND D.IDCERERE = L.IDCERERE)")
             .empty())
        return "a decision child list names a request the decision does not cover";
    // Each copy belongs to the modification it was taken for, and each modification has one.
    for (const char* copy : {"CereriOld", "BenefOld", "AbsenteOld"})
        if (!rows(std::string("SELECT IDDISP FROM ") + copy +
                  " S WHERE NOT EXISTS (SELECT 1 FROM Dispozitii D WHERE D.IDDISP = S.IDDISP AND "
                  "D.IDCERERE = S.IDCERERE AND D.TIPD = 'MODIFICARE')")
                 .empty())
            return std::string("a row of ") + copy + " has no modification of its request";
    // The loop above goes from copy to modification, this one from modification to copy; <> 1
    // catches a missing copy as well as a second one.
    if (!rows("SELECT IDDISP FROM Dispozitii D WHERE TIPD = 'MODIFICARE' AND (SELECT COUNT(*) FROM CereriOld S "
              "WHERE S.IDDISP = D.IDDISP AND S.IDCERERE = D.IDCERERE) <> 1")
             .empty())
        return "a modification without its copy of the request";
    return std::nullopt;
}

}  // namespace zarnic::testing
