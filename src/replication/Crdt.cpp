#include "replication/Crdt.h"

#include "replication/MergeError.h"

namespace vellis {

int Crdt::addTablesChangedListener(TablesChangedListener listener) {
    const int id = _nextListenerId++;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

void Crdt::removeTablesChangedListener(int id) {
    std::erase_if(_listeners, [id](const auto& entry) { return entry.first == id; });
}

void Crdt::onDatasetChanged(const QStringList& tables, const Hlc& hlc) {
    if (hlc > *_canonicalTime) _canonicalTime = hlc;
    // A listener may add or remove listeners; deliver to those registered now.
    const auto listeners = _listeners;
    for (const auto& [id, listener] : listeners) listener(hlc, tables);
}

Hlc Crdt::validateChangeset(const CrdtChangeset& changeset) const {
    Hlc clock = *_canonicalTime;
    for (const CrdtTableRecords& table : changeset) {
        for (const CrdtRecord& record : table.records) {
            const CrdtValue* value = record.find(QStringLiteral("hlc"));
            const Hlc* remote = value ? std::get_if<Hlc>(value) : nullptr;
            if (!remote) {
                throw MergeError(QStringLiteral("Record clock is not a parsed clock"),
                                 QStringLiteral("TypeError"), table.table, record);
            }
            try {
                clock = clock.merge(*remote, _wallClock);
            } catch (const VellisError& error) {
                throw MergeError(error.message(), QString::fromLatin1(error.typeName()), table.table, record);
            }
        }
    }
    return clock;
}

}  // namespace vellis
