// A key pair made for one test run, and release files signed with it as the supplier signs
// them: the secret key never leaves the test.
#pragma once

#include <QByteArray>

#include <sodium.h>

namespace zarnic::testing {

class TestSigningKey {
public:
    TestSigningKey() {
        if (sodium_init() < 0) qFatal("libsodium cannot start");
        crypto_sign_keypair(publicKey_, secretKey_);
    }
    // Base64, as the build setting holds it.
    QByteArray publicKey() const {
        return QByteArray(reinterpret_cast<const char*>(publicKey_), sizeof publicKey_).toBase64();
    }
    // Base64 detached signature of `bytes`, as SIG= lists it.
    QByteArray sign(const QByteArray& bytes) const {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(bytes.constData()),
                             static_cast<unsigned long long>(bytes.size()), secretKey_);
        return QByteArray(reinterpret_cast<const char*>(signature), sizeof signature).toBase64();
    }

private:
    unsigned char publicKey_[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey_[crypto_sign_SECRETKEYBYTES];
};

}  // namespace zarnic::testing
