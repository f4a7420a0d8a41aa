#pragma once

#include "QtPrinting.h"

#include "TestSupport.h"
#include "base/sqlite/SqlRow.h"
#include "core/data/database/VellisDatabase.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace vellis::testing {

inline const QString kTestKey =
    QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
inline const QString kTestNode = QStringLiteral("6f1c7a52-8f0e-4f43-9a40-5b2f4d1c9e01");

inline std::unique_ptr<VellisDatabase> openDatabase(const QString& path, const QString& key = kTestKey,
                                                    const QString& nodeId = kTestNode) {
    return runTask(VellisDatabase::open(key, nodeId, path));
}

// The own columns of each replicated table at the current schema version, in declaration order.
inline const std::map<QString, QStringList> kSchemaColumns = {
    {"notebooks", {"id", "name", "position", "created_at", "deleted_at"}},
    {"folders", {"id", "notebook_id", "parent_id", "name", "position", "deleted_at"}},
    {"notes",
     {"id",
      "notebook_id",
      "folder_id",
      "title",
      "preview",
      "summary",
      "style",
      "position",
      "created_at",
      "raw_transcript",
      "capture_stats",
      "deleted_at",
      "pinned",
      "alt_generation",
      "updated_at",
      "audio_path",
      "audio_duration_ms",
      "pending",
      "audio_backup_id",
      "audio_backup_bytes"}},
    {"note_blocks", {"id", "note_id", "position", "type", "text", "indent"}},
    {"note_versions",
     {"id", "note_id", "created_at", "title", "style", "summary", "blocks", "alt_generation",
      "raw_transcript"}},
};

// Runs a read on the database thread and returns its rows.
inline std::vector<SqlRow> queryRows(VellisDatabase& db, const QString& sql) {
    return db.runBlocking([&](SqlCrdt& crdt) { return crdt.query(sql); });
}

inline qint64 queryInteger(VellisDatabase& db, const QString& sql) {
    const auto rows = queryRows(db, sql);
    return rows.empty() ? -1 : rows.front().integer(rows.front().columns().front());
}

inline QStringList columnsOf(VellisDatabase& db, const QString& table) {
    QStringList names;
    for (const SqlRow& row : queryRows(db, QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        names << row.text(QStringLiteral("name"));
    }
    return names;
}

}  // namespace vellis::testing
