// The stored form of the administrator password: a salted Argon2id hash (libsodium's
// crypto_pwhash_str at its interactive limits). The stored form carries its own salt and
// parameters and reveals nothing of the password; the same password gives a different
// stored form each time, so a typed password is checked with passwordMatches, never by
// comparing stored forms.
#pragma once

#include <QString>

namespace zarnic {

// The stored form of a password. Throws std::runtime_error when the hash cannot be made
// (the memory it needs is not available).
QString CodeazaStr(const QString& password);
// Whether password is the one storedForm was made from; false for an empty or damaged
// stored form.
bool passwordMatches(const QString& password, const QString& storedForm);
// Whether storedForm is a stored form passwordMatches can check, one that CodeazaStr writes.
// An earlier program kept the password in a form of its own, which no typed password can be
// checked against: such a folder needs a new password before administration opens again.
bool isCheckableStoredForm(const QString& storedForm);

}  // namespace zarnic
