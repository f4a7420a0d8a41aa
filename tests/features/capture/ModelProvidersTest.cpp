#include "PreferencesFileTest.h"
#include "PrivateAppDataFolder.h"
#include "TestSupport.h"
#include "base/framework/EventLog.h"
#include "base/framework/PreferencesStoreProvider.h"
#include "core/pipeline/audio/AsyncEvent.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/models/ModelHost.h"
#include "core/pipeline/models/ModelIntegrityException.h"
#include "core/pipeline/speech/WhisperService.h"
#include "doubles/FaultyPreferencesStore.h"
#include "fakes/FakeSpeechBackend.h"
#include "fakes/ScriptedLlmRuntime.h"
#include "features/capture/providers/ModelProviders.h"
#include "platform/llm/UnavailableLlmRuntime.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace vellis {
namespace {

using testing::runTask;

std::shared_ptr<testing::FakeModelFileFetcher> failingFetcher() {
    auto fetcher = std::make_shared<testing::FakeModelFileFetcher>();
    fetcher->failure = std::make_exception_ptr(ModelIntegrityException(QStringLiteral("digest mismatch")));
    return fetcher;
}

// A change made through the settings' own setters, as the settings pages make it.
using SettingsChange = std::function<void(CaptureSettingsController&)>;

QString llmPath(LlmModel model) {
    return desktopLlmPath(llmSpec(model).fileName);
}

class ModelProvidersTest : public testing::PreferencesFileTest {
protected:
    // A container whose settings come from a preferences file of its own.
    std::unique_ptr<ProviderContainer> freshContainer(const SettingsChange& change = {}) {
        auto container = std::make_unique<ProviderContainer>();
        auto deps = std::make_shared<ModelServiceDependencies>();
        deps->runtime = runtime;
        deps->recognizers = speech.factory();
        deps->fetcher = failingFetcher();
        deps->files = testing::offlineModelFileGate(loadProbe);
        deps->host = &ModelHost::builtIn();
        container->overrideWith(modelServiceDependenciesProvider, deps);
        container->overrideWith<PreferencesStore>(preferencesStoreProvider, preferences);
        if (change) change(*container->read(captureSettingsProvider));
        return container;
    }

    // Starts the next container on a preferences file of its own.
    void usePreferencesFile(const QString& name) {
        file = folder.file(name);
        preferences = std::make_shared<FaultyPreferencesStore>(file, log);
    }

    static void removeModelFiles() {
        for (const char* name : {"base", "small"}) QFile::remove(speechModelPath(name));
        for (LlmModel model : {LlmModel::e2b, LlmModel::e4b, LlmModel::minicpm})
            QFile::remove(llmPath(model));
    }

    testing::PrivateAppDataFolder appData;  // every model file lies in it
    testing::FakeSpeechBackend speech;
    std::shared_ptr<testing::ScriptedLoadProbe> loadProbe = std::make_shared<testing::ScriptedLoadProbe>();
    std::shared_ptr<LlmRuntime> runtime = std::make_shared<UnavailableLlmRuntime>();
    std::shared_ptr<FaultyPreferencesStore> preferences = std::make_shared<FaultyPreferencesStore>(file, log);
};

TEST_F(ModelProvidersTest, OnlySettingsThatChangeTheModelsReplaceTheService) {
    const auto e4bOn = [](GemmaBackend backend) {
        return [backend](CaptureSettingsController& s) {
            s.setSelectedLlm(LlmModel::e4b);
            s.setBackend(backend);
        };
    };
    const auto chosen = [](std::optional<LlmModel> model) {
        return [model](CaptureSettingsController& s) { s.setSelectedLlm(model); };
    };
    struct Case {
        const char* change;
        SettingsChange before;
        SettingsChange after;
        ModelServiceConfig expected;
        bool replaced;
    };
    const ModelServiceConfig unchanged{AsrModel::base, LlmModel::e2b, true, std::nullopt};
    const std::vector<Case> cases = {
        {"nothing", {}, [](auto&) {}, unchanged, false},
        {"speech model",
         {},
         [](auto& s) { s.setAsrModel(AsrModel::small); },
         {AsrModel::small, LlmModel::e2b, true, std::nullopt},
         true},
        {"backend",
         {},
         [](auto& s) { s.setBackend(GemmaBackend::cpu); },
         {AsrModel::base, LlmModel::e2b, false, std::nullopt},
         true},
        {"the default model by name", {}, chosen(LlmModel::e2b), unchanged, false},
        {"the default model's name cleared", chosen(LlmModel::e2b), chosen(std::nullopt), unchanged, false},
        {"another model",
         {},
         chosen(LlmModel::minicpm),
         {AsrModel::base, LlmModel::minicpm, true, std::nullopt},
         true},
        {"back to the default model", chosen(LlmModel::minicpm), chosen(std::nullopt), unchanged, true},
        {"backend of the CPU-only model",
         e4bOn(GemmaBackend::gpu),
         e4bOn(GemmaBackend::cpu),
         {AsrModel::base, LlmModel::e4b, false, std::nullopt},
         false},
        // Every other setting leaves the models alone.
        {"segment length", {}, [](auto& s) { s.setSegmentSeconds(30); }, unchanged, false},
        {"recording limit", {}, [](auto& s) { s.setMaxRecordingSeconds(3600); }, unchanged, false},
        {"default style", {}, [](auto& s) { s.setDefaultStyle(NoteStyle::prose); }, unchanged, false},
        {"streaming preview", {}, [](auto& s) { s.setStreamingPreview(false); }, unchanged, false},
        {"keep source audio", {}, [](auto& s) { s.setKeepSourceAudio(false); }, unchanged, false},
        {"cloud processing", {}, [](auto& s) { s.setCloudProcessingEnabled(true); }, unchanged, false},
        {"cloud mode", {}, [](auto& s) { s.setCloudAsrMode(CloudAsrMode::accuracy); }, unchanged, false},
        {"speaker labels", {}, [](auto& s) { s.setDetectSpeakers(true); }, unchanged, false},
        {"summaries", {}, [](auto& s) { s.setGenerateSummaries(false); }, unchanged, false},
        {"microphone", {}, [](auto& s) { s.setMicDevice("usb-1", "USB Mic"); }, unchanged, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        usePreferencesFile(QString("preferences-%1.ini").arg(++round));
        auto container = freshContainer(c.before);
        const auto before = container->read(modelServiceProvider);
        c.after(*container->read(captureSettingsProvider));
        const auto after = container->read(modelServiceProvider);
        EXPECT_EQ(after != before, c.replaced) << c.change;
        EXPECT_TRUE(after->config() == c.expected) << c.change;
        EXPECT_EQ(*container->read(effectiveLlmProvider), c.expected.llm) << c.change;
        EXPECT_EQ(container->read(modelServiceSlotProvider)->current(), after) << c.change;
    }
}

// The first service is already the one the stored settings ask for.
TEST_F(ModelProvidersTest, TheFirstServiceFollowsTheStoredSettings) {
    struct Case {
        const char* stored;
        std::vector<std::pair<QString, QVariant>> values;
        bool unreadable;
        ModelServiceConfig expected;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, false, {AsrModel::base, LlmModel::e2b, true, std::nullopt}},
        {"every model setting",
         {{"capture_asr_model", "largeTurbo"},
          {"capture_gemma_backend", "cpu"},
          {"capture_llm_model", "minicpm"},
          {"capture_asr_gpu_device", 1}},
         false,
         {AsrModel::largeTurbo, LlmModel::minicpm, false, 1}},
        {"an unknown model",
         {{"capture_llm_model", "gemma9"}},
         false,
         {AsrModel::base, LlmModel::e2b, true, std::nullopt}},
        // Nothing could be read, so the language model starts on the CPU.
        {"an unreadable store",
         {{"capture_asr_model", "small"}},
         true,
         {AsrModel::base, LlmModel::e2b, false, std::nullopt}},
    };
    int round = 0;
    for (const Case& c : cases) {
        usePreferencesFile(QString("stored-%1.ini").arg(++round));
        for (const auto& [key, value] : c.values) storeRaw(key, value);
        preferences->failReads = c.unreadable;
        auto container = freshContainer();
        EXPECT_TRUE(container->read(modelServiceProvider)->config() == c.expected) << c.stored;
        EXPECT_EQ(*container->read(effectiveLlmProvider), c.expected.llm) << c.stored;
    }
}

TEST_F(ModelProvidersTest, TheDeviceMemoryArrivingLaterKeepsTheService) {
    auto container = freshContainer();
    AsyncEvent answered;
    container->overrideWith(deviceRamProvider, std::function<QCoro::Task<std::optional<qint64>>(Ref&)>(
                                                   [&answered](Ref&) -> QCoro::Task<std::optional<qint64>> {
                                                       co_await answered.wait();
                                                       co_return qint64(8) << 30;
                                                   }));
    const auto service = container->read(modelServiceProvider);
    answered.fire();
    testing::processEvents();
    EXPECT_EQ(runTask(container->future(deviceRamProvider)), qint64(8) << 30);
    EXPECT_EQ(container->read(modelServiceProvider), service);
    EXPECT_EQ(*container->read(effectiveLlmProvider), LlmModel::e2b);
}

TEST_F(ModelProvidersTest, AReplacedServiceKeepsItsModelsUntilTheCaptureThatPinsItReleasesIt) {
    testing::installModelFile(speechModelPath("base"));
    testing::installModelFile(speechModelPath("small"));
    auto container = freshContainer();
    auto settings = container->read(captureSettingsProvider);

    const auto first = container->read(modelServiceProvider);
    first->retain();
    runTask(first->ensureWhisperLoaded());
    settings->setAsrModel(AsrModel::small);
    const auto second = container->read(modelServiceProvider);
    ASSERT_NE(second, first);
    ASSERT_NE(first->whisper(), nullptr);  // the running capture keeps transcribing
    runTask(first->release());
    EXPECT_EQ(first->whisper(), nullptr);

    // A service that was never replaced stays loaded after its capture ends ...
    second->retain();
    runTask(second->ensureWhisperLoaded());
    runTask(second->release());
    ASSERT_NE(second->whisper(), nullptr);
    EXPECT_EQ(speech.liveModels, 1);
    // ... and unloads at once when it is replaced with nobody pinning it.
    settings->setAsrModel(AsrModel::base);
    testing::processEvents();
    EXPECT_EQ(second->whisper(), nullptr);
    EXPECT_EQ(speech.liveModels, 0);
}

TEST_F(ModelProvidersTest, AvailabilityFollowsTheModelFilesOfTheCurrentService) {
    struct Case {
        const char* files;
        std::optional<QByteArray> speech;  // ggml-base.bin
        std::optional<QByteArray> e2b;
        std::optional<QByteArray> minicpm;
        bool transcript, language, both;
        QList<LlmModel> installed;
    };
    // A runtime that can install models: without one no language model counts.
    runtime = std::make_shared<testing::ScriptedLlmRuntime>();
    const std::vector<Case> cases = {
        {"none", {}, {}, {}, false, false, false, {}},
        {"speech only, empty language model", "model", "", {}, true, false, false, {}},
        {"empty speech model", "", "model", {}, false, true, false, {LlmModel::e2b}},
        {"all", "model", "model", "model", true, true, true, {LlmModel::e2b, LlmModel::minicpm}},
    };
    int round = 0;
    for (const Case& c : cases) {
        removeModelFiles();
        if (c.speech) testing::installModelFile(speechModelPath("base"), *c.speech);
        if (c.e2b) testing::installModelFile(llmPath(LlmModel::e2b), *c.e2b);
        if (c.minicpm) testing::installModelFile(llmPath(LlmModel::minicpm), *c.minicpm);
        usePreferencesFile(QString("availability-%1.ini").arg(++round));
        auto container = freshContainer();
        EXPECT_EQ(runTask(container->future(transcriptModelsAvailableProvider)), c.transcript) << c.files;
        EXPECT_EQ(runTask(container->future(languageModelAvailableProvider)), c.language) << c.files;
        EXPECT_EQ(runTask(container->future(modelsAvailableProvider)), c.both) << c.files;
        EXPECT_EQ(runTask(container->future(installedLlmsProvider)), c.installed) << c.files;
    }

    // Choosing another model replaces the service, and the entries answer for the new one.
    removeModelFiles();
    testing::installModelFile(llmPath(LlmModel::e4b));
    usePreferencesFile("availability-choice.ini");
    auto container = freshContainer();
    EXPECT_FALSE(runTask(container->future(languageModelAvailableProvider)));
    container->read(captureSettingsProvider)->setSelectedLlm(LlmModel::e4b);
    EXPECT_TRUE(runTask(container->future(languageModelAvailableProvider)));
}

TEST_F(ModelProvidersTest, DownloadFailuresAreRecordedInTheProgramsEventLog) {
    static testing::TempFolder logFolder;  // the shared log keeps its first folder for the whole run
    runTask(EventLog::shared().init(logFolder.path()));
    auto container = std::make_unique<ProviderContainer>();
    container->overrideWith<PreferencesStore>(preferencesStoreProvider, preferences);
    container->overrideWith(modelServiceDependenciesProvider,
                            std::function<std::shared_ptr<ModelServiceDependencies>(Ref&)>([this](Ref& ref) {
                                auto deps = modelServiceDependenciesProvider.build(ref);
                                deps->recognizers = speech.factory();
                                deps->fetcher = failingFetcher();
                                deps->files = testing::offlineModelFileGate(loadProbe);
                                return deps;
                            }));
    const auto service = container->read(modelServiceProvider);
    EXPECT_THROW(runTask(service->downloadTranscriptModels({})), ModelIntegrityException);
    runTask(EventLog::shared().flushed());
    const std::optional<QString> log = runTask(EventLog::shared().readForSubmission());
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->contains("model.download-failed")) << log->toStdString();
    EXPECT_TRUE(log->contains("whisper ModelIntegrityException")) << log->toStdString();
}

}  // namespace
}  // namespace vellis
