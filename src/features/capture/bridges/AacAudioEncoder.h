#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace vellis {

// The host's AAC encoder on "app.vellis/audio_encoder".
class AacAudioEncoder {
public:
    // Encodes the program's headerless PCM (16 kHz mono) at `pcmPath` into `outPath`. The path of
    // the written file, or none when anything fails; callers then keep the audio as WAV.
    static QCoro::Task<std::optional<QString>> encode(QString outPath, QString pcmPath);
};

}  // namespace vellis
