#include "platform/channels/ChannelMessenger.h"

#include "platform/channels/ChannelErrors.h"

#include <QHash>
#include <QTimer>

#include <QCoro/QCoroTimer>

namespace vellis {
namespace {

struct Link {
    std::shared_ptr<ChannelHost> host;
    QHash<QString, MethodCallHandler> incoming;
};

Link& link() {
    static Link shared;
    return shared;
}

QCoro::Task<> nextTurn() {
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
}

}  // namespace

void ChannelMessenger::installHost(std::shared_ptr<ChannelHost> host) {
    link().host = std::move(host);
    link().incoming.clear();
}

std::shared_ptr<ChannelHost> ChannelMessenger::host() {
    return link().host;
}

QCoro::Task<QVariant> ChannelMessenger::send(QString channel, MethodCall call) {
    co_await nextTurn();
    // Held for the whole call: a host replaced meanwhile still finishes what it began.
    const std::shared_ptr<ChannelHost> host = link().host;
    if (!host) throw MissingImplementationError(channel, call.method);
    co_return co_await host->handle(channel, std::move(call));
}

void ChannelMessenger::setIncomingHandler(const QString& channel, MethodCallHandler handler) {
    if (handler)
        link().incoming.insert(channel, std::move(handler));
    else
        link().incoming.remove(channel);
}

bool ChannelMessenger::hasIncomingHandler(const QString& channel) {
    return link().incoming.contains(channel);
}

QCoro::Task<QVariant> ChannelMessenger::sendIncoming(QString channel, MethodCall call) {
    co_await nextTurn();
    // A copy: the handler may replace itself while it runs.
    const MethodCallHandler handler = link().incoming.value(channel);
    if (!handler) throw MissingImplementationError(channel, call.method);
    co_return co_await handler(std::move(call));
}

}  // namespace vellis
