#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/models/ModelDownloadErrors.h"
#include "core/pipeline/models/ModelHost.h"
#include "core/pipeline/models/ModelInstallRecord.h"
#include "core/pipeline/models/ModelIntegrityException.h"
#include "core/pipeline/shaping/GemmaService.h"
#include "core/pipeline/speech/ModelService.h"
#include "core/pipeline/speech/ModelsNotDownloadedException.h"
#include "core/pipeline/speech/WhisperService.h"

#include "TestSupport.h"
#include "fakes/FakeSpeechBackend.h"
#include "fakes/ScriptedLlmRuntime.h"

#include <QFile>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vellis {
namespace {

using testing::runTask;

TEST(ModelServiceConfig, TheLargerModelAlwaysRunsOnTheCpu) {
    struct Case {
        std::optional<LlmModel> selected;
        bool backendIsGpu;
        LlmModel llm;
        bool useGpu;
    };
    const std::vector<Case> cases = {
        {LlmModel::e4b, true, LlmModel::e4b, false}, {LlmModel::e4b, false, LlmModel::e4b, false},
        {LlmModel::e2b, true, LlmModel::e2b, true},  {LlmModel::minicpm, true, LlmModel::minicpm, true},
        {std::nullopt, false, LlmModel::e2b, false},
    };
    for (const Case& c : cases) {
        const ModelServiceConfig config = modelServiceConfig(AsrModel::small, c.selected, c.backendIsGpu, 2);
        EXPECT_EQ(config.llm, c.llm);
        EXPECT_EQ(config.useGpuForLlm, c.useGpu);
        EXPECT_EQ(config.speechModel, AsrModel::small);
        EXPECT_EQ(config.transcriptionGpuDevice, 2);
    }
    // E4B ignores the backend, so switching it does not make a new service.
    EXPECT_EQ(modelServiceConfig(AsrModel::base, LlmModel::e4b, true, std::nullopt),
              modelServiceConfig(AsrModel::base, LlmModel::e4b, false, std::nullopt));
}

class ModelServiceFixture : public ::testing::Test {
protected:
    testing::PrivateAppDataFolder appData;  // first: every path below lies in it

    ModelServiceFixture() { removeModelFiles(); }
    ~ModelServiceFixture() override {
        while (backend.answer.hasWaiters()) backend.answer.fire();
        removeModelFiles();
    }

    void removeModelFiles() {
        for (const char* name : {"base", "small"}) QFile::remove(speechModelPath(name));
        for (LlmModel model : {LlmModel::e2b, LlmModel::e4b}) QFile::remove(llmPath(model));
    }

    QString llmPath(LlmModel model) const { return desktopLlmPath(llmSpec(model, host).fileName); }
    void writeAllModels() {
        testing::installModelFile(speechModelPath("base"));
        testing::installModelFile(llmPath(LlmModel::e2b));
    }

    ModelServiceDependencies dependencies(bool hasRecognizer = true) {
        ModelServiceDependencies deps;
        deps.runtime = runtime;
        deps.recognizers = hasRecognizer ? backend.factory() : SpeechRecognizerFactory{};
        deps.fetcher = fetcher;
        deps.host = &host;
        deps.clock = &clock;
        deps.logEvent = [this](const QString& event, const QString& detail) {
            logged.push_back(event + " " + detail);
        };
        deps.files = files;
        return deps;
    }

    std::shared_ptr<ModelService> makeService(ModelServiceConfig config = {}) {
        return ModelService::create(config, dependencies());
    }

    ModelHost host{QUrl(QStringLiteral("http://models.test"))};
    testing::ManualClock clock;
    testing::FakeSpeechBackend backend;
    std::shared_ptr<testing::ScriptedLlmRuntime> runtime = std::make_shared<testing::ScriptedLlmRuntime>();
    std::shared_ptr<testing::FakeModelFileFetcher> fetcher =
        std::make_shared<testing::FakeModelFileFetcher>();
    std::vector<QString> logged;
    std::shared_ptr<testing::ScriptedLoadProbe> probe = std::make_shared<testing::ScriptedLoadProbe>();
    std::shared_ptr<ModelFileGate> files = testing::offlineModelFileGate(
        probe,
        [this](const QString& event, const QString& detail) { logged.push_back(event + " " + detail); });
};

TEST_F(ModelServiceFixture, LoadingWithoutModelFilesFailsWithTheDownloadMessage) {
    auto service = makeService();
    for (auto load : {&ModelService::ensureLoaded, &ModelService::ensureWhisperLoaded}) {
        try {
            runTask(((*service).*load)());
            ADD_FAILURE() << "loading without model files succeeded";
        } catch (const ModelsNotDownloadedException& error) {
            EXPECT_EQ(error.message(), "On-device models are not downloaded.");
        }
    }
    EXPECT_TRUE(backend.loadedPaths.empty());
    EXPECT_TRUE(fetcher->calls.empty());
}

TEST_F(ModelServiceFixture, FullLoadOpensBothModelsOnceForEveryCaller) {
    writeAllModels();
    auto service = makeService(modelServiceConfig(AsrModel::base, LlmModel::e2b, true, std::nullopt));
    runTask(service->ensureWhisperLoaded());
    runTask(service->ensureLoaded());
    runTask(service->ensureLoaded());

    EXPECT_EQ(backend.loadedPaths.size(), 1u);
    ASSERT_EQ(runtime->openCalls().size(), 1u);
    const auto& opened = runtime->openCalls()[0];
    EXPECT_EQ(opened.fileName, llmSpec(LlmModel::e2b, host).fileName);
    EXPECT_EQ(opened.maxTokens, 8192);
    EXPECT_EQ(opened.backend, LlmBackend::Gpu);
    ASSERT_NE(service->shaper(), nullptr);
    EXPECT_EQ(service->shaper()->charBudget(), 12'000);
    ASSERT_NE(service->whisper(), nullptr);
    EXPECT_TRUE(service->whisper()->isLoaded());
}

TEST_F(ModelServiceFixture, ALoadAfterAFailedOneStartsAfresh) {
    writeAllModels();
    auto service = makeService();
    runtime->installFailure = QStringLiteral("no space left");
    EXPECT_THROW(runTask(service->ensureLoaded()), LlmRuntimeError);
    EXPECT_EQ(service->shaper(), nullptr);

    // The file is deleted and fetched again in between; the next load succeeds.
    runtime->installFailure.reset();
    QFile::remove(llmPath(LlmModel::e2b));
    runTask(service->downloadLanguageModel({}));
    runTask(service->ensureLoaded());
    EXPECT_NE(service->shaper(), nullptr);
}

TEST_F(ModelServiceFixture, APinnedServiceThatIsReplacedUnloadsWhenItsCaptureReleasesIt) {
    writeAllModels();
    testing::installModelFile(speechModelPath("small"));
    ModelServiceSlot slot(dependencies());
    auto first = slot.serviceFor(modelServiceConfig(AsrModel::base, std::nullopt, false, std::nullopt));
    first->retain();
    runTask(first->ensureLoaded());

    // The speech model changes during the recording: a new service, the old one keeps its models.
    auto second = slot.serviceFor(modelServiceConfig(AsrModel::small, std::nullopt, false, std::nullopt));
    EXPECT_NE(first, second);
    EXPECT_EQ(slot.serviceFor(second->config()), second);
    EXPECT_TRUE(first->isUnloadPending());
    EXPECT_NE(first->whisper(), nullptr);
    EXPECT_FALSE(runtime->model()->isClosed());

    runTask(first->release());
    EXPECT_EQ(first->whisper(), nullptr);
    EXPECT_EQ(first->shaper(), nullptr);
    EXPECT_TRUE(runtime->model()->isClosed());
    EXPECT_EQ(backend.liveModels, 0);

    // The next capture loads the new speech model.
    runTask(second->ensureWhisperLoaded());
    EXPECT_EQ(backend.loadedPaths.back(), speechModelPath("small"));
}

TEST_F(ModelServiceFixture, ReleaseUnloadsOnlyAServiceThatWasReplaced) {
    writeAllModels();
    auto service = makeService();
    service->retain();
    runTask(service->ensureLoaded());
    runTask(service->release());
    EXPECT_NE(service->whisper(), nullptr);  // never replaced: stays loaded

    runTask(service->release());  // no pins: nothing changes
    EXPECT_EQ(service->pins(), 0);
    EXPECT_NE(service->whisper(), nullptr);

    service->disposeWhenIdle();  // nobody pins it: unloads at once
    EXPECT_EQ(service->whisper(), nullptr);
    EXPECT_TRUE(runtime->model()->isClosed());
}

TEST_F(ModelServiceFixture, UnloadWaitsForTheRunningTranscription) {
    writeAllModels();
    auto service = makeService();
    runTask(service->ensureLoaded());
    backend.holdRequests = true;
    auto transcription = service->whisper()->transcribeWav("/tmp/a.wav");

    bool isUnloaded = false;
    auto unloading = [&]() -> QCoro::Task<> {
        co_await service->unload();
        isUnloaded = true;
    };
    auto waiting = unloading();
    EXPECT_FALSE(isUnloaded);
    EXPECT_EQ(backend.liveModels, 1);

    backend.answer.fire();
    EXPECT_TRUE(isUnloaded);
    EXPECT_EQ(backend.events, (QStringList{"answered", "released"}));
    EXPECT_EQ(backend.liveModels, 0);
}

TEST_F(ModelServiceFixture, WithoutARecognizerSpeechModelsCountAsMissing) {
    writeAllModels();
    auto service = ModelService::create({}, dependencies(false));
    EXPECT_FALSE(service->transcriptModelDownloaded());
    EXPECT_FALSE(service->modelsDownloaded());
    EXPECT_TRUE(service->languageModelDownloaded());
    EXPECT_THROW(runTask(service->ensureLoaded()), ModelsNotDownloadedException);
}

TEST_F(ModelServiceFixture, PresenceNeedsAtLeastOneByte) {
    testing::installModelFile(speechModelPath("base"), QByteArray());
    testing::installModelFile(llmPath(LlmModel::e2b));
    auto service = makeService();
    EXPECT_FALSE(service->transcriptModelDownloaded());
    EXPECT_FALSE(service->modelsDownloaded());
    testing::installModelFile(speechModelPath("base"));
    EXPECT_TRUE(service->modelsDownloaded());
    EXPECT_FALSE(service->whisperDownloaded(AsrModel::small));
}

TEST_F(ModelServiceFixture, DownloadsReportTheirStageAndInstallTheLanguageModel) {
    auto service = makeService();
    std::vector<QString> stages;
    runTask(service->downloadModels([&](const QString& stage, double fraction) {
        if (fraction == 1.0) stages.push_back(stage);
    }));
    EXPECT_EQ(stages, (std::vector<QString>{"Transcription model", "Language model"}));
    ASSERT_EQ(fetcher->calls.size(), 2u);
    EXPECT_EQ(fetcher->calls[1].url, llmSpec(LlmModel::e2b, host).downloadUrl);
    EXPECT_TRUE(runtime->installed().contains(llmSpec(LlmModel::e2b, host).fileName));
    EXPECT_TRUE(service->modelsDownloaded());
    // The download only tried the speech model; nothing stays loaded.
    EXPECT_EQ(backend.liveModels, 0);

    // A present language-model file is only installed again.
    runTask(service->downloadLanguageModel({}, std::make_shared<DownloadCancelToken>()));
    EXPECT_EQ(fetcher->calls.size(), 2u);
    EXPECT_TRUE(logged.empty());
}

TEST_F(ModelServiceFixture, FailedDownloadsAreLoggedWithTheModelErrorTypeAndReason) {
    auto service = makeService();
    fetcher->failure = std::make_exception_ptr(ModelIntegrityException("digest mismatch"));
    EXPECT_THROW(runTask(service->downloadTranscriptModels({})), ModelIntegrityException);
    fetcher->failure = std::make_exception_ptr(DownloadCancelledException("cancelled"));
    auto cancel = std::make_shared<DownloadCancelToken>();
    EXPECT_THROW(runTask(service->downloadLanguageModel({}, cancel)), DownloadCancelledException);
    EXPECT_TRUE(fetcher->calls.back().hasCancelToken);
    EXPECT_EQ(logged,
              (std::vector<QString>{"model.download-failed whisper ModelIntegrityException: digest mismatch",
                                    "model.download-failed llm DownloadCancelledException: cancelled"}));
}

TEST_F(ModelServiceFixture, DeletesStopTheModelAndRemoveItsFiles) {
    writeAllModels();
    testing::installModelFile(llmPath(LlmModel::e4b));
    auto service = makeService();
    runTask(service->ensureLoaded());
    runTask(runtime->installFromFile(llmPath(LlmModel::e4b), LlmModelFamily::GemmaInstructionTuned));

    runTask(service->deleteTranscriptModels());
    EXPECT_EQ(service->whisper(), nullptr);
    EXPECT_EQ(backend.liveModels, 0);
    EXPECT_FALSE(QFile::exists(speechModelPath("base")));
    // Its record went with it: a file of the same size put there later is not taken for it.
    testing::writeFileBytes(speechModelPath("base"), "model");
    EXPECT_FALSE(service->transcriptModelDownloaded());

    runTask(service->deleteLanguageModel());
    EXPECT_EQ(service->shaper(), nullptr);
    EXPECT_TRUE(runtime->model()->isClosed());
    EXPECT_FALSE(QFile::exists(llmPath(LlmModel::e2b)));
    EXPECT_FALSE(runtime->installed().contains(llmSpec(LlmModel::e2b, host).fileName));

    runTask(service->removeLanguageModelFile(LlmModel::e4b));
    EXPECT_FALSE(QFile::exists(llmPath(LlmModel::e4b)));
    EXPECT_TRUE(runtime->installed().empty());
    EXPECT_THROW(runTask(service->ensureLoaded()), ModelsNotDownloadedException);
}

TEST_F(ModelServiceFixture, AModelFileThatDoesNotLoadCountsAsMissingUntilADownloadReplacesIt) {
    testing::installModelFile(llmPath(LlmModel::e2b));
    testing::writeFileBytes(speechModelPath("base"), "damaged");
    testing::recordModelDownload(speechModelPath("base"));
    probe->refused = {"ggml-base.bin"};
    // Every load check must come before the program loads anything itself.
    std::vector<size_t> loadedBeforeCheck;
    probe->onProbe = [&](const QString&) { loadedBeforeCheck.push_back(backend.loadedPaths.size()); };
    auto service = makeService();

    // As without models, whichever load a capture asks for; the language model is not even checked.
    EXPECT_THROW(runTask(service->ensureWhisperLoaded()), ModelsNotDownloadedException);
    EXPECT_THROW(runTask(service->ensureLoaded()), ModelsNotDownloadedException);
    EXPECT_EQ(probe->calls.size(), 1u);
    EXPECT_TRUE(backend.loadedPaths.empty());
    EXPECT_TRUE(runtime->openCalls().empty());
    EXPECT_FALSE(service->transcriptModelDownloaded());
    EXPECT_FALSE(service->modelsDownloaded());
    const ModelFileState state = runTask(service->checkTranscriptModelFile());
    EXPECT_EQ(state.status, ModelFileState::Status::unusable);
    EXPECT_TRUE(state.problem.contains("ggml-base.bin"));
    EXPECT_EQ(logged, std::vector<QString>{"model.unusable " + state.problem});
    EXPECT_TRUE(QFile::exists(speechModelPath("base")));

    // A fresh copy that loads takes its place.
    probe->refused.clear();
    runTask(service->downloadTranscriptModels({}));
    EXPECT_EQ(fetcher->calls.size(), 1u);
    runTask(service->ensureLoaded());
    EXPECT_EQ(backend.loadedPaths.back(), speechModelPath("base"));
    EXPECT_EQ(runtime->openCalls().size(), 1u);
    EXPECT_EQ(loadedBeforeCheck, (std::vector<size_t>{0, 0}));
}

TEST_F(ModelServiceFixture, AFreshLanguageModelThatDoesNotLoadIsRemovedNotInstalled) {
    auto service = makeService();
    probe->refused = {llmSpec(LlmModel::e2b, host).fileName};
    try {
        runTask(service->downloadLanguageModel({}));
        ADD_FAILURE() << "a language model that does not load was installed";
    } catch (const ModelFileUnusableError& error) {
        EXPECT_TRUE(error.message().startsWith("The language model " + llmSpec(LlmModel::e2b, host).fileName))
            << error.what();
    }
    EXPECT_FALSE(QFile::exists(llmPath(LlmModel::e2b)));
    EXPECT_TRUE(runtime->installed().empty());
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_TRUE(logged[0].startsWith("model.unusable The language model"));
    EXPECT_TRUE(logged[1].startsWith("model.download-failed llm ModelFileUnusableError: The language model"))
        << logged[1].toStdString();
}

TEST_F(ModelServiceFixture, RemovingALanguageModelWaitsForARuntimeThatAnswersLater) {
    runtime->answerDelayMs = 20;
    auto service = makeService();
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "installed" : "only the file");
        testing::installModelFile(llmPath(LlmModel::e4b));
        if (installed)
            runTask(runtime->installFromFile(llmPath(LlmModel::e4b), LlmModelFamily::GemmaInstructionTuned));
        runTask(service->removeLanguageModelFile(LlmModel::e4b));
        EXPECT_FALSE(QFile::exists(llmPath(LlmModel::e4b)));
        EXPECT_TRUE(runtime->installed().empty());
    }
}

}  // namespace
}  // namespace vellis
