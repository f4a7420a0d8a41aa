#pragma once

#include "base/framework/VellisError.h"
#include "replication/Hlc.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <utility>
#include <variant>
#include <vector>

namespace vellis {

// A column value of a replicated row. Clocks are text as read from the database and Hlc once parsed.
using CrdtValue = std::variant<std::monostate, qint64, double, QString, QByteArray, Hlc>;

// One row: every column with its value, in column order.
class CrdtRecord {
public:
    using Entry = std::pair<QString, CrdtValue>;

    CrdtRecord() = default;
    CrdtRecord(std::initializer_list<Entry> entries) : _entries(entries) {}

    const std::vector<Entry>& entries() const { return _entries; }
    int size() const { return int(_entries.size()); }
    // nullptr when the record has no such column.
    const CrdtValue* find(const QString& column) const;
    // Replaces the value in place, or appends the column at the end of the key order.
    void set(const QString& column, CrdtValue value);

    bool operator==(const CrdtRecord& other) const { return _entries == other._entries; }

private:
    std::vector<Entry> _entries;
};

struct CrdtTableRecords {
    QString table;
    std::vector<CrdtRecord> records;
    bool operator==(const CrdtTableRecords&) const = default;
};

// The unit of replication: the rows of several tables, in table order.
using CrdtChangeset = std::vector<CrdtTableRecords>;

// A decoded changeset whose shape is not a map of tables to lists of records.
VELLIS_DECLARE_ERROR(ChangesetFormatException, VellisError);

int recordCount(const CrdtChangeset& changeset);

// Reads a changeset decoded from JSON, parsing every record's "hlc" text into an Hlc.
// Throws ChangesetFormatException or HlcFormatException.
CrdtChangeset parseCrdtChangeset(const nlohmann::ordered_json& decoded);

// The JSON form sync exchanges: clocks as text, integers and reals kept apart.
// Throws ChangesetFormatException for a blob value, which has no JSON form.
nlohmann::ordered_json crdtChangesetToJson(const CrdtChangeset& changeset);

// A record printed as a map, e.g. {id: n1, title: Groceries, deleted_at: null}.
QString formatCrdtRecord(const CrdtRecord& record);

}  // namespace vellis
