#include "core/pipeline/audio/TranscriptionQueue.h"

#include "core/pipeline/audio/AsyncEvent.h"

#include <QFile>

#include <deque>
#include <utility>

namespace vellis {

namespace {

struct SpillJob {
    int index;
    QByteArray pcm;
};

struct PendingFile {
    int index;
    QString path;
};

void removeQuietly(const QString& path) {
    if (!path.isEmpty() && QFile::exists(path)) QFile::remove(path);
}

}  // namespace

// Coroutines keep the state alive by holding it, so a queue dropped mid-transcription never
// leaves a running step pointing at freed memory.
struct TranscriptionQueue::State {
    TranscriptionQueue::Spill spill;
    TranscriptionQueue::Transcribe transcribe;
    TranscriptionQueue::OnResult onResult;

    std::deque<SpillJob> spillJobs;
    bool isSpilling = false;
    AsyncEvent spillChainIdle;

    std::deque<PendingFile> pending;
    bool isDraining = false;
    bool isPaused = false;
    bool isDetached = false;
    std::unique_ptr<AsyncEvent> completion;

    void report(int index, QString text) {
        if (!isDetached && onResult) onResult(index, std::move(text));
    }
};

namespace {

using StatePtr = std::shared_ptr<TranscriptionQueue::State>;

QCoro::Task<> drainLoop(StatePtr state) {
    while (!state->pending.empty() && !state->isPaused && !state->isDetached) {
        PendingFile file = std::move(state->pending.front());
        state->pending.pop_front();
        QString text;
        try {
            text = co_await state->transcribe(file.path);
        } catch (...) {
            text.clear();
        }
        removeQuietly(file.path);
        state->report(file.index, std::move(text));
    }
    state->isDraining = false;
    if (state->pending.empty() && state->completion) {
        auto completion = std::move(state->completion);
        completion->fire();
    }
}

void startDrainIfIdle(const StatePtr& state) {
    if (state->isDraining || state->isPaused || state->pending.empty()) return;
    state->isDraining = true;
    drainLoop(state);
}

QCoro::Task<> spillLoop(StatePtr state) {
    while (!state->spillJobs.empty()) {
        SpillJob job = std::move(state->spillJobs.front());
        state->spillJobs.pop_front();
        QString path;
        bool isWritten = false;
        try {
            path = co_await state->spill(job.index, std::move(job.pcm));
            isWritten = true;
        } catch (...) {
        }
        if (!isWritten) {
            state->report(job.index, QString());
            continue;
        }
        if (state->isDetached) {
            removeQuietly(path);
            continue;
        }
        state->pending.push_back({job.index, path});
        startDrainIfIdle(state);
    }
    state->isSpilling = false;
    state->spillChainIdle.fire();
}

QCoro::Task<> waitForSpillChain(StatePtr state) {
    while (state->isSpilling) co_await state->spillChainIdle.wait();
}

}  // namespace

TranscriptionQueue::TranscriptionQueue(Spill spill, Transcribe transcribe, OnResult onResult)
    : _state(std::make_shared<State>()) {
    _state->spill = std::move(spill);
    _state->transcribe = std::move(transcribe);
    _state->onResult = std::move(onResult);
}

TranscriptionQueue::~TranscriptionQueue() {
    _state->isDetached = true;
    for (const PendingFile& file : _state->pending) removeQuietly(file.path);
    _state->pending.clear();
}

void TranscriptionQueue::enqueue(int index, QByteArray pcm) {
    _state->spillJobs.push_back({index, std::move(pcm)});
    if (_state->isSpilling) return;
    _state->isSpilling = true;
    spillLoop(_state);
}

QCoro::Task<> TranscriptionQueue::drainToCompletion() {
    StatePtr state = _state;
    co_await waitForSpillChain(state);
    startDrainIfIdle(state);
    if (state->isDraining || !state->pending.empty()) {
        if (!state->completion) state->completion = std::make_unique<AsyncEvent>();
        co_await state->completion->wait();
    }
}

void TranscriptionQueue::pause() {
    _state->isPaused = true;
}

void TranscriptionQueue::resume() {
    _state->isPaused = false;
    startDrainIfIdle(_state);
}

QCoro::Task<> TranscriptionQueue::clearPending() {
    StatePtr state = _state;
    co_await waitForSpillChain(state);
    std::deque<PendingFile> dropped = std::exchange(state->pending, {});
    // Dropped segments will never be reported, so a drain waiting for them must not wait forever.
    if (!state->isDraining && state->completion) {
        auto completion = std::move(state->completion);
        completion->fire();
    }
    for (const PendingFile& file : dropped) removeQuietly(file.path);
}

bool TranscriptionQueue::isPaused() const {
    return _state->isPaused;
}
bool TranscriptionQueue::isDraining() const {
    return _state->isDraining;
}
int TranscriptionQueue::pendingCount() const {
    return int(_state->pending.size());
}

}  // namespace vellis
