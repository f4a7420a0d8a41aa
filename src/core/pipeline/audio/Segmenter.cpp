#include "core/pipeline/audio/Segmenter.h"

#include "platform/audio/AudioFormat.h"

#include <cmath>
#include <utility>

namespace vellis {

Segmenter::Segmenter(int sampleRate, int targetSeconds)
    : _bytesPerSecond(qint64(sampleRate) * audio::kBytesPerSample),
      _targetBytes(_bytesPerSecond * targetSeconds),
      _maximumBytes(_bytesPerSecond * (targetSeconds + kExtraSeconds)),
      _overlapBytes(_bytesPerSecond * kOverlapSeconds),
      _minimumTailBytes(std::llround(double(_bytesPerSecond) * kMinimumTailSeconds)) {
    _buffer.reserve(_maximumBytes + audio::kFrameBytes);
}

std::optional<QByteArray> Segmenter::addFrame(QByteArrayView frame, bool isVoiced) {
    _buffer.append(frame);
    const qint64 buffered = _buffer.size();
    if (buffered >= _maximumBytes) {
        QByteArray segment = std::exchange(_buffer, QByteArray());
        _buffer.reserve(_maximumBytes + audio::kFrameBytes);
        _buffer.append(QByteArrayView(segment).last(_overlapBytes));
        return segment;
    }
    if (buffered >= _targetBytes && !isVoiced) {
        QByteArray segment = std::exchange(_buffer, QByteArray());
        _buffer.reserve(_maximumBytes + audio::kFrameBytes);
        return segment;
    }
    return std::nullopt;
}

std::optional<QByteArray> Segmenter::flush() {
    QByteArray rest = std::exchange(_buffer, QByteArray());
    if (rest.size() < _minimumTailBytes) return std::nullopt;
    return rest;
}

}  // namespace vellis
