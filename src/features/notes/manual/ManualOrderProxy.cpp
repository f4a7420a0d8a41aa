#include "features/notes/manual/ManualOrderProxy.h"

#include "ui/widgets/ListRoles.h"

namespace vellis {

ManualOrderProxy::ManualOrderProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    // Always sorted, by the order or by the source's own rows, so setting or clearing an order is
    // one change of layout, never a reset.
    sort(0);
}

void ManualOrderProxy::setOrder(const QStringList& keys) {
    QHash<QString, int> places;
    places.reserve(keys.size());
    for (int place = 0; place < keys.size(); ++place) places.insert(keys[place], place);
    if (_ordering && places == _places) return;
    _ordering = true;
    _places = std::move(places);
    invalidate();
}

void ManualOrderProxy::clearOrder() {
    if (!_ordering) return;
    _ordering = false;
    _places.clear();
    invalidate();
}

QStringList ManualOrderProxy::shownKeys() const {
    QStringList keys;
    const int count = rowCount();
    keys.reserve(count);
    for (int row = 0; row < count; ++row) keys << index(row, 0).data(KeyRole).toString();
    return keys;
}

Qt::ItemFlags ManualOrderProxy::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
    return _ordering && index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

bool ManualOrderProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (!_ordering) return true;
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    return _places.contains(row.data(KeyRole).toString());
}

bool ManualOrderProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    if (!_ordering) return left.row() < right.row();
    return _places.value(left.data(KeyRole).toString()) < _places.value(right.data(KeyRole).toString());
}

}  // namespace vellis
