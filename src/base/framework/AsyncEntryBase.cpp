#include "base/framework/AsyncEntryBase.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace vellis {

void AsyncLink::wakeLater(const std::shared_ptr<AsyncLink>& link) {
    if (link->waiters.empty()) return;
    auto wake = [link] {
        for (std::coroutine_handle<> waiter : std::exchange(link->waiters, {})) waiter.resume();
    };
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(wake), Qt::QueuedConnection);
    else
        wake();
}

AsyncEntryBase::AsyncEntryBase(QObject* parent) : StateNotifier(parent) {
    _link->entry = this;
}

AsyncEntryBase::~AsyncEntryBase() {
    dispose();
    _link->entry = nullptr;
}

void AsyncEntryBase::dispose() {
    if (_link->disposed) return;
    _link->disposed = true;
    AsyncLink::wakeLater(_link);
}

}  // namespace vellis
