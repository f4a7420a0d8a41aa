#include "features/notes/player/PlayerButtons.h"
#include "features/notes/player/RecordingPill.h"
#include "features/notes/player/RecordingSection.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/ToastHost.h"
#include "ui/widgets/ToastView.h"
#include "ui/widgets/VellisHost.h"

#include "FakeAudioBackend.h"
#include "ManualClock.h"
#include "TestSupport.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::FakeAudioBackend;

// Stands in for the backup's restore: answers after a real wait, with a path, none or a failure.
struct ScriptedDownload {
    std::optional<QString> answer;
    bool fails = false;
    int calls = 0;

    std::function<QCoro::Task<std::optional<QString>>(Note)> function() {
        return [this](Note) -> QCoro::Task<std::optional<QString>> {
            ++calls;
            const std::optional<QString> result = answer;
            const bool failing = fails;
            co_await testing::suspendFor(20);
            if (failing) throw std::runtime_error("network error");
            co_return result;
        };
    }
};

class RecordingSectionTest : public ::testing::Test {
protected:
    RecordingSectionTest() {
        VellisHost::registerWindow(&window, clock);
        window.resize(700, 400);
        window.show();
        auto owned = std::make_unique<FakeAudioBackend>();
        backend = owned.get();
        player = std::make_shared<AudioPlayerController>(std::move(owned), std::make_shared<NowPlayingSink>(),
                                                         nullptr);
        testing::writeFileBytes(folder.file("kept.m4a"), QByteArray(2048, 'a'));
    }
    ~RecordingSectionTest() override {
        for (auto* overlay : ModalOverlay::openOverlays(&window)) overlay->finish();
        delete section;
        VellisHost::unregisterWindow(&window);
    }

    Note note(bool kept, std::optional<QString> backupId = std::nullopt) const {
        Note made;
        made.id = "n1";
        made.title = "Walk";
        if (kept) made.audioPath = folder.file("kept.m4a");
        made.audioDurationMs = 65'000;
        made.audioBackupId = backupId;
        if (backupId) made.audioBackupBytes = 3'565'158;
        return made;
    }
    RecordingSection* open(const Note& shown) {
        RecordingSources sources;
        sources.localPath = [](const Note& n) { return n.audioPath; };
        sources.download = download.function();
        sources.backupFacts = facts;
        section = new RecordingSection(shown, player, sources, &window);
        section->setGeometry(10, 10, 600, 100);
        testing::processEvents();
        return section;
    }
    QString toast() const {
        const ToastView* view = VellisHost::toasts()->visibleToast();
        return view ? view->message() : QString();
    }

    testing::TempFolder folder;
    testing::ManualClock clock;
    QWidget window;
    FakeAudioBackend* backend = nullptr;
    std::shared_ptr<AudioPlayerController> player;
    std::shared_ptr<BackupFactsHolder> facts = std::make_shared<BackupFactsHolder>();
    ScriptedDownload download;
    RecordingSection* section = nullptr;
};

TEST_F(RecordingSectionTest, ANoteWithoutAnyRecordingShowsNothing) {
    open(note(false));
    EXPECT_TRUE(section->state().resolved);
    EXPECT_FALSE(section->isVisible());
}

TEST_F(RecordingSectionTest, AKeptRecordingPlaysWithItsDuration) {
    open(note(true));
    ASSERT_TRUE(section->isVisible());
    EXPECT_EQ(section->pill()->text(), "Play recording");
    EXPECT_EQ(section->pill()->detail(), "01:05");
    EXPECT_EQ(section->state().fileBytes, 2048);
    QTest::mouseClick(section->pill(), Qt::LeftButton);
    testing::runTask(testing::suspendFor(30));
    EXPECT_EQ(player->state().id, "n1");
    EXPECT_EQ(backend->loads, QStringList{folder.file("kept.m4a")});
}

TEST_F(RecordingSectionTest, ARecordingThatCannotPlayShowsTheToast) {
    backend->autoLoadMs.reset();
    open(note(true));
    QTest::mouseClick(section->pill(), Qt::LeftButton);
    QTimer::singleShot(10, backend, [this] { backend->failLoad("corrupt"); });
    testing::runTask(testing::suspendFor(40));
    EXPECT_EQ(toast(), QString::fromUtf8("Couldn’t play this recording."));
    EXPECT_EQ(player->state(), AudioPlayerState{});
}

TEST_F(RecordingSectionTest, ABackedUpRecordingDownloadsThenPlays) {
    download.answer = folder.file("kept.m4a");
    open(note(false, "b1"));
    EXPECT_EQ(section->pill()->text(), "Download recording");
    EXPECT_EQ(section->pill()->detail(), "3.4 MB");

    QTest::mouseClick(section->pill(), Qt::LeftButton);
    EXPECT_EQ(section->pill()->text(), QString::fromUtf8("Downloading…"));
    EXPECT_TRUE(section->pill()->isBusy());
    EXPECT_TRUE(section->pill()->detail().isEmpty());
    QTest::mouseClick(section->pill(), Qt::LeftButton);  // ignored while downloading
    testing::runTask(testing::suspendFor(60));
    EXPECT_EQ(download.calls, 1);
    EXPECT_EQ(section->pill()->text(), "Play recording");
    EXPECT_EQ(player->state().path, folder.file("kept.m4a"));
}

TEST_F(RecordingSectionTest, AFailedDownloadOffersARetryAndNothingRestoredReturnsToDownload) {
    download.fails = true;
    open(note(false, "b1"));
    QTest::mouseClick(section->pill(), Qt::LeftButton);
    testing::runTask(testing::suspendFor(60));
    EXPECT_TRUE(section->state().downloadFailed);
    EXPECT_TRUE(section->retryText()->isVisible());
    EXPECT_EQ(section->pill()->text(), "Download recording");

    download.fails = false;
    download.answer.reset();
    QTest::mouseClick(section->pill(), Qt::LeftButton);
    EXPECT_FALSE(section->retryText()->isVisible());
    testing::runTask(testing::suspendFor(60));
    EXPECT_EQ(download.calls, 2);
    EXPECT_FALSE(section->state().downloadFailed);
    EXPECT_EQ(section->pill()->text(), "Download recording");
    EXPECT_FALSE(player->state().id);
}

TEST_F(RecordingSectionTest, ASectionGoneDuringTheDownloadIsLeftAlone) {
    download.answer = folder.file("kept.m4a");
    open(note(false, "b1"));
    QTest::mouseClick(section->pill(), Qt::LeftButton);
    delete section;
    section = nullptr;
    testing::runTask(testing::suspendFor(60));
    EXPECT_FALSE(player->state().id);
}

TEST_F(RecordingSectionTest, TheCloudOffIconExplainsWhyARecordingIsNotBackedUp) {
    facts->set({true, true, true});
    open(note(true));
    ASSERT_TRUE(section->cloudOffButton()->isVisible());
    EXPECT_EQ(section->skipReason(), AudioBackupSkipReason::storageFull);
    QTest::mouseClick(section->cloudOffButton(), Qt::LeftButton);
    testing::processEvents();
    const auto overlays = ModalOverlay::openOverlays(&window);
    ASSERT_EQ(overlays.size(), 1);
    QStringList texts;
    for (const PlainTextBlock* block : overlays[0]->findChildren<PlainTextBlock*>()) texts << block->text();
    EXPECT_TRUE(texts.contains("Storage limit exceeded")) << texts.join(" | ").toStdString();

    // The facts are watched: backup switched off hides the icon.
    facts->set({false, true, true});
    EXPECT_FALSE(section->cloudOffButton()->isVisible());
}

TEST_F(RecordingSectionTest, AnotherNoteIsResolvedAgain) {
    open(note(false, "b1"));
    EXPECT_EQ(section->pill()->text(), "Download recording");
    Note kept = note(true);
    kept.id = "n2";
    section->setNote(kept);
    EXPECT_EQ(section->pill()->text(), "Play recording");
    EXPECT_EQ(section->state().localPath, folder.file("kept.m4a"));
}

class PaperColumn : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::of(this).colors.paper); }
};

TEST_F(RecordingSectionTest, ScreenshotsOfEachState) {
    VellisFonts::registerBundledFonts();
    for (Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        Theme::instance().setBrightness(brightness, false);
        for (const QSize size : {QSize(1400, 900), QSize(700, 900)}) {
            PaperColumn page;
            page.resize(size.width(), 420);
            auto* column = new QVBoxLayout(&page);
            column->setContentsMargins(48, 32, 48, 32);
            column->setSpacing(24);
            RecordingSources sources;
            sources.localPath = [](const Note& n) { return n.audioPath; };
            download.answer.reset();
            download.fails = true;
            sources.download = download.function();
            sources.backupFacts = std::make_shared<BackupFactsHolder>(BackupFacts{true, true, true});
            auto* play = new RecordingSection(note(true), player, sources, &page);
            auto* offer = new RecordingSection(note(false, "b1"), player, sources, &page);
            auto* busy = new RecordingSection(note(false, "b1"), player, sources, &page);
            auto* failed = new RecordingSection(note(false, "b1"), player, sources, &page);
            for (QWidget* shown : {static_cast<QWidget*>(play), static_cast<QWidget*>(offer),
                                   static_cast<QWidget*>(busy), static_cast<QWidget*>(failed)})
                column->addWidget(shown);
            column->addStretch(1);
            page.show();
            QTest::mouseClick(failed->pill(), Qt::LeftButton);
            testing::runTask(testing::suspendFor(60));
            QTest::mouseClick(busy->pill(), Qt::LeftButton);
            testing::processEvents();
            const QString file = QDir(testing::screenshotFolder())
                                     .filePath(QString("recording-section-%1x%2-%3.png")
                                                   .arg(size.width())
                                                   .arg(size.height())
                                                   .arg(brightness == Brightness::Dark ? "dark" : "light"));
            ASSERT_TRUE(page.grab().save(file)) << file.toStdString();
            testing::runTask(testing::suspendFor(60));
        }
    }
    Theme::instance().setBrightness(Brightness::Light, false);
}

}  // namespace
}  // namespace vellis
