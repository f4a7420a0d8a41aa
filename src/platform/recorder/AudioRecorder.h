#pragma once

#include "platform/recorder/InputDevice.h"
#include "platform/recorder/RecordConfig.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vellis {

// The audio of one recording as it arrives, on the main thread: headerless 16-bit little-endian
// PCM in the recording's format. Disconnecting from it is how a listener stops listening.
class PcmStream : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void chunk(const QByteArray& pcm);
    // The input failed; the message says how (see QtAudioRecorder for its wording).
    void failed(const QString& message);
};

// The microphone. One recording at a time; everything is called and answered on the main thread.
class AudioRecorder {
public:
    virtual ~AudioRecorder() = default;

    virtual QCoro::Task<bool> hasPermission() = 0;
    // Throws when the inputs cannot be read.
    virtual QCoro::Task<QList<InputDevice>> listInputDevices() = 0;
    // Starts recording. Throws when the input cannot be opened; later failures arrive on the stream.
    virtual QCoro::Task<std::shared_ptr<PcmStream>> startStream(RecordConfig config) = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> resume() = 0;
    virtual QCoro::Task<> stop() = 0;
    // True from start until stop, paused or not.
    virtual QCoro::Task<bool> isRecording() = 0;
    // Stops any recording and lets go of the input; the recorder is not used afterwards.
    virtual QCoro::Task<> dispose() = 0;
};

// Makes a recorder; the capture and the device list each make their own.
using AudioRecorderFactory = std::function<std::unique_ptr<AudioRecorder>()>;

}  // namespace vellis
