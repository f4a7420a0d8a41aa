#pragma once

#include "core/framework/AsyncValue.h"
#include "core/framework/RunDetached.h"
#include "core/framework/StateHolder.h"

#include <QPointer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <functional>

namespace vellis {

// One member of an asynchronous family: loading, then the value or the error of its load. The
// container's families build plain objects, so a member carries its own load state; views
// re-render on changed() as with any state holder.
template <class T>
class AsyncEntry : public StateHolder<AsyncValue<T>> {
public:
    explicit AsyncEntry(QCoro::Task<T> load) {
        runDetached(run(QPointer<AsyncEntry>(this), std::move(load)));
    }

    // Waits for the load to settle; rethrows its error.
    QCoro::Task<T> future() {
        QPointer<AsyncEntry> self(this);
        while (self && self->state().isLoading()) co_await qCoro(this, &StateNotifier::changed);
        if (!self) throw VellisError("the entry was disposed while loading");
        co_return self->state().value();
    }

private:
    static QCoro::Task<> run(QPointer<AsyncEntry> self, QCoro::Task<T> load) {
        AsyncValue<T> result;
        try {
            result = AsyncValue<T>::data(co_await std::move(load));
        } catch (...) {
            result = AsyncValue<T>::failure(AsyncError::from(std::current_exception()));
        }
        if (self) self->setState(std::move(result));
    }
};

}  // namespace vellis
