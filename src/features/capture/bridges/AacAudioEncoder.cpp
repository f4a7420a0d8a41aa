#include "features/capture/bridges/AacAudioEncoder.h"

#include "platform/channels/ChannelNames.h"
#include "platform/channels/MethodChannel.h"

#include <QVariantMap>

namespace vellis {

QCoro::Task<std::optional<QString>> AacAudioEncoder::encode(QString outPath, QString pcmPath) {
    const QVariantMap arguments{{QStringLiteral("pcmPath"), pcmPath},
                                {QStringLiteral("outPath"), outPath},
                                {QStringLiteral("sampleRate"), 16'000},
                                {QStringLiteral("channels"), 1}};
    QVariant answer;
    try {
        answer = co_await MethodChannel(QString::fromLatin1(channels::audioEncoder))
                     .invoke(QStringLiteral("encode"), arguments);
    } catch (...) {
        co_return std::nullopt;
    }
    if (answer.typeId() != QMetaType::QString) co_return std::nullopt;
    co_return answer.toString();
}

}  // namespace vellis
