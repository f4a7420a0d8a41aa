// SQLCipher declares its key functions only for code that asks for them.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "core/data/database/SqlCipherKey.h"

#include "base/sqlite/SqlErrors.h"

#include <QByteArray>

#include <cstring>

namespace vellis {

namespace {

// The bytes SQLCipher is given, wiped when they are no longer needed.
class KeyBytes {
public:
    KeyBytes(const QString& key, SqlCipherKey::Form form) {
        if (form == SqlCipherKey::Form::Passphrase) {
            _bytes = key.toUtf8();
            return;
        }
        // Written straight into the one buffer, so no unwiped copy of the digits is left behind.
        _bytes.reserve(key.size() + 3);
        _bytes.append("x'");
        for (const QChar c : key) _bytes.append(char(c.unicode()));
        _bytes.append('\'');
    }
    ~KeyBytes() { wipe(_bytes); }
    KeyBytes(const KeyBytes&) = delete;
    KeyBytes& operator=(const KeyBytes&) = delete;

    const char* data() const { return _bytes.constData(); }
    int size() const { return int(_bytes.size()); }

private:
    static void wipe(QByteArray& bytes) {
        if (bytes.isEmpty() || !bytes.isDetached()) return;
        explicit_bzero(bytes.data(), size_t(bytes.size()));
    }
    QByteArray _bytes;
};

[[noreturn]] void fail(sqlite3* db, int rc, const char* what) {
    const QString detail = db && sqlite3_errcode(db) != SQLITE_OK ? QString::fromUtf8(sqlite3_errmsg(db))
                                                                  : QString::fromUtf8(sqlite3_errstr(rc));
    throw SqliteException(QStringLiteral("%1: %2").arg(QLatin1String(what), detail), rc & 0xFF);
}

}  // namespace

bool SqlCipherKey::hasRawForm(const QString& key) {
    if (key.size() != 64) return false;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex) return false;
    }
    return true;
}

void SqlCipherKey::apply(sqlite3* db, const QString& key, Form form) {
    const KeyBytes bytes(key, form);
    const int rc = sqlite3_key_v2(db, "main", bytes.data(), bytes.size());
    if (rc != SQLITE_OK) fail(db, rc, "Could not apply the database key");
}

void SqlCipherKey::rekeyToRaw(sqlite3* db, const QString& key) {
    const KeyBytes bytes(key, Form::Raw);
    const int rc = sqlite3_rekey_v2(db, "main", bytes.data(), bytes.size());
    if (rc != SQLITE_OK) fail(db, rc, "Could not re-key the database");
}

}  // namespace vellis
