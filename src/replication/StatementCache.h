#pragma once

#include "base/sqlite/SqliteStatement.h"
#include "replication/SqlRewriter.h"

#include <QHash>
#include <QString>

#include <sqlcipher/sqlite3.h>

#include <functional>
#include <list>
#include <memory>

namespace vellis {

// The prepared statements of one connection, kept by a key the replication layer chooses (the
// statement text with what its rewriting depends on), each with the rewritten form it was prepared
// from. Preparing and rewriting are most of a small write's cost.
//
// Bounded: when full, the statement used least recently goes. Emptied whenever SQLite's schema
// version has changed since the last lookup, so nothing prepared or decided against an older
// schema is used again.
class StatementCache {
public:
    static constexpr int kDefaultCapacity = 128;

    struct Entry {
        // Shared, so a statement still in use stays alive when it leaves the cache.
        std::shared_ptr<SqliteStatement> statement;
        RewrittenSql rewritten;
    };

    explicit StatementCache(sqlite3* db, int capacity = kDefaultCapacity);

    // The entry kept under key; on a miss, the one make() answers, kept from then on. make() may
    // throw, and then nothing is kept.
    Entry find(const QString& key, const std::function<Entry()>& make);

    // SQLite's schema version, read through a statement prepared once.
    int schemaVersion();

    int size() const { return int(_order.size()); }
    // How many entries were made so far.
    int madeCount() const { return _made; }

private:
    void clearIfSchemaChanged();

    sqlite3* _db;
    int _capacity;
    int _made = 0;
    int _schemaVersion = -1;
    std::unique_ptr<SqliteStatement> _schemaVersionStatement;
    // Most recently used first.
    std::list<std::pair<QString, Entry>> _order;
    QHash<QString, std::list<std::pair<QString, Entry>>::iterator> _byKey;
};

}  // namespace vellis
