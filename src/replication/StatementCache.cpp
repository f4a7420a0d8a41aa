#include "replication/StatementCache.h"

namespace vellis {

StatementCache::StatementCache(sqlite3* db, int capacity) : _db(db), _capacity(capacity) {}

int StatementCache::schemaVersion() {
    if (!_schemaVersionStatement) {
        _schemaVersionStatement =
            std::make_unique<SqliteStatement>(_db, QStringLiteral("PRAGMA schema_version"));
    }
    const SqlValue version = _schemaVersionStatement->readValue();
    const qint64* number = std::get_if<qint64>(&version);
    return number ? int(*number) : 0;
}

void StatementCache::clearIfSchemaChanged() {
    const int version = schemaVersion();
    if (version == _schemaVersion) return;
    _byKey.clear();
    _order.clear();
    _schemaVersion = version;
}

StatementCache::Entry StatementCache::find(const QString& key, const std::function<Entry()>& make) {
    clearIfSchemaChanged();
    if (const auto found = _byKey.constFind(key); found != _byKey.constEnd()) {
        _order.splice(_order.begin(), _order, found.value());
        return _order.front().second;
    }
    Entry made = make();
    ++_made;
    _order.emplace_front(key, made);
    _byKey.insert(key, _order.begin());
    if (int(_order.size()) > _capacity) {
        _byKey.remove(_order.back().first);
        _order.pop_back();
    }
    return made;
}

}  // namespace vellis
