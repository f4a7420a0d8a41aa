#pragma once

#include "base/framework/Provider.h"
#include "base/framework/StateHolder.h"
#include "base/framework/TimerFactory.h"
#include "core/pipeline/models/DownloadCancelToken.h"
#include "features/capture/downloads/ModelDownloadState.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace vellis {

class ProviderContainer;

// Runs the model downloads one at a time with one further job waiting (a newer request replaces
// it), reports them as one state, and keeps the language-model selection on a model whose file
// is present when a language-model download is cancelled. The downloads themselves are the
// current model service's.
//
// A start operation that runs its job completes when that job, and any queued job started after
// it, has finished; one that only queues its job completes at once.
class ModelDownloadController : public StateHolder<ModelDownloadState> {
public:
    // How long "Download canceled." stays.
    static constexpr int canceledShownMs = 4000;

    ModelDownloadController(ProviderContainer& container, TimerFactory& timers);
    ~ModelDownloadController() override;

    // The speech model and the language model.
    QCoro::Task<> download();
    // The chosen speech model; turns the live-transcript preview on when it succeeds.
    QCoro::Task<> downloadTranscriptModels();
    // The effective language model, cancellable. The caller selects the new model first and
    // passes the selection it replaced, restored when the download is cancelled.
    QCoro::Task<> downloadLanguageModel(std::optional<LlmModel> revertSelection = std::nullopt);
    // The last job again, or the full download when none was started.
    QCoro::Task<> retry();
    void cancelLanguageDownload();
    void cancelQueuedDownload();
    // A failure passes to the caller and leaves the state as it was.
    QCoro::Task<> deleteLanguageModelFor(LlmModel model);
    QCoro::Task<> deleteTranscriptModels();

private:
    using JobKind = ModelDownloadJob;
    struct Job {
        JobKind kind;
        std::optional<LlmModel> revertSelection;
    };
    struct QueuedJob {
        Job job;
        QString label;
        std::optional<LlmModel> llm;
    };

    bool busy() const { return state().status == ModelDownloadStatus::downloading; }
    QCoro::Task<> start(Job job);
    QCoro::Task<> run(Job job, std::optional<LlmModel> llm, std::shared_ptr<DownloadCancelToken> token);
    void enqueue(Job job, QString label, std::optional<LlmModel> llm);
    QCoro::Task<> startQueued();
    void handleCancel();
    void scheduleClear();
    void restoreSelection(std::optional<LlmModel> model);
    void invalidateAvailability();
    void resetWhenIdle();

    ProviderContainer& _container;
    TimerFactory& _timers;
    std::shared_ptr<DownloadCancelToken> _cancelToken;
    std::optional<LlmModel> _revertSelection;
    std::optional<Job> _retryJob;
    int _clearCounter = 0;
    std::unique_ptr<Timer> _clearTimer;
    std::optional<QueuedJob> _queued;
};

// The one download controller of the app, built on first read and kept for the run.
extern const Provider<ModelDownloadController> modelDownloadControllerProvider;

}  // namespace vellis
