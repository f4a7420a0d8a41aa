#include "multimedia/QtAudioRecorder.h"

#include "platform/audio/PcmResampler.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

#include <optional>

namespace vellis {
namespace {

QAudioFormat requestedFormat(const RecordConfig& config) {
    QAudioFormat format;
    format.setSampleRate(config.sampleRate);
    format.setChannelCount(config.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

std::optional<PcmSampleFormat> pcmSampleFormat(QAudioFormat::SampleFormat format) {
    switch (format) {
        case QAudioFormat::UInt8:
            return PcmSampleFormat::u8;
        case QAudioFormat::Int16:
            return PcmSampleFormat::s16;
        case QAudioFormat::Int32:
            return PcmSampleFormat::s32;
        case QAudioFormat::Float:
            return PcmSampleFormat::f32;
        default:
            return std::nullopt;
    }
}

QAudioDevice findInput(const std::optional<InputDevice>& wanted) {
    if (!wanted) {
        const QAudioDevice fallback = QMediaDevices::defaultAudioInput();
        if (fallback.isNull()) throw RecorderError("Input device not found: there is no audio input");
        return fallback;
    }
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        if (QString::fromUtf8(device.id()) == wanted->id) return device;
    throw RecorderError(QStringLiteral("Input device not found: %1").arg(wanted->id));
}

QString audioErrorName(QAudio::Error error) {
    switch (error) {
        case QAudio::OpenError:
            return QStringLiteral("the input could not be opened");
        case QAudio::IOError:
            return QStringLiteral("reading the input failed");
        case QAudio::UnderrunError:
            return QStringLiteral("the input ran dry");
        case QAudio::FatalError:
            return QStringLiteral("the input stopped working");
        case QAudio::NoError:
            break;
    }
    return QStringLiteral("unknown error");
}

}  // namespace

QtAudioRecorder::QtAudioRecorder() = default;

QtAudioRecorder::~QtAudioRecorder() {
    stopNow();
}

QCoro::Task<bool> QtAudioRecorder::hasPermission() {
    co_return true;
}

QCoro::Task<QList<InputDevice>> QtAudioRecorder::listInputDevices() {
    QList<InputDevice> inputs;
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
        const QString id = QString::fromUtf8(device.id());
        if (isMonitorSource(id)) continue;
        inputs.append(InputDevice{id, device.description(), inputDeviceKindFromId(id)});
    }
    co_return inputs;
}

QCoro::Task<std::shared_ptr<PcmStream>> QtAudioRecorder::startStream(RecordConfig config) {
    stopNow();
    const QAudioDevice device = findInput(config.device);
    QAudioFormat format = requestedFormat(config);
    if (!device.isFormatSupported(format)) {
        format = device.preferredFormat();
        const auto sampleFormat = pcmSampleFormat(format.sampleFormat());
        if (!sampleFormat)
            throw RecorderError(
                QStringLiteral("PCM reader failed to initialize: %1 offers no usable sample format")
                    .arg(device.description()));
        try {
            _resampler = std::make_unique<PcmResampler>(
                PcmInputFormat{format.sampleRate(), format.channelCount(), *sampleFormat});
        } catch (const PcmResamplerError& error) {
            throw RecorderError(QStringLiteral("PCM reader failed to initialize: %1").arg(error.message()));
        }
    }

    _source = std::make_unique<QAudioSource>(device, format);
    _stream = std::make_shared<PcmStream>();
    _audioArrived = false;
    QObject::connect(_source.get(), &QAudioSource::stateChanged, _stream.get(), [this] { onStateChanged(); });
    _input = _source->start();
    if (!_input || _source->error() != QAudio::NoError) {
        const QString reason = audioErrorName(_source->error());
        stopNow();
        throw RecorderError(QStringLiteral("PCM reader failed to initialize: %1").arg(reason));
    }
    QObject::connect(_input.data(), &QIODevice::readyRead, _stream.get(), [this] { readAvailable(); });
    // A copy: QCoro's co_return moves from a member it is handed.
    const std::shared_ptr<PcmStream> stream = _stream;
    co_return stream;
}

QCoro::Task<> QtAudioRecorder::pause() {
    if (_source) _source->suspend();
    co_return;
}

QCoro::Task<> QtAudioRecorder::resume() {
    if (_source) _source->resume();
    co_return;
}

QCoro::Task<> QtAudioRecorder::stop() {
    stopNow();
    co_return;
}

QCoro::Task<bool> QtAudioRecorder::isRecording() {
    co_return _source != nullptr;
}

QCoro::Task<> QtAudioRecorder::dispose() {
    stopNow();
    co_return;
}

void QtAudioRecorder::stopNow() {
    if (_source) {
        // Disconnected first: stopping is not a failure of the input.
        QObject::disconnect(_source.get(), nullptr, _stream.get(), nullptr);
        if (_input) QObject::disconnect(_input.data(), nullptr, _stream.get(), nullptr);
        _source->stop();
        // Deleted later: a listener may stop the recording from inside one of the source's own
        // signals (a chunk, a failure), and the source must outlive that call.
        _source.release()->deleteLater();
    }
    _input.clear();
    _resampler.reset();
    _stream.reset();
}

void QtAudioRecorder::readAvailable() {
    if (!_input || !_stream) return;
    QByteArray pcm = _input->readAll();
    if (_resampler) pcm = _resampler->convert(pcm);
    if (pcm.isEmpty()) return;
    _audioArrived = true;
    // Held: a listener may stop the recorder while handling the chunk.
    const std::shared_ptr<PcmStream> stream = _stream;
    Q_EMIT stream->chunk(pcm);
}

void QtAudioRecorder::onStateChanged() {
    if (!_source || !_stream || _source->error() == QAudio::NoError) return;
    // An idle input with no data is an underrun, which recording rides out.
    if (_source->error() == QAudio::UnderrunError) return;
    const QString reason = audioErrorName(_source->error());
    const QString message = _audioArrived ? QStringLiteral("Audio input failed: %1").arg(reason)
                                          : QStringLiteral("PCM reader failed to initialize: %1").arg(reason);
    const std::shared_ptr<PcmStream> stream = _stream;
    Q_EMIT stream->failed(message);
}

}  // namespace vellis
