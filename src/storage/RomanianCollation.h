// Romanian alphabetical order of texts: the order of every list of names, on screen and on paper.
//
// Letters first, case and accents aside: A < Ă < Â < B, I < Î < J, S < Ș < T, T < Ț < U. The
// cedilla forms Ş Ţ (all Windows-1250 can store) and the comma forms Ș Ț are the same letter, so
// ŞERBAN < ȘTEFAN < ŞTIRBU whichever way each is written. Other accented letters (Á, É, Ö) count
// as their base letter. Texts equal letter for letter are then ordered by their other accents
// (E before É), then by case (lower before upper), and last by their characters' codes, so the
// order is total: two texts compare equal only when they are the same text.
//
// The order is our own, not the system's collation: the same on every computer, whatever
// collation library the platform has.
#pragma once

#include <QStringView>

struct sqlite3;

namespace zarnic::storage {

// The collation's name in statements: "ORDER BY NUMES COLLATE RO".
inline constexpr char kRomanianCollation[] = "RO";

// Negative, zero or positive as a comes before b, is b, or comes after it.
int compareRomanian(QStringView a, QStringView b);

// Makes the collation known to the connection under kRomanianCollation; false when SQLite could
// not take it (out of memory).
bool installRomanianCollation(sqlite3* db);

}  // namespace zarnic::storage
