#include "base/framework/ProviderContainer.h"

#include <QScopeGuard>

#include <algorithm>

namespace vellis {

struct ProviderContainer::Entry {
    QString name;
    std::shared_ptr<Ref> ref;
    std::shared_ptr<void> value;
    AsyncEntryBase* async = nullptr;
    bool ownsAsync = true;
    QMetaObject::Connection settled;
    bool building = true;
    quint64 sequence = 0;  // order of completed construction
    std::set<EntryId> dependencies;
    std::set<EntryId> dependents;       // disposed with this entry
    std::set<EntryId> stateDependents;  // also disposed whenever this asynchronous entry settles
};

ProviderContainer& Ref::container() const {
    requireMounted();
    return *_container;
}

void Ref::requireMounted() const {
    if (!mounted()) throw ProviderError(QStringLiteral("entry ") + _name + QStringLiteral(" was disposed"));
}

void Ref::dispose(EventLog& log) {
    _mounted = false;
    auto disposers = std::move(_disposers);
    _disposers.clear();
    // A failing clean-up must not keep the others from running.
    for (auto it = disposers.rbegin(); it != disposers.rend(); ++it) {
        try {
            (*it)();
        } catch (const std::exception& error) {
            log.log(QStringLiteral("provider.dispose-failed"), _name + u' ' + errorTypeName(error));
        }
    }
}

ProviderContainer::ProviderContainer(QObject* parent, EventLog& log) : QObject(parent), _log(log) {}

ProviderContainer::~ProviderContainer() {
    close();
}

void ProviderContainer::close() {
    _closed = true;
    std::set<EntryId> all;
    for (const auto& [id, entry] : _entries) all.insert(id);
    disposeEntries(std::move(all), false);
}

std::shared_ptr<void> ProviderContainer::obtain(const EntryId& id, const QString& name, const Builder& build,
                                                Ref* watcher, Dependency kind) {
    auto found = _entries.find(id);
    if (found != _entries.end() && found->second->building)
        throw ProviderError(QStringLiteral("dependency cycle through ") + name);

    if (found == _entries.end()) {
        auto entry = std::make_unique<Entry>();
        entry->name = name;
        entry->ref = std::shared_ptr<Ref>(new Ref(this, id, name));
        Entry* raw = entry.get();
        _entries.emplace(id, std::move(entry));
        // Nothing half-built stays behind when the build throws: its links and clean-ups are undone,
        // and the reader sees why.
        auto undo = qScopeGuard([this, &id, raw] {
            unlinkFromDependencies(id, raw->dependencies);
            auto ref = raw->ref;
            _entries.erase(id);
            ref->dispose(_log);
        });
        const auto overridden = _overrides.find(id);
        Built built = overridden != _overrides.end() ? overridden->second(raw->ref) : build(raw->ref);
        undo.dismiss();
        raw->value = std::move(built.value);
        raw->async = built.async;
        raw->ownsAsync = built.owned;
        raw->building = false;
        raw->sequence = _nextSequence++;
        if (raw->async)
            raw->settled =
                connect(raw->async, &StateNotifier::changed, this, [this, id] { asyncSettled(id); });
        found = _entries.find(id);
    }

    if (watcher && watcher->_container == this) {
        auto watching = _entries.find(watcher->_id);
        if (watching != _entries.end() && watching->second->ref.get() == watcher) {
            watching->second->dependencies.insert(id);
            found->second->dependents.insert(watcher->_id);
            if (kind == Dependency::State) found->second->stateDependents.insert(watcher->_id);
        }
    }
    return found->second->value;
}

void ProviderContainer::setOverride(const EntryId& id, Builder build) {
    _overrides[id] = std::move(build);
    invalidateIds({id});
}

void ProviderContainer::invalidateIds(const std::vector<EntryId>& ids) {
    std::set<EntryId> closure;
    std::vector<EntryId> work(ids.begin(), ids.end());
    while (!work.empty()) {
        const EntryId id = work.back();
        work.pop_back();
        const auto found = _entries.find(id);
        if (found == _entries.end() || !closure.insert(id).second) continue;
        work.insert(work.end(), found->second->dependents.begin(), found->second->dependents.end());
    }
    disposeEntries(std::move(closure), true);
}

void ProviderContainer::invalidateAll(const std::vector<ProviderId>& providers) {
    std::vector<EntryId> ids;
    for (const ProviderId& provider : providers) {
        const auto more = idsOfProvider(provider.address());
        ids.insert(ids.end(), more.begin(), more.end());
    }
    invalidateIds(ids);
}

void ProviderContainer::asyncSettled(const EntryId& id) {
    const auto found = _entries.find(id);
    if (found == _entries.end() || found->second->building) return;
    const QString name = found->second->name;
    const std::set<EntryId> watchers = found->second->stateDependents;
    invalidateIds({watchers.begin(), watchers.end()});
    Q_EMIT entryChanged(name);
}

std::vector<ProviderContainer::EntryId> ProviderContainer::idsOfProvider(const void* provider) const {
    std::vector<EntryId> ids;
    for (const auto& [id, entry] : _entries)
        if (id.first == provider) ids.push_back(id);
    return ids;
}

bool ProviderContainer::isBuilt(const EntryId& id) const {
    const auto found = _entries.find(id);
    return found != _entries.end() && !found->second->building;
}

void ProviderContainer::unlinkFromDependencies(const EntryId& id, const std::set<EntryId>& dependencies) {
    for (const auto& dependency : dependencies) {
        if (auto it = _entries.find(dependency); it != _entries.end()) {
            it->second->dependents.erase(id);
            it->second->stateDependents.erase(id);
        }
    }
}

void ProviderContainer::disposeEntries(std::set<EntryId> ids, bool announce) {
    std::vector<std::unique_ptr<Entry>> doomed;
    for (const auto& id : ids) {
        auto found = _entries.find(id);
        // An entry still being built is left to its builder; it would be disposed half-made.
        if (found == _entries.end() || found->second->building) continue;
        doomed.push_back(std::move(found->second));
        _entries.erase(found);
    }
    std::sort(doomed.begin(), doomed.end(),
              [](const auto& a, const auto& b) { return a->sequence > b->sequence; });

    for (const auto& entry : doomed) unlinkFromDependencies(entry->ref->_id, entry->dependencies);
    QPointer<ProviderContainer> self(this);
    for (const auto& entry : doomed) {
        entry->ref->dispose(_log);
        if (entry->async) {
            disconnect(entry->settled);
            if (entry->ownsAsync) entry->async->dispose();
        }
        entry->value.reset();
        if (announce && self) Q_EMIT entryReplaced(entry->name);
    }
}

}  // namespace vellis
