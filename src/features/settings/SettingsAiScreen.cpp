#include "features/settings/SettingsAiScreen.h"

#include "base/framework/PreferencesStoreProvider.h"
#include "base/framework/RunDetached.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "features/capture/CloudConsent.h"
#include "features/capture/downloads/ModelDownloadBanner.h"
#include "features/capture/downloads/ModelDownloadBannerModel.h"
#include "features/capture/downloads/ModelDownloadController.h"
#include "features/capture/downloads/ModelDownloadPrompts.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/capture/settings/AsrGpuProviders.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/settings/ModelPickerSheet.h"
#include "features/settings/RunningCapture.h"
#include "features/settings/SettingsTexts.h"
#include "features/settings/kit/DownloadBannerSlot.h"
#include "features/settings/kit/EntryWatch.h"
#include "features/settings/kit/SettingsControls.h"
#include "features/settings/kit/SettingsRows.h"
#include "ui/widgets/Dialogs.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/VellisSegmented.h"

#include <QPointer>

namespace vellis {

using namespace settingstexts;

namespace {

constexpr AsrModel asrModels[] = {AsrModel::base, AsrModel::small, AsrModel::largeTurbo};

int asrIndex(AsrModel model) {
    for (int i = 0; i < 3; ++i)
        if (asrModels[i] == model) return i;
    return 0;
}

// The value when known; none while loading, or after a failure.
template <class T>
std::optional<T> knownValue(const AsyncValue<T>& value) {
    if (!value.hasValue()) return std::nullopt;
    return *value.valueOrNull();
}

struct DownloadOffer {
    QString title;
    QString message;
};

DownloadOffer offerFor(AsrModel model) {
    switch (model) {
        case AsrModel::small:
            return {downloadSmallTitle, downloadSmallMessage};
        case AsrModel::largeTurbo:
            return {downloadLargeTitle, downloadLargeMessage};
        case AsrModel::base:
            break;
    }
    return {downloadBaseTitle, downloadBaseMessage};
}

// E4B is built for the CPU alone: its backend control is locked there.
bool runsOnCpuOnly(LlmModel model) {
    return model == LlmModel::e4b;
}

}  // namespace

SettingsAiScreen::SettingsAiScreen(ProviderContainer& container, bool inPane, QWidget* parent)
    : SettingsPage(container, aiTitle, inPane, parent),
      _watch(new EntryWatch(container, [this] { refresh(); }, this)) {
    ProviderContainer* owner = &container;
    const auto settings = [owner] { return owner->read(captureSettingsProvider); };
    const CaptureSettings initial = settings()->state();
    const LlmModel initialLlm = *container.read(effectiveLlmProvider);

    addRow(settingsSectionLabel(hostedAi));
    _cloud = settingsChoiceTile(cloudProcessing, cloudProcessingSubtitle,
                                settingsOnOff(initial.cloudProcessingEnabled, [this, settings](bool on) {
                                    if (on) {
                                        runDetached(enableCloud());
                                    } else {
                                        settings()->setCloudProcessingEnabled(false);
                                    }
                                }));
    addRow(_cloud);
    const bool initialAccuracy = !initial.detectSpeakers && initial.cloudAsrMode == CloudAsrMode::accuracy;
    _mode = settingsChoiceTile(
        transcriptionMode, modeSubtitle,
        settingsSegmented({speed, accuracy}, initialAccuracy ? 1 : 0, [settings](int index) {
            settings()->setCloudAsrMode(index == 0 ? CloudAsrMode::speed : CloudAsrMode::accuracy);
        }));
    addRow(_mode);
    _speakers = settingsChoiceTile(
        detectSpeakers, detectSpeakersSubtitle,
        settingsOnOff(initial.detectSpeakers, [settings](bool on) { settings()->setDetectSpeakers(on); }));
    addRow(_speakers);

    addRow(settingsSectionLabel(onDeviceTranscription));
    _banner = new ModelDownloadBanner(container);
    addRow(new DownloadBannerSlot(_banner));
    _installed = settingsActionRow(
        transcription, [this] { runDetached(confirmDeleteTranscript()); }, transcriptionInstalled,
        TextTone::ink);
    addRow(_installed);
    _download = settingsActionRow(
        downloadTranscriptionModel,
        [owner] { runDetached(owner->read(modelDownloadControllerProvider)->downloadTranscriptModels()); },
        downloadTranscriptionSubtitle, TextTone::accent);
    addRow(_download);
    _asr =
        settingsChoiceTile(transcriptionModel, tiersSubtitle,
                           settingsSegmented({asrBase, asrSmall, asrLarge}, asrIndex(initial.asrModel),
                                             [this](int index) { runDetached(pickAsr(asrModels[index])); }));
    addRow(_asr);

    _shaping = settingsSectionLabel(onDeviceShaping);
    addRow(_shaping);
    _llm = settingsActionRow(
        languageModel, [this] { runDetached(showModelPickerSheet(this, this->container())); }, QString(),
        TextTone::ink);
    addRow(_llm);
    VellisSegmented* backend = settingsSegmented(
        {cpu, gpu}, !runsOnCpuOnly(initialLlm) && initial.gemmaBackend == GemmaBackend::gpu ? 1 : 0,
        [settings](int index) { settings()->setBackend(index == 0 ? GemmaBackend::cpu : GemmaBackend::gpu); },
        {}, [] { showVellisToast(gpuUnavailable); });
    _backend = settingsChoiceTile(languageProcessing, gpuSubtitle, backend);
    addRow(_backend);
    refresh();
}

void SettingsAiScreen::refresh() {
    const CaptureSettings settings = _watch->holder(captureSettingsProvider)->state();
    const ModelDownloadState download = _watch->holder(modelDownloadControllerProvider)->state();
    const std::optional<bool> transcriptPresent =
        knownValue(_watch->async(transcriptModelsAvailableProvider));
    const std::optional<bool> languagePresent = knownValue(_watch->async(languageModelAvailableProvider));
    const LlmModel llm = *_watch->value(effectiveLlmProvider);
    const AsyncValue<QList<AsrGpu>> gpus = _watch->async(asrGpusProvider);
    const bool gpuTranscription =
        gpus.hasValue() && !gpus.valueOrNull()->isEmpty() && settings.asrBackend == AsrBackend::gpu;

    _cloud->control()->setSelected(settings.cloudProcessingEnabled ? 1 : 0);
    _mode->setVisible(settings.cloudProcessingEnabled);
    _speakers->setVisible(settings.cloudProcessingEnabled);
    // Speaker detection needs the speed mode; the stored mode stays for when it is turned off.
    _mode->control()->setControlEnabled(!settings.detectSpeakers);
    _mode->control()->setSelected(
        !settings.detectSpeakers && settings.cloudAsrMode == CloudAsrMode::accuracy ? 1 : 0);
    _mode->setSubtitle(settings.detectSpeakers ? modeLockedSubtitle : modeSubtitle);
    _speakers->control()->setSelected(settings.detectSpeakers ? 1 : 0);

    // As the banner shows it: a failure whose files are in place and loadable since is over.
    const ModelFilesSnapshot files{knownValue(_watch->async(transcriptModelFileProvider)),
                                   knownValue(_watch->async(languageModelFileProvider))};
    const ModelDownloadBannerModel::Kind banner = ModelDownloadBannerModel::of(download, files).kind;
    const bool quiet = banner != ModelDownloadBannerModel::Kind::downloading &&
                       banner != ModelDownloadBannerModel::Kind::failed;
    _installed->setVisible(quiet && transcriptPresent == true);
    _download->setVisible(quiet && transcriptPresent == false);
    _asr->control()->setSelected(asrIndex(settings.asrModel));
    _asr->setSubtitle(settings.asrModel == AsrModel::largeTurbo && !gpuTranscription ? largeWarning
                                                                                     : tiersSubtitle);

    const bool onDevice = !settings.cloudProcessingEnabled;
    _shaping->setVisible(onDevice);
    _llm->setVisible(onDevice);
    _backend->setVisible(onDevice);
    const LlmSpec spec = llmSpec(llm);
    QString presence;
    if (languagePresent) presence = *languagePresent ? installedSuffix : notDownloadedSuffix;
    _llm->setSubtitle(spec.label + presence);
    VellisSegmented* backend = _backend->control();
    if (runsOnCpuOnly(llm)) {
        backend->setControlEnabled(false);
        backend->setSelected(0);
        _backend->setSubtitle(cpuOnly(spec.label));
    } else {
        backend->setControlEnabled(true);
        backend->setSelected(settings.gemmaBackend == GemmaBackend::gpu ? 1 : 0);
        _backend->setSubtitle(gpuSubtitle);
    }
}

QCoro::Task<> SettingsAiScreen::enableCloud() {
    const auto settings = container().read(captureSettingsProvider);
    const bool consented = co_await ensureCloudConsent(this, container().read(preferencesStoreProvider));
    if (consented) settings->setCloudProcessingEnabled(true);
}

// A model whose file is present switches at once; another is offered for download first.
QCoro::Task<> SettingsAiScreen::pickAsr(AsrModel model) {
    QPointer<SettingsAiScreen> self(this);
    const auto settings = container().read(captureSettingsProvider);
    if (model == settings->state().asrModel) co_return;
    if (container().read(modelServiceProvider)->whisperDownloaded(model)) {
        settings->setAsrModel(model);
        co_return;
    }
    const auto downloads = container().read(modelDownloadControllerProvider);
    const DownloadOffer offer = offerFor(model);
    const std::optional<bool> answer = co_await showAsrModelDownloadPrompt(this, offer.title, offer.message);
    if (answer != true) co_return;
    settings->setAsrModel(model);
    runDetached(downloads->downloadTranscriptModels());
}

// An on-device capture in progress needs the model: removing it discards that capture first.
QCoro::Task<> SettingsAiScreen::confirmDeleteTranscript() {
    const auto running = container().read(runningCaptureProvider);
    const auto downloads = container().read(modelDownloadControllerProvider);
    const bool discarding = running->busyOnDevice();
    const std::optional<bool> answer = co_await showConfirmDialog(
        this, removeTranscriptionTitle,
        discarding ? removeTranscriptionDiscardMessage : removeTranscriptionMessage,
        discarding ? discardAndRemove : remove, kittexts::cancel, discarding);
    if (answer != true) co_return;
    if (discarding && running->busyOnDevice()) co_await running->discard();
    co_await downloads->deleteTranscriptModels();
}

}  // namespace vellis
