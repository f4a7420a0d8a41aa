#include "features/capture/recording/LiveChunkPath.h"

#include "features/capture/CaptureLevels.h"
#include "platform/audio/AudioFormat.h"

namespace vellis {

LiveChunkPath::LiveChunkPath(int segmentSeconds)
    : _framer(audio::kFrameBytes), _segmenter(audio::kSampleRate, segmentSeconds) {}

LiveChunkPath::Outcome LiveChunkPath::addChunk(QByteArrayView chunk, CaptureLevels& levels) {
    Outcome outcome;
    for (const QByteArray& frame : _framer.addChunk(chunk)) {
        const double rms = frameRms(frame);
        levels.add(rms);
        const bool isVoiced = rms >= audio::kVoicedRms;
        outcome.heardVoice = outcome.heardVoice || isVoiced;
        if (std::optional<QByteArray> segment = _segmenter.addFrame(frame, isVoiced))
            outcome.segments.append(std::move(*segment));
    }
    return outcome;
}

}  // namespace vellis
