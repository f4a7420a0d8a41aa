#pragma once

#include "platform/recorder/AudioRecorder.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

namespace vellis::testing {

// What the scripted recorders answer, shared by every recorder a factory makes, with the calls
// they received.
struct RecorderScript {
    bool permission = true;
    QList<InputDevice> devices;
    std::optional<QString> listFailure;  // listing throws this message
    // Inputs whose start throws, by id ("" for the default input), with the message thrown.
    QHash<QString, QString> startFailures;
    // Delivered one by one after a start, every chunkIntervalMs, then streamError if set.
    QList<QByteArray> chunks;
    int chunkIntervalMs = 5;
    std::optional<QString> streamError;
    std::optional<QString> stopFailure;  // stop throws this message, after ending the recording
    // Every answer comes this much later, on a real timer.
    int answerDelayMs = 2;

    int chunksDelivered = 0;  // by every recorder, over every start
    QStringList calls;  // "permission", "list", "start <id or default>", "pause", "resume", "stop", "dispose"
    int recordersMade = 0;
};

// A microphone that follows a RecorderScript: chunks arrive on the main thread, in order, on a
// timer that pause holds back and stop ends.
class ScriptedAudioRecorder final : public AudioRecorder {
public:
    explicit ScriptedAudioRecorder(std::shared_ptr<RecorderScript> script);
    ~ScriptedAudioRecorder() override;

    static AudioRecorderFactory factory(std::shared_ptr<RecorderScript> script);

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<QList<InputDevice>> listInputDevices() override;
    QCoro::Task<std::shared_ptr<PcmStream>> startStream(RecordConfig config) override;
    QCoro::Task<> pause() override;
    QCoro::Task<> resume() override;
    QCoro::Task<> stop() override;
    QCoro::Task<bool> isRecording() override;
    QCoro::Task<> dispose() override;

private:
    void deliverNext();
    void end();

    std::shared_ptr<RecorderScript> _script;
    std::shared_ptr<PcmStream> _stream;
    QTimer _delivery;
    int _delivered = 0;
    bool _recording = false;
};

}  // namespace vellis::testing
