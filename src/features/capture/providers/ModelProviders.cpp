#include "features/capture/providers/ModelProviders.h"

#include "base/framework/EventLog.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/models/ModelHost.h"
#include "core/pipeline/models/ModelManifestLoader.h"
#include "core/pipeline/speech/ModelFileFetcher.h"
#include "core/pipeline/speech/ModelFileGate.h"
#include "core/pipeline/speech/ModelLoadProbe.h"
#include "core/pipeline/speech/ModelServiceConfig.h"
#include "core/pipeline/speech/SpeechRecognizer.h"
#include "features/capture/bridges/DeviceStats.h"
#include "platform/ggml/GgmlSetup.h"
#include "platform/llm/LlamaCppRuntime.h"

namespace vellis {
namespace {

ModelServiceConfig configFor(const CaptureSettings& settings, LlmModel llm) {
    return modelServiceConfig(settings.asrModel, llm, settings.gemmaBackend == GemmaBackend::gpu,
                              settings.asrGpuDevice);
}

// Runs `onChange` on every change of the settings for as long as the entry lives.
void followSettings(Ref& ref, CaptureSettingsController* settings, std::function<void()> onChange) {
    const auto connection =
        QObject::connect(settings, &StateNotifier::changed, settings, std::move(onChange));
    ref.onDispose([connection] { QObject::disconnect(connection); });
}

}  // namespace

QCoro::Task<> startOnDeviceModelLibraries() {
    prepareGgml();
    co_return;
}

const Provider<ModelLoadProbe> modelLoadProbeProvider{
    "modelLoadProbe",
    [](Ref&) -> std::shared_ptr<ModelLoadProbe> { return ChildProcessLoadProbe::besideProgram(); }};

const Provider<ModelServiceDependencies> modelServiceDependenciesProvider{
    "modelServiceDependencies", [](Ref& ref) {
        auto deps = std::make_shared<ModelServiceDependencies>();
        deps->runtime = std::make_shared<LlamaCppRuntime>(desktopLlmDir());
        deps->recognizers = platformSpeechRecognizerFactory();
        deps->fetcher = std::make_shared<VerifiedModelFileFetcher>();
        deps->host = &ModelHost::builtIn();
        deps->logEvent = [](const QString& event, const QString& detail) {
            EventLog::shared().log(event, detail);
        };
        deps->files = std::make_shared<ModelFileGate>(ref.watch(modelLoadProbeProvider),
                                                      ModelManifestLoader::shared(), deps->logEvent);
        return deps;
    }};

const Provider<ModelServiceSlot> modelServiceSlotProvider{
    "modelServiceSlot", [](Ref& ref) {
        auto slot = std::make_shared<ModelServiceSlot>(*ref.watch(modelServiceDependenciesProvider));
        CaptureSettingsController* settings = ref.watch(captureSettingsProvider).get();
        // The replacement happens here, not when the service entry is next read, so that the old
        // service's models are freed as soon as no capture needs them.
        ProviderContainer* container = &ref.container();
        ModelServiceSlot* current = slot.get();
        followSettings(ref, settings, [container, current, settings] {
            const auto previous = current->current();
            if (!previous) return;
            const CaptureSettings& next = settings->state();
            if (current->serviceFor(configFor(next, resolveLlm(next.selectedLlm))) != previous)
                container->invalidate(modelServiceProvider);
        });
        return slot;
    }};

const AsyncProvider<std::optional<qint64>> deviceRamProvider{
    "deviceRam", [](Ref&) -> QCoro::Task<std::optional<qint64>> {
        const std::optional<DeviceStatsSnapshot> stats = co_await DeviceStats::read();
        co_return stats ? stats->physicalMemoryBytes : std::nullopt;
    }};

const Provider<LlmModel> effectiveLlmProvider{
    "effectiveLlm", [](Ref& ref) {
        CaptureSettingsController* settings = ref.watch(captureSettingsProvider).get();
        ref.watch(deviceRamProvider);
        const LlmModel llm = resolveLlm(settings->state().selectedLlm);
        ProviderContainer* container = &ref.container();
        followSettings(ref, settings, [container, settings, llm] {
            if (resolveLlm(settings->state().selectedLlm) != llm) container->invalidate(effectiveLlmProvider);
        });
        return std::make_shared<LlmModel>(llm);
    }};

const Provider<ModelService> modelServiceProvider{
    "modelService", [](Ref& ref) {
        const auto slot = ref.watch(modelServiceSlotProvider);
        const auto settings = ref.watch(captureSettingsProvider);
        const LlmModel llm = *ref.watch(effectiveLlmProvider);
        return slot->serviceFor(configFor(settings->state(), llm));
    }};

const AsyncProvider<ModelFileState> transcriptModelFileProvider{
    "transcriptModelFile", [](Ref& ref) -> QCoro::Task<ModelFileState> {
        co_return co_await ref.watch(modelServiceProvider)->checkTranscriptModelFile();
    }};

const AsyncProvider<ModelFileState> languageModelFileProvider{
    "languageModelFile", [](Ref& ref) -> QCoro::Task<ModelFileState> {
        co_return co_await ref.watch(modelServiceProvider)->checkLanguageModelFile();
    }};

const AsyncProvider<bool> transcriptModelsAvailableProvider{
    "transcriptModelsAvailable", [](Ref& ref) -> QCoro::Task<bool> {
        co_return (co_await ref.watchFuture(transcriptModelFileProvider)).isUsable();
    }};

const AsyncProvider<bool> languageModelAvailableProvider{
    "languageModelAvailable", [](Ref& ref) -> QCoro::Task<bool> {
        co_return (co_await ref.watchFuture(languageModelFileProvider)).isUsable();
    }};

const AsyncProvider<bool> modelsAvailableProvider{
    "modelsAvailable", [](Ref& ref) -> QCoro::Task<bool> {
        // The language model is not asked about while the speech model is missing.
        if (!(co_await ref.watchFuture(transcriptModelFileProvider)).isUsable()) co_return false;
        co_return (co_await ref.watchFuture(languageModelFileProvider)).isUsable();
    }};

const AsyncProvider<QList<LlmModel>> installedLlmsProvider{
    "installedLlms", [](Ref& ref) -> QCoro::Task<QList<LlmModel>> {
        QList<LlmModel> installed;
        const auto deps = ref.watch(modelServiceDependenciesProvider);
        if (deps->runtime && deps->runtime->cannotInstallReason()) co_return installed;
        for (const LlmModel model : {LlmModel::e2b, LlmModel::e4b, LlmModel::minicpm}) {
            const QString path = desktopLlmPath(llmSpec(model, *deps->host).fileName);
            const ModelFileState state = co_await deps->files->check(path, ModelKind::language);
            if (state.isUsable()) installed.append(model);
        }
        co_return installed;
    }};

}  // namespace vellis
