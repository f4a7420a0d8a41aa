#include "features/capture/bridges/RecordingService.h"

#include "base/framework/NotificationOpenHook.h"
#include "platform/channels/ChannelErrors.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/MethodChannel.h"

#include <QVariantMap>

namespace vellis {
namespace {

MethodChannel channel() {
    return MethodChannel(QString::fromLatin1(channels::recording));
}

QCoro::Task<QVariant> answerNothing() {
    co_return QVariant();
}

}  // namespace

QCoro::Task<> RecordingService::start() {
    installIncomingHandler();
    try {
        co_await channel().invoke(QStringLiteral("start"), QVariantMap{{QStringLiteral("paused"), false},
                                                                       {QStringLiteral("elapsedMs"), 0}});
    } catch (const MissingImplementationError&) {
        // The host has no indicator: recording goes on without one.
    }
}

QCoro::Task<> RecordingService::update(bool paused, qint64 elapsedMs) {
    try {
        co_await channel().invoke(
            QStringLiteral("update"),
            QVariantMap{{QStringLiteral("paused"), paused}, {QStringLiteral("elapsedMs"), elapsedMs}});
    } catch (...) {
    }
}

QCoro::Task<> RecordingService::stop() {
    try {
        co_await channel().invoke(QStringLiteral("stop"));
    } catch (...) {
    }
}

void RecordingService::installIncomingHandler() {
    if (_handlerInstalled) return;
    _handlerInstalled = true;
    // The channel outlives the service: a call after its end does nothing.
    channel().setIncomingHandler([weakSelf = weak_from_this()](MethodCall call) {
        if (const auto self = weakSelf.lock()) self->route(call);
        return answerNothing();
    });
}

void RecordingService::setActionReceiver(ActionReceiver receiver) {
    _actionReceiver = std::move(receiver);
}

void RecordingService::clearActionReceiver() {
    _actionReceiver = nullptr;
}

void RecordingService::route(const MethodCall& call) {
    if (call.method != QLatin1String("action") || call.arguments.typeId() != QMetaType::QVariantMap) return;
    const QVariant action = call.arguments.toMap().value(QStringLiteral("action"));
    if (action.typeId() != QMetaType::QString) return;
    if (action.toString() == QLatin1String("open")) {
        NotificationOpenHook::open();
        return;
    }
    // A copy: the receiver may clear itself while it handles the action.
    if (const ActionReceiver receiver = _actionReceiver) receiver(action.toString());
}

const Provider<RecordingService> recordingServiceProvider{
    "recordingService", [](Ref&) { return std::make_shared<RecordingService>(); }};

}  // namespace vellis
