#include "features/capture/microphone/MicStartFailure.h"

#include "features/capture/CaptureTexts.h"
#include "platform/channels/ChannelErrors.h"

namespace vellis {
namespace {

bool containsAny(const QString& text, std::initializer_list<const char*> markers) {
    for (const char* marker : markers)
        if (text.contains(QLatin1String(marker))) return true;
    return false;
}

}  // namespace

std::optional<MicStartFailure> classifyMicStartFailure(const QString& errorText) {
    if (containsAny(errorText, {"Format conversion is not possible.", "Input device not found"}))
        return MicStartFailure{capturetexts::noMicrophoneTitle, capturetexts::noMicrophoneMessage};
    if (containsAny(errorText, {"PCM reader failed to initialize", "Unable to instantiate PCM reader",
                                "setActive:", "setPreferredInput:"}))
        return MicStartFailure{capturetexts::microphoneUnavailableTitle,
                               capturetexts::microphoneUnavailableMessage};
    return std::nullopt;
}

std::optional<MicStartFailure> classifyMicStartFailure(const std::exception_ptr& error) {
    return classifyMicStartFailure(micFailureText(error));
}

QString micFailureText(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const PlatformException& platform) {
        return platform.platformMessage().value_or(QString()) + QLatin1Char('\n') + platform.detailsText();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return {};
}

}  // namespace vellis
