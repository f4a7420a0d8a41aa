#include "features/notes/models/StoreListModel.h"

#include "features/notes/providers/OpenNoteStore.h"
#include "ui/widgets/ListRoles.h"

namespace vellis {

StoreListModel::StoreListModel(std::shared_ptr<OpenNoteStore> store, QSet<QString> tables, QObject* parent)
    : QAbstractListModel(parent), _store(std::move(store)), _tables(std::move(tables)) {
    connect(_store->changes.get(), &TableChanges::changed, this, [this](const QSet<QString>& changed) {
        if (changed.intersects(_tables)) reload();
    });
}

QHash<int, QByteArray> StoreListModel::roleNames() const {
    auto names = QAbstractListModel::roleNames();
    names.insert(SecondaryTextRole, "secondaryText");
    names.insert(TrailingTextRole, "trailingText");
    names.insert(KeyRole, "key");
    return names;
}

void StoreListModel::restart() {
    _stale = false;
    // The view asks for more again if the new rows do not fill it.
    _pageWanted = false;
    _readingPage = false;
    startLoad();
    setLoading(true);
}

void StoreListModel::reload() {
    if (_loading) {
        _stale = true;
        return;
    }
    startLoad();
    setLoading(true);
}

void StoreListModel::requestNextPage() {
    if (_readingPage || _pageWanted) return;
    if (_loading) {
        _pageWanted = true;
        return;
    }
    beginNextPage();
    setLoading(true);
}

void StoreListModel::beginNextPage() {
    _pageWanted = false;
    _readingPage = true;
    startNextPage();
}

void StoreListModel::loadEnded(std::optional<AsyncError> error) {
    _error = std::move(error);
    _readingPage = false;
    if (_stale) {
        // The load may have read before the announced write: read once more.
        _stale = false;
        startLoad();
    } else if (_pageWanted && canFetchMore({})) {
        beginNextPage();
    } else {
        _pageWanted = false;
        setLoading(false);
    }
    Q_EMIT loaded();
}

void StoreListModel::setLoading(bool loading) {
    if (_loading == loading) return;
    _loading = loading;
    Q_EMIT loadingChanged(loading);
}

}  // namespace vellis
