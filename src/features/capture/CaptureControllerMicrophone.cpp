// The microphone: which input records, opening its stream with the one fallback to the default
// input, the route check while recording, and the recorder's reset.
#include "features/capture/CaptureController.h"

#include "base/framework/RunDetached.h"
#include "features/capture/CaptureTexts.h"
#include "features/capture/settings/CaptureSettingsController.h"

namespace vellis {

QCoro::Task<> CaptureController::resolveMic() {
    auto self = shared_from_this();
    QList<InputDevice> devices;
    try {
        devices = co_await recorder()->listInputDevices();
    } catch (...) {
        // Not an error: the default input records, under the label last stored for it.
        _mic = MicResolution{};
        _recordConfig = micConfigFor(std::nullopt);
        _micLabel = settings().micDeviceLabel.value_or(capturetexts::systemDefaultMicLabel);
        co_return;
    }
    if (devices.isEmpty()) {
        _noMic = true;
        co_return;
    }
    const std::optional<QString>& storedId = settings().micDeviceId;
    InputDevice chosen = devices.front();
    if (storedId) {
        for (const InputDevice& device : devices) {
            if (device.id == *storedId) {
                chosen = device;
                break;
            }
        }
    }
    _mic = MicResolution{chosen, false};
    _recordConfig = micConfigFor(chosen);
    const QString label = chosen.label.trimmed();
    _micLabel = label.isEmpty() ? capturetexts::systemDefaultMicLabel : label;
}

QCoro::Task<> CaptureController::openMicStream(quint64 generation, BeginProgress& progress) {
    auto self = shared_from_this();
    if (_mic.device && _mic.device->kind == InputDeviceKind::bluetoothHandsFree) {
        _recorderNeedsReset = true;
        update({.micConnecting = true});
    }
    std::exception_ptr failure;
    try {
        co_await startMicStream(generation, progress);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    if (!_mic.device || isStale(generation)) std::rethrow_exception(failure);
    // The chosen input would not open: once more on the default input.
    _mic = MicResolution{std::nullopt, true};
    _recordConfig = micConfigFor(std::nullopt);
    update({.micConnecting = false});
    co_await startMicStream(generation, progress);
}

QCoro::Task<> CaptureController::startMicStream(quint64 generation, BeginProgress& progress) {
    auto self = shared_from_this();
    const bool isLive = _liveTranscribe;
    if (isLive) setupPipeline();
    _streamOwner = generation;
    progress.streamStarted = true;
    const std::shared_ptr<PcmStream> stream = co_await recorder()->startStream(_recordConfig);
    // A begin that was overtaken leaves the stream to its undo, unheard.
    if (isStale(generation)) co_return;
    cancelMicSubscription();
    _micStream = stream;
    if (isLive) {
        _micConnections.append(QObject::connect(stream.get(), &PcmStream::chunk, this,
                                                [this](const QByteArray& chunk) { onAudioChunk(chunk); }));
    } else {
        _micConnections.append(QObject::connect(stream.get(), &PcmStream::chunk, this,
                                                [this](const QByteArray& chunk) { onMeteredChunk(chunk); }));
    }
    _micConnections.append(QObject::connect(
        stream.get(), &PcmStream::failed, this,
        [this, generation](const QString& message) { onMicStreamError(message, generation); }));
}

void CaptureController::cancelMicSubscription() {
    for (const QMetaObject::Connection& connection : std::as_const(_micConnections))
        QObject::disconnect(connection);
    _micConnections.clear();
    _micStream.reset();
}

QCoro::Task<> CaptureController::resetRecorder() {
    auto self = shared_from_this();
    _recorderNeedsReset = false;
    const std::shared_ptr<AudioRecorder> old = std::exchange(_recorder, _makeRecorder());
    try {
        co_await old->dispose();
    } catch (...) {
    }
}

QCoro::Task<> CaptureController::checkMicRoute(quint64 generation) {
    auto self = shared_from_this();
    if (_routeSwitched || !isRecording() || !_mic.device) co_return;
    const std::optional<MicPreference> inUse = micPreferenceFor(_mic.device->kind);
    if (!inUse) co_return;
    QList<InputDevice> devices;
    try {
        devices = co_await recorder()->listInputDevices();
    } catch (...) {
        co_return;
    }
    if (isStale(generation) || _routeSwitched || !isRecording() || !_mic.device) co_return;
    for (const InputDevice& device : std::as_const(devices))
        if (micPreferenceFor(device.kind) == inUse) co_return;
    // The kind of input in use is gone; the platform records from whatever it falls back to.
    _routeSwitched = true;
    _mic = MicResolution{std::nullopt, true};
    update({.activeMicLabel = capturetexts::phoneMicLabel,
            .micNotice = capturetexts::routeFallbackNotice,
            .micSilent = false});
}

}  // namespace vellis
