#pragma once

#include "base/framework/AsyncEntry.h"
#include "base/framework/AsyncValue.h"
#include "base/framework/EventLog.h"
#include "base/framework/Provider.h"
#include "base/framework/Ref.h"
#include "base/framework/VellisError.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <set>
#include <vector>

namespace vellis {

// A dependency cycle, or a disposed entry's Ref used to read.
VELLIS_DECLARE_ERROR(ProviderError, VellisError);

// Any provider or family, by identity: a batch of them is invalidated in one pass.
class ProviderId {
public:
    template <class T>
    ProviderId(const Provider<T>& provider) : _address(&provider) {}
    template <class T>
    ProviderId(const AsyncProvider<T>& provider) : _address(&provider) {}
    template <class T, class Key>
    ProviderId(const ProviderFamily<T, Key>& family) : _address(&family) {}

    const void* address() const { return _address; }

private:
    const void* _address;
};

// Holds the application-wide objects as lazily built, cached entries. An entry built from other
// entries is disposed with them: invalidate() disposes the entry and, transitively, everything
// that watched it, latest-built first; the next read builds them again. entryReplaced() tells
// views to read again. close() (and the destructor) dispose every entry in reverse order of
// construction.
//
// The container only wires objects together. An asynchronous entry is an AsyncEntry<T> object
// like any other value: it holds its own state and owns its load, and the container disposes of
// it (ending the load) when the entry goes.
class ProviderContainer : public QObject {
    Q_OBJECT
public:
    // A clean-up that throws while an entry is disposed is logged to `log`.
    explicit ProviderContainer(QObject* parent = nullptr, EventLog& log = EventLog::shared());
    ~ProviderContainer() override;

    template <class T>
    std::shared_ptr<T> read(const Provider<T>& provider) {
        return std::static_pointer_cast<T>(
            obtain(idOf(provider), provider.name, builderFor(provider), nullptr));
    }
    template <class T, class Key>
    std::shared_ptr<T> read(const ProviderFamily<T, Key>& family, const Key& key) {
        return std::static_pointer_cast<T>(readFamily(family, key, nullptr));
    }
    template <class T>
    AsyncValue<T> read(const AsyncProvider<T>& provider) {
        return asyncEntryOf(provider, nullptr, Dependency::State)->state();
    }
    // Waits for the entry to settle. When the entry is invalidated while loading, waits for the
    // rebuilt one.
    template <class T>
    QCoro::Task<T> future(const AsyncProvider<T>& provider) {
        return awaitEntry(provider, nullptr);
    }
    // The same for a member of a family of asynchronous entries.
    template <class T, class Key>
    QCoro::Task<T> future(const ProviderFamily<AsyncEntry<T>, Key>& family, Key key) {
        return awaitEntry<T>(QString::fromUtf8(family.name), [&family, key](ProviderContainer& container) {
            return container.read(family, key);
        });
    }

    template <class P>
    void invalidate(const P& provider) {
        invalidateIds({idOf(provider)});
    }
    template <class T, class Key>
    void invalidate(const ProviderFamily<T, Key>& family, const Key& key) {
        invalidateIds({familyId(family, key)});
    }
    // Every built entry of the family.
    template <class T, class Key>
    void invalidateFamily(const ProviderFamily<T, Key>& family) {
        invalidateIds(idsOfProvider(&family));
    }
    // Every built entry of each provider or family, in one pass: an entry that a view reads
    // again while the batch is disposed is not disposed a second time by a later member.
    void invalidateAll(const std::vector<ProviderId>& providers);

    // Replaces an entry's recipe (tests; pre-seeded start-up values). A built entry is disposed.
    template <class T>
    void overrideWith(const Provider<T>& provider, std::shared_ptr<T> value) {
        setOverride(idOf(provider), [value](const std::shared_ptr<Ref>&) { return built(value, false); });
    }
    template <class T>
    void overrideWith(const Provider<T>& provider, std::function<std::shared_ptr<T>(Ref&)> build) {
        setOverride(idOf(provider), builderFor(Provider<T>{provider.name, std::move(build)}));
    }
    template <class T, class Key>
    void overrideWith(const ProviderFamily<T, Key>& family, const Key& key, std::shared_ptr<T> value) {
        setOverride(familyId(family, key),
                    [value](const std::shared_ptr<Ref>&) { return built(value, false); });
    }
    template <class T>
    void overrideWith(const AsyncProvider<T>& provider, std::function<QCoro::Task<T>(Ref&)> build) {
        setOverride(idOf(provider), asyncBuilderFor(AsyncProvider<T>{provider.name, std::move(build)}));
    }

    // Whether the entry is built and cached right now.
    template <class P>
    bool contains(const P& provider) const {
        return isBuilt(idOf(provider));
    }

    // Disposes every entry; waiters on asynchronous entries fail instead of building them anew.
    void close();

Q_SIGNALS:
    // The entry was disposed (invalidated, overridden, or one of its dependencies was); reading it
    // again builds a new one.
    void entryReplaced(const QString& name);
    // An asynchronous entry settled with a value or an error.
    void entryChanged(const QString& name);

private:
    friend class Ref;
    using EntryId = Ref::EntryId;
    struct Built {
        std::shared_ptr<void> value;
        AsyncEntryBase* async = nullptr;  // set when the value is an asynchronous entry
        bool owned = true;                // a value handed in by an override is not disposed here
    };
    using Builder = std::function<Built(const std::shared_ptr<Ref>&)>;
    enum class Dependency { Value, State };
    struct Entry;

    template <class P>
    static EntryId idOf(const P& provider) {
        return {&provider, QString()};
    }
    template <class T, class Key>
    static EntryId familyId(const ProviderFamily<T, Key>& family, const Key& key) {
        return {&family, providerKeyText(family, key)};
    }

    template <class T>
    static Built built(std::shared_ptr<T> value, bool owned = true) {
        AsyncEntryBase* async = nullptr;
        if constexpr (std::is_base_of_v<AsyncEntryBase, T>) async = value.get();
        return Built{std::move(value), async, owned};
    }

    template <class T>
    static Builder builderFor(const Provider<T>& provider) {
        return [build = provider.build](const std::shared_ptr<Ref>& ref) { return built(build(*ref)); };
    }
    template <class T>
    static Builder asyncBuilderFor(const AsyncProvider<T>& provider) {
        return [build = provider.build](const std::shared_ptr<Ref>& ref) {
            return built(std::make_shared<AsyncEntry<T>>(load<T>(build, ref)));
        };
    }

    // The parameters keep the recipe and the entry's Ref alive for as long as the load runs.
    template <class T>
    static QCoro::Task<T> load(std::function<QCoro::Task<T>(Ref&)> build, std::shared_ptr<Ref> ref) {
        co_return co_await build(*ref);
    }

    template <class T, class Key>
    std::shared_ptr<void> readFamily(const ProviderFamily<T, Key>& family, const Key& key, Ref* watcher) {
        Builder build = [build = family.build, key](const std::shared_ptr<Ref>& ref) {
            return built(build(*ref, key));
        };
        const EntryId id = familyId(family, key);
        return obtain(id, QString::fromUtf8(family.name) + '(' + id.second + ')', build, watcher);
    }

    template <class T>
    std::shared_ptr<AsyncEntry<T>> asyncEntryOf(const AsyncProvider<T>& provider, Ref* watcher,
                                                Dependency kind) {
        return std::static_pointer_cast<AsyncEntry<T>>(
            obtain(idOf(provider), provider.name, asyncBuilderFor(provider), watcher, kind));
    }

    template <class T>
    QCoro::Task<T> awaitEntry(const AsyncProvider<T>& provider, Ref* watcher) {
        asyncEntryOf(provider, watcher, Dependency::Value);  // records the dependency now
        return awaitEntry<T>(QString::fromUtf8(provider.name), [&provider](ProviderContainer& container) {
            return container.asyncEntryOf(provider, nullptr, Dependency::Value);
        });
    }

    // Waits on the entry that `current` reads; when that entry is disposed before it settles,
    // waits on the one built in its place, until the container closes.
    template <class T>
    QCoro::Task<T> awaitEntry(QString name,
                              std::function<std::shared_ptr<AsyncEntry<T>>(ProviderContainer&)> current) {
        QPointer<ProviderContainer> self(this);
        auto entry = current(*this);
        while (true) {
            try {
                co_return co_await entry->future();
            } catch (const std::exception&) {
                // A load's own failure reaches the waiter.
                if (!entry->isDisposed()) throw;
            }
            if (!self || self->_closed)
                throw ProviderError(QStringLiteral("the container closed while loading ") + name);
            entry = current(*self);
        }
    }

    std::shared_ptr<void> obtain(const EntryId& id, const QString& name, const Builder& build, Ref* watcher,
                                 Dependency kind = Dependency::Value);
    void setOverride(const EntryId& id, Builder build);
    void invalidateIds(const std::vector<EntryId>& ids);
    // Every built entry of a provider, or of every key of a family.
    std::vector<EntryId> idsOfProvider(const void* provider) const;
    bool isBuilt(const EntryId& id) const;
    void asyncSettled(const EntryId& id);
    // The dependencies of `id` no longer count it among their dependents.
    void unlinkFromDependencies(const EntryId& id, const std::set<EntryId>& dependencies);
    void disposeEntries(std::set<EntryId> ids, bool announce);

    EventLog& _log;
    std::map<EntryId, std::unique_ptr<Entry>> _entries;
    std::map<EntryId, Builder> _overrides;
    quint64 _nextSequence = 0;
    bool _closed = false;
};

template <class T>
std::shared_ptr<T> Ref::watch(const Provider<T>& provider) {
    requireMounted();
    return std::static_pointer_cast<T>(_container->obtain(ProviderContainer::idOf(provider), provider.name,
                                                          ProviderContainer::builderFor(provider), this));
}

template <class T, class Key>
std::shared_ptr<T> Ref::watch(const ProviderFamily<T, Key>& family, const Key& key) {
    requireMounted();
    return std::static_pointer_cast<T>(_container->readFamily(family, key, this));
}

template <class T>
AsyncValue<T> Ref::watch(const AsyncProvider<T>& provider) {
    requireMounted();
    return _container->asyncEntryOf(provider, this, ProviderContainer::Dependency::State)->state();
}

template <class T>
QCoro::Task<T> Ref::watchFuture(const AsyncProvider<T>& provider) {
    requireMounted();
    return _container->awaitEntry(provider, this);
}

template <class T>
std::shared_ptr<T> Ref::read(const Provider<T>& provider) {
    requireMounted();
    return _container->read(provider);
}

}  // namespace vellis
