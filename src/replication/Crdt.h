#pragma once

#include "base/framework/Clock.h"
#include "replication/CrdtChangeset.h"
#include "replication/Hlc.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vellis {

// The base of the replication layer: this node's canonical clock and the announcements of changed
// tables. Announcements are delivered synchronously to the listeners registered at the time; the
// database thread layer forwards them to the main thread.
class Crdt {
public:
    using TablesChangedListener = std::function<void(const Hlc& hlc, const QStringList& tables)>;

    explicit Crdt(const Clock& wallClock) : _wallClock(wallClock) {}
    virtual ~Crdt() = default;
    Crdt(const Crdt&) = delete;
    Crdt& operator=(const Crdt&) = delete;

    // The newest clock this node knows. Only valid after the subclass has initialised it.
    const Hlc& canonicalTime() const { return *_canonicalTime; }
    const QString& nodeId() const { return _canonicalTime->nodeId(); }

    // Returns an id for removeTablesChangedListener. A listener sees only later announcements.
    int addTablesChangedListener(TablesChangedListener listener);
    void removeTablesChangedListener(int id);

    // Advances the canonical clock when hlc is newer, then announces (hlc, tables).
    void onDatasetChanged(const QStringList& tables, const Hlc& hlc);

    // The canonical clock after seeing every record's clock; the canonical clock itself is not
    // changed. Throws MergeError naming the first record that is refused.
    Hlc validateChangeset(const CrdtChangeset& changeset) const;

protected:
    void setCanonicalTime(const Hlc& hlc) { _canonicalTime = hlc; }
    const Clock& wallClock() const { return _wallClock; }

private:
    const Clock& _wallClock;
    std::optional<Hlc> _canonicalTime;
    std::vector<std::pair<int, TablesChangedListener>> _listeners;
    int _nextListenerId = 1;
};

}  // namespace vellis
