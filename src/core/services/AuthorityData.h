// AuthorityData: the local authority's data and the selected school year's thresholds, as the
// settings files hold them. Documents, lists and the request dialog read them from the session;
// the administration dialog edits a copy and saves it through the session.
#pragma once

#include <QString>
#include <QStringList>

namespace zarnic {

class Settings;

// The counties in the order of every county list (JUDS holds the name); CONST/JUDET is a
// position in this list.
const QStringList& countiesInOrder();
// The locality types; CONST/TIPLOC is a position in this list.
const QStringList& localityTypes();

struct AuthorityData {
    QString unit;                // UNITATE
    int localityTypeIndex = 0;   // TIPLOC
    QString locality;            // LOCALIT
    int countyIndex = 0;         // JUDET
    QString fiscalCode;          // CF, as typed; empty when none
    QString mayor;               // PRIMARE
    QString secretary;           // SECRETARE
    QString clerk;               // REFERENT
    int excelFormat = 1;         // TIPEXCEL: 0 for "2003", 1 for "2017"
    double incomeLimit = 0;      // VENITMAX of the school year, lei
    double voucherValue = 0;     // VALTICHET of the school year, lei

    QString county() const { return countiesInOrder().value(countyIndex); }
    QString localityType() const { return localityTypes().value(localityTypeIndex); }

    // From the settings: the CONST keys, and the thresholds of the school year's section; a
    // threshold below 1 (or missing) reads as its fallback, 557 and 105.
    static AuthorityData load(const Settings& settings, int schoolYear);
    // Into the settings: the texts after CleanText, the indexes as numbers, the thresholds in
    // the school year's section, TIPEXCEL as text.
    void save(const Settings& settings, int schoolYear) const;

    friend bool operator==(const AuthorityData&, const AuthorityData&) = default;
};

}  // namespace zarnic
