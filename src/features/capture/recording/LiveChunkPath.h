#pragma once

#include "core/pipeline/audio/PcmFramer.h"
#include "core/pipeline/audio/Segmenter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace vellis {

class CaptureLevels;

// The part of a live recording's audio path that runs on every microphone chunk, on arrival:
// whole frames are measured, feed the level meter and, voiced or not, the segmenter, which hands
// back the segments to transcribe.
class LiveChunkPath {
public:
    struct Outcome {
        QList<QByteArray> segments;  // in cut order
        bool heardVoice = false;     // a frame of this chunk was voiced
    };

    explicit LiveChunkPath(int segmentSeconds);

    Outcome addChunk(QByteArrayView chunk, CaptureLevels& levels);
    // The recording's last segment, unless it is too short to transcribe.
    std::optional<QByteArray> flush() { return _segmenter.flush(); }

private:
    PcmFramer _framer;
    Segmenter _segmenter;
};

}  // namespace vellis
