#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace vellis {

// Collects frames into segments for transcription: a segment ends at the first quiet frame once
// it reaches the target length, and is cut by force at target + 8 s. A forced cut may split a
// word, so the last 2 s of a forced segment also open the next one.
class Segmenter {
public:
    static constexpr int kExtraSeconds = 8;
    static constexpr int kOverlapSeconds = 2;
    static constexpr double kMinimumTailSeconds = 0.6;

    Segmenter(int sampleRate, int targetSeconds);

    std::optional<QByteArray> addFrame(QByteArrayView frame, bool isVoiced);
    // Ends the recording: returns what is buffered unless it is too short to be worth transcribing.
    std::optional<QByteArray> flush();

    qsizetype bufferedBytes() const { return _buffer.size(); }

private:
    qint64 _bytesPerSecond;
    qint64 _targetBytes;
    qint64 _maximumBytes;
    qint64 _overlapBytes;
    qint64 _minimumTailBytes;
    QByteArray _buffer;
};

}  // namespace vellis
