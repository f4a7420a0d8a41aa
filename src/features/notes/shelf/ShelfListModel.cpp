/*
 * Serves a flat list of rows to a view and replaces them all in one call. setRows() compares new
 * keys with old ones: equal keys in equal order lead to at most one dataChanged, anything else to
 * one layout change. Only the second way rebuilds _index, because the first leaves each key on its
 * row. Persistent indexes are carried over by key, so keys have to be unique for each index to
 * find its own row again.
 */
#include "features/notes/shelf/ShelfListModel.h"

#include "features/notes/shelf/ShelfRoles.h"

#include <QSize>

namespace vellis {

namespace {

ShelfRowKind kindOf(ShelfRow::Kind kind) {
    switch (kind) {
        case ShelfRow::Kind::spacer:
            return ShelfRowKind::spacer;
        case ShelfRow::Kind::note:
            return ShelfRowKind::note;
        case ShelfRow::Kind::entry:
            return ShelfRowKind::entry;
        case ShelfRow::Kind::heading:
            return ShelfRowKind::heading;
        case ShelfRow::Kind::emptyHint:
            return ShelfRowKind::emptyHint;
    }
    return ShelfRowKind::spacer;
}

}  // namespace

int ShelfListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant ShelfListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ShelfRow& row = _rows[index.row()];
    const bool note = row.kind == ShelfRow::Kind::note;
    switch (role) {
        case PrimaryTextRole:
            return note ? row.card.title : row.label;
        case SecondaryTextRole:
            return row.card.preview;
        case TrailingTextRole:
            return note ? row.card.dateText : row.count;
        case KeyRole:
            return row.key;
        case RowKindRole:
            return int(kindOf(row.kind));
        case IconRole:
            return row.kind == ShelfRow::Kind::entry ? QVariant(row.icon) : QVariant();
        case PinnedRole:
            return note && row.card.pinned;
        case Qt::SizeHintRole:
            // Only a spacer brings its own height; for the other kinds the size is left to the
            // delegate.
            return row.kind == ShelfRow::Kind::spacer ? QVariant(QSize(0, row.height)) : QVariant();
        default:
            return {};
    }
}

Qt::ItemFlags ShelfListModel::flags(const QModelIndex& index) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    const ShelfRow& row = _rows[index.row()];
    if (row.kind != ShelfRow::Kind::note && row.kind != ShelfRow::Kind::entry)
        return Qt::ItemNeverHasChildren;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (row.draggable) flags |= Qt::ItemIsDragEnabled;
    return flags;
}

void ShelfListModel::setRows(QList<ShelfRow> rows) {
    bool sameKeys = rows.size() == _rows.size();
    for (qsizetype i = 0; sameKeys && i < rows.size(); ++i) sameKeys = rows[i].key == _rows[i].key;
    if (sameKeys) {
        // One range covers the changes: if rows 2 and 5 differ, 2 to 5 are announced, with 3 and 4
        // included. When nothing differs, first stays -1 and no signal goes out.
        int first = -1, last = -1;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i] == _rows[i]) continue;
            if (first < 0) first = i;
            last = i;
        }
        _rows = std::move(rows);
        if (first >= 0) Q_EMIT dataChanged(index(first), index(last));
        return;
    }
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // Read before _rows is replaced: an old index knows only its row number, and the key behind it
    // is gone afterwards.
    QStringList keysBefore;
    for (const QModelIndex& old : before) keysBefore << _rows.value(old.row()).key;
    _rows = std::move(rows);
    _index.clear();
    _index.reserve(_rows.size());
    for (int i = 0; i < _rows.size(); ++i) _index.insert(_rows[i].key, i);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QString& key : keysBefore) {
        const int row = _index.value(key, -1);
        // When keys a, b, c become c, a, an index on row 0 moves to row 1, one on row 2 moves to
        // row 0, and the one on b becomes invalid.
        after << (row >= 0 ? createIndex(row, 0) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

}  // namespace vellis
