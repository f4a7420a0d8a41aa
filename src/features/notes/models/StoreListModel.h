#pragma once

#include "base/framework/AsyncValue.h"

#include <QAbstractListModel>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace vellis {

struct OpenNoteStore;

// A list read from the note store on the database thread, shown by a list view. It loads when it
// is made and again whenever the store announces a change to one of the tables it reads, or what
// it reads changes (a sort, a query). A reload changes only the rows that differ, matched by key,
// so the view keeps its selection and scroll position. One load runs at a time: a change
// announced while loading starts one more load when that one ends.
//
// A list may read its rows in pages: the next page is a load too, so it waits for the one that
// runs, and a change announced while it reads starts a reload when it ends.
class StoreListModel : public QAbstractListModel {
    Q_OBJECT

public:
    bool isLoading() const { return _loading; }
    // The failure of the latest load, if it failed; the rows stay as the last good load left them.
    const std::optional<AsyncError>& error() const { return _error; }
    // The tables the list reads.
    const QSet<QString>& tables() const { return _tables; }

    virtual QString keyAt(int row) const = 0;
    // The row of the key, or -1.
    virtual int rowOfKey(const QString& key) const = 0;

    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void loadingChanged(bool loading);
    // A load ended: its rows are in place, or error() tells why not.
    void loaded();

protected:
    StoreListModel(std::shared_ptr<OpenNoteStore> store, QSet<QString> tables, QObject* parent);

    const std::shared_ptr<OpenNoteStore>& store() const { return _store; }

    // What the list reads changed: the load that runs is dropped and a new one starts.
    void restart();
    // The typed list calls this when its load has ended.
    void loadEnded(std::optional<AsyncError> error);
    // Asks for the next page, read once no other load runs. Asked again before it is read, it
    // still reads one page.
    void requestNextPage();
    // The page asked for is read and about to join the rows: a view that asks for more as they
    // arrive is asking for the page after it.
    void pageRead() { _readingPage = false; }

private:
    // The store announced a change to the list's tables.
    void reload();
    // Starts the load; a load still held is dropped first.
    virtual void startLoad() = 0;
    // Starts reading the next page; only a list that calls requestNextPage() is asked to.
    virtual void startNextPage() {}
    void beginNextPage();
    void setLoading(bool loading);

    std::shared_ptr<OpenNoteStore> _store;
    QSet<QString> _tables;
    bool _loading = false;
    bool _stale = false;
    bool _pageWanted = false;
    bool _readingPage = false;
    std::optional<AsyncError> _error;
};

}  // namespace vellis
