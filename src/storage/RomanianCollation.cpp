#include "RomanianCollation.h"

#include <algorithm>
#include <array>

#include <QChar>
#include <QString>

#include <sqlite3.h>

namespace zarnic::storage {

namespace {

// A character's place at each level of the order. Every character is one place of its own
// (no letter of the alphabet is written with two), so two texts compare place by place.
struct Weight {
    char32_t letter = 0;  // the letter, case and foreign accents aside
    char16_t accent = 0;  // a foreign accent (É beside E), 0 for none
    bool upper = false;
};

// Room after each base letter for the Romanian letters built on it.
constexpr char32_t kLetterRoom = 4;

constexpr char32_t letterAfter(char16_t base, int rank) { return base * kLetterRoom + rank; }

Weight weighCharacter(char16_t code) {
    const QChar c(code);
    const char16_t lower = c.toLower().unicode();
    const bool upper = lower != code;
    switch (lower) {
    case u'ă': return {letterAfter(u'a', 1), 0, upper};
    case u'â': return {letterAfter(u'a', 2), 0, upper};
    case u'î': return {letterAfter(u'i', 1), 0, upper};
    case u'ş':
    case u'ș': return {letterAfter(u's', 1), 0, upper};
    case u'ţ':
    case u'ț': return {letterAfter(u't', 1), 0, upper};
    default: break;
    }
    QChar base(lower);
    while (base.decompositionTag() == QChar::Canonical) base = base.decomposition().front();
    return {letterAfter(base.unicode(), 0), base.unicode() == lower ? char16_t(0) : lower, upper};
}

// The letters of names, Latin with its accents, weighed once; the rest as they come.
constexpr char16_t kTabled = 0x250;

Weight weigh(QChar c) {
    static const std::array<Weight, kTabled> tabled = [] {
        std::array<Weight, kTabled> weights;
        for (char16_t code = 0; code < kTabled; ++code) weights[code] = weighCharacter(code);
        return weights;
    }();
    return c.unicode() < kTabled ? tabled[c.unicode()] : weighCharacter(c.unicode());
}

int sign(qsizetype difference) { return difference < 0 ? -1 : difference > 0 ? 1 : 0; }

int compareUtf16(void*, int sizeA, const void* a, int sizeB, const void* b) {
    return compareRomanian(QStringView(static_cast<const char16_t*>(a), sizeA / 2),
                           QStringView(static_cast<const char16_t*>(b), sizeB / 2));
}

}  // namespace

int compareRomanian(QStringView a, QStringView b) {
    int byAccent = 0;
    int byCase = 0;
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const Weight x = weigh(a[i]);
        const Weight y = weigh(b[i]);
        if (x.letter != y.letter) return x.letter < y.letter ? -1 : 1;
        if (byAccent == 0 && x.accent != y.accent) byAccent = x.accent < y.accent ? -1 : 1;
        if (byCase == 0 && x.upper != y.upper) byCase = x.upper ? 1 : -1;
    }
    if (a.size() != b.size()) return sign(a.size() - b.size());
    if (byAccent != 0) return byAccent;
    if (byCase != 0) return byCase;
    return sign(a.compare(b));
}

bool installRomanianCollation(sqlite3* db) {
    return sqlite3_create_collation_v2(db, kRomanianCollation, SQLITE_UTF16_ALIGNED, nullptr, compareUtf16, nullptr) ==
           SQLITE_OK;
}

}  // namespace zarnic::storage
