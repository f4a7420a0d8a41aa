#pragma once

#include "base/framework/ProviderContainer.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace vellis {

// Follows one asynchronous entry as a view does: it reads the entry, reports when it settles, and
// when the container drops it (a store announcement) reads it again on the next turn of the event
// loop. While a reload runs it keeps answering the last settled state, so a refresh does not flash
// the loading view. Nothing it started runs after it is destroyed.
template <class T>
class AsyncEntryWatch {
public:
    AsyncEntryWatch(ProviderContainer& container, const AsyncProvider<T>& provider,
                    std::function<void()> onChange)
        : _container(&container),
          _provider(&provider),
          _onChange(std::move(onChange)),
          _name(QString::fromUtf8(provider.name)),
          // Read before listening: the view that owns the watch is not built yet.
          _state(container.read(provider)) {
        QObject::connect(&container, &ProviderContainer::entryChanged, _context.get(),
                         [this](const QString& name) {
                             if (name == _name) readNow();
                         });
        QObject::connect(&container, &ProviderContainer::entryReplaced, _context.get(),
                         [this](const QString& name) {
                             if (name == _name) QTimer::singleShot(0, _context.get(), [this] { readNow(); });
                         });
    }
    AsyncEntryWatch(const AsyncEntryWatch&) = delete;
    AsyncEntryWatch& operator=(const AsyncEntryWatch&) = delete;

    const AsyncValue<T>& state() const { return _state; }

private:
    void readNow() {
        if (!_container) return;
        AsyncValue<T> next = _container->read(*_provider);
        // A reload keeps the last answer until it has its own.
        if (next.isLoading() && !_state.isLoading()) return;
        if (next == _state) return;
        _state = std::move(next);
        _onChange();
    }

    std::unique_ptr<QObject> _context = std::make_unique<QObject>();
    QPointer<ProviderContainer> _container;
    const AsyncProvider<T>* _provider;
    std::function<void()> _onChange;
    QString _name;
    AsyncValue<T> _state;
};

}  // namespace vellis
