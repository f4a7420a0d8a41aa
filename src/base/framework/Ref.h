#pragma once

#include "base/framework/AsyncValue.h"
#include "base/framework/Provider.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vellis {

class EventLog;
class ProviderContainer;

// Handed to a provider's build function. Reading another entry through watch() records that this
// entry depends on it, so invalidating that entry disposes this one too. The template members are
// defined in ProviderContainer.h.
class Ref {
public:
    template <class T>
    std::shared_ptr<T> watch(const Provider<T>& provider);
    template <class T, class Key>
    std::shared_ptr<T> watch(const ProviderFamily<T, Key>& family, const Key& key);
    // The current state; this entry is disposed whenever that state changes.
    template <class T>
    AsyncValue<T> watch(const AsyncProvider<T>& provider);
    // The settled value (or its error); this entry is disposed only when that entry is.
    template <class T>
    QCoro::Task<T> watchFuture(const AsyncProvider<T>& provider);
    // Reads without depending on the entry.
    template <class T>
    std::shared_ptr<T> read(const Provider<T>& provider);

    // Runs when this entry is disposed, latest registration first.
    void onDispose(std::function<void()> callback) { _disposers.push_back(std::move(callback)); }
    // False once the entry has been disposed; long builds check it after each wait.
    bool mounted() const { return _mounted && _container; }
    const QString& name() const { return _name; }
    ProviderContainer& container() const;

private:
    friend class ProviderContainer;
    using EntryId = std::pair<const void*, QString>;

    Ref(ProviderContainer* container, EntryId id, QString name)
        : _container(container), _id(std::move(id)), _name(std::move(name)) {}
    void requireMounted() const;
    // Runs every clean-up; one that throws is logged and the others still run.
    void dispose(EventLog& log);

    QPointer<ProviderContainer> _container;
    EntryId _id;
    QString _name;
    bool _mounted = true;
    std::vector<std::function<void()>> _disposers;
};

}  // namespace vellis
