#pragma once

#include "platform/channels/ChannelHost.h"
#include "platform/channels/MethodCall.h"

#include <memory>

namespace vellis {

// The process-wide link between the program's channels and the host on their other side. `main`
// installs the desktop host before the window opens; tests install a fake one. Everything here
// runs on the main thread, and both directions answer on a later turn of the event loop, as a
// host in another process would.
class ChannelMessenger {
public:
    // Replaces the other side. The incoming handlers registered for the previous host are dropped:
    // they were set up for its session.
    static void installHost(std::shared_ptr<ChannelHost> host);
    static std::shared_ptr<ChannelHost> host();

    // Sends a call to the host. Without a host every call is a missing implementation.
    static QCoro::Task<QVariant> send(QString channel, MethodCall call);

    // The program's handler for calls the host sends in on `channel`; an empty handler removes it.
    static void setIncomingHandler(const QString& channel, MethodCallHandler handler);
    static bool hasIncomingHandler(const QString& channel);
    // What the host uses to send a call in. Without a handler the call is a missing implementation.
    static QCoro::Task<QVariant> sendIncoming(QString channel, MethodCall call);
};

}  // namespace vellis
