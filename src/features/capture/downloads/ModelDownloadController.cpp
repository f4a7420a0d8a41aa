#include "features/capture/downloads/ModelDownloadController.h"

#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "core/pipeline/models/ModelDownloadErrors.h"
#include "core/pipeline/models/ModelDownloadFailure.h"
#include "core/pipeline/models/ReplyWait.h"
#include "features/capture/downloads/ModelDownloadTexts.h"
#include "features/capture/notifications/CaptureNotifications.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/capture/settings/CaptureSettingsController.h"

#include <QPointer>

namespace vellis {
namespace {

// Why a download failed, in words; what the program cannot name is told by the failure's own text.
QString failureCause(const std::exception& error) {
    switch (modelDownloadCause(error)) {
        case ModelDownloadCause::hostUnreachable:
            return downloadtext::causeHostUnreachable;
        case ModelDownloadCause::hostError:
            return downloadtext::causeHostError.arg(
                dynamic_cast<const ModelDownloadException&>(error).httpStatus());
        case ModelDownloadCause::manifestUnavailable:
            return downloadtext::causeManifestUnavailable;
        case ModelDownloadCause::manifestRefused:
            return downloadtext::causeManifestRefused;
        case ModelDownloadCause::notInManifest:
            return downloadtext::causeNotInManifest;
        case ModelDownloadCause::checksumMismatch:
            return downloadtext::causeChecksumMismatch;
        case ModelDownloadCause::stalled:
            return downloadtext::causeStalled.arg(kDownloadStallTimeoutMs / 1000);
        case ModelDownloadCause::tooLarge:
            return downloadtext::causeTooLarge;
        case ModelDownloadCause::incomplete:
            return downloadtext::causeIncomplete;
        case ModelDownloadCause::diskFull:
            return downloadtext::causeDiskFull;
        case ModelDownloadCause::fileError:
            return downloadtext::causeFileError;
        case ModelDownloadCause::other:
            break;
    }
    return QString::fromUtf8(error.what());
}

}  // namespace

ModelDownloadController::ModelDownloadController(ProviderContainer& container, TimerFactory& timers)
    : _container(container), _timers(timers) {}

ModelDownloadController::~ModelDownloadController() = default;

QCoro::Task<> ModelDownloadController::download() {
    if (busy()) {
        enqueue({JobKind::all, std::nullopt}, QString::fromUtf8(downloadtext::queuedAll), std::nullopt);
        co_return;
    }
    co_await start({JobKind::all, std::nullopt});
}

QCoro::Task<> ModelDownloadController::downloadTranscriptModels() {
    if (busy()) {
        enqueue({JobKind::transcript, std::nullopt}, QString::fromUtf8(downloadtext::queuedTranscript),
                std::nullopt);
        co_return;
    }
    co_await start({JobKind::transcript, std::nullopt});
}

QCoro::Task<> ModelDownloadController::downloadLanguageModel(std::optional<LlmModel> revertSelection) {
    if (busy()) {
        enqueue({JobKind::language, revertSelection}, QString::fromUtf8(downloadtext::queuedLanguage),
                *_container.read(effectiveLlmProvider));
        co_return;
    }
    co_await start({JobKind::language, revertSelection});
}

QCoro::Task<> ModelDownloadController::retry() {
    const Job job = _retryJob.value_or(Job{JobKind::all, std::nullopt});
    switch (job.kind) {
        case JobKind::all:
            co_await download();
            break;
        case JobKind::transcript:
            co_await downloadTranscriptModels();
            break;
        case JobKind::language:
            co_await downloadLanguageModel(job.revertSelection);
            break;
    }
}

// Runs a job while nothing else runs.
QCoro::Task<> ModelDownloadController::start(Job job) {
    _retryJob = job;
    std::optional<LlmModel> llm;
    std::shared_ptr<DownloadCancelToken> token;
    if (job.kind == JobKind::language) {
        token = std::make_shared<DownloadCancelToken>();
        _cancelToken = token;
        _revertSelection = job.revertSelection;
        llm = *_container.read(effectiveLlmProvider);
    }
    co_await run(job, llm, std::move(token));
}

QCoro::Task<> ModelDownloadController::run(Job job, std::optional<LlmModel> llm,
                                           std::shared_ptr<DownloadCancelToken> token) {
    if (busy()) co_return;
    ModelDownloadState running;
    running.status = ModelDownloadStatus::downloading;
    running.llm = llm;
    running.job = job.kind;
    if (_queued) running = running.withQueued(_queued->label, _queued->llm);
    setState(running);

    QPointer<ModelDownloadController> self(this);
    // Asked for, not waited for: a notification service that is slow to answer, or never does,
    // must not hold a download up.
    try {
        runDetached(_container.read(captureNotificationsProvider)->ensureNotificationPermission());
    } catch (const std::exception&) {
        // Downloads do not need the notifications.
    }

    const std::shared_ptr<ModelService> service = _container.read(modelServiceProvider);
    const ModelDownloadProgress onProgress = [self](const QString& stage, double fraction) {
        if (!self || !self->busy()) return;
        ModelDownloadState next = self->state();
        next.stage = stage;
        next.progress = fraction;
        self->setState(next);
    };
    std::exception_ptr failure;
    try {
        switch (job.kind) {
            case JobKind::all:
                co_await service->downloadModels(onProgress);
                break;
            case JobKind::transcript:
                co_await service->downloadTranscriptModels(onProgress);
                break;
            case JobKind::language:
                co_await service->downloadLanguageModel(onProgress, token);
                break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;

    if (!failure) {
        setState(ModelDownloadState{}.withQueued(state().queuedLabel, state().queuedLlm));
        invalidateAvailability();
        if (job.kind == JobKind::transcript)
            _container.read(captureSettingsProvider)->setStreamingPreview(true);
    } else {
        bool cancelled = token && token->isCancelled();
        QString text;
        QString cause;
        try {
            std::rethrow_exception(failure);
        } catch (const DownloadCancelledException&) {
            cancelled = true;
        } catch (const std::exception& error) {
            text = QString::fromUtf8(error.what());
            cause = failureCause(error);
        } catch (...) {
            text = QStringLiteral("Unknown error");
            cause = text;
        }
        if (cancelled) {
            handleCancel();
        } else {
            ModelDownloadState failed = state();
            failed.status = ModelDownloadStatus::error;
            failed.error = text;
            failed.errorCause = cause;
            setState(failed);
            // A job that failed part way may still have put a file in place, or refused one.
            invalidateAvailability();
        }
    }
    _cancelToken.reset();
    _revertSelection.reset();
    co_await startQueued();
}

void ModelDownloadController::enqueue(Job job, QString label, std::optional<LlmModel> llm) {
    const std::optional<QueuedJob> previous = _queued;
    const bool previousWasLanguage = previous && previous->job.kind == JobKind::language;
    // A language model replacing a queued one whose file never arrived goes back to the model
    // selected before either was asked for.
    if (previousWasLanguage && job.kind == JobKind::language)
        job.revertSelection = previous->job.revertSelection;
    _queued = QueuedJob{job, label, llm};
    setState(state().withQueued(label, llm));
    if (previousWasLanguage && job.kind != JobKind::language) restoreSelection(previous->job.revertSelection);
}

QCoro::Task<> ModelDownloadController::startQueued() {
    if (!_queued) co_return;
    const Job job = _queued->job;
    _queued.reset();
    setState(state().withQueued(std::nullopt, std::nullopt));
    co_await start(job);
}

void ModelDownloadController::handleCancel() {
    if (!_queued || _queued->job.kind != JobKind::language) restoreSelection(_revertSelection);
    ModelDownloadState canceled = state();
    canceled.status = ModelDownloadStatus::canceled;
    canceled.progress = 0;
    canceled.stage.clear();
    setState(canceled.withQueued(_queued ? std::optional(_queued->label) : std::nullopt,
                                 _queued ? _queued->llm : std::nullopt));
    invalidateAvailability();
    scheduleClear();
}

void ModelDownloadController::scheduleClear() {
    const int mine = ++_clearCounter;
    _clearTimer = _timers.singleShot(canceledShownMs, [this, mine] {
        if (_clearCounter == mine && state().status == ModelDownloadStatus::canceled) setState({});
    });
}

void ModelDownloadController::cancelLanguageDownload() {
    if (_cancelToken) _cancelToken->cancel();
}

void ModelDownloadController::cancelQueuedDownload() {
    if (!_queued) return;
    const QueuedJob dropped = *_queued;
    _queued.reset();
    setState(state().withQueued(std::nullopt, std::nullopt));
    if (dropped.job.kind == JobKind::language) restoreSelection(dropped.job.revertSelection);
}

QCoro::Task<> ModelDownloadController::deleteLanguageModelFor(LlmModel model) {
    QPointer<ModelDownloadController> self(this);
    const std::shared_ptr<ModelService> service = _container.read(modelServiceProvider);
    if (model == *_container.read(effectiveLlmProvider))
        co_await service->deleteLanguageModel();
    else
        co_await service->removeLanguageModelFile(model);
    if (!self) co_return;
    resetWhenIdle();
    invalidateAvailability();
}

QCoro::Task<> ModelDownloadController::deleteTranscriptModels() {
    QPointer<ModelDownloadController> self(this);
    const std::shared_ptr<ModelService> service = _container.read(modelServiceProvider);
    co_await service->deleteTranscriptModels();
    if (!self) co_return;
    resetWhenIdle();
    invalidateAvailability();
}

// A running download keeps its state, so that the busy guard still holds for it.
void ModelDownloadController::resetWhenIdle() {
    if (!busy()) setState({});
}

void ModelDownloadController::restoreSelection(std::optional<LlmModel> model) {
    _container.read(captureSettingsProvider)->setSelectedLlm(model);
}

void ModelDownloadController::invalidateAvailability() {
    // The file states first: the entries below follow them.
    _container.invalidate(transcriptModelFileProvider);
    _container.invalidate(languageModelFileProvider);
    _container.invalidate(modelsAvailableProvider);
    _container.invalidate(languageModelAvailableProvider);
    _container.invalidate(installedLlmsProvider);
    _container.invalidate(transcriptModelsAvailableProvider);
}

const Provider<ModelDownloadController> modelDownloadControllerProvider{
    "modelDownloadController", [](Ref& ref) {
        return std::make_shared<ModelDownloadController>(ref.container(), QtTimerFactory::instance());
    }};

}  // namespace vellis
