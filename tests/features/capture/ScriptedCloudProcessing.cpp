#include "ScriptedCloudProcessing.h"

#include "TestSupport.h"
#include "core/sync/SyncApiException.h"

namespace vellis::testing {

namespace {

// A connection closed by the cancel token fails like any connection that ends without an answer.
SyncApiException closedConnection() {
    return SyncApiException(0, QStringLiteral("network error: Operation canceled"));
}

// Real time, in steps small enough to notice a cancel while waiting.
QCoro::Task<bool> waitUnlessCancelled(int ms, std::shared_ptr<bool> closed) {
    for (int waited = 0; waited < ms && !*closed; waited += 1) co_await suspendFor(1);
    if (ms <= 0) co_await suspendFor(0);
    co_return !*closed;
}

}  // namespace

struct ScriptedCloudProcessing::Callbacks {
    std::function<void(const CloudProcessingResult&)> onDone;
    std::function<void(const QString&)> onStatus;
    std::function<void(const QString&)> onTranscript;
    std::function<void(int, int, const QString&)> onTranscriptChunk;
    std::function<void(qint64, qint64)> onUploadProgress;
    std::function<void(const QString&)> onToken;
};

QCoro::Task<ZovEstimate> ScriptedCloudProcessing::zovEstimate() {
    ++estimateCalls;
    const ZovEstimate answer = estimate;
    const std::optional<int> refusal = estimateRefusal;
    co_await suspendFor(estimateDelayMs);
    ++estimatesAnswered;
    if (refusal) throw SyncApiException(*refusal, QStringLiteral("estimate refused"));
    co_return answer;
}

QCoro::Task<> ScriptedCloudProcessing::processCloudTranscribe(CloudTranscribeArgs args) {
    transcribeCalls.append(args);
    QList<CloudStep> script;
    if (!transcribeScripts.empty()) {
        script = transcribeScripts.front();
        transcribeScripts.pop_front();
    } else {
        script = {CloudStep::refuse(0, QStringLiteral("network error: no script"))};
    }
    Callbacks callbacks{
        args.onDone, args.onStatus, args.onTranscript, args.onTranscriptChunk, args.onUploadProgress, {}};
    co_await play(std::move(script), args.cancelToken, callbacks);
}

QCoro::Task<> ScriptedCloudProcessing::processCloudStructure(CloudStructureArgs args) {
    structureCalls.append(args);
    QList<CloudStep> script;
    if (!structureScripts.empty()) {
        script = structureScripts.front();
        structureScripts.pop_front();
    } else {
        script = {CloudStep::refuse(0, QStringLiteral("network error: no script"))};
    }
    Callbacks callbacks{args.onDone, {}, {}, {}, {}, args.onToken};
    co_await play(std::move(script), args.cancelToken, callbacks);
}

QCoro::Task<> ScriptedCloudProcessing::play(QList<CloudStep> script, std::shared_ptr<ZovCancelToken> token,
                                            Callbacks callbacks) {
    auto closed = std::make_shared<bool>(false);
    token->bind([closed] { *closed = true; });
    struct Ending {
        ScriptedCloudProcessing* service;
        std::shared_ptr<ZovCancelToken> token;
        std::shared_ptr<bool> closed;
        ~Ending() {
            token->unbind();
            ++service->runsEnded;
            if (*closed) ++service->cancelledRuns;
        }
    } ending{this, token, closed};

    for (const CloudStep& step : script) {
        const bool open = co_await waitUnlessCancelled(step.delayMs, closed);
        if (!open) throw closedConnection();
        switch (step.kind) {
            case CloudStep::Kind::upload:
                if (callbacks.onUploadProgress) callbacks.onUploadProgress(step.first, step.second);
                break;
            case CloudStep::Kind::status:
                if (callbacks.onStatus) callbacks.onStatus(step.text);
                break;
            case CloudStep::Kind::chunk:
                if (callbacks.onTranscriptChunk)
                    callbacks.onTranscriptChunk(int(step.first), int(step.second), step.text);
                break;
            case CloudStep::Kind::transcript:
                if (callbacks.onTranscript) callbacks.onTranscript(step.text);
                break;
            case CloudStep::Kind::token:
                if (callbacks.onToken) callbacks.onToken(step.text);
                break;
            case CloudStep::Kind::done:
                if (callbacks.onDone) callbacks.onDone(step.result);
                co_return;
            case CloudStep::Kind::refuse:
                throw SyncApiException(step.statusCode, step.text);
            case CloudStep::Kind::fail:
                throw VellisError(step.text);
            case CloudStep::Kind::hold: {
                const int releases = _releases;
                ++holding;
                while (!*closed && _releases == releases) co_await suspendFor(1);
                --holding;
                if (*closed) throw closedConnection();
                break;
            }
        }
    }
}

}  // namespace vellis::testing
