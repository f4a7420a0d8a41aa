#pragma once

#include "base/framework/AsyncEntry.h"
#include "features/notes/models/ListDiff.h"
#include "features/notes/models/StoreListModel.h"
#include "features/notes/providers/OpenNoteStore.h"
#include "ui/widgets/ListRoles.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace vellis {

// A StoreListModel of repository items, one row per item. A subclass says what to read (setLoad,
// or setPagedLoad for a list read a page at a time), how an item is keyed and how it shows in the
// list roles.
//
// A paged list first reads one page; fetchMore() appends the next. A reload reads again as many
// rows as are shown (at least a page), so the rows a view scrolled through stay, and the reload
// still changes only the rows that differ.
template <class Item>
class RepositoryListModel : public StoreListModel {
public:
    // Reads the list from whichever of the store's classes it needs.
    using Load = std::function<QCoro::Task<QList<Item>>(OpenNoteStore&)>;
    // At most limit items from position offset of the list's order.
    using PagedLoad = std::function<QCoro::Task<QList<Item>>(OpenNoteStore&, int offset, int limit)>;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(_items.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
        if (role == KeyRole) return _keys[index.row()];
        return present(_items[index.row()], role);
    }

    bool canFetchMore(const QModelIndex& parent) const override {
        return !parent.isValid() && _pageSize > 0 && !_atEnd;
    }

    void fetchMore(const QModelIndex& parent) override {
        if (canFetchMore(parent)) requestNextPage();
    }

    const QList<Item>& items() const { return _items; }
    const Item& at(int row) const { return _items.at(row); }
    QString keyAt(int row) const override { return _keys.value(row); }
    int rowOfKey(const QString& key) const override { return _rows.value(key, -1); }

protected:
    RepositoryListModel(std::shared_ptr<OpenNoteStore> store, QSet<QString> tables, QObject* parent)
        : StoreListModel(std::move(store), std::move(tables), parent) {}

    // Sets what the list reads and loads it.
    void setLoad(Load load) {
        _load = std::move(load);
        _pagedLoad = nullptr;
        _pageSize = 0;
        restart();
    }

    // Sets what the list reads, pageSize items at a time, and loads its first page.
    void setPagedLoad(PagedLoad load, int pageSize) {
        Q_ASSERT(pageSize > 0);
        _pagedLoad = std::move(load);
        _pageSize = pageSize;
        _load = nullptr;
        // Nothing to ask for until the read in hand tells where the list ends: a view shown before
        // the first page would ask for a second one at once.
        _atEnd = true;
        restart();
    }

    virtual QString keyOf(const Item& item) const = 0;
    virtual QVariant present(const Item& item, int role) const = 0;

private:
    // Up to this many separate runs of rows arriving or leaving are announced row by row; more,
    // or a new order, as one change of layout.
    static constexpr int kMaxRowRuns = 16;

    // The parameters keep the store and the recipe alive for as long as the load runs.
    static QCoro::Task<QList<Item>> read(std::shared_ptr<OpenNoteStore> store, Load load) {
        co_return co_await load(*store);
    }

    void startLoad() override {
        if (!_pagedLoad) {
            begin(_load, Read::all);
            return;
        }
        // As many rows as the view has been shown, so a reload does not take back what it scrolled to.
        const int limit = std::max(int(_items.size()), _pageSize);
        begin([load = _pagedLoad, limit](OpenNoteStore& store) { return load(store, 0, limit); }, Read::all,
              limit);
    }

    void startNextPage() override {
        begin([load = _pagedLoad, offset = int(_items.size()),
               limit = _pageSize](OpenNoteStore& store) { return load(store, offset, limit); },
              Read::nextPage, _pageSize);
    }

    enum class Read { all, nextPage };

    // Starts `load`, dropping the load still held; a read of up to `limit` rows that answers
    // fewer has reached the end.
    void begin(Load load, Read kind, int limit = 0) {
        if (_running) _running->dispose();
        // The load before it may be the one whose settling brought us here: it goes one load later.
        _previous = std::move(_running);
        _runningKind = kind;
        _runningLimit = limit;
        _running = std::make_unique<AsyncEntry<QList<Item>>>(read(store(), std::move(load)));
        connect(_running.get(), &StateNotifier::changed, this, [this] { settle(); });
        if (!_running->state().isLoading()) settle();
    }

    void settle() {
        const AsyncValue<QList<Item>>& state = _running->state();
        if (state.hasValue()) {
            const QList<Item>& rows = *state.valueOrNull();
            // Before the rows change, so a view that asks for more as they arrive is answered right.
            _atEnd = _runningLimit > 0 && rows.size() < _runningLimit;
            if (_runningKind == Read::nextPage) {
                pageRead();
                append(rows);
            } else {
                apply(rows);
            }
            loadEnded(std::nullopt);
        } else {
            loadEnded(state.error());
        }
    }

    // Adds a page after the rows. A write that lands between two page reads can shift a row from
    // one page into the next; it is shown once here, and the reload that write announces puts
    // the rows in order.
    void append(const QList<Item>& page) {
        QList<Item> fresh;
        QStringList freshKeys;
        for (const Item& item : page) {
            const QString key = keyOf(item);
            if (_rows.contains(key) || freshKeys.contains(key)) continue;
            fresh.append(item);
            freshKeys.append(key);
        }
        if (fresh.isEmpty()) return;
        const int first = int(_items.size());
        beginInsertRows({}, first, first + int(fresh.size()) - 1);
        _items.append(fresh);
        _keys.append(freshKeys);
        for (int row = first; row < _keys.size(); ++row) _rows.insert(_keys[row], row);
        endInsertRows();
    }

    // Brings the rows in line with `next`, telling views only what differs.
    void apply(const QList<Item>& next) {
        QStringList nextKeys;
        nextKeys.reserve(next.size());
        for (const Item& item : next) nextKeys.append(keyOf(item));
        if (nextKeys == _keys) {
            // The usual reload after an edit: the same rows in the same order.
            updateContents(next);
            return;
        }
        const ListDiff diff = ListDiff::between(_keys, nextKeys);
        if (diff.duplicateKeys) {
            beginResetModel();
            replaceWith(next, nextKeys);
            endResetModel();
            return;
        }

        // Rows that stay but show something new, numbered as in `next`.
        int firstChanged = -1, lastChanged = -1;
        for (int row = 0; row < next.size(); ++row) {
            const int shown = _rows.value(nextKeys[row], -1);
            if (shown < 0 || _items[shown] == next[row]) continue;
            if (firstChanged < 0) firstChanged = row;
            lastChanged = row;
        }

        if (!diff.reordered && diff.removed.size() + diff.inserted.size() <= kMaxRowRuns) {
            for (const auto& [first, last] : diff.removed) {
                beginRemoveRows({}, first, last);
                _items.remove(first, last - first + 1);
                _keys.remove(first, last - first + 1);
                endRemoveRows();
            }
            for (const auto& [first, last] : diff.inserted) {
                const qsizetype count = last - first + 1;
                beginInsertRows({}, first, last);
                _items = _items.first(first) + next.mid(first, count) + _items.sliced(first);
                _keys = _keys.first(first) + nextKeys.mid(first, count) + _keys.sliced(first);
                endInsertRows();
            }
            replaceWith(next, nextKeys);
        } else {
            relayout(next, nextKeys);
        }
        if (firstChanged >= 0) Q_EMIT dataChanged(index(firstChanged), index(lastChanged));
    }

    // Rows stay where they are; those whose content differs are announced as one range.
    void updateContents(const QList<Item>& next) {
        int firstChanged = -1, lastChanged = -1;
        for (int row = 0; row < next.size(); ++row) {
            if (_items[row] == next[row]) continue;
            if (firstChanged < 0) firstChanged = row;
            lastChanged = row;
        }
        _items = next;
        if (firstChanged >= 0) Q_EMIT dataChanged(index(firstChanged), index(lastChanged));
    }

    // One change of layout: every row may move, arrive or leave; persistent indexes (the view's
    // selection among them) follow their keys.
    void relayout(const QList<Item>& next, const QStringList& nextKeys) {
        Q_EMIT layoutAboutToBeChanged();
        const QModelIndexList before = persistentIndexList();
        QStringList keysBefore;
        keysBefore.reserve(before.size());
        for (const QModelIndex& index : before) keysBefore.append(_keys.value(index.row()));
        replaceWith(next, nextKeys);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QString& key : keysBefore) {
            const int row = _rows.value(key, -1);
            after.append(row >= 0 ? createIndex(row, 0) : QModelIndex());
        }
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged();
    }

    void replaceWith(const QList<Item>& next, const QStringList& nextKeys) {
        _items = next;
        _keys = nextKeys;
        _rows.clear();
        _rows.reserve(_keys.size());
        for (int row = 0; row < _keys.size(); ++row) _rows.insert(_keys[row], row);
    }

    Load _load;
    PagedLoad _pagedLoad;
    int _pageSize = 0;
    bool _atEnd = false;
    Read _runningKind = Read::all;
    int _runningLimit = 0;
    std::unique_ptr<AsyncEntry<QList<Item>>> _running;
    std::unique_ptr<AsyncEntry<QList<Item>>> _previous;
    QList<Item> _items;
    QStringList _keys;
    QHash<QString, int> _rows;
};

}  // namespace vellis
