#pragma once

#include <QString>

// Operator passwords are kept as libsodium (Argon2id) hashes.
QString HashPassword(const QString& password);
bool IsPasswordHash(const QString& stored);
// True when the typed password matches what is stored: a hash is verified,
// a row still holding plain text is compared exactly (case-sensitive).
bool PasswordMatches(const QString& stored, const QString& typed);
