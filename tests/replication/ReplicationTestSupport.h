#pragma once

#include "QtPrinting.h"

#include "base/sqlite/SqlRow.h"
#include "base/sqlite/SqliteStatement.h"
#include "replication/CrdtTableExecutor.h"

#include <QString>
#include <QStringList>

#include <sqlcipher/sqlite3.h>

#include <stdexcept>
#include <vector>

#include "replication/Hlc.h"

#include <ostream>

// Readable failure output for Qt and clock values.
namespace vellis {
inline void PrintTo(const Hlc& hlc, std::ostream* out) {
    *out << hlc.toString().toStdString();
}
}  // namespace vellis

namespace vellis::testing {

// An open SQLite connection for one test: in memory unless a file path is given.
class TestDatabase {
public:
    explicit TestDatabase(const QString& path = QStringLiteral(":memory:")) {
        if (sqlite3_open(path.toUtf8().constData(), &_db) != SQLITE_OK)
            throw std::runtime_error("open failed");
    }
    ~TestDatabase() { sqlite3_close_v2(_db); }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    sqlite3* handle() const { return _db; }

    // Two small replicated tables and a full-text table outside replication, like the note store's.
    void createNoteSchema() {
        CrdtTableExecutor schema(_db);
        schema.execute(QStringLiteral(
            "CREATE TABLE notes (id TEXT NOT NULL, title TEXT NOT NULL, pinned INTEGER NOT NULL DEFAULT 0, "
            "position REAL, PRIMARY KEY (id))"));
        schema.execute(
            QStringLiteral("CREATE TABLE blocks (id TEXT NOT NULL, note_id TEXT NOT NULL, text TEXT, "
                           "PRIMARY KEY (id))"));
        schema.execute(
            QStringLiteral("CREATE VIRTUAL TABLE notes_fts USING fts5(note_id UNINDEXED, title, body)"));
    }

    std::vector<SqlRow> rows(const QString& sql, const std::vector<SqlValue>& args = {}) const {
        return SqliteStatement::query(_db, sql, args);
    }

    // Every row of a table as text, one line per row ordered by id, without the listed columns.
    QStringList dump(const QString& table, const QStringList& leaveOut = {}) const {
        QStringList lines;
        for (const SqlRow& row : rows(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table))) {
            QStringList cells;
            for (int i = 0; i < row.size(); ++i) {
                const QString& column = row.columns()[size_t(i)];
                if (leaveOut.contains(column)) continue;
                cells << column + QLatin1Char('=') +
                             (isNull(row.values()[size_t(i)]) ? QStringLiteral("NULL") : row.text(column));
            }
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }

private:
    sqlite3* _db = nullptr;
};

}  // namespace vellis::testing
