#include "ModelDownloadFixture.h"
#include "core/pipeline/models/ModelDownloadErrors.h"
#include "features/capture/downloads/ModelDownloadBannerModel.h"
#include "platform/llm/UnavailableLlmRuntime.h"

namespace vellis {
namespace {

using Status = ModelDownloadStatus;
using testing::waitUntil;
using ModelDownloadControllerTest = testing::ModelDownloadFixture;

TEST_F(ModelDownloadControllerTest, ARunningDownloadReportsItsStageAndFractionAndEndsIdle) {
    start(controller->downloadLanguageModel());
    waitForHeldFetch("the language model's fetch");
    EXPECT_EQ(controller->state().status, Status::downloading);
    EXPECT_EQ(controller->state().progress, 0.0);
    EXPECT_EQ(controller->state().stage, "");
    EXPECT_EQ(controller->state().llm, LlmModel::e2b);
    EXPECT_TRUE(controller->state().isCancellable());

    std::vector<ModelDownloadState> seen;
    QObject::connect(controller.get(), &StateNotifier::changed, [&] { seen.push_back(controller->state()); });
    releaseFetch();
    waitUntil([&] { return tasks.back().isReady(); }, "the download's end");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().stage, "Language model");
    EXPECT_EQ(seen.front().progress, 0.5);
    EXPECT_EQ(controller->state(), ModelDownloadState{});
    EXPECT_EQ(runtime->installed().size(), 1u);
    EXPECT_EQ(testing::runTask(container.future(languageModelAvailableProvider)), true);
}

TEST_F(ModelDownloadControllerTest, AJobAskedForWhileOneRunsWaitsAndStartsWhenItEndsWhateverItsOutcome) {
    fetcher->failure = std::make_exception_ptr(ModelIntegrityException("digest mismatch"));
    start(controller->download());
    waitForHeldFetch("the full download");
    start(controller->downloadLanguageModel());
    start(controller->downloadTranscriptModels());
    // Only the newer request waits; queueing completes at once.
    EXPECT_TRUE(tasks[1].isReady());
    EXPECT_EQ(controller->state().queuedLabel, "Transcription models");
    EXPECT_EQ(controller->state().queuedLlm, std::nullopt);

    releaseFetch();
    waitForHeldFetch("the queued job's fetch");
    EXPECT_EQ(controller->state().status, Status::downloading);
    EXPECT_EQ(controller->state().queuedLabel, std::nullopt);
    EXPECT_EQ(controller->state().error, std::nullopt);
    fetcher->failure = nullptr;
    releaseFetch();
    waitUntil([&] { return tasks[0].isReady(); }, "the first start to cover the queued job too");
    EXPECT_EQ(controller->state(), ModelDownloadState{});
    // The speech model twice, never the language model that was asked for in between.
    EXPECT_EQ(fetchedFiles().size(), 2);
    EXPECT_EQ(fetchedFiles()[0], fetchedFiles()[1]);
    EXPECT_TRUE(settings->state().streamingPreview);
}

TEST_F(ModelDownloadControllerTest, AFailedDownloadKeepsItsTextAndRetryRunsTheSameJobAgain) {
    settings->setStreamingPreview(false);
    fetcher->failure = std::make_exception_ptr(ModelIntegrityException("digest mismatch"));
    start(controller->downloadTranscriptModels());
    waitForHeldFetch("the speech model");
    releaseFetch();
    waitForStatus(Status::error, "the failure");
    EXPECT_EQ(controller->state().error, "ModelIntegrityException: digest mismatch");
    EXPECT_FALSE(settings->state().streamingPreview);

    fetcher->failure = nullptr;
    start(controller->retry());
    waitForHeldFetch("the retried download");
    EXPECT_EQ(controller->state().status, Status::downloading);
    EXPECT_EQ(controller->state().error, std::nullopt);
    releaseFetch();
    waitUntil([&] { return tasks.back().isReady(); }, "the retry");
    EXPECT_EQ(controller->state(), ModelDownloadState{});
    ASSERT_EQ(fetchedFiles().size(), 2);
    EXPECT_EQ(fetchedFiles()[1], fetchedFiles()[0]);  // the speech model, not the full set
    EXPECT_TRUE(settings->state().streamingPreview);
}

// How the language-model selection comes out of cancels and replaced queued jobs. A is the
// default model, downloading first; each case then asks for more.
TEST_F(ModelDownloadControllerTest, CancelsAndReplacedJobsLeaveAModelWhoseFileIsWantedSelected) {
    struct Case {
        const char* name;
        std::function<void(ModelDownloadControllerTest&)> act;
        std::optional<LlmModel> selected;
        Status status;
    };
    const std::vector<Case> cases = {
        {"cancelling queued B goes back to A",
         [](auto& t) {
             t.pickLanguageModel(LlmModel::e4b);
             t.controller->cancelQueuedDownload();
         },
         LlmModel::e2b, Status::downloading},
        {"a speech job replacing queued B goes back to A",
         [](auto& t) {
             t.pickLanguageModel(LlmModel::e4b);
             t.start(t.controller->downloadTranscriptModels());
         },
         LlmModel::e2b, Status::downloading},
        {"queued C replaced by D, then cancelled, goes back to A, not to C",
         [](auto& t) {
             t.pickLanguageModel(LlmModel::e4b);
             t.pickLanguageModel(LlmModel::minicpm);
             t.controller->cancelQueuedDownload();
         },
         LlmModel::e2b, Status::downloading},
        {"cancelling running A with nothing queued goes back to what was selected before",
         [](auto& t) {
             t.controller->cancelLanguageDownload();
             t.releaseFetch();
             t.waitForStatus(Status::canceled, "the cancel");
         },
         std::nullopt, Status::canceled},
        {"cancelling running A while C waits keeps C and starts it",
         [](auto& t) {
             t.pickLanguageModel(LlmModel::minicpm);
             t.controller->cancelLanguageDownload();
             t.releaseFetch();
             waitUntil([&t] { return t.fetcher->calls.size() == 2 && t.fetcher->held == 1; }, "C's fetch");
         },
         LlmModel::minicpm, Status::downloading},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A is chosen by name; before it nothing was chosen.
        settings->setSelectedLlm(LlmModel::e2b);
        start(controller->downloadLanguageModel(std::nullopt));
        waitForHeldFetch("A's fetch");
        c.act(*this);
        EXPECT_EQ(settings->state().selectedLlm, c.selected);
        EXPECT_EQ(controller->state().status, c.status);
        // Ends the round: whatever still runs is cancelled or finishes.
        controller->cancelQueuedDownload();
        controller->cancelLanguageDownload();
        fetcher->holdFetches = false;
        releaseFetch();
        waitUntil([this] { return allDone(); }, "the round's end");
        clock.advance(ModelDownloadController::canceledShownMs);
        fetcher->holdFetches = true;
        fetcher->calls.clear();
    }
}

TEST_F(ModelDownloadControllerTest, TheCanceledStateClearsAfterFourSecondsUnlessANewerCancelCame) {
    const auto cancelRunning = [this] {
        start(controller->downloadLanguageModel());
        waitForHeldFetch("the download");
        controller->cancelLanguageDownload();
        releaseFetch();
        waitForStatus(Status::canceled, "the cancel");
    };
    cancelRunning();
    clock.advance(3000);
    cancelRunning();
    clock.advance(1500);  // the first cancel's 4 s are over
    EXPECT_EQ(controller->state().status, Status::canceled);
    clock.advance(2500);
    EXPECT_EQ(controller->state(), ModelDownloadState{});
    // Nothing was written where the model would lie.
    EXPECT_FALSE(QFileInfo::exists(desktopLlmPath(llmSpec(LlmModel::e2b).fileName)));
}

TEST_F(ModelDownloadControllerTest, ADeleteDuringADownloadKeepsTheBusyGuard) {
    start(controller->download());
    waitForHeldFetch("the full download");
    testing::runTask(controller->deleteLanguageModelFor(LlmModel::minicpm));
    EXPECT_EQ(controller->state().status, Status::downloading);
    // So a further request waits instead of running beside the first.
    start(controller->downloadTranscriptModels());
    EXPECT_EQ(controller->state().queuedLabel, "Transcription models");
    EXPECT_EQ(fetcher->calls.size(), 1u);
}

// "Model download failed." alone leaves a person guessing: the state says why, in words, and the
// banner shows it under that line.
TEST_F(ModelDownloadControllerTest, AFailureSaysWhyInWords) {
    using Check = ModelIntegrityException::Check;
    using Reason = ModelDownloadException::Reason;
    struct Case {
        std::exception_ptr failure;
        QString cause;
    };
    const std::vector<Case> cases = {
        {std::make_exception_ptr(ModelDownloadException("refused", Reason::hostUnreachable)),
         "The model host could not be reached."},
        {std::make_exception_ptr(
             ModelDownloadException("Download failed (HTTP 404)", Reason::httpError, 404)),
         "The model host answered with an error (HTTP 404)."},
        {std::make_exception_ptr(ModelIntegrityException("Manifest fetch failed", Check::manifestFetch)),
         "The model host’s signed list of models could not be fetched."},
        {std::make_exception_ptr(ModelIntegrityException("signature is invalid", Check::manifestTrust)),
         "The model host’s signed list of models was refused."},
        {std::make_exception_ptr(ModelManifestFormatException("not JSON")),
         "The model host’s signed list of models was refused."},
        {std::make_exception_ptr(ModelIntegrityException("No manifest entry", Check::manifestEntry)),
         "The model host’s signed list does not include this model."},
        {std::make_exception_ptr(ModelIntegrityException("digest mismatch")),
         "The downloaded file did not match its checksum and was deleted."},
        {std::make_exception_ptr(ModelDownloadException("stalled", Reason::stalled)),
         "The download stalled: nothing arrived for 60 seconds."},
        {std::make_exception_ptr(ModelDownloadException("too large", Reason::tooLarge)),
         "The file was larger than this model can be and was deleted."},
        {std::make_exception_ptr(ModelDownloadException("ended early", Reason::incomplete)),
         "The download ended before the whole file arrived."},
        {std::make_exception_ptr(ModelFileException("No space left on device", true)), "The disk is full."},
        {std::make_exception_ptr(ModelFileException("Permission denied")),
         "The model file could not be saved."},
        {std::make_exception_ptr(LlmRuntimeError("The runtime cannot read this model.")),
         "The runtime cannot read this model."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause.toStdString());
        fetcher->failure = c.failure;
        start(controller->downloadTranscriptModels());
        waitForHeldFetch("the speech model");
        releaseFetch();
        waitForStatus(Status::error, "the failure");

        EXPECT_EQ(controller->state().errorCause, c.cause);
        const ModelDownloadBannerModel banner = ModelDownloadBannerModel::of(controller->state());
        EXPECT_EQ(banner.text, "Model download failed.");
        EXPECT_EQ(banner.detail, c.cause);
    }
}

TEST_F(ModelDownloadControllerTest, ADeleteResetsAnErrorAndAFailedDeleteLeavesIt) {
    fetcher->failure = std::make_exception_ptr(ModelIntegrityException("digest mismatch"));
    start(controller->downloadLanguageModel());
    waitForHeldFetch("the download");
    releaseFetch();
    waitForStatus(Status::error, "the failure");

    runtime->uninstallFailure = QStringLiteral("busy");
    testing::installModelFile(desktopLlmPath(llmSpec(LlmModel::e2b).fileName));
    testing::runTask(
        runtime->installFromFile(desktopLlmPath(llmSpec(LlmModel::e2b).fileName), LlmModelFamily{}));
    EXPECT_ANY_THROW(testing::runTask(controller->deleteLanguageModelFor(LlmModel::e2b)));
    EXPECT_EQ(controller->state().status, Status::error);

    testing::runTask(controller->deleteTranscriptModels());
    EXPECT_EQ(controller->state(), ModelDownloadState{});
}

// This build's runtime may be one that can never install a model: the download is then refused
// before anything is fetched, and a model file lying there does not count.
TEST_F(ModelDownloadControllerTest, WithoutARuntimeThatInstallsALanguageModelNothingIsFetched) {
    useRuntime(std::make_shared<UnavailableLlmRuntime>());
    start(controller->downloadLanguageModel());
    waitForStatus(Status::error, "the refusal");
    EXPECT_EQ(controller->state().error, UnavailableLlmRuntime::unavailableMessage());
    EXPECT_TRUE(fetcher->calls.empty());
    const QString path = desktopLlmPath(llmSpec(LlmModel::e2b).fileName);
    EXPECT_FALSE(QFileInfo::exists(path));

    testing::installModelFile(path);
    EXPECT_FALSE(testing::runTask(container.future(languageModelAvailableProvider)));
    EXPECT_TRUE(testing::runTask(container.future(installedLlmsProvider)).isEmpty());
}

}  // namespace
}  // namespace vellis
