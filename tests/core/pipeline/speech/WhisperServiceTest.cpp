#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/models/ModelHost.h"
#include "core/pipeline/models/ModelInstallRecord.h"
#include "core/pipeline/speech/WhisperService.h"
#include "platform/ggml/ComputeThreads.h"

#include "TestSupport.h"
#include "fakes/FakeSpeechBackend.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::runTask;

class WhisperServiceFixture : public ::testing::Test {
protected:
    testing::PrivateAppDataFolder appData;  // first: every path below lies in it

    WhisperServiceFixture() { QFile::remove(modelPath); }
    ~WhisperServiceFixture() override {
        while (backend.answer.hasWaiters()) backend.answer.fire();
        QFile::remove(modelPath);
    }

    std::unique_ptr<WhisperService> makeService(SpeechRecognizerFactory factory) {
        return std::make_unique<WhisperService>(AsrModel::base, std::nullopt, std::move(factory), fetcher,
                                                files, host);
    }
    std::unique_ptr<WhisperService> makeService() { return makeService(backend.factory()); }

    const QString modelPath = speechModelPath(QStringLiteral("base"));
    ModelHost host{QUrl(QStringLiteral("http://models.test"))};
    testing::FakeSpeechBackend backend;
    std::shared_ptr<testing::FakeModelFileFetcher> fetcher =
        std::make_shared<testing::FakeModelFileFetcher>();
    std::shared_ptr<testing::ScriptedLoadProbe> probe = std::make_shared<testing::ScriptedLoadProbe>();
    std::shared_ptr<ModelFileGate> files = testing::offlineModelFileGate(probe);
};

TEST_F(WhisperServiceFixture, SendsTheFixedRequestAndCleansTheAnswer) {
    testing::installModelFile(modelPath);
    auto service = makeService();
    backend.answers = {" [BLANK_AUDIO] Hello  [ Music ] there ", "[BLANK_AUDIO]"};

    EXPECT_EQ(runTask(service->transcribeWav("/tmp/segment.wav")), "Hello there");
    EXPECT_EQ(runTask(service->transcribeWav("/tmp/segment.wav", QStringLiteral("de"))), "");

    ASSERT_EQ(backend.requests.size(), 2u);
    const SpeechRequest& sent = backend.requests[0].settings;
    EXPECT_EQ(backend.requests[0].wavPath, "/tmp/segment.wav");
    EXPECT_EQ(sent.threads, ComputeThreads::machine().speech);
    EXPECT_EQ(sent.language, "auto");
    // A known language replaces the detection and nothing else.
    SpeechRequest withLanguage = sent;
    withLanguage.language = QStringLiteral("de");
    EXPECT_EQ(backend.requests[1].settings, withLanguage);
    EXPECT_FALSE(sent.translate);
    EXPECT_FALSE(sent.timestamps);
    EXPECT_FALSE(sent.specialTokens);
    EXPECT_EQ(sent.processors, 1);
    EXPECT_TRUE(sent.temperatureFallback);
    EXPECT_FALSE(sent.speakerDiarization);
    EXPECT_FALSE(sent.voiceActivityDetection);
    // The model is loaded once and kept between requests.
    EXPECT_EQ(backend.loadedPaths, std::vector<QString>{modelPath});
    EXPECT_TRUE(fetcher->calls.empty());
}

TEST_F(WhisperServiceFixture, DownloadsAMissingEmptyOrRefusedModelFileAndChecksItsLoadFirst) {
    struct Case {
        const char* name;
        std::function<void()> place;
    };
    const Case cases[] = {
        {"missing", [] {}},
        {"empty", [this] { testing::installModelFile(modelPath, QByteArray()); }},
        {"refused earlier",
         [this] {
             testing::installModelFile(modelPath, "damaged");
             ModelInstallRecord::beside(modelPath).put(
                 "ggml-base.bin", {7, QString(), ModelInstallEntry::LoadCheck::failed, "it does not load"});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(modelPath);
        c.place();
        fetcher->calls.clear();
        probe->calls.clear();
        backend.loadedPaths.clear();
        auto service = makeService();
        std::vector<double> progress;
        runTask(service->ensureLoaded([&](double fraction) { progress.push_back(fraction); }));

        ASSERT_EQ(fetcher->calls.size(), 1u);
        EXPECT_EQ(fetcher->calls[0].destinationPath, modelPath);
        EXPECT_EQ(fetcher->calls[0].fileName, "ggml-base.bin");
        EXPECT_EQ(fetcher->calls[0].url, QUrl("http://models.test/models/ggml-base.bin"));
        EXPECT_EQ(progress, (std::vector<double>{0.5, 1.0}));
        // The fresh file loaded in the child process before the recogniser loaded it here.
        ASSERT_EQ(probe->calls.size(), 1u);
        EXPECT_EQ(probe->calls[0].path, modelPath);
        EXPECT_EQ(probe->calls[0].kind, ModelKind::speech);
        EXPECT_EQ(backend.loadedPaths, std::vector<QString>{modelPath});
        EXPECT_TRUE(service->isLoaded());
        EXPECT_TRUE(files->stateOf(modelPath, ModelKind::speech).isUsable());
    }
}

TEST_F(WhisperServiceFixture, AFreshDownloadThatDoesNotLoadIsRemovedAndRefusedByName) {
    probe->refused = {"ggml-base.bin"};
    auto service = makeService();
    try {
        runTask(service->ensureLoaded());
        ADD_FAILURE() << "a file that does not load was accepted";
    } catch (const ModelFileUnusableError& error) {
        EXPECT_TRUE(error.message().contains("ggml-base.bin")) << error.what();
        EXPECT_TRUE(error.message().contains("Download it again")) << error.what();
    }
    EXPECT_TRUE(backend.loadedPaths.empty());
    EXPECT_FALSE(QFile::exists(modelPath));
    EXPECT_FALSE(ModelInstallRecord::beside(modelPath).entry("ggml-base.bin"));
    EXPECT_FALSE(service->isLoaded());
}

TEST_F(WhisperServiceFixture, AFailedRequestIsPassedOnAndStillEndsItsCount) {
    testing::installModelFile(modelPath);
    auto service = makeService();
    backend.answers = {"!fail"};
    EXPECT_THROW(runTask(service->transcribeWav("/tmp/a.wav")), SpeechRecognitionError);
    EXPECT_EQ(service->requestsInFlight(), 0);
    runTask(service->waitIdle());  // nothing in flight: returns at once
}

TEST_F(WhisperServiceFixture, WaitIdleEndsWhenTheLastRequestEnds) {
    testing::installModelFile(modelPath);
    auto service = makeService();
    backend.holdRequests = true;
    auto first = service->transcribeWav("/tmp/a.wav");
    auto second = service->transcribeWav("/tmp/b.wav");
    EXPECT_EQ(service->requestsInFlight(), 2);

    bool isIdle = false;
    auto waiter = [&]() -> QCoro::Task<> {
        co_await service->waitIdle();
        isIdle = true;
    };
    auto waiting = waiter();
    backend.answer.fire();  // both held requests answer
    EXPECT_TRUE(isIdle);
    EXPECT_EQ(service->requestsInFlight(), 0);
}

TEST_F(WhisperServiceFixture, AFailedLoadIsTriedAgainByTheNextCall) {
    testing::installModelFile(modelPath);
    auto service = makeService();
    backend.failingLoads = 1;
    EXPECT_THROW(runTask(service->ensureLoaded()), SpeechRecognitionError);
    EXPECT_FALSE(service->isLoaded());
    runTask(service->ensureLoaded());
    EXPECT_TRUE(service->isLoaded());
    runTask(service->dispose());
    EXPECT_FALSE(service->isLoaded());
    EXPECT_EQ(backend.liveModels, 0);
}

TEST_F(WhisperServiceFixture, WithoutARecognizerNothingIsDownloaded) {
    auto service = makeService(SpeechRecognizerFactory{});
    EXPECT_THROW(runTask(service->ensureLoaded()), SpeechRecognizerUnavailableError);
    EXPECT_TRUE(fetcher->calls.empty());
}

}  // namespace
}  // namespace vellis
