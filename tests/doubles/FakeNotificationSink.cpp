#include "doubles/FakeNotificationSink.h"

#include "TestSupport.h"
#include "base/framework/VellisError.h"

namespace vellis::testing {

QCoro::Task<> FakeNotificationSink::initialise() {
    ++initialiseCalls;
    co_await suspendFor(answerDelayMs);
    if (failingInitialisations > 0) {
        --failingInitialisations;
        throw VellisError("no notification service");
    }
}

QCoro::Task<quint32> FakeNotificationSink::show(quint32 replacesId, NotificationContent content) {
    co_await suspendFor(answerDelayMs);
    if (refuseShowing) throw VellisError("notification refused");
    for (Shown& shown : visible) {
        if (replacesId != 0 && shown.id == replacesId) {
            shown.title = content.title;
            shown.body = content.body;
            co_return shown.id;
        }
    }
    const quint32 id = _nextId++;
    visible.append(Shown{id, content.title, content.body});
    co_return id;
}

QCoro::Task<> FakeNotificationSink::close(quint32 id) {
    co_await suspendFor(answerDelayMs);
    visible.removeIf([id](const Shown& shown) { return shown.id == id; });
}

}  // namespace vellis::testing
