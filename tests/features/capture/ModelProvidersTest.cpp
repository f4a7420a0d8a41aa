#include "../../core/pipeline/fakes/FakeSpeechBackend.h"
#include "PrivateAppDataFolder.h"
#include "TestSupport.h"
#include "core/framework/EventLog.h"
#include "core/pipeline/audio/AsyncEvent.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/models/ModelHost.h"
#include "core/pipeline/models/ModelIntegrityException.h"
#include "core/pipeline/speech/WhisperService.h"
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

// The defaults with one change.
CaptureModelSettings with(const std::function<void(CaptureModelSettings&)>& change) {
    CaptureModelSettings settings;
    change(settings);
    return settings;
}

QString llmPath(LlmModel model) {
    return desktopLlmPath(llmSpec(model).fileName);
}

class ModelProvidersTest : public ::testing::Test {
protected:
    std::unique_ptr<ProviderContainer> freshContainer(CaptureModelSettings settings = {}) {
        auto container = std::make_unique<ProviderContainer>();
        auto deps = std::make_shared<ModelServiceDependencies>();
        deps->runtime = std::make_shared<UnavailableLlmRuntime>();
        deps->recognizers = speech.factory();
        deps->fetcher = failingFetcher();
        deps->host = &ModelHost::builtIn();
        container->overrideWith(modelServiceDependenciesProvider, deps);
        container->read(captureModelSettingsProvider)->set(settings);
        return container;
    }

    static void removeModelFiles() {
        for (const char* name : {"base", "small"}) QFile::remove(speechModelPath(name));
        for (LlmModel model : {LlmModel::e2b, LlmModel::e4b, LlmModel::minicpm})
            QFile::remove(llmPath(model));
    }

    testing::PrivateAppDataFolder appData;  // first: every model file lies in it
    testing::FakeSpeechBackend speech;
};

TEST_F(ModelProvidersTest, OnlySettingsThatChangeTheModelsReplaceTheService) {
    const CaptureModelSettings defaults;
    const auto e4bOn = [](LlmBackend backend) {
        return with([backend](CaptureModelSettings& s) {
            s.selectedLlm = LlmModel::e4b;
            s.gemmaBackend = backend;
        });
    };
    struct Case {
        const char* change;
        CaptureModelSettings before;
        CaptureModelSettings after;
        ModelServiceConfig expected;
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"nothing", defaults, defaults, {AsrModel::base, LlmModel::e2b, true, std::nullopt}, false},
        {"speech model",
         defaults,
         with([](auto& s) { s.asrModel = AsrModel::small; }),
         {AsrModel::small, LlmModel::e2b, true, std::nullopt},
         true},
        {"backend",
         defaults,
         with([](auto& s) { s.gemmaBackend = LlmBackend::Cpu; }),
         {AsrModel::base, LlmModel::e2b, false, std::nullopt},
         true},
        {"speech GPU",
         defaults,
         with([](auto& s) { s.asrGpuDevice = 1; }),
         {AsrModel::base, LlmModel::e2b, true, 1},
         true},
        {"the default model by name",
         defaults,
         with([](auto& s) { s.selectedLlm = LlmModel::e2b; }),
         {AsrModel::base, LlmModel::e2b, true, std::nullopt},
         false},
        {"another model",
         defaults,
         with([](auto& s) { s.selectedLlm = LlmModel::minicpm; }),
         {AsrModel::base, LlmModel::minicpm, true, std::nullopt},
         true},
        {"backend of the CPU-only model",
         e4bOn(LlmBackend::Gpu),
         e4bOn(LlmBackend::Cpu),
         {AsrModel::base, LlmModel::e4b, false, std::nullopt},
         false},
    };
    for (const Case& c : cases) {
        auto container = freshContainer(c.before);
        const auto before = container->read(modelServiceProvider);
        container->read(captureModelSettingsProvider)->set(c.after);
        const auto after = container->read(modelServiceProvider);
        EXPECT_EQ(after != before, c.replaced) << c.change;
        EXPECT_TRUE(after->config() == c.expected) << c.change;
        EXPECT_EQ(*container->read(effectiveLlmProvider), c.expected.llm) << c.change;
        EXPECT_EQ(container->read(modelServiceSlotProvider)->current(), after) << c.change;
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
    testing::writeModelFile(speechModelPath("base"));
    testing::writeModelFile(speechModelPath("small"));
    auto container = freshContainer();
    auto settings = container->read(captureModelSettingsProvider);

    const auto first = container->read(modelServiceProvider);
    first->retain();
    runTask(first->ensureWhisperLoaded());
    settings->set(with([](auto& s) { s.asrModel = AsrModel::small; }));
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
    settings->set(CaptureModelSettings{});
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
    const std::vector<Case> cases = {
        {"none", {}, {}, {}, false, false, false, {}},
        {"speech only, empty language model", "model", "", {}, true, false, false, {}},
        {"empty speech model", "", "model", {}, false, true, false, {LlmModel::e2b}},
        {"all", "model", "model", "model", true, true, true, {LlmModel::e2b, LlmModel::minicpm}},
    };
    for (const Case& c : cases) {
        removeModelFiles();
        if (c.speech) testing::writeModelFile(speechModelPath("base"), *c.speech);
        if (c.e2b) testing::writeModelFile(llmPath(LlmModel::e2b), *c.e2b);
        if (c.minicpm) testing::writeModelFile(llmPath(LlmModel::minicpm), *c.minicpm);
        auto container = freshContainer();
        EXPECT_EQ(runTask(container->future(transcriptModelsAvailableProvider)), c.transcript) << c.files;
        EXPECT_EQ(runTask(container->future(languageModelAvailableProvider)), c.language) << c.files;
        EXPECT_EQ(runTask(container->future(modelsAvailableProvider)), c.both) << c.files;
        EXPECT_EQ(runTask(container->future(installedLlmsProvider)), c.installed) << c.files;
    }

    // Choosing another model replaces the service, and the entries answer for the new one.
    removeModelFiles();
    testing::writeModelFile(llmPath(LlmModel::e4b));
    auto container = freshContainer();
    EXPECT_FALSE(runTask(container->future(languageModelAvailableProvider)));
    container->read(captureModelSettingsProvider)->set(with([](auto& s) { s.selectedLlm = LlmModel::e4b; }));
    EXPECT_TRUE(runTask(container->future(languageModelAvailableProvider)));
}

TEST_F(ModelProvidersTest, DownloadFailuresAreRecordedInTheProgramsEventLog) {
    static testing::TempFolder logFolder;  // the shared log keeps its first folder for the whole run
    runTask(EventLog::shared().init(logFolder.path()));
    auto container = std::make_unique<ProviderContainer>();
    container->overrideWith(modelServiceDependenciesProvider,
                            std::function<std::shared_ptr<ModelServiceDependencies>(Ref&)>([this](Ref& ref) {
                                auto deps = modelServiceDependenciesProvider.build(ref);
                                deps->recognizers = speech.factory();
                                deps->fetcher = failingFetcher();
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
