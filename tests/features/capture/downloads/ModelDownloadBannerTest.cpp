#include "ModelDownloadFixture.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "core/pipeline/models/ModelInstallRecord.h"
#include "features/capture/downloads/ModelDownloadBanner.h"
#include "features/capture/downloads/ModelDownloadPrompts.h"
#include "features/capture/downloads/ModelDownloadTexts.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"
#include "ui/widgets/DialogButton.h"
#include "ui/widgets/DialogFrame.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/ToastView.h"
#include "ui/widgets/VellisHost.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace vellis {
namespace {

using testing::waitUntil;
using Model = ModelDownloadBannerModel;

TEST(ModelDownloadBannerModelTest, EachStateShowsItsRow) {
    const auto downloading = [](QString stage, double progress, std::optional<LlmModel> llm = std::nullopt,
                                std::optional<QString> queued = std::nullopt) {
        ModelDownloadState state;
        state.status = ModelDownloadStatus::downloading;
        state.stage = stage;
        state.progress = progress;
        state.llm = llm;
        state.queuedLabel = queued;
        return state;
    };
    ModelDownloadState failed;
    failed.status = ModelDownloadStatus::error;
    failed.error = "ModelIntegrityException: digest mismatch";
    failed.errorCause = "The downloaded file did not match its checksum and was deleted.";
    ModelDownloadState canceled;
    canceled.status = ModelDownloadStatus::canceled;
    struct Case {
        const char* name;
        ModelDownloadState state;
        Model expected;
    };
    const std::vector<Case> cases = {
        {"idle", {}, {}},
        {"canceled", canceled, {Model::Kind::canceled, "Download canceled."}},
        // The failure's own text stays out of the banner; its cause in words goes under the line.
        {"failed",
         failed,
         {Model::Kind::failed,
          "Model download failed.",
          "Retry",
          {},
          Model::Bar::none,
          0,
          false,
          {},
          "The downloaded file did not match its checksum and was deleted."}},
        {"before the first report",
         downloading("", 0),
         {Model::Kind::downloading, "Downloading AI models…", {}, "0%", Model::Bar::indeterminate, 0}},
        {"a fraction",
         downloading("Transcription model", 0.426),
         {Model::Kind::downloading,
          "Downloading transcription model…",
          {},
          "43%",
          Model::Bar::determinate,
          0.426}},
        {"a language model alone can be stopped",
         downloading("Language model", 0.5, LlmModel::e4b),
         {Model::Kind::downloading,
          "Downloading language model…",
          {},
          "50%",
          Model::Bar::determinate,
          0.5,
          true}},
        {"a queued job",
         downloading("Transcription model", 0.1, std::nullopt, "Language model"),
         {Model::Kind::downloading,
          "Downloading transcription model…",
          {},
          "10%",
          Model::Bar::determinate,
          0.1,
          false,
          "Then: language model"}},
    };
    for (const Case& c : cases) EXPECT_TRUE(Model::of(c.state) == c.expected) << c.name;
}

TEST(ModelDownloadBannerModelTest, FollowsWhetherTheModelFilesAreInstalledAndLoadable) {
    using Status = ModelFileState::Status;
    const ModelFileState speechUsable{Status::usable, "ggml-base.bin"};
    const ModelFileState languageUsable{Status::usable, "model.gguf"};
    const ModelFileState languageMissing{Status::missing, "model.gguf"};
    const ModelFileState speechRefused{Status::unusable, "ggml-base.bin", "The speech model ggml-base.bin …"};
    const ModelFileState languageRefused{Status::unusable, "model.gguf", "The language model model.gguf …"};
    const auto failedJob = [](ModelDownloadJob job) {
        ModelDownloadState state;
        state.status = ModelDownloadStatus::error;
        state.job = job;
        return state;
    };
    ModelDownloadState downloading;
    downloading.status = ModelDownloadStatus::downloading;
    const Model failed{Model::Kind::failed, "Model download failed.", "Retry"};
    // One refused file says why under the first line.
    const auto refused = [](const char* text, ModelDownloadJob repair, const char* detail = "") {
        Model model{Model::Kind::unusable, text, "Download again"};
        model.repair = repair;
        model.detail = QString::fromUtf8(detail);
        return model;
    };
    struct Case {
        const char* name;
        ModelDownloadState state;
        ModelFilesSnapshot files;
        Model expected;
    };
    const std::vector<Case> cases = {
        // A failure whose files are in place and loadable since is over, until a restart or not.
        {"a failed speech model, in place since",
         failedJob(ModelDownloadJob::transcript),
         {speechUsable, std::nullopt},
         {}},
        {"a failed full download, both in place since",
         failedJob(ModelDownloadJob::all),
         {speechUsable, languageUsable},
         {}},
        {"a failed full download, one still missing",
         failedJob(ModelDownloadJob::all),
         {speechUsable, languageMissing},
         failed},
        {"a failed language model, not known yet",
         failedJob(ModelDownloadJob::language),
         {speechUsable, std::nullopt},
         failed},
        {"a failed language model, in place but refused",
         failedJob(ModelDownloadJob::language),
         {speechUsable, languageRefused},
         failed},
        // A present file that the program refuses, with the download that replaces it.
        {"nothing to show", {}, {speechUsable, languageMissing}, {}},
        {"a refused speech model",
         {},
         {speechRefused, languageUsable},
         refused("Model file ggml-base.bin can’t be used.", ModelDownloadJob::transcript,
                 "The speech model ggml-base.bin …")},
        {"a refused language model after a speech model's failure was mended",
         failedJob(ModelDownloadJob::transcript),
         {speechUsable, languageRefused},
         refused("Model file model.gguf can’t be used.", ModelDownloadJob::language,
                 "The language model model.gguf …")},
        {"both refused",
         {},
         {speechRefused, languageRefused},
         refused("Model files ggml-base.bin and model.gguf can’t be used.", ModelDownloadJob::all)},
        {"a download runs meanwhile", downloading, {speechRefused, languageRefused}, Model::of(downloading)},
    };
    for (const Case& c : cases) EXPECT_TRUE(Model::of(c.state, c.files) == c.expected) << c.name;
}

// A page painted like the real ones, for the dialogs to open over.
class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::of(this).colors.paper); }
};

class ModelDownloadViewsTest : public testing::ModelDownloadFixture {
protected:
    ModelDownloadViewsTest() {
        page.resize(1024, 768);
        page.show();
        VellisHost::registerWindow(&page, clock);
    }
    ~ModelDownloadViewsTest() override {
        for (auto* overlay : ModalOverlay::openOverlays(&page)) overlay->finish();
        testing::processEvents();
        VellisHost::unregisterWindow(&page);
    }

    ModalOverlay* openDialog() {
        waitUntil([this] { return !ModalOverlay::openOverlays(&page).isEmpty(); }, "the dialog");
        return ModalOverlay::openOverlays(&page).last();
    }
    void click(ModalOverlay* dialog, const char* button) {
        dialog->findChild<DialogButton*>(button)->click();
    }
    QString dialogMessage(ModalOverlay* dialog) {
        return dialog->findChild<PlainTextBlock*>("dialog-message")->text();
    }
    bool toastShows(const QString& message) {
        for (auto* toast : page.findChildren<ToastView*>())
            if (toast->message() == message) return true;
        return false;
    }

    Page page;
};

TEST_F(ModelDownloadViewsTest, TheFirstRunPromptNamesTheEffectiveModelsSizeAndStartsOnlyOnDownload) {
    struct Case {
        const char* name;
        std::optional<LlmModel> chosen;
        std::function<void(ModalOverlay*)> answer;
        bool downloads;
        bool toast;
    };
    const std::vector<Case> cases = {
        {"Download", std::nullopt, [this](auto* d) { click(d, "dialog-confirm"); }, true, false},
        {"the barrier", std::nullopt, [](auto* d) { d->finish(); }, false, false},
        {"Not now, with the larger model", LlmModel::e4b, [this](auto* d) { click(d, "dialog-cancel"); },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->setSelectedLlm(c.chosen);
        auto prompt = showModelDownloadPrompt(nullptr, container);
        ModalOverlay* dialog = openDialog();
        EXPECT_LE(dialog->findChild<DialogFrame*>()->width(), 460);
        const QString size = firstRunDownloadSize(c.chosen.value_or(LlmModel::e2b));
        EXPECT_EQ(dialogMessage(dialog), downloadtext::setupBodyBefore + size + downloadtext::setupBodyAfter);
        c.answer(dialog);
        testing::runTask(std::move(prompt));
        testing::processEvents();
        EXPECT_EQ(controller->state().status == ModelDownloadStatus::downloading, c.downloads);
        EXPECT_EQ(toastShows(downloadtext::laterToast), c.toast);
        // Lets a started download end before the next round.
        fetcher->holdFetches = false;
        releaseFetch();
        waitUntil([this] { return controller->state().status != ModelDownloadStatus::downloading; },
                  "the round");
        fetcher->holdFetches = true;
    }
    EXPECT_NE(firstRunDownloadSize(LlmModel::e4b), firstRunDownloadSize(LlmModel::e2b));
}

TEST_F(ModelDownloadViewsTest, TheGenericPromptAnswersWithTheButtonOrNothing) {
    const std::vector<std::pair<const char*, std::optional<bool>>> cases = {
        {"dialog-confirm", true}, {"dialog-cancel", false}, {nullptr, std::nullopt}};
    for (const auto& [button, expected] : cases) {
        auto prompt = showAsrModelDownloadPrompt(nullptr, "Download the small model?", "About 465 MB.");
        ModalOverlay* dialog = openDialog();
        if (button)
            click(dialog, button);
        else
            dialog->finish();
        EXPECT_EQ(testing::runTask(std::move(prompt)), expected);
    }
    EXPECT_EQ(controller->state(), ModelDownloadState{});
}

TEST_F(ModelDownloadViewsTest, TheBannersCloseIconAsksBeforeStoppingALanguageModel) {
    ModelDownloadBanner banner(container, &page);
    banner.setGeometry(40, 40, 600, banner.sizeHint().height());
    start(controller->downloadTranscriptModels());
    waitForHeldFetch("the speech model");
    EXPECT_TRUE(banner.closeRect().isEmpty());
    releaseFetch();
    waitUntil([this] { return allDone(); }, "the speech model");

    start(controller->downloadLanguageModel());
    waitForHeldFetch("the language model");
    banner.setGeometry(40, 40, 600, banner.sizeHint().height());
    ASSERT_FALSE(banner.closeRect().isEmpty());
    // Declining leaves the download running.
    QTest::mouseClick(&banner, Qt::LeftButton, {}, banner.closeRect().center().toPoint());
    click(openDialog(), "dialog-cancel");
    testing::processEvents();
    releaseFetch();
    waitUntil([this] { return allDone(); }, "the kept download");
    EXPECT_EQ(controller->state().status, ModelDownloadStatus::idle);

    fetcher->failure = nullptr;
    QFile::remove(desktopLlmPath(llmSpec(LlmModel::e2b).fileName));
    start(controller->downloadLanguageModel());
    waitForHeldFetch("the language model again");
    QTest::mouseClick(&banner, Qt::LeftButton, {}, banner.closeRect().center().toPoint());
    ModalOverlay* dialog = openDialog();
    EXPECT_EQ(dialogMessage(dialog), downloadtext::stopMessage);
    click(dialog, "dialog-confirm");
    testing::processEvents();
    releaseFetch();
    waitForStatus(ModelDownloadStatus::canceled, "the stop");
    EXPECT_EQ(banner.model().text, "Download canceled.");
}

TEST_F(ModelDownloadViewsTest, RetryOnTheBannerRunsTheFailedJobAgain) {
    ModelDownloadBanner banner(container, &page);
    fetcher->failure = std::make_exception_ptr(ModelIntegrityException("digest mismatch"));
    start(controller->downloadTranscriptModels());
    waitForHeldFetch("the speech model");
    releaseFetch();
    waitForStatus(ModelDownloadStatus::error, "the failure");
    banner.setGeometry(40, 40, 600, banner.sizeHint().height());
    fetcher->failure = nullptr;
    QTest::mouseClick(&banner, Qt::LeftButton, {}, banner.actionRect().center().toPoint());
    waitForHeldFetch("the retry");
    EXPECT_EQ(fetcher->calls.size(), 2u);
    EXPECT_EQ(fetcher->calls[1].fileName, fetcher->calls[0].fileName);
}

TEST_F(ModelDownloadViewsTest, TheBannerFollowsTheModelsRealStateBothWays) {
    ModelDownloadBanner banner(container, &page);
    testing::installModelFile(speechModelPath(asrModelName(AsrModel::base)));
    testing::installModelFile(desktopLlmPath(llmSpec(LlmModel::e2b).fileName));
    settings->setSelectedLlm(LlmModel::e4b);
    fetcher->failure = std::make_exception_ptr(ModelIntegrityException("digest mismatch"));
    start(controller->downloadLanguageModel(std::nullopt));
    waitForHeldFetch("the larger model");
    releaseFetch();
    waitForStatus(ModelDownloadStatus::error, "the failure");
    waitUntil([&] { return banner.model().kind == Model::Kind::failed; }, "the failure on the banner");

    // Another model that is in place: nothing failed any more, without a restart.
    settings->setSelectedLlm(LlmModel::e2b);
    waitUntil([&] { return banner.model().kind == Model::Kind::hidden; }, "the banner to go");
    EXPECT_EQ(controller->state().status, ModelDownloadStatus::error);

    // The speech model's file changes under the program: the next look at the files shows it.
    const QString speech = speechModelPath(asrModelName(AsrModel::base));
    testing::writeFileBytes(speech, "damaged model");
    container.invalidate(transcriptModelFileProvider);
    waitUntil([&] { return banner.model().kind == Model::Kind::unusable; }, "the refused file");
    EXPECT_EQ(banner.model().text, "Model file ggml-base.bin can’t be used.");
    EXPECT_EQ(banner.model().detail,
              "The speech model ggml-base.bin cannot be used: it has changed since it was "
              "downloaded. Download it again from AI & models in Settings.");

    // "Download again" fetches a fresh copy, which takes the banner away.
    fetcher->failure = nullptr;
    banner.setGeometry(40, 40, 600, banner.sizeHint().height());
    QTest::mouseClick(&banner, Qt::LeftButton, {}, banner.actionRect().center().toPoint());
    waitForHeldFetch("the fresh copy");
    EXPECT_EQ(fetcher->calls.back().fileName, "ggml-base.bin");
    releaseFetch();
    waitForStatus(ModelDownloadStatus::idle, "the fresh copy");
    waitUntil([&] { return banner.model().kind == Model::Kind::hidden; }, "the banner to go again");
    EXPECT_EQ(testing::readFileBytes(speech), fetcher->body);
}

}  // namespace
}  // namespace vellis
