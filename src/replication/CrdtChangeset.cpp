#include "replication/CrdtChangeset.h"

#include <limits>

namespace vellis {

namespace {

const QString kHlcColumn = QStringLiteral("hlc");

QString fromJsonKey(const std::string& key) {
    return QString::fromStdString(key);
}

CrdtValue readValue(const nlohmann::ordered_json& value, const QString& table, const QString& column) {
    switch (value.type()) {
        case nlohmann::ordered_json::value_t::null:
            return std::monostate{};
        case nlohmann::ordered_json::value_t::string:
            return QString::fromStdString(value.get<std::string>());
        case nlohmann::ordered_json::value_t::number_integer:
            return qint64(value.get<std::int64_t>());
        case nlohmann::ordered_json::value_t::number_unsigned:
            if (value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max())) {
                return qint64(value.get<std::uint64_t>());
            }
            break;
        case nlohmann::ordered_json::value_t::number_float:
            return value.get<double>();
        default:
            break;
    }
    throw ChangesetFormatException(
        QStringLiteral("Changeset value of column %1 in table %2 is not text, a number or null")
            .arg(column, table));
}

QString printValue(const CrdtValue& value) {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return QStringLiteral("null");
            } else if constexpr (std::is_same_v<T, qint64>) {
                return QString::number(v);
            } else if constexpr (std::is_same_v<T, double>) {
                return QString::number(v, 'g', 17);
            } else if constexpr (std::is_same_v<T, QString>) {
                return v;
            } else if constexpr (std::is_same_v<T, QByteArray>) {
                return QStringLiteral("<%1 bytes>").arg(v.size());
            } else {
                return v.toString();
            }
        },
        value);
}

}  // namespace

const CrdtValue* CrdtRecord::find(const QString& column) const {
    for (const Entry& entry : _entries) {
        if (entry.first == column) return &entry.second;
    }
    return nullptr;
}

void CrdtRecord::set(const QString& column, CrdtValue value) {
    for (Entry& entry : _entries) {
        if (entry.first == column) {
            entry.second = std::move(value);
            return;
        }
    }
    _entries.emplace_back(column, std::move(value));
}

int recordCount(const CrdtChangeset& changeset) {
    int count = 0;
    for (const CrdtTableRecords& table : changeset) count += int(table.records.size());
    return count;
}

CrdtChangeset parseCrdtChangeset(const nlohmann::ordered_json& decoded) {
    if (!decoded.is_object()) throw ChangesetFormatException("Changeset is not a map of tables");
    CrdtChangeset changeset;
    for (const auto& [tableKey, list] : decoded.items()) {
        const QString table = fromJsonKey(tableKey);
        if (!list.is_array()) {
            throw ChangesetFormatException(
                QStringLiteral("Changeset table %1 is not a list of records").arg(table));
        }
        CrdtTableRecords entry{table, {}};
        entry.records.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& row = list[i];
            if (!row.is_object()) {
                throw ChangesetFormatException(
                    QStringLiteral("Changeset record %1 of table %2 is not a map").arg(i).arg(table));
            }
            CrdtRecord record;
            bool hasClock = false;
            for (const auto& [columnKey, value] : row.items()) {
                const QString column = fromJsonKey(columnKey);
                if (column == kHlcColumn) {
                    if (!value.is_string()) break;
                    record.set(column, Hlc::parse(QString::fromStdString(value.get<std::string>())));
                    hasClock = true;
                } else {
                    record.set(column, readValue(value, table, column));
                }
            }
            if (!hasClock) {
                throw ChangesetFormatException(
                    QStringLiteral("Changeset record %1 of table %2 has no clock text").arg(i).arg(table));
            }
            entry.records.push_back(std::move(record));
        }
        changeset.push_back(std::move(entry));
    }
    return changeset;
}

nlohmann::ordered_json crdtChangesetToJson(const CrdtChangeset& changeset) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const CrdtTableRecords& table : changeset) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const CrdtRecord& record : table.records) {
            nlohmann::ordered_json row = nlohmann::ordered_json::object();
            for (const auto& [column, value] : record.entries()) {
                const std::string key = column.toStdString();
                if (std::holds_alternative<std::monostate>(value)) {
                    row[key] = nullptr;
                } else if (const auto* i = std::get_if<qint64>(&value)) {
                    row[key] = std::int64_t(*i);
                } else if (const auto* d = std::get_if<double>(&value)) {
                    row[key] = *d;
                } else if (const auto* s = std::get_if<QString>(&value)) {
                    row[key] = s->toStdString();
                } else if (const auto* h = std::get_if<Hlc>(&value)) {
                    row[key] = h->toJson().toStdString();
                } else {
                    throw ChangesetFormatException(
                        QStringLiteral("Column %1 of table %2 holds a blob, which a changeset cannot carry")
                            .arg(column, table.table));
                }
            }
            list.push_back(std::move(row));
        }
        out[table.table.toStdString()] = std::move(list);
    }
    return out;
}

QString formatCrdtRecord(const CrdtRecord& record) {
    QString text = QStringLiteral("{");
    bool first = true;
    for (const auto& [column, value] : record.entries()) {
        if (!first) text += QStringLiteral(", ");
        first = false;
        text += column + QStringLiteral(": ") + printValue(value);
    }
    return text + QLatin1Char('}');
}

}  // namespace vellis
