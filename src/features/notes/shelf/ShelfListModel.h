#pragma once

#include "features/notes/shelf/ShelfRow.h"

#include <QAbstractListModel>
#include <QHash>

namespace vellis {

// The rows a list screen shows, as shelf roles (ShelfRoles.h) and flags: spacers, headings and
// the empty hint are inert rows, draggable rows can be dragged. A new set of rows changes only
// what differs: the same keys in the same order announce their changed rows, anything else one
// change of layout that keeps persistent indexes on their keys, so the view keeps its place and
// no row is rebuilt.
class ShelfListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setRows(QList<ShelfRow> rows);
    const QList<ShelfRow>& rows() const { return _rows; }
    const ShelfRow& at(int row) const { return _rows.at(row); }
    int rowOfKey(const QString& key) const { return _index.value(key, -1); }

private:
    QList<ShelfRow> _rows;
    QHash<QString, int> _index;
};

}  // namespace vellis
