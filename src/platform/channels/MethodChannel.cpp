#include "platform/channels/MethodChannel.h"

#include "platform/channels/ChannelMessenger.h"

namespace vellis {

QCoro::Task<QVariant> MethodChannel::invoke(const QString& method, const QVariant& arguments) const {
    return ChannelMessenger::send(_name, MethodCall{method, arguments});
}

void MethodChannel::setIncomingHandler(MethodCallHandler handler) const {
    ChannelMessenger::setIncomingHandler(_name, std::move(handler));
}

}  // namespace vellis
