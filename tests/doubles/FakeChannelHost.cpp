#include "doubles/FakeChannelHost.h"

#include "TestSupport.h"
#include "platform/channels/ChannelMessenger.h"

namespace vellis::testing {
namespace {

QString keyOf(const QString& channel, const QString& method) {
    return channel + QLatin1Char(' ') + method;
}

}  // namespace

void FakeChannelHost::answer(const QString& channel, const QString& method, QVariant value) {
    _scripts.insert(keyOf(channel, method), Script{std::move(value), std::nullopt, false});
}

void FakeChannelHost::failWith(const QString& channel, const QString& method, PlatformException error) {
    _scripts.insert(keyOf(channel, method), Script{QVariant(), std::move(error), false});
}

void FakeChannelHost::lackMethod(const QString& channel, const QString& method) {
    _scripts.insert(keyOf(channel, method), Script{QVariant(), std::nullopt, true});
}

QCoro::Task<QVariant> FakeChannelHost::handle(QString channel, MethodCall call) {
    calls.append(Call{channel, call.method, call.arguments});
    const Script script = _scripts.value(keyOf(channel, call.method));
    co_await suspendFor(answerDelayMs);
    if (script.missing) throw MissingImplementationError(channel, call.method);
    if (script.failure) throw *script.failure;
    co_return script.value;
}

QCoro::Task<QVariant> FakeChannelHost::sendIn(QString channel, QString method, QVariant arguments) {
    return ChannelMessenger::sendIncoming(std::move(channel),
                                          MethodCall{std::move(method), std::move(arguments)});
}

QList<FakeChannelHost::Call> FakeChannelHost::callsOn(const QString& channel) const {
    QList<Call> found;
    for (const Call& call : calls)
        if (call.channel == channel) found.append(call);
    return found;
}

QStringList FakeChannelHost::methodsCalledOn(const QString& channel) const {
    QStringList methods;
    for (const Call& call : callsOn(channel)) methods.append(call.method);
    return methods;
}

}  // namespace vellis::testing
