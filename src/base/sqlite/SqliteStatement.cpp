#include "base/sqlite/SqliteStatement.h"

#include "base/sqlite/SqlErrors.h"

namespace vellis {

namespace {

[[noreturn]] void throwSqlite(sqlite3* db) {
    throw SqliteException(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_errcode(db) & 0xFF);
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql) : _db(db) {
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &_stmt, &tail) != SQLITE_OK)
        throwSqlite(db);
    if (!_stmt) throw SqliteException(QStringLiteral("Empty statement"), SQLITE_MISUSE);
    for (const char* p = tail; p && *p; ++p) {
        if (*p != ' ' && *p != '\n' && *p != '\t' && *p != '\r' && *p != ';') {
            sqlite3_finalize(_stmt);
            throw UnsupportedSqlException(QStringLiteral("Only one statement may be run at a time: ") + sql);
        }
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(_stmt);
}

void SqliteStatement::fail() const {
    throwSqlite(_db);
}

void SqliteStatement::bind(const std::vector<SqlValue>& args) {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
    if (int(args.size()) > sqlite3_bind_parameter_count(_stmt)) {
        throw SqliteException(QStringLiteral("%1 arguments given for %2 placeholders")
                                  .arg(args.size())
                                  .arg(sqlite3_bind_parameter_count(_stmt)),
                              SQLITE_RANGE);
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const int index = int(i) + 1;
        const SqlValue& arg = args[i];
        int rc = SQLITE_OK;
        if (const auto* v = std::get_if<qint64>(&arg)) {
            rc = sqlite3_bind_int64(_stmt, index, *v);
        } else if (const auto* d = std::get_if<double>(&arg)) {
            rc = sqlite3_bind_double(_stmt, index, *d);
        } else if (const auto* s = std::get_if<QString>(&arg)) {
            const QByteArray utf8 = s->toUtf8();
            rc = sqlite3_bind_text(_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else if (const auto* b = std::get_if<QByteArray>(&arg)) {
            rc = sqlite3_bind_blob(_stmt, index, b->constData(), int(b->size()), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(_stmt, index);
        }
        if (rc != SQLITE_OK) fail();
    }
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // sqlite3_reset makes the connection's error message the statement's.
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
    fail();
}

SqlValue SqliteStatement::column(int index) const {
    switch (sqlite3_column_type(_stmt, index)) {
        case SQLITE_INTEGER:
            return qint64(sqlite3_column_int64(_stmt, index));
        case SQLITE_FLOAT:
            return sqlite3_column_double(_stmt, index);
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(_stmt, index)),
                                     sqlite3_column_bytes(_stmt, index));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(_stmt, index)),
                              sqlite3_column_bytes(_stmt, index));
        default:
            return std::monostate{};
    }
}

std::vector<SqlRow> SqliteStatement::readAll() {
    std::vector<SqlRow> rows;
    const int count = sqlite3_column_count(_stmt);
    auto columns = std::make_shared<std::vector<QString>>();
    columns->reserve(size_t(count));
    for (int i = 0; i < count; ++i) columns->push_back(QString::fromUtf8(sqlite3_column_name(_stmt, i)));
    while (step()) {
        std::vector<SqlValue> values;
        values.reserve(size_t(count));
        for (int i = 0; i < count; ++i) values.push_back(column(i));
        rows.emplace_back(columns, std::move(values));
    }
    finish();
    return rows;
}

SqlValue SqliteStatement::readValue() {
    SqlValue value;
    if (step()) {
        if (sqlite3_column_count(_stmt) > 0) value = column(0);
        while (step()) {
        }
    }
    finish();
    return value;
}

void SqliteStatement::run() {
    while (step()) {
    }
    finish();
}

void SqliteStatement::finish() {
    sqlite3_reset(_stmt);
    // A statement kept for reuse would otherwise hold on to copies of large bound texts.
    sqlite3_clear_bindings(_stmt);
}

std::vector<SqlRow> SqliteStatement::query(sqlite3* db, const QString& sql,
                                           const std::vector<SqlValue>& args) {
    SqliteStatement statement(db, sql);
    statement.bind(args);
    return statement.readAll();
}

void SqliteStatement::execute(sqlite3* db, const QString& sql, const std::vector<SqlValue>& args) {
    SqliteStatement statement(db, sql);
    statement.bind(args);
    statement.run();
}

}  // namespace vellis
