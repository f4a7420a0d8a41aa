#pragma once

#include "base/framework/Clock.h"
#include "base/sqlite/SqlRow.h"
#include "base/sqlite/SqlValue.h"
#include "replication/Crdt.h"
#include "replication/CrdtChangeset.h"
#include "replication/CrdtExecutor.h"
#include "replication/StatementCache.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <sqlcipher/sqlite3.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vellis {

// The replication layer over one open SQLite connection. Every write of a replicated table goes
// through it: statements are stamped with a clock, deletes become tombstones, changesets come out
// of getChangeset and go in through merge, and every write and merge announces its tables.
//
// A replicated table is one with a column named "modified". The connection stays owned by the
// caller, and all calls come from the one thread that owns the connection.
class SqlCrdt : public Crdt {
public:
    SqlCrdt(sqlite3* db, const Clock& wallClock);

    sqlite3* db() const { return _db; }

    // Sets the canonical clock from the largest stored modified clock, or the zero clock of nodeId
    // when no row exists. Stored values that do not read as clocks are passed over. Must run before
    // anything else.
    void init(const QString& nodeId);

    // Reads only. Bare "?" placeholders are numbered; tombstones are not filtered out.
    std::vector<SqlRow> query(const QString& sql, const std::vector<SqlValue>& args = {});
    // One statement under a clock tick of its own, then one announcement (possibly of no table).
    void execute(const QString& sql, const std::vector<SqlValue>& args = {});
    // One SQLite transaction under one clock tick. After the commit, one announcement when a
    // replicated table was written; a throwing action rolls everything back and announces nothing.
    void transaction(const std::function<void(CrdtExecutor&)>& action);

    // Every replicated table with its rows (clocks as text), optionally only the rows of one node
    // and only those stored after a clock.
    CrdtChangeset getChangeset(const std::optional<QString>& onlyNodeId = std::nullopt,
                               const std::optional<Hlc>& modifiedAfter = std::nullopt);
    // Applies a parsed changeset by last writer wins in one SQLite transaction. The records are
    // updated in place with the node id, clock and modified clock that were stored. Throws
    // MergeError, before anything is written, for a refused clock, table, column or value.
    void merge(CrdtChangeset& changeset);

    QStringList getTables();
    QStringList getTableKeys(const QString& table);

private:
    struct TableSchema {
        QStringList columns;
        QHash<QString, int> columnIndex;  // position in columns, by exact spelling
        QStringList keys;
        // An index that leads with (node_id, modified), as the sync indexes do.
        bool hasSyncIndex = false;
    };

    const TableSchema& schemaOf(const QString& table);
    std::optional<Hlc> largestStoredClock();
    QString largestModifiedOf(const QString& table, int index, bool bounded);
    void refreshSchema();
    void checkNoTransactionOpen() const;
    void checkAgainstSchema(const CrdtChangeset& changeset);

    // Prepared statements from the cache, made on first use. The executor runs its writes through
    // them.
    friend class CrdtExecutor;
    // Rewritten and stamped as SqlRewriter::forWrite; throws what it throws.
    StatementCache::Entry preparedWrite(const QString& sql, int argCount);
    // Refuses transaction control and writes to replicated tables with UnsupportedSqlException.
    std::shared_ptr<SqliteStatement> preparedRaw(const QString& sql);
    // INSERT of these columns that updates the stored row only when the incoming clock is newer.
    std::shared_ptr<SqliteStatement> preparedUpsert(const QString& table, const QStringList& columns);

    sqlite3* _db;
    bool _transactionOpen = false;
    // Re-read whenever SQLite's schema version changes, so tables created later are seen.
    int _schemaVersion = -1;
    QStringList _tables;
    std::map<QString, TableSchema> _schemas;
    StatementCache _statements;
};

}  // namespace vellis
