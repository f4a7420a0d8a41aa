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

QCoro::Task<quint32> FakeNotificationSink::show(quint32 replacesId, QString title, QString body) {
    co_await suspendFor(answerDelayMs);
    if (refuseShowing) throw VellisError("notification refused");
    for (Shown& shown : visible) {
        if (replacesId != 0 && shown.id == replacesId) {
            shown.title = title;
            shown.body = body;
            co_return shown.id;
        }
    }
    const quint32 id = _nextId++;
    visible.append(Shown{id, title, body});
    co_return id;
}

}  // namespace vellis::testing
