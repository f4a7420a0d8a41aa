#pragma once

#include "replication/SqlRow.h"
#include "replication/SqlValue.h"

#include <QString>

#include <optional>

// Small conversions between optional texts and SQL values, for the notebook and folder code.
namespace vellis::treesql {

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

}  // namespace vellis::treesql
