#include "features/notes/shelf/SectionedListModel.h"

#include "features/notes/models/StoreListModel.h"
#include "features/notes/shelf/ShelfRoles.h"

#include <QAbstractProxyModel>

namespace vellis {

namespace {

// The store list a section shows, through any proxies in front of it.
StoreListModel* storeBehind(QAbstractItemModel* model) {
    while (auto* proxy = qobject_cast<QAbstractProxyModel*>(model)) model = proxy->sourceModel();
    return qobject_cast<StoreListModel*>(model);
}

}  // namespace

SectionedListModel::SectionedListModel(QObject* parent) : QConcatenateTablesProxyModel(parent) {}

void SectionedListModel::addSection(QAbstractItemModel* source) {
    _sections.append(source);
    addSourceModel(source);
    StoreListModel* store = storeBehind(source);
    if (!store) return;
    // A list of the store starts loading when it is made: one that is not loading has loaded.
    _stores.append({store, !store->isLoading()});
    const qsizetype slot = _stores.size() - 1;
    connect(store, &StoreListModel::loadingChanged, this, [this] {
        const bool loading = isLoading();
        if (loading == _loading) return;
        _loading = loading;
        Q_EMIT loadingChanged(loading);
    });
    connect(store, &StoreListModel::loaded, this, [this, slot] {
        _stores[slot].firstLoadEnded = true;
        Q_EMIT loaded();
    });
    _loading = isLoading();
}

int SectionedListModel::sectionOf(const QModelIndex& index) const {
    if (!index.isValid()) return -1;
    const QAbstractItemModel* source = mapToSource(index).model();
    for (qsizetype section = 0; section < _sections.size(); ++section)
        if (_sections[section] == source) return int(section);
    return -1;
}

int SectionedListModel::sourceRow(const QModelIndex& index) const {
    return index.isValid() ? mapToSource(index).row() : -1;
}

int SectionedListModel::rowOf(int section, int row) const {
    QAbstractItemModel* source = _sections.value(section);
    if (!source || row < 0 || row >= source->rowCount()) return -1;
    return mapFromSource(source->index(row, 0)).row();
}

QVariant SectionedListModel::data(const QModelIndex& index, int role) const {
    if (role == SectionRole) return index.isValid() ? QVariant(sectionOf(index)) : QVariant();
    return QConcatenateTablesProxyModel::data(index, role);
}

QHash<int, QByteArray> SectionedListModel::roleNames() const {
    QHash<int, QByteArray> names = QConcatenateTablesProxyModel::roleNames();
    names.insert(SectionRole, "section");
    return names;
}

bool SectionedListModel::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid()) return false;
    for (QAbstractItemModel* source : _sections)
        if (source->canFetchMore({})) return true;
    return false;
}

void SectionedListModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    for (QAbstractItemModel* source : _sections) {
        if (!source->canFetchMore({})) continue;
        source->fetchMore({});
        return;
    }
}

bool SectionedListModel::isLoading() const {
    for (const StoreSection& section : _stores)
        if (section.store && section.store->isLoading()) return true;
    return false;
}

bool SectionedListModel::hasFirstLoads() const {
    for (const StoreSection& section : _stores)
        if (section.store && !section.firstLoadEnded) return false;
    return true;
}

}  // namespace vellis
