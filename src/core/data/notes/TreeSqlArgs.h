#pragma once

#include "base/sqlite/SqlRow.h"
#include "base/sqlite/SqlValue.h"
#include "core/data/notes/IdRuns.h"
#include "replication/CrdtExecutor.h"
#include "replication/SqlCrdt.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

// Small helpers for the statements of the note store's classes: ids, optional texts and
// statements over lists of ids.
namespace vellis::treesql {

inline QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Notebook and folder names match when they are equal trimmed and lower-cased.
inline QString nameKey(const QString& name) {
    return name.trimmed().toLower();
}

inline SqlValue textOrNull(const std::optional<QString>& text) {
    return text ? SqlValue(*text) : SqlValue();
}

inline std::optional<QString> optionalText(const SqlRow& row, const QString& column) {
    if (row.isNull(column)) return std::nullopt;
    return row.text(column);
}

// The "id" column of every row, in order.
inline QStringList ids(const std::vector<SqlRow>& rows) {
    QStringList result;
    for (const SqlRow& row : rows) result << row.text(QStringLiteral("id"));
    return result;
}

// Runs "… IN (%1)" over the ids, 400 at a time, with the fixed leading arguments bound first.
inline void executeInRuns(CrdtExecutor& tx, const QString& statement, const QStringList& ids,
                          const std::vector<SqlValue>& leading = {}) {
    forEachIdRun(ids, [&](const QStringList& run) {
        std::vector<SqlValue> args = leading;
        args.insert(args.end(), run.begin(), run.end());
        tx.execute(statement.arg(numberedPlaceholders(int(leading.size()) + 1, int(run.size()))), args);
    });
}

// The ids that "SELECT id … IN (%1)" answers over the ids, 400 at a time, in order.
inline QStringList queryIdsInRuns(SqlCrdt& crdt, const QString& statement, const QStringList& ids) {
    QStringList result;
    forEachIdRun(ids, [&](const QStringList& run) {
        result << treesql::ids(crdt.query(statement.arg(numberedPlaceholders(1, int(run.size()))),
                                          std::vector<SqlValue>(run.begin(), run.end())));
    });
    return result;
}

}  // namespace vellis::treesql
