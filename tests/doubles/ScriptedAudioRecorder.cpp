#include "doubles/ScriptedAudioRecorder.h"

#include "TestSupport.h"
#include "base/framework/VellisError.h"

namespace vellis::testing {

ScriptedAudioRecorder::ScriptedAudioRecorder(std::shared_ptr<RecorderScript> script)
    : _script(std::move(script)) {
    ++_script->recordersMade;
    QObject::connect(&_delivery, &QTimer::timeout, [this] { deliverNext(); });
}

ScriptedAudioRecorder::~ScriptedAudioRecorder() = default;

AudioRecorderFactory ScriptedAudioRecorder::factory(std::shared_ptr<RecorderScript> script) {
    return [script]() -> std::unique_ptr<AudioRecorder> {
        return std::make_unique<ScriptedAudioRecorder>(script);
    };
}

QCoro::Task<bool> ScriptedAudioRecorder::hasPermission() {
    _script->calls << QStringLiteral("permission");
    co_await suspendFor(_script->answerDelayMs);
    co_return _script->permission;
}

QCoro::Task<QList<InputDevice>> ScriptedAudioRecorder::listInputDevices() {
    _script->calls << QStringLiteral("list");
    co_await suspendFor(_script->answerDelayMs);
    if (_script->listFailure) throw VellisError(*_script->listFailure);
    // A copy: QCoro's co_return moves from anything that is not a local.
    const QList<InputDevice> devices = _script->devices;
    co_return devices;
}

QCoro::Task<std::shared_ptr<PcmStream>> ScriptedAudioRecorder::startStream(RecordConfig config) {
    const QString input = config.device ? config.device->id : QString();
    _script->calls << QStringLiteral("start %1").arg(config.device ? input : QStringLiteral("default"));
    co_await suspendFor(_script->answerDelayMs);
    if (_script->startFailures.contains(input)) throw VellisError(_script->startFailures.value(input));
    end();
    _stream = std::make_shared<PcmStream>();
    _delivered = 0;
    _recording = true;
    _delivery.start(_script->chunkIntervalMs);
    const std::shared_ptr<PcmStream> stream = _stream;
    co_return stream;
}

QCoro::Task<> ScriptedAudioRecorder::pause() {
    _script->calls << QStringLiteral("pause");
    _delivery.stop();
    co_await suspendFor(_script->answerDelayMs);
}

QCoro::Task<> ScriptedAudioRecorder::resume() {
    _script->calls << QStringLiteral("resume");
    co_await suspendFor(_script->answerDelayMs);
    if (_recording) _delivery.start(_script->chunkIntervalMs);
}

QCoro::Task<> ScriptedAudioRecorder::stop() {
    _script->calls << QStringLiteral("stop");
    end();
    co_await suspendFor(_script->answerDelayMs);
    if (_script->stopFailure) throw VellisError(*_script->stopFailure);
}

QCoro::Task<bool> ScriptedAudioRecorder::isRecording() {
    co_await suspendFor(_script->answerDelayMs);
    co_return _recording;
}

QCoro::Task<> ScriptedAudioRecorder::dispose() {
    _script->calls << QStringLiteral("dispose");
    end();
    co_await suspendFor(_script->answerDelayMs);
}

void ScriptedAudioRecorder::deliverNext() {
    // Held: a listener may stop the recorder while it handles a chunk.
    const std::shared_ptr<PcmStream> stream = _stream;
    if (!stream) return;
    if (_delivered < _script->chunks.size()) {
        ++_script->chunksDelivered;
        Q_EMIT stream->chunk(_script->chunks.at(_delivered++));
        return;
    }
    _delivery.stop();
    if (_script->streamError) Q_EMIT stream->failed(*_script->streamError);
}

void ScriptedAudioRecorder::end() {
    _delivery.stop();
    _stream.reset();
    _recording = false;
}

}  // namespace vellis::testing
