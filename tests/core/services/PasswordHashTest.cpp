// The stored form of the administrator password.
#include <gtest/gtest.h>

#include "core/services/PasswordHash.h"

using namespace zarnic;

TEST(PasswordHash, StoredFormVerifiesOnlyItsOwnPassword) {
    const QString stored = CodeazaStr("Parola123");
    EXPECT_TRUE(passwordMatches("Parola123", stored));
    // Near misses: another case, one character short, one too many, nothing at all, a leading
    // space.
    for (const char* other : {"parola123", "Parola12", "Parola1234", "", " Parola123"})
        EXPECT_FALSE(passwordMatches(other, stored)) << other;
}

TEST(PasswordHash, StoredFormRevealsNothingAndIsSalted) {
    const QString stored = CodeazaStr("Parola123");
    EXPECT_FALSE(stored.contains("Parola123"));
    EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
    // Salted: the same password gives another stored form, and both verify.
    const QString again = CodeazaStr("Parola123");
    EXPECT_NE(stored, again);
    EXPECT_TRUE(passwordMatches("Parola123", again));
}

// The escapes are the UTF-8 bytes of two Romanian letters. At 32 characters the last one still
// counts: 31 of the same letter do not match.
TEST(PasswordHash, NonAsciiAndLongestPasswords) {
    const QString accented = QString::fromUtf8("\xC8\x99oarec\xC4\x83");
    EXPECT_TRUE(passwordMatches(accented, CodeazaStr(accented)));
    const QString longest(32, u'x');
    const QString stored = CodeazaStr(longest);
    EXPECT_TRUE(passwordMatches(longest, stored));
    EXPECT_FALSE(passwordMatches(QString(31, u'x'), stored));
}

// An empty stored form matches nothing, not even the empty password. A form cut by two characters,
// or the plain password in its place, gives false and does not throw.
TEST(PasswordHash, EmptyOrDamagedStoredFormNeverMatches) {
    EXPECT_FALSE(passwordMatches("", ""));
    EXPECT_FALSE(passwordMatches("Parola123", ""));
    QString damaged = CodeazaStr("Parola123");
    damaged.chop(2);
    EXPECT_FALSE(passwordMatches("Parola123", damaged));
    EXPECT_FALSE(passwordMatches("Parola123", "Parola123"));
}
