#include "ManualClock.h"
#include "TestSupport.h"
#include "base/framework/ProviderContainer.h"
#include "features/capture/downloads/ModelDownloadBanner.h"
#include "features/capture/downloads/ModelDownloadController.h"
#include "features/capture/downloads/ModelDownloadPrompts.h"
#include "features/capture/downloads/ModelDownloadTexts.h"
#include "features/capture/providers/ModelProviders.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/VellisHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdio>

namespace vellis {
namespace {

// A controller held in a given state, for pictures of each one.
class ShownState : public ModelDownloadController {
public:
    using ModelDownloadController::ModelDownloadController;
    void show(const ModelDownloadState& state) { setState(state); }
};

// A settings-like page with the banner at the top of its column.
class Page : public QWidget {
public:
    explicit Page(ProviderContainer& container) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(48, 40, 48, 40);
        column->setSpacing(16);
        const VellisTheme theme = Theme::of(this);
        column->addWidget(new PlainTextBlock("AI and models", theme.type.display, theme.colors.ink, this));
        banner = new ModelDownloadBanner(container, this);
        banner->setMaximumWidth(640);
        column->addWidget(banner);
        column->addWidget(new PlainTextBlock(
            "Transcription and shaping run on this device. Pick the models that suit it best.",
            theme.type.body, theme.colors.muted, this));
        column->addStretch(1);
    }
    ModelDownloadBanner* banner;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::of(this).colors.paper); }
};

const QSize kSizes[] = {QSize(1400, 900), QSize(1024, 768)};
const Brightness kBoth[] = {Brightness::Light, Brightness::Dark};

class ModelDownloadScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { VellisFonts::registerBundledFonts(); }

    void open(Brightness brightness, QSize size) {
        Theme::instance().setBrightness(brightness, false);
        _brightness = brightness;
        _size = size;
        page = std::make_unique<Page>(container);
        page->resize(size);
        page->show();
        VellisHost::registerWindow(page.get(), clock);
        testing::processEvents();
    }
    void close() {
        for (auto* overlay : ModalOverlay::openOverlays(page.get())) overlay->finish();
        testing::processEvents();
        VellisHost::unregisterWindow(page.get());
        page.reset();
        Theme::instance().setBrightness(Brightness::Light, false);
    }
    void save(const QString& name) {
        QTest::qWait(450);
        const QString file = QDir(testing::screenshotFolder())
                                 .filePath(QString("%1-%2x%3-%4.png")
                                               .arg(name)
                                               .arg(_size.width())
                                               .arg(_size.height())
                                               .arg(_brightness == Brightness::Dark ? "dark" : "light"));
        ASSERT_TRUE(page->grab().toImage().save(file)) << file.toStdString();
    }

    // The banner's controller and the models' files, held in the state each picture shows.
    ModelDownloadScreenshotTest() {
        container.overrideWith(modelDownloadControllerProvider,
                               std::static_pointer_cast<ModelDownloadController>(controller));
        for (const auto* provider : {&transcriptModelFileProvider, &languageModelFileProvider}) {
            const bool isSpeech = provider == &transcriptModelFileProvider;
            container.overrideWith(*provider, std::function<QCoro::Task<ModelFileState>(Ref&)>(
                                                  [this, isSpeech](Ref&) -> QCoro::Task<ModelFileState> {
                                                      co_return isSpeech ? speechFile : languageFile;
                                                  }));
        }
    }

    testing::ManualClock clock;
    ProviderContainer container;
    std::shared_ptr<ShownState> controller = std::make_shared<ShownState>(container, clock);
    ModelFileState speechFile;
    ModelFileState languageFile;
    std::unique_ptr<Page> page;
    Brightness _brightness = Brightness::Light;
    QSize _size;
};

TEST_F(ModelDownloadScreenshotTest, BannerInEachState) {
    const auto downloading = [](QString stage, double progress, std::optional<LlmModel> llm,
                                std::optional<QString> queued) {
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
    failed.errorCause = QStringLiteral("The model host could not be reached.");
    ModelDownloadState canceled;
    canceled.status = ModelDownloadStatus::canceled;
    const std::vector<std::pair<const char*, ModelDownloadState>> states = {
        {"download-banner-moving", downloading("", 0, std::nullopt, std::nullopt)},
        {"download-banner-fraction", downloading("Language model", 0.42, LlmModel::e4b, std::nullopt)},
        {"download-banner-queued", downloading("Transcription model", 0.67, std::nullopt, "Language model")},
        {"download-banner-canceled", canceled},
        {"download-banner-failed", failed},
    };
    for (const QSize size : kSizes)
        for (Brightness b : kBoth)
            for (const auto& [name, state] : states) {
                controller->show(state);
                open(b, size);
                save(name);
                close();
            }

    // A present language model that does not load.
    controller->show({});
    languageFile = {ModelFileState::Status::unusable, "gemma-4-E2B-it-Q4_K_M.gguf", "does not load"};
    for (const QSize size : kSizes)
        for (Brightness b : kBoth) {
            open(b, size);
            save("download-banner-unusable");
            close();
        }
}

TEST_F(ModelDownloadScreenshotTest, Prompts) {
    for (const QSize size : kSizes)
        for (Brightness b : kBoth) {
            open(b, size);
            auto firstRun = showModelDownloadPrompt(nullptr, container);
            save("download-prompt-first-run");
            ModalOverlay::openOverlays(page.get()).last()->finish();
            testing::runTask(std::move(firstRun));

            auto generic = showAsrModelDownloadPrompt(
                nullptr, "Download the small speech model?",
                "A more accurate transcription model. It needs a one-time download of about 465 MB.");
            save("download-prompt-generic");
            ModalOverlay::openOverlays(page.get()).last()->finish();
            testing::runTask(std::move(generic));

            auto stop = confirmCancelModelDownload(nullptr, controller);
            save("download-stop-confirm");
            ModalOverlay::openOverlays(page.get()).last()->finish();
            testing::runTask(std::move(stop));
            close();
        }
}

}  // namespace
}  // namespace vellis
