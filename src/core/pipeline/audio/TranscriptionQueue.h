#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vellis {

// Transcribes the segments of one recording strictly one after another and reports every result
// in the order the segments were written. Segment files are written in order by a spill chain and
// deleted once transcribed; a segment that cannot be written or transcribed is reported with an
// empty text, so no failure ever leaves the queue.
class TranscriptionQueue {
public:
    using Spill = std::function<QCoro::Task<QString>(int index, QByteArray pcm)>;
    using Transcribe = std::function<QCoro::Task<QString>(QString path)>;
    using OnResult = std::function<void(int index, QString text)>;

    TranscriptionQueue(Spill spill, Transcribe transcribe, OnResult onResult);
    // Work still running finishes quietly: files are still removed, but nothing more is reported.
    ~TranscriptionQueue();
    TranscriptionQueue(const TranscriptionQueue&) = delete;
    TranscriptionQueue& operator=(const TranscriptionQueue&) = delete;

    void enqueue(int index, QByteArray pcm);
    // Completes when every segment enqueued so far has been reported.
    QCoro::Task<> drainToCompletion();
    // The transcription in progress still finishes and is reported; then the queue waits.
    void pause();
    void resume();
    // Forgets and deletes every written segment not yet taken for transcription.
    QCoro::Task<> clearPending();

    bool isPaused() const;
    bool isDraining() const;
    int pendingCount() const;

    // Shared with the queue's running steps, which outlive the queue when it is dropped mid-work.
    struct State;

private:
    std::shared_ptr<State> _state;
};

}  // namespace vellis
