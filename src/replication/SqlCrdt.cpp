#include "replication/SqlCrdt.h"

#include "base/sqlite/SqlErrors.h"
#include "base/sqlite/SqliteStatement.h"
#include "replication/HlcErrors.h"
#include "replication/MergeError.h"
#include "replication/SqlRewriter.h"
#include "replication/SqlStatement.h"

#include <algorithm>
#include <memory>

namespace vellis {

namespace {

const QString kHlc = QStringLiteral("hlc");
const QString kNodeId = QStringLiteral("node_id");
const QString kModified = QStringLiteral("modified");

QString quoted(const QString& identifier) {
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

CrdtValue toCrdtValue(SqlValue value) {
    return std::visit([](auto&& v) -> CrdtValue { return std::move(v); }, std::move(value));
}

SqlValue toSqlValue(const CrdtValue& value) {
    return std::visit(
        [](const auto& v) -> SqlValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Hlc>) {
                return v.toString();
            } else {
                return v;
            }
        },
        value);
}

// Rolls an open transaction back unless it was committed.
class TransactionGuard {
public:
    TransactionGuard(sqlite3* db, StatementCache& statements) : _db(db), _statements(statements) {
        run(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~TransactionGuard() {
        if (!_committed) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        run(QStringLiteral("COMMIT"));
        _committed = true;
    }

private:
    void run(const QString& sql) {
        _statements
            .find(QStringLiteral("S:") + sql,
                  [&] { return StatementCache::Entry{std::make_shared<SqliteStatement>(_db, sql), {}}; })
            .statement->run();
    }

    sqlite3* _db;
    StatementCache& _statements;
    bool _committed = false;
};

// Clears a flag when the scope ends, however it ends.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : _flag(flag) { _flag = true; }
    ~FlagScope() { _flag = false; }

private:
    bool& _flag;
};

}  // namespace

SqlCrdt::SqlCrdt(sqlite3* db, const Clock& wallClock) : Crdt(wallClock), _db(db), _statements(db) {}

void SqlCrdt::init(const QString& nodeId) {
    // The stored clock keeps its node id: a database that outlived its node id keeps writing under it.
    setCanonicalTime(largestStoredClock().value_or(Hlc::zero(nodeId)));
}

// The largest modified value of one table, below ?1 when bounded, in SQLite's own order.
//
// With an index that leads with (node_id, modified) this costs two index seeks per node id instead
// of a read of every row: a recursive walk visits each distinct node id, and the largest value of
// each is the last entry of its run in the index. Rows whose node id is NULL are looked at on their
// own, since the walk steps over NULL.
QString SqlCrdt::largestModifiedOf(const QString& table, int index, bool bounded) {
    const QString name = quoted(table);
    const QString below = bounded ? QStringLiteral(" AND modified < ?1") : QString();
    if (!schemaOf(table).hasSyncIndex) {
        return QStringLiteral("SELECT max(modified) AS modified FROM %1 WHERE true%2").arg(name, below);
    }
    const QString nodes = QStringLiteral("nodes_%1").arg(index);
    return QStringLiteral(
               "SELECT (SELECT max(modified) FROM %1 WHERE node_id = %2.id%3) AS modified FROM %2 "
               "WHERE %2.id IS NOT NULL "
               "UNION ALL SELECT max(modified) AS modified FROM %1 WHERE node_id IS NULL%3")
        .arg(name, nodes, below);
}

std::optional<Hlc> SqlCrdt::largestStoredClock() {
    const QStringList tables = getTables();
    if (tables.isEmpty()) return std::nullopt;
    QStringList walks, perTable, perTableBelow;
    for (int i = 0; i < tables.size(); ++i) {
        const QString& table = tables.at(i);
        if (schemaOf(table).hasSyncIndex) {
            walks << QStringLiteral(
                         "nodes_%1(id) AS (SELECT (SELECT min(node_id) FROM %2) UNION ALL "
                         "SELECT (SELECT min(node_id) FROM %2 WHERE node_id > nodes_%1.id) FROM nodes_%1 "
                         "WHERE nodes_%1.id IS NOT NULL)")
                         .arg(i)
                         .arg(quoted(table));
        }
        perTable << largestModifiedOf(table, i, false);
        perTableBelow << largestModifiedOf(table, i, true);
    }
    const QString with = walks.isEmpty() ? QString()
                                         : QStringLiteral("WITH RECURSIVE ") +
                                               walks.join(QStringLiteral(", ")) + QLatin1Char(' ');
    const QString largest = with + QStringLiteral("SELECT max(modified) AS modified FROM (%1)");
    const QString first = largest.arg(perTable.join(QStringLiteral(" UNION ALL ")));
    const QString next = largest.arg(perTableBelow.join(QStringLiteral(" UNION ALL ")));

    // A value that is not a clock text (only a faulty peer could have left one) must not keep the
    // library shut: step down past it, in SQLite's own order, to the next largest value.
    SqlValue value = SqliteStatement::query(_db, first).front().value(kModified);
    while (!isNull(value)) {
        if (const QString* text = std::get_if<QString>(&value)) {
            try {
                return Hlc::parse(*text);
            } catch (const HlcFormatException&) {
            }
        }
        value = SqliteStatement::query(_db, next, {value}).front().value(kModified);
    }
    return std::nullopt;
}

std::vector<SqlRow> SqlCrdt::query(const QString& sql, const std::vector<SqlValue>& args) {
    const auto statement =
        _statements
            .find(QStringLiteral("Q:") + sql,
                  [&] {
                      auto prepared =
                          std::make_shared<SqliteStatement>(_db, SqlRewriter::numberPlaceholders(sql));
                      if (!prepared->isReadOnly()) {
                          throw UnsupportedSqlException(
                              QStringLiteral("query() only reads; writes go through execute(): ") + sql);
                      }
                      return StatementCache::Entry{std::move(prepared), {}};
                  })
            .statement;
    statement->bind(args);
    return statement->readAll();
}

StatementCache::Entry SqlCrdt::preparedWrite(const QString& sql, int argCount) {
    return _statements.find(QStringLiteral("W%1:").arg(argCount) + sql, [&] {
        RewrittenSql rewritten = SqlRewriter::forWrite(sql, argCount);
        auto statement = std::make_shared<SqliteStatement>(_db, rewritten.sql);
        return StatementCache::Entry{std::move(statement), std::move(rewritten)};
    });
}

std::shared_ptr<SqliteStatement> SqlCrdt::preparedRaw(const QString& sql) {
    // Whether a table is replicated depends on the schema; the cache forgets this verdict with it.
    return _statements
        .find(QStringLiteral("R:") + sql,
              [&] {
                  const SqlStatement statement = SqlStatement::recognise(sql);
                  if (statement.kind == SqlStatementKind::TransactionControl) {
                      throw UnsupportedSqlException(
                          QStringLiteral("Unsupported statement: %1.\nUse transaction() instead.")
                              .arg(statement.text));
                  }
                  if (statement.isWrite() && getTables().contains(statement.table, Qt::CaseInsensitive)) {
                      throw UnsupportedSqlException(
                          QStringLiteral("Raw statements may not write the replicated table %1: %2")
                              .arg(statement.table, statement.text));
                  }
                  return StatementCache::Entry{std::make_shared<SqliteStatement>(_db, statement.text), {}};
              })
        .statement;
}

void SqlCrdt::checkNoTransactionOpen() const {
    if (_transactionOpen) {
        throw UnsupportedSqlException(
            QStringLiteral("A transaction is open; run its statements through the executor it was given."));
    }
}

void SqlCrdt::execute(const QString& sql, const std::vector<SqlValue>& args) {
    checkNoTransactionOpen();
    CrdtExecutor executor(*this, canonicalTime().increment(wallClock()));
    executor.execute(sql, args);
    onDatasetChanged(executor.affectedTables(), executor.hlc());
}

void SqlCrdt::transaction(const std::function<void(CrdtExecutor&)>& action) {
    checkNoTransactionOpen();
    CrdtExecutor executor(*this, canonicalTime().increment(wallClock()));
    {
        FlagScope open(_transactionOpen);
        TransactionGuard transaction(_db, _statements);
        action(executor);
        transaction.commit();
    }
    if (!executor.affectedTables().isEmpty()) onDatasetChanged(executor.affectedTables(), executor.hlc());
}

CrdtChangeset SqlCrdt::getChangeset(const std::optional<QString>& onlyNodeId,
                                    const std::optional<Hlc>& modifiedAfter) {
    QStringList conditions;
    std::vector<SqlValue> args;
    if (onlyNodeId) {
        args.emplace_back(*onlyNodeId);
        conditions << QStringLiteral("node_id = ?%1").arg(args.size());
    }
    if (modifiedAfter) {
        // modified always carries this node's id, so the bound compares by instant and counter.
        args.emplace_back(modifiedAfter->apply(nodeId()).toString());
        conditions << QStringLiteral("modified > ?%1").arg(args.size());
    }
    const QString where = conditions.isEmpty()
                              ? QString()
                              : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));

    CrdtChangeset changeset;
    for (const QString& table : getTables()) {
        CrdtTableRecords entry{table, {}};
        for (SqlRow& row :
             SqliteStatement::query(_db, QStringLiteral("SELECT * FROM ") + quoted(table) + where, args)) {
            CrdtRecord record;
            for (int i = 0; i < row.size(); ++i) {
                record.set(row.columns()[size_t(i)], toCrdtValue(row.values()[size_t(i)]));
            }
            entry.records.push_back(std::move(record));
        }
        changeset.push_back(std::move(entry));
    }
    return changeset;
}

namespace {

// Whether the record names exactly these columns in this order. The records of one table usually
// share their column names, often the very same strings.
bool sameColumns(const CrdtRecord& record, const QStringList& columns) {
    if (record.size() != columns.size()) return false;
    for (int i = 0; i < columns.size(); ++i) {
        const QString& name = record.entries()[size_t(i)].first;
        const QString& column = columns.at(i);
        if (name.constData() == column.constData() && name.size() == column.size()) continue;
        if (name != column) return false;
    }
    return true;
}

QStringList columnsOf(const CrdtRecord& record) {
    QStringList columns;
    columns.reserve(record.size());
    for (const auto& entry : record.entries()) columns << entry.first;
    return columns;
}

}  // namespace

void SqlCrdt::checkAgainstSchema(const CrdtChangeset& changeset) {
    const QStringList tables = getTables();
    for (const CrdtTableRecords& table : changeset) {
        const CrdtRecord none;
        const CrdtRecord& first = table.records.empty() ? none : table.records.front();
        if (!tables.contains(table.table)) {
            throw MergeError(QStringLiteral("Not a replicated table: ") + table.table,
                             QStringLiteral("UnknownTable"), table.table, first);
        }
        const TableSchema& schema = schemaOf(table.table);
        if (schema.keys.isEmpty()) {
            throw MergeError(QStringLiteral("Table has no primary key: ") + table.table,
                             QStringLiteral("UnknownTable"), table.table, first);
        }
        // The names of the last record whose names passed, and where its clock column is: a record
        // naming the same columns only needs its values looked at.
        QStringList checkedColumns;
        int clockPosition = -1;
        std::vector<char> named(size_t(schema.columns.size()));
        for (const CrdtRecord& record : table.records) {
            const bool namesChecked = !checkedColumns.isEmpty() && sameColumns(record, checkedColumns);
            if (!namesChecked) std::fill(named.begin(), named.end(), 0);
            int position = 0;
            for (const auto& [column, value] : record.entries()) {
                bool isClockColumn = position == clockPosition;
                if (!namesChecked) {
                    // Spelled exactly as the schema spells it: SQLite reads column names without
                    // regard to letter case, so "Modified" would reach the modified column past the
                    // merge's own value, and of a column named twice SQLite stores the first value.
                    const auto index = schema.columnIndex.constFind(column);
                    if (index == schema.columnIndex.constEnd()) {
                        throw MergeError(QStringLiteral("Unknown column: ") + column,
                                         QStringLiteral("UnknownColumn"), table.table, record);
                    }
                    if (named[size_t(index.value())]) {
                        throw MergeError(QStringLiteral("Duplicate column: ") + column,
                                         QStringLiteral("DuplicateColumn"), table.table, record);
                    }
                    named[size_t(index.value())] = 1;
                    isClockColumn = column == kHlc;
                }
                const bool allowed = isClockColumn ? std::holds_alternative<Hlc>(value)
                                                   : !std::holds_alternative<Hlc>(value) &&
                                                         !std::holds_alternative<QByteArray>(value);
                if (!allowed) {
                    throw MergeError(QStringLiteral("Unsupported value in column: ") + column,
                                     QStringLiteral("UnsupportedValue"), table.table, record);
                }
                ++position;
            }
            if (!namesChecked) {
                checkedColumns = columnsOf(record);
                clockPosition = int(checkedColumns.indexOf(kHlc));
            }
        }
    }
}

namespace {

// Clock texts of the records, formatted once for a run of records that share a clock.
class ClockTexts {
public:
    const QString& of(const Hlc& clock) {
        if (!_last || !(*_last == clock)) {
            _last = clock;
            _text = clock.toString();
        }
        return _text;
    }

private:
    std::optional<Hlc> _last;
    QString _text;
};

}  // namespace

std::shared_ptr<SqliteStatement> SqlCrdt::preparedUpsert(const QString& table, const QStringList& columns) {
    QStringList keys, names, placeholders, assignments;
    for (const QString& key : schemaOf(table).keys) keys << quoted(key);
    for (int i = 0; i < columns.size(); ++i) {
        const QString name = quoted(columns.at(i));
        names << name;
        placeholders << QStringLiteral("?%1").arg(i + 1);
        assignments << name + QStringLiteral(" = excluded.") + name;
    }
    const QString target = quoted(table);
    const QString sql =
        QStringLiteral(
            "INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO UPDATE SET %5 "
            "WHERE excluded.hlc > %1.hlc")
            .arg(target, names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")),
                 keys.join(QStringLiteral(", ")), assignments.join(QStringLiteral(", ")));
    return _statements
        .find(QStringLiteral("M:") + sql,
              [&] { return StatementCache::Entry{std::make_shared<SqliteStatement>(_db, sql), {}}; })
        .statement;
}

void SqlCrdt::merge(CrdtChangeset& changeset) {
    if (recordCount(changeset) == 0) return;
    checkNoTransactionOpen();
    const Hlc merged = validateChangeset(changeset);
    checkAgainstSchema(changeset);
    const QString mergedText = merged.toString();

    {
        TransactionGuard transaction(_db, _statements);
        ClockTexts clockTexts;
        std::vector<SqlValue> args;
        for (CrdtTableRecords& table : changeset) {
            // One upsert per table, prepared for the records' columns and bound for each record;
            // a record with other columns gets one of its own.
            std::shared_ptr<SqliteStatement> upsert;
            QStringList upsertColumns;
            for (CrdtRecord& record : table.records) {
                const QString nodeId = std::get<Hlc>(*record.find(kHlc)).nodeId();
                record.set(kNodeId, nodeId);
                record.set(kModified, mergedText);
                if (!upsert || !sameColumns(record, upsertColumns)) {
                    upsertColumns = columnsOf(record);
                    upsert = preparedUpsert(table.table, upsertColumns);
                }
                args.clear();
                for (const auto& [column, value] : record.entries()) {
                    if (const Hlc* clock = std::get_if<Hlc>(&value)) {
                        args.emplace_back(clockTexts.of(*clock));
                    } else {
                        args.push_back(toSqlValue(value));
                    }
                }
                upsert->bind(args);
                upsert->run();
            }
        }
        transaction.commit();
    }

    QStringList tables;
    for (const CrdtTableRecords& table : changeset) tables << table.table;
    onDatasetChanged(tables, merged);
}

void SqlCrdt::refreshSchema() {
    const int version = _statements.schemaVersion();
    if (version == _schemaVersion) return;
    _tables.clear();
    _schemas.clear();
    // Two statements for the whole schema: opening a store reads it, and each statement costs more
    // to prepare than to run.
    const auto columns = SqliteStatement::query(
        _db, QStringLiteral("SELECT m.name AS table_name, c.name AS column_name, c.pk AS pk "
                            "FROM sqlite_schema AS m, pragma_table_info(m.name) AS c "
                            "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%' ORDER BY m.rowid, c.cid"));
    const auto withSyncIndex = SqliteStatement::query(
        _db, QStringLiteral("SELECT DISTINCT m.name AS table_name "
                            "FROM sqlite_schema AS m, pragma_index_list(m.name) AS l "
                            "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%' AND l.partial = 0 "
                            "AND (SELECT name FROM pragma_index_info(l.name) WHERE seqno = 0) = 'node_id' "
                            "AND (SELECT name FROM pragma_index_info(l.name) WHERE seqno = 1) = 'modified'"));
    std::vector<std::pair<QString, TableSchema>> found;
    for (const SqlRow& row : columns) {
        const QString table = row.text(0);
        if (found.empty() || found.back().first != table) found.emplace_back(table, TableSchema{});
        TableSchema& schema = found.back().second;
        const QString column = row.text(1);
        schema.columnIndex.insert(column, int(schema.columns.size()));
        schema.columns << column;
        if (row.integer(2) > 0) schema.keys << column;
    }
    for (auto& [table, schema] : found) {
        if (!schema.columns.contains(kModified)) continue;
        schema.hasSyncIndex = std::any_of(withSyncIndex.begin(), withSyncIndex.end(),
                                          [&](const SqlRow& row) { return row.text(0) == table; });
        _tables << table;
        _schemas.emplace(table, std::move(schema));
    }
    _schemaVersion = version;
}

QStringList SqlCrdt::getTables() {
    refreshSchema();
    return _tables;
}

const SqlCrdt::TableSchema& SqlCrdt::schemaOf(const QString& table) {
    refreshSchema();
    static const TableSchema kNone;
    const auto found = _schemas.find(table);
    return found == _schemas.end() ? kNone : found->second;
}

QStringList SqlCrdt::getTableKeys(const QString& table) {
    return schemaOf(table).keys;
}

}  // namespace vellis
