#pragma once

#include <QString>

struct sqlite3;

namespace vellis {

// How the stored database key reaches SQLCipher. The key is 32 random bytes as 64 hexadecimal
// digits; earlier builds handed it over as a passphrase, which makes every open pay SQLCipher's
// key derivation. As a raw key it is used as the 256-bit key itself.
//
// The key travels through SQLCipher's C interface only, never inside statement text, so no error
// message or statement trace can carry it.
class SqlCipherKey {
public:
    enum class Form { Passphrase, Raw };

    // Whether the key can be applied as a raw key: exactly 64 hexadecimal digits.
    static bool hasRawForm(const QString& key);

    // Keys a connection that has read nothing yet. A wrong key only shows on the first read.
    // Throws SqliteException.
    static void apply(sqlite3* db, const QString& key, Form form);

    // SQLCipher's own re-key to the raw form: one write transaction that rewrites every page, so a
    // failure part-way leaves the file as it was. SQLCipher answers success even when it rolled the
    // re-key back, and the connection's key state is then mixed: close the connection afterwards
    // and open the file again to learn which form it is in. Throws SqliteException when SQLCipher
    // refuses outright.
    static void rekeyToRaw(sqlite3* db, const QString& key);
};

}  // namespace vellis
