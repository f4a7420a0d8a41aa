#pragma once

#include "base/sqlite/SqlValue.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace vellis {

// One result row: its values in column order, with the column names shared by all rows of a result.
class SqlRow {
public:
    SqlRow(std::shared_ptr<const std::vector<QString>> columns, std::vector<SqlValue> values)
        : _columns(std::move(columns)), _values(std::move(values)) {}

    const std::vector<QString>& columns() const { return *_columns; }
    const std::vector<SqlValue>& values() const { return _values; }
    int size() const { return int(_values.size()); }
    bool contains(const QString& column) const { return indexOf(column) >= 0; }
    // The position of a column, -1 when the row has no such column. The rows of one result share
    // their columns, so a reader of many rows can look the positions up once.
    int indexOf(const QString& column) const;

    // The value of a column by name; NULL when the row has no such column.
    const SqlValue& value(const QString& column) const { return value(indexOf(column)); }
    bool isNull(const QString& column) const { return vellis::isNull(value(column)); }
    // Conversions for the common cases; NULL reads as the empty text, 0 and 0.0.
    QString text(const QString& column) const { return text(indexOf(column)); }
    qint64 integer(const QString& column) const { return integer(indexOf(column)); }
    double real(const QString& column) const { return real(indexOf(column)); }

    // The same by position; a position outside the row reads as NULL.
    const SqlValue& value(int index) const;
    bool isNull(int index) const { return vellis::isNull(value(index)); }
    QString text(int index) const;
    qint64 integer(int index) const;
    double real(int index) const;

private:
    std::shared_ptr<const std::vector<QString>> _columns;
    std::vector<SqlValue> _values;
};

}  // namespace vellis
