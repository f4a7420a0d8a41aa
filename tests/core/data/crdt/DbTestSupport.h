#pragma once

#include "QtPrinting.h"

#include "TestSupport.h"
#include "core/data/crdt/VellisDatabase.h"
#include "replication/SqlRow.h"

#include <QString>
#include <QStringList>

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
