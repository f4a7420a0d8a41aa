#include "features/capture/CaptureController.h"

#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "core/pipeline/audio/TranscriptStitcher.h"
#include "core/pipeline/audio/TranscriptionQueue.h"
#include "core/pipeline/speech/ModelService.h"
#include "core/sync/cloud/ZovCancelToken.h"
#include "features/capture/CaptureTexts.h"
#include "features/capture/bridges/RecordingService.h"
#include "features/capture/microphone/InputDevicesProvider.h"
#include "features/capture/recording/LiveChunkPath.h"
#include "features/capture/recording/PendingRawAudio.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/notes/providers/NoteStoreProviders.h"

#include <QTemporaryDir>

namespace vellis {

CaptureController::CaptureController(ProviderContainer& container, CaptureEnvironment environment)
    : _container(&container),
      _clock(*environment.clock),
      _timers(*environment.timers),
      _log(*environment.log),
      _makeRecorder(*container.read(audioRecorderFactoryProvider)),
      _recorder(_makeRecorder()),
      _recordConfig(micConfigFor(std::nullopt)),
      _micLabel(capturetexts::phoneMicLabel) {}

CaptureController::~CaptureController() = default;

ProviderContainer& CaptureController::container() const {
    if (!_container) throw VellisError(QStringLiteral("The capture outlived its providers"));
    return *_container;
}

const CaptureSettings& CaptureController::settings() const {
    return container().read(captureSettingsProvider)->state();
}

QCoro::Task<std::shared_ptr<NoteRepository>> CaptureController::noteRepository() const {
    return container().future(noteRepositoryProvider);
}

QCoro::Task<std::shared_ptr<NotebookRepository>> CaptureController::notebookRepository() const {
    return container().future(notebookRepositoryProvider);
}

QCoro::Task<std::shared_ptr<TrashRepository>> CaptureController::trashRepository() const {
    return container().future(trashRepositoryProvider);
}

QCoro::Task<std::shared_ptr<VersionRepository>> CaptureController::versionRepository() const {
    return container().future(versionRepositoryProvider);
}

QCoro::Task<std::shared_ptr<SyncHousekeeping>> CaptureController::syncHousekeeping() const {
    return container().future(syncHousekeepingProvider);
}

void CaptureController::cleanUp() {
    cancelCloud();
    _tickTimer.reset();
    _revealTimer.reset();
    cancelMicSubscription();
    if (_raw) _raw->close();
    releaseExtractedTemp();
    // Disposed, not dropped: a chain still running may call it once more, and it is disposed.
    runDetached([](std::shared_ptr<AudioRecorder> recorder) -> QCoro::Task<> {
        try {
            co_await recorder->dispose();
        } catch (...) {
        }
    }(_recorder));
    if (_recordingService) _recordingService->clearActionReceiver();
}

std::shared_ptr<CaptureController> makeCaptureController(Ref& ref, CaptureEnvironment environment) {
    auto controller = std::make_shared<CaptureController>(ref.container(), environment);
    ref.onDispose([controller = std::weak_ptr<CaptureController>(controller)] {
        if (const auto alive = controller.lock()) alive->cleanUp();
    });
    return controller;
}

const Provider<CaptureController> captureControllerProvider{
    "captureController", [](Ref& ref) { return makeCaptureController(ref); }};

}  // namespace vellis
