#include "base/framework/AppPaths.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "features/notes/player/AudioPlayerProviders.h"
#include "features/notes/player/RecordingPill.h"
#include "features/notes/player/RecordingSection.h"
#include "features/notes/reading/NoteReadingPane.h"
#include "ui/widgets/BottomBars.h"
#include "ui/widgets/PageStates.h"

#include "../NotesUiFixture.h"
#include "features/notes/player/FakeAudioBackend.h"

#include <QDir>

namespace vellis {
namespace {

using testing::runTask;

class RecordingInPaneTest : public testing::NotesUiFixture {
public:
    RecordingInPaneTest() {
        auto owned = std::make_unique<testing::FakeAudioBackend>();
        backend = owned.get();
        player = std::make_shared<AudioPlayerController>(std::move(owned), std::make_shared<NowPlayingSink>(),
                                                         nullptr);
        container.overrideWith(audioPlayerControllerProvider, player);
    }
    NoteReadingPane* open(const QString& noteId) {
        auto* pane = new NoteReadingPane(container, noteId, false, true, &window);
        pane->setGeometry(window.rect());
        pane->show();
        waitUntil([&] { return !qobject_cast<LoadingView*>(pane->body()); });
        testing::processEvents();
        return pane;
    }
    // The room left below the last block.
    static int endSpace(NoteReadingPane* pane) {
        return pane->findChild<QWidget*>(QStringLiteral("bottomSpace"))->minimumHeight();
    }

    testing::FakeAudioBackend* backend = nullptr;
    std::shared_ptr<AudioPlayerController> player;
};

TEST_F(RecordingInPaneTest, TheHeadPlaysTheKeptRecordingAndTheColumnEndsClearOfThePlayer) {
    QDir().mkpath(keptAudioDir(appDataDir()));
    const QString recording = keptAudioDir(appDataDir()) + "/walk.m4a";
    testing::writeFileBytes(recording, "aac");
    const QString id = createNote("Walk", {{"p", NoteBlockType::paragraph, "Along the river.", 0}});
    NoteUpdate update;
    update.audioPath = recording;
    update.audioDurationMs = 65'000;
    runTask(repository().updateNote(id, update));

    NoteReadingPane* pane = open(id);
    const QList<RecordingSection*> sections = pane->findChildren<RecordingSection*>();
    ASSERT_EQ(sections.size(), 1);
    ASSERT_TRUE(sections[0]->isVisibleTo(pane));
    EXPECT_EQ(sections[0]->pill()->text(), "Play recording");
    EXPECT_EQ(sections[0]->pill()->detail(), "01:05");

    const int before = endSpace(pane);
    QTest::mouseClick(sections[0]->pill(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return player->state().playing; }));
    EXPECT_EQ(player->state().path, recording);
    testing::processEvents();
    EXPECT_EQ(endSpace(pane), before + kBottomBarHeight);

    // Position reports leave the pane as it is; closing gives the room back.
    backend->reportPosition(std::chrono::seconds(3));
    EXPECT_EQ(endSpace(pane), before + kBottomBarHeight);
    runTask(player->close());
    testing::processEvents();
    EXPECT_EQ(endSpace(pane), before);
}

TEST_F(RecordingInPaneTest, ANoteWithoutARecordingHasNoSection) {
    NoteReadingPane* pane = open(createNote("Plain"));
    for (RecordingSection* section : pane->findChildren<RecordingSection*>())
        EXPECT_FALSE(section->isVisibleTo(pane));
}

}  // namespace
}  // namespace vellis
