#pragma once

#include "platform/audio/AudioFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace vellis {

// Cuts a stream of PCM chunks into whole frames of a fixed size; bytes that do not yet fill a
// frame wait for the next chunk.
class PcmFramer {
public:
    explicit PcmFramer(int frameBytes = audio::kFrameBytes);

    QList<QByteArray> addChunk(QByteArrayView chunk);
    qsizetype carriedBytes() const { return _carry.size(); }

private:
    int _frameBytes;
    QByteArray _carry;
};

// Root mean square of a frame read as little-endian signed 16-bit samples; 0.0 without samples.
double frameRms(QByteArrayView frame);

}  // namespace vellis
