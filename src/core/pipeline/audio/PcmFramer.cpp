#include "core/pipeline/audio/PcmFramer.h"

#include <QtEndian>

#include <cmath>

namespace vellis {

PcmFramer::PcmFramer(int frameBytes) : _frameBytes(frameBytes) {}

QList<QByteArray> PcmFramer::addChunk(QByteArrayView chunk) {
    QList<QByteArray> frames;
    if (_carry.size() + chunk.size() < _frameBytes) {
        _carry.append(chunk);
        return frames;
    }
    // Frames are cut straight from the carry-over and the chunk, so each byte is copied once.
    qsizetype offset = 0;
    if (!_carry.isEmpty()) {
        const qsizetype missing = _frameBytes - _carry.size();
        _carry.append(chunk.first(missing));
        frames.append(std::move(_carry));
        _carry = QByteArray();
        offset = missing;
    }
    frames.reserve(frames.size() + (chunk.size() - offset) / _frameBytes);
    while (chunk.size() - offset >= _frameBytes) {
        frames.append(chunk.sliced(offset, _frameBytes).toByteArray());
        offset += _frameBytes;
    }
    _carry = chunk.sliced(offset).toByteArray();
    return frames;
}

double frameRms(QByteArrayView frame) {
    const qsizetype samples = frame.size() / 2;
    if (samples == 0) return 0.0;
    const auto* bytes = reinterpret_cast<const uchar*>(frame.data());
    double sumOfSquares = 0.0;
    for (qsizetype i = 0; i < samples; ++i) {
        const double sample = qFromLittleEndian<qint16>(bytes + 2 * i);
        sumOfSquares += sample * sample;
    }
    return std::sqrt(sumOfSquares / static_cast<double>(samples));
}

}  // namespace vellis
