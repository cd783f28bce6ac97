/*
 * Hashes operator passwords with libsodium's crypto_pwhash and checks a typed password against
 * what is stored, which is either such a hash or plain text left in an older row.
 */
#include "core/passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace {

void ensureSodium() {
    // sodium_init runs once per process through the static; a failure is remembered, and every
    // later call throws.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace

QString HashPassword(const QString& password) {
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("out of memory while hashing a password");
    }
    // The hash text is ASCII, so Latin-1 carries it unchanged; PasswordMatches turns it back with
    // toLatin1.
    return QString::fromLatin1(hash);
}

bool IsPasswordHash(const QString& stored) { return stored.startsWith(QLatin1String("$argon2")); }

bool PasswordMatches(const QString& stored, const QString& typed) {
    // Plain text is compared as is, with no hashing and no trimming.
    if (!IsPasswordHash(stored)) return stored == typed;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}
