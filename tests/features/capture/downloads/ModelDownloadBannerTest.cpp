#include "ModelDownloadFixture.h"
#include "core/pipeline/models/ModelCatalogue.h"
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
    ModelDownloadBanner banner(controller, &page);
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
    ModelDownloadBanner banner(controller, &page);
    fetcher->failure = std::make_exception_ptr(ModelIntegrityException("digest mismatch"));
    start(controller->downloadTranscriptModels());
    waitForHeldFetch("the speech model");
    releaseFetch();
    waitForStatus(ModelDownloadStatus::error, "the failure");
    banner.setGeometry(40, 40, 600, banner.sizeHint().height());
    fetcher->failure = nullptr;
    QTest::mouseClick(&banner, Qt::LeftButton, {}, banner.retryRect().center().toPoint());
    waitForHeldFetch("the retry");
    EXPECT_EQ(fetcher->calls.size(), 2u);
    EXPECT_EQ(fetcher->calls[1].fileName, fetcher->calls[0].fileName);
}

}  // namespace
}  // namespace vellis
