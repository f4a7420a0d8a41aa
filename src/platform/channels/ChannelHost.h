#pragma once

#include "platform/channels/MethodCall.h"

namespace vellis {

// The other side of the method channels: the host application that serves them. It answers the
// program's calls and may send calls in through ChannelMessenger::sendIncoming.
class ChannelHost {
public:
    virtual ~ChannelHost() = default;
    // Throws MissingImplementationError when it has no handler for the channel's method.
    virtual QCoro::Task<QVariant> handle(QString channel, MethodCall call) = 0;
};

}  // namespace vellis
