#pragma once

#include "base/framework/AsyncEntryBase.h"
#include "base/framework/AsyncValue.h"
#include "base/framework/StateHolder.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace vellis {

// One asynchronously loaded value: loading, then the value or the error of its load. It owns the
// load it was given; disposing of it (or destroying it) ends the load, whose result then goes
// nowhere. Views re-render on changed() as with any state holder; code that needs the value
// waits on future().
//
// The load is a running coroutine. Whatever it uses after a suspension must be owned by its own
// frame (parameters taken by value), never borrowed from the caller or a lambda's captures.
template <class T>
class AsyncEntry final : public StateHolder<AsyncValue<T>, AsyncEntryBase> {
public:
    explicit AsyncEntry(QCoro::Task<T> load) { this->_load = run(std::move(load), this->_link); }

    // An entry that holds its value from the start and loads nothing.
    static std::shared_ptr<AsyncEntry> ready(T value) {
        return std::shared_ptr<AsyncEntry>(new AsyncEntry(AsyncValue<T>::data(std::move(value))));
    }

    // Waits for the load to settle and answers its value; rethrows its error. Throws
    // AsyncEntryDisposed when the entry is disposed before it settles.
    QCoro::Task<T> future() const { return waitFor(this->_link); }

private:
    explicit AsyncEntry(AsyncValue<T> settled)
        : StateHolder<AsyncValue<T>, AsyncEntryBase>(std::move(settled)) {}

    static AsyncEntry* alive(const std::shared_ptr<AsyncLink>& link) {
        return static_cast<AsyncEntry*>(link->entry);
    }

    static QCoro::Task<> run(QCoro::Task<T> load, std::shared_ptr<AsyncLink> link) {
        AsyncValue<T> result;
        try {
            result = AsyncValue<T>::data(co_await std::move(load));
        } catch (const std::exception& error) {
            result = AsyncValue<T>::failure(AsyncError::from(error, std::current_exception()));
        } catch (...) {  // carries a load's failure of any type unchanged to the entry's waiters
            result = AsyncValue<T>::failure(AsyncError::ofUnknownType(std::current_exception()));
        }
        AsyncEntry* entry = alive(link);
        if (!entry || link->disposed) co_return;
        // Listeners may drop the entry from inside changed(): only the link is used after it.
        entry->setState(std::move(result));
        AsyncLink::wakeLater(link);
    }

    static QCoro::Task<T> waitFor(std::shared_ptr<AsyncLink> link) {
        while (true) {
            const AsyncEntry* entry = alive(link);
            if (entry && entry->state().hasValue()) co_return *entry->state().valueOrNull();
            if (entry && entry->state().hasError()) entry->state().error().rethrow();
            if (!entry || link->disposed) throw AsyncEntryDisposed("the entry was disposed while loading");
            co_await AsyncWait{link};
        }
    }
};

}  // namespace vellis
