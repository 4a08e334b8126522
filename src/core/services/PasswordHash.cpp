#include "PasswordHash.h"

#include <stdexcept>

#include <sodium.h>

namespace zarnic {

namespace {

void initialiseSodium() {
    // The static runs sodium_init once; a failure is remembered, so each later call throws as
    // well.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace

QString CodeazaStr(const QString& password) {
    initialiseSodium();
    const QByteArray bytes = password.toUtf8();
    char stored[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(stored, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("not enough memory to hash the password");
    return QString::fromLatin1(stored);
}

bool passwordMatches(const QString& password, const QString& storedForm) {
    initialiseSodium();
    const QByteArray stored = storedForm.toLatin1();
    // crypto_pwhash_STRBYTES counts the closing zero, so a text of that length or more cannot be a
    // hash string.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES) return false;
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

bool isCheckableStoredForm(const QString& storedForm) {
    initialiseSodium();
    const QByteArray stored = storedForm.toLatin1();
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES) return false;
    // The rehash question parses the whole stored form - algorithm, parameters, salt and hash -
    // without the password, and answers -1 for any form it cannot read.
    return crypto_pwhash_str_needs_rehash(stored.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

}  // namespace zarnic
