#pragma once

#include "base/framework/Provider.h"
#include "platform/channels/MethodCall.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vellis {

// The host's recording indicator on "app.vellis/recording". The host sends the user's actions on
// the indicator back as "action" calls: "open" goes to the notification-open hook the root view
// fills, every other action to the receiver the running capture registers.
class RecordingService : public std::enable_shared_from_this<RecordingService> {
public:
    using ActionReceiver = std::function<void(const QString& action)>;

    // Shows the indicator for a new recording. A host without an indicator is fine; any other
    // failure is passed on, and the recording must not start. Installs the incoming handler first.
    QCoro::Task<> start();
    // After pause and resume; failures are ignored.
    QCoro::Task<> update(bool paused, qint64 elapsedMs);
    // When the recording ends, is cancelled or fails to start; failures are ignored.
    QCoro::Task<> stop();

    // Handles the host's calls on the channel from now on. Only the first call in this service's
    // life installs it, whether it comes from the root view or from the first start().
    void installIncomingHandler();

    void setActionReceiver(ActionReceiver receiver);
    void clearActionReceiver();

private:
    void route(const MethodCall& call);

    bool _handlerInstalled = false;
    ActionReceiver _actionReceiver;
};

// One service per run.
extern const Provider<RecordingService> recordingServiceProvider;

}  // namespace vellis
