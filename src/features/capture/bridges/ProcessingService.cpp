#include "features/capture/bridges/ProcessingService.h"

#include "features/capture/CaptureTexts.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/MethodChannel.h"

#include <QVariantMap>

namespace vellis {
namespace {

QCoro::Task<> invokeQuietly(QString method, QVariant arguments) {
    try {
        co_await MethodChannel(QString::fromLatin1(channels::processing)).invoke(method, arguments);
    } catch (...) {
    }
}

}  // namespace

QCoro::Task<> ProcessingService::start() {
    return invokeQuietly(QStringLiteral("start"),
                         QVariantMap{{QStringLiteral("title"), capturetexts::processingTitle},
                                     {QStringLiteral("body"), capturetexts::processingBody}});
}

QCoro::Task<> ProcessingService::stop() {
    return invokeQuietly(QStringLiteral("stop"), QVariant());
}

QCoro::Task<> ProcessingService::keepScreenOn(bool on) {
    return invokeQuietly(QStringLiteral("keepScreenOn"), QVariantMap{{QStringLiteral("on"), on}});
}

}  // namespace vellis
