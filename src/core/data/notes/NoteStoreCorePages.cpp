#include "core/data/notes/NoteRows.h"
#include "core/data/notes/NoteStoreCore.h"

#include <algorithm>

namespace vellis {

namespace {

// "pinned DESC" splits a list into runs: pinned notes, the others (pinned = 0), and whatever a
// faulty peer may have stored below 0. Within the middle run the order is the sort key alone, which
// the list indexes give in either direction; the outer runs are short and sorted as a whole.
struct Run {
    const char* condition;
    bool orderedByKeyAlone;
};

constexpr Run kRuns[] = {
    {"notes.pinned > 0", false},
    {"notes.pinned = 0", true},
    {"notes.pinned < 0", false},
};

}  // namespace

QList<Note> NoteStoreCore::loadNotePage(const QString& where, const std::vector<SqlValue>& args,
                                        NoteSort sort, bool ascending, int offset, int limit) {
    QList<Note> page;
    offset = std::max(offset, 0);
    // Equal keys follow the row order, which every list index ends with.
    const QString tieBreak =
        ascending ? QStringLiteral(", notes.rowid ASC") : QStringLiteral(", notes.rowid DESC");
    const QString limitSlot = QStringLiteral("?%1").arg(args.size() + 1);
    const QString offsetSlot = QStringLiteral("?%1").arg(args.size() + 2);
    const QDateTime now = nowLocal();

    for (std::size_t i = 0; i < std::size(kRuns) && page.size() < limit; ++i) {
        const QString condition = QStringLiteral("(%1) AND %2").arg(where, QLatin1String(kRuns[i].condition));
        const QString order = (kRuns[i].orderedByKeyAlone ? QString() : QStringLiteral("pinned DESC, ")) +
                              noterows::noteSortTerm(sort, ascending) + tieBreak;
        std::vector<SqlValue> windowArgs = args;
        windowArgs.emplace_back(qint64(limit - page.size()));
        windowArgs.emplace_back(qint64(offset));
        const auto rows =
            crdt().query(QStringLiteral("SELECT %1 FROM notes WHERE %2 ORDER BY %3 LIMIT %4 OFFSET %5")
                             .arg(noterows::kListColumns, condition, order, limitSlot, offsetSlot),
                         windowArgs);
        if (!rows.empty()) {
            page.append(noterows::buildListNotes(rows, now));
            offset = 0;
            continue;
        }
        if (offset == 0) continue;
        // The window starts past this run: step over it, but count it only when a later run has a
        // note at all (the middle run is long, and the last one is almost always empty).
        bool laterRunHasNotes = false;
        for (std::size_t later = i + 1; later < std::size(kRuns) && !laterRunHasNotes; ++later) {
            laterRunHasNotes = !crdt()
                                    .query(QStringLiteral("SELECT 1 FROM notes WHERE (%1) AND %2 LIMIT 1")
                                               .arg(where, QLatin1String(kRuns[later].condition)),
                                           args)
                                    .empty();
        }
        if (!laterRunHasNotes) break;
        const qint64 runLength =
            crdt()
                .query(QStringLiteral("SELECT COUNT(*) AS count FROM notes WHERE %1").arg(condition), args)
                .front()
                .integer(QStringLiteral("count"));
        offset = int(std::max<qint64>(offset - runLength, 0));
    }
    return page;
}

}  // namespace vellis
