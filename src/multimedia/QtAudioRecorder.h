#pragma once

#include "base/framework/VellisError.h"
#include "platform/recorder/AudioRecorder.h"

#include <QPointer>

#include <memory>

class QAudioSource;
class QIODevice;

namespace vellis {

class PcmResampler;

// Why the microphone could not record. The messages use the wording the capture's failure
// classification looks for: "Input device not found" when the chosen input is gone (or there is
// none), "PCM reader failed to initialize" when the input will not open or fails before audio.
VELLIS_DECLARE_ERROR(RecorderError, VellisError);

// The microphone through Qt Multimedia: the sound server's inputs (monitor sources left out),
// recorded as 16-bit mono PCM at 16 kHz with no processing. A device that refuses that format
// records in its preferred one, converted on arrival. Qt 6.4 has no permission API, so
// permission always reads as granted.
class QtAudioRecorder final : public AudioRecorder {
public:
    QtAudioRecorder();
    ~QtAudioRecorder() override;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<QList<InputDevice>> listInputDevices() override;
    QCoro::Task<std::shared_ptr<PcmStream>> startStream(RecordConfig config) override;
    QCoro::Task<> pause() override;
    QCoro::Task<> resume() override;
    QCoro::Task<> stop() override;
    QCoro::Task<bool> isRecording() override;
    QCoro::Task<> dispose() override;

private:
    void stopNow();
    void readAvailable();
    void onStateChanged();

    std::unique_ptr<QAudioSource> _source;
    QPointer<QIODevice> _input;
    std::unique_ptr<PcmResampler> _resampler;
    std::shared_ptr<PcmStream> _stream;
    bool _audioArrived = false;
};

}  // namespace vellis
