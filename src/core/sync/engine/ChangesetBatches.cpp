#include "core/sync/engine/ChangesetBatches.h"

#include "replication/HlcErrors.h"

#include <functional>

namespace vellis::changeset_batches {
namespace {

const QString kHlc = QStringLiteral("hlc");
const QString kModified = QStringLiteral("modified");
const QString kNodeId = QStringLiteral("node_id");

std::optional<Hlc> clockOf(const CrdtRecord& row, const QString& column) {
    const CrdtValue* value = row.find(column);
    if (!value) return std::nullopt;
    if (const auto* clock = std::get_if<Hlc>(value)) return *clock;
    if (const auto* text = std::get_if<QString>(value)) {
        try {
            return Hlc::parse(*text);
        } catch (const HlcFormatException&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

CrdtTableRecords& tableIn(CrdtChangeset& changeset, const QString& table) {
    for (CrdtTableRecords& existing : changeset) {
        if (existing.table == table) return existing;
    }
    changeset.push_back({table, {}});
    return changeset.back();
}

CrdtChangeset keepRows(const CrdtChangeset& changeset, const std::function<bool(const CrdtRecord&)>& keep) {
    CrdtChangeset kept;
    for (const CrdtTableRecords& table : changeset) {
        CrdtTableRecords rows{table.table, {}};
        for (const CrdtRecord& row : table.records) {
            if (keep(row)) rows.records.push_back(row);
        }
        if (!rows.records.empty()) kept.push_back(std::move(rows));
    }
    return kept;
}

}  // namespace

CrdtChangeset combine(const std::vector<CrdtChangeset>& changesets, std::size_t from, std::size_t to) {
    CrdtChangeset combined;
    for (std::size_t i = from; i < to; ++i) {
        for (const CrdtTableRecords& table : changesets[i]) {
            CrdtTableRecords& target = tableIn(combined, table.table);
            target.records.insert(target.records.end(), table.records.begin(), table.records.end());
        }
    }
    return combined;
}

std::vector<CrdtChangeset> split(const CrdtChangeset& changeset) {
    std::vector<CrdtChangeset> parts;
    int inPart = 0;
    for (const CrdtTableRecords& table : changeset) {
        for (const CrdtRecord& row : table.records) {
            if (parts.empty() || inPart == kMaxBatchRecords) {
                parts.emplace_back();
                inPart = 0;
            }
            CrdtChangeset& part = parts.back();
            if (part.empty() || part.back().table != table.table) part.push_back({table.table, {}});
            part.back().records.push_back(row);
            ++inPart;
        }
    }
    return parts;
}

std::size_t batchEnd(const std::vector<CrdtChangeset>& changesets, std::size_t from) {
    std::size_t end = from;
    int records = 0;
    while (end < changesets.size()) {
        const int next = recordCount(changesets[end]);
        if (end > from && records + next > kMaxBatchRecords) break;
        records += next;
        ++end;
    }
    return end;
}

void collectTouchedNoteIds(const CrdtChangeset& changeset, QSet<QString>& into) {
    for (const CrdtTableRecords& table : changeset) {
        QString column;
        if (table.table == QLatin1String("notes"))
            column = QStringLiteral("id");
        else if (table.table == QLatin1String("note_blocks"))
            column = QStringLiteral("note_id");
        else
            continue;
        for (const CrdtRecord& row : table.records) {
            const CrdtValue* value = row.find(column);
            if (const auto* text = value ? std::get_if<QString>(value) : nullptr) into.insert(*text);
        }
    }
}

std::optional<Hlc> newestOwnClock(const CrdtChangeset& changeset, const QString& nodeId,
                                  std::optional<Hlc> through) {
    const QString suffix = QLatin1Char('-') + nodeId;
    for (const CrdtTableRecords& table : changeset) {
        for (const CrdtRecord& row : table.records) {
            const CrdtValue* value = row.find(kHlc);
            if (!value) continue;
            std::optional<Hlc> clock;
            if (const auto* parsed = std::get_if<Hlc>(value)) {
                clock = *parsed;
            } else if (const auto* text = std::get_if<QString>(value); text && text->endsWith(suffix)) {
                try {
                    clock = Hlc::parse(*text);
                } catch (const HlcFormatException&) {
                }
            }
            if (!clock || clock->nodeId() != nodeId) continue;
            if (!through || *clock > *through) through = clock;
        }
    }
    return through;
}

std::optional<Hlc> maxModified(const CrdtChangeset& changeset) {
    std::optional<Hlc> newest;
    for (const CrdtTableRecords& table : changeset) {
        for (const CrdtRecord& row : table.records) {
            const std::optional<Hlc> clock = clockOf(row, kModified);
            if (clock && (!newest || *clock > *newest)) newest = clock;
        }
    }
    return newest;
}

CrdtChangeset dropRowsThrough(const CrdtChangeset& changeset, const Hlc& through) {
    return keepRows(changeset, [&](const CrdtRecord& row) {
        const std::optional<Hlc> clock = clockOf(row, kHlc);
        return !clock || *clock > through;
    });
}

CrdtChangeset othersRowsThrough(const CrdtChangeset& changeset, const QString& nodeId, const Hlc& through) {
    return keepRows(changeset, [&](const CrdtRecord& row) {
        const CrdtValue* node = row.find(kNodeId);
        const auto* text = node ? std::get_if<QString>(node) : nullptr;
        if (text && *text == nodeId) return false;
        const std::optional<Hlc> modified = clockOf(row, kModified);
        return modified && *modified <= through;
    });
}

}  // namespace vellis::changeset_batches
