#pragma once

#include "core/framework/AsyncEntrySignal.h"
#include "core/framework/AsyncValue.h"
#include "core/framework/Provider.h"
#include "core/framework/Ref.h"
#include "core/framework/VellisError.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroSignal>

#include <any>
#include <map>
#include <set>

namespace vellis {

// A dependency cycle, or a disposed entry's Ref used to read.
VELLIS_DECLARE_ERROR(ProviderError, VellisError);

// Holds the application-wide objects as lazily built, cached entries. An entry built from other
// entries is disposed with them: invalidate() disposes the entry and, transitively, everything
// that watched it, latest-built first; the next read builds them again. entryReplaced() tells
// views to read again. close() (and the destructor) dispose every entry in reverse order of
// construction.
class ProviderContainer : public QObject {
    Q_OBJECT
public:
    explicit ProviderContainer(QObject* parent = nullptr);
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
        return slotOf(provider, nullptr, Dependency::State)->value;
    }
    // Waits for the entry to settle. When the entry is invalidated while loading, waits for the
    // rebuilt one.
    template <class T>
    QCoro::Task<T> future(const AsyncProvider<T>& provider) {
        return awaitSlot(provider, nullptr);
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
        invalidateIds(idsOfFamily(&family));
    }

    // Replaces an entry's recipe (tests; pre-seeded start-up values). A built entry is disposed.
    template <class T>
    void overrideWith(const Provider<T>& provider, std::shared_ptr<T> value) {
        setOverride(idOf(provider), [value](const std::shared_ptr<Ref>&) { return Built{value}; });
    }
    template <class T>
    void overrideWith(const Provider<T>& provider, std::function<std::shared_ptr<T>(Ref&)> build) {
        setOverride(idOf(provider), builderFor(Provider<T>{provider.name, std::move(build)}));
    }
    template <class T, class Key>
    void overrideWith(const ProviderFamily<T, Key>& family, const Key& key, std::shared_ptr<T> value) {
        setOverride(familyId(family, key), [value](const std::shared_ptr<Ref>&) { return Built{value}; });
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
        AsyncEntrySignal* async = nullptr;  // set for asynchronous entries
    };
    using Builder = std::function<Built(const std::shared_ptr<Ref>&)>;
    enum class Dependency { Value, State };
    struct Entry;

    template <class T>
    struct AsyncSlot : AsyncEntrySignal {
        AsyncValue<T> value;
    };

    template <class P>
    static EntryId idOf(const P& provider) {
        return {&provider, QString()};
    }
    template <class T, class Key>
    static EntryId familyId(const ProviderFamily<T, Key>& family, const Key& key) {
        return {&family, providerKeyText(family, key)};
    }

    template <class T>
    static Builder builderFor(const Provider<T>& provider) {
        return [build = provider.build](const std::shared_ptr<Ref>& ref) { return Built{build(*ref)}; };
    }
    template <class T>
    static Builder asyncBuilderFor(const AsyncProvider<T>& provider) {
        return [build = provider.build](const std::shared_ptr<Ref>& ref) {
            auto slot = std::make_shared<AsyncSlot<T>>();
            runAsyncBuild<T>(slot, ref, build);
            return Built{slot, slot.get()};
        };
    }

    template <class T>
    static QCoro::Task<> runAsyncBuild(std::shared_ptr<AsyncSlot<T>> slot, std::shared_ptr<Ref> ref,
                                       std::function<QCoro::Task<T>(Ref&)> build) {
        AsyncValue<T> result;
        try {
            result = AsyncValue<T>::data(co_await build(*ref));
        } catch (...) {
            result = AsyncValue<T>::failure(AsyncError::from(std::current_exception()));
        }
        if (slot->disposed) co_return;
        slot->value = std::move(result);
        Q_EMIT slot->settled();
        if (ref->_container) ref->_container->asyncSettled(ref->_id);
    }

    template <class T, class Key>
    std::shared_ptr<void> readFamily(const ProviderFamily<T, Key>& family, const Key& key, Ref* watcher) {
        Builder build = [build = family.build, key](const std::shared_ptr<Ref>& ref) {
            return Built{build(*ref, key)};
        };
        const EntryId id = familyId(family, key);
        return obtain(id, QString::fromUtf8(family.name) + '(' + id.second + ')', build, watcher);
    }

    template <class T>
    std::shared_ptr<AsyncSlot<T>> slotOf(const AsyncProvider<T>& provider, Ref* watcher, Dependency kind) {
        return std::static_pointer_cast<AsyncSlot<T>>(
            obtain(idOf(provider), provider.name, asyncBuilderFor(provider), watcher, kind));
    }

    template <class T>
    QCoro::Task<T> awaitSlot(const AsyncProvider<T>& provider, Ref* watcher) {
        QPointer<ProviderContainer> self(this);
        auto slot = slotOf(provider, watcher, Dependency::Value);
        while (true) {
            if (slot->value.hasValue()) co_return *slot->value.valueOrNull();
            if (slot->value.hasError()) slot->value.error().rethrow();
            if (slot->disposed) {
                if (!self)
                    throw ProviderError(QStringLiteral("the container closed while loading ") +
                                        provider.name);
                slot = self->slotOf(provider, nullptr, Dependency::Value);
                continue;
            }
            co_await qCoro(slot.get(), &AsyncEntrySignal::settled);
        }
    }

    std::shared_ptr<void> obtain(const EntryId& id, const QString& name, const Builder& build, Ref* watcher,
                                 Dependency kind = Dependency::Value);
    void setOverride(const EntryId& id, Builder build);
    void invalidateIds(const std::vector<EntryId>& ids);
    std::vector<EntryId> idsOfFamily(const void* family) const;
    bool isBuilt(const EntryId& id) const;
    void asyncSettled(const EntryId& id);
    // The dependencies of `id` no longer count it among their dependents.
    void unlinkFromDependencies(const EntryId& id, const std::set<EntryId>& dependencies);
    void disposeEntries(std::set<EntryId> ids, bool announce);

    std::map<EntryId, std::unique_ptr<Entry>> _entries;
    std::map<EntryId, Builder> _overrides;
    quint64 _nextSequence = 0;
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
    return _container->slotOf(provider, this, ProviderContainer::Dependency::State)->value;
}

template <class T>
QCoro::Task<T> Ref::watchFuture(const AsyncProvider<T>& provider) {
    requireMounted();
    return _container->awaitSlot(provider, this);
}

template <class T>
std::shared_ptr<T> Ref::read(const Provider<T>& provider) {
    requireMounted();
    return _container->read(provider);
}

}  // namespace vellis
