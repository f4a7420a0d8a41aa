#include "base/framework/AppPaths.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/notes/menus/CopyIconButton.h"
#include "features/notes/menus/MenuTexts.h"
#include "features/notes/menus/ReadingMenuTexts.h"
#include "features/notes/menus/ReadingNoteMenu.h"
#include "features/notes/reading/HeaderButton.h"
#include "features/notes/reading/NoteReadingPane.h"
#include "features/notes/reading/ReadingPaneActions.h"
#include "features/settings/SettingsScreens.h"
#include "ui/widgets/PageStates.h"
#include "ui/widgets/SideFlyout.h"

#include "../MenusFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>

namespace vellis {
namespace {

using testing::runTask;

QStringList labels(const QList<SheetMenuItem>& items) {
    QStringList out;
    for (const SheetMenuItem& item : items) out << item.label;
    return out;
}

class ReadingNoteMenuTest : public testing::MenusFixture {
public:
    NoteReadingPane* open(const QString& noteId, bool embedded = true) {
        auto* pane = new NoteReadingPane(container, noteId, !embedded, embedded, &window);
        pane->setGeometry(window.rect());
        pane->show();
        waitUntil([&] { return pane->shownNote().has_value(); });
        return pane;
    }
    ReadingMenuHost host(NoteReadingPane* pane, bool embedded = true) {
        return {pane, &container, embedded, std::make_shared<ReadingPaneActions>(container, pane, embedded)};
    }
    void tap(const QList<SheetMenuItem>& items, const QString& label) {
        for (const SheetMenuItem& item : items)
            if (item.label == label) return item.onTap();
        ADD_FAILURE() << "no entry " << label.toStdString();
    }
    SideFlyoutPanel* panel() { return window.findChild<SideFlyoutPanel*>(); }
};

TEST_F(ReadingNoteMenuTest, TheEntriesFollowWhatTheNoteHas) {
    const QString dataDir = appDataDir();
    const QString kept = keptAudioDir(dataDir) + "/rec.aac";
    QDir().mkpath(keptAudioDir(dataDir));
    testing::writeFileBytes(kept, "aac");
    const QList<NoteBlock> body{{"", NoteBlockType::paragraph, "text", 0}};
    Note bare = note(createNote("Bare"));
    Note blocks = note(createNote("Blocks", body));
    Note full = blocks;
    full.summary = {"point"};
    full.rawTranscript = "";
    full.captureStats = CaptureStats{};
    Note backupOnly = blocks;
    backupOnly.audioBackupId = "b1";
    Note local = blocks;
    local.audioPath = kept;
    const struct {
        const char* name;
        Note note;
        const char* entries;
    } cases[] = {
        {"no blocks", bare, "Edit|Version history|Export Markdown|Copy Markdown|Settings|Delete"},
        {"blocks without summary", blocks,
         "Edit|Find and replace|Generate summary|Version history|Export Markdown|Copy "
         "Markdown|Settings|Delete"},
        {"transcript, summary and statistics", full,
         "Edit|Find and replace|Regenerate|Regenerate summary|View transcript|Version history|Capture stats|"
         "Export Markdown|Copy Markdown|Settings|Delete"},
        {"backup only", backupOnly,
         "Edit|Find and replace|Generate summary|Version history|Export Markdown|Copy Markdown|Export audio|"
         "Settings|Delete"},
        {"local recording", local,
         "Edit|Find and replace|Generate summary|Version history|Export Markdown|Copy Markdown|Export audio|"
         "Delete audio|Settings|Delete"},
    };
    NoteReadingPane* pane = open(blocks.id);
    for (const auto& c : cases)
        EXPECT_EQ(labels(readingNoteMenuItems(host(pane), c.note)).join("|"), c.entries) << c.name;

    capture->writing(blocks.id);
    runTask(showReadingNoteMenu(pane, host(pane), blocks));
    EXPECT_TRUE(toasted(menutexts::stillBeingCreated));
    EXPECT_EQ(topOverlay(), nullptr);
}

TEST_F(ReadingNoteMenuTest, DeleteClearsThePaneAndUndoWorksAfterItHasGone) {
    const QString id = createNote("Plan");
    container.read(selectedNoteProvider)->set(id);
    NoteReadingPane* pane = open(id);
    tap(readingNoteMenuItems(host(pane), note(id)), "Delete");
    ASSERT_TRUE(toasted(menutexts::movedToTrash));
    EXPECT_EQ(selected(), std::nullopt);
    EXPECT_FALSE(runTask(repository().getNote(id)));
    delete pane;
    tapToastAction();
    ASSERT_TRUE(waitUntil([&] { return runTask(repository().getNote(id)).has_value(); }));
}

TEST_F(ReadingNoteMenuTest, DeleteAudioAsksFirst) {
    const QString kept = keptAudioDir(appDataDir()) + "/rec.aac";
    QDir().mkpath(keptAudioDir(appDataDir()));
    testing::writeFileBytes(kept, "aac");
    const QString id = createNote("Walk");
    runTask(repository().updateNote(id, NoteUpdate{.audioPath = kept}));
    NoteReadingPane* pane = open(id);
    answers = {std::nullopt, true};
    const auto items = readingNoteMenuItems(host(pane), note(id));
    tap(items, "Delete audio");
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_TRUE(note(id).audioPath);
    tap(items, "Delete audio");
    ASSERT_TRUE(waitUntil([&] { return !note(id).audioPath; }));
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_EQ(asked.last(),
              "Delete audio? | The original recording for this note will be removed. The note and transcript "
              "stay. | "
              "Delete");
}

TEST_F(ReadingNoteMenuTest, TheTranscriptPanelReTranscribesTheLocalRecording) {
    const QString kept = keptAudioDir(appDataDir()) + "/rec.aac";
    QDir().mkpath(keptAudioDir(appDataDir()));
    testing::writeFileBytes(kept, "aac");
    NewNoteOptions options;
    options.rawTranscript = "<b>said</b> this";
    const QString id = createNote("Walk", {}, NoteStyle::outline, options);
    runTask(repository().updateNote(id, NoteUpdate{.audioPath = kept}));
    NoteReadingPane* pane = open(id);
    answers = {true};
    runDetached(showTranscriptPanel(host(pane), note(id)));
    ASSERT_TRUE(waitUntil([&] { return panel() && panel()->findChild<QPlainTextEdit*>(); }));
    EXPECT_EQ(panel()->findChild<QPlainTextEdit*>()->toPlainText(), "<b>said</b> this");

    auto* copy = panel()->findChild<CopyIconButton*>();
    ASSERT_NE(copy, nullptr);
    copy->copy();
    EXPECT_TRUE(copy->isCopied());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "<b>said</b> this");
    clock.advance(CopyIconButton::copiedMs - 1);
    EXPECT_TRUE(copy->isCopied());
    clock.advance(1);
    EXPECT_FALSE(copy->isCopied());
    copy->copy();

    panel()->findChild<HeaderButton*>("retranscribe")->click();
    ASSERT_TRUE(waitUntil([&] { return container.read(captureInPaneProvider)->state().has_value(); }));
    // The copy's reset timer dies with the panel.
    clock.advance(CopyIconButton::copiedMs);
    const NewNoteTarget target = *container.read(captureInPaneProvider)->state()->target;
    EXPECT_EQ(target.mediaPath, kept);
    EXPECT_EQ(target.redoNoteId, id);
    EXPECT_TRUE(target.recordHistory);
    EXPECT_FALSE(target.notebookId);
    EXPECT_EQ(asked.last().section(" | ", 0, 0), readingmenutexts::retranscribeTitle);
}

TEST_F(ReadingNoteMenuTest, WithoutALocalRecordingThereIsNoReTranscribe) {
    NewNoteOptions options;
    options.rawTranscript = "words";
    const QString id = createNote("Walk", {}, NoteStyle::outline, options);
    NoteReadingPane* pane = open(id);
    runDetached(showTranscriptPanel(host(pane), note(id)));
    ASSERT_TRUE(waitUntil([&] { return panel() && panel()->findChild<CopyIconButton*>(); }));
    EXPECT_EQ(panel()->findChild<HeaderButton*>("retranscribe"), nullptr);
    panel()->close();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
}

TEST_F(ReadingNoteMenuTest, HistoryAndSettingsFollowTheLayout) {
    const QString id = createNote("Plan");
    NoteReadingPane* pane = open(id);
    tap(readingNoteMenuItems(host(pane), note(id)), "Version history");
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(paneMode(), PaneMode::versionHistory);
    tap(readingNoteMenuItems(host(pane, false), note(id)), "Version history");
    ASSERT_TRUE(waitUntil([&] { return page().screen.is<VersionHistoryScreenArgs>(); }));

    window.resize(1400, 900);
    tap(readingNoteMenuItems(host(pane), note(id)), "Settings");
    ASSERT_TRUE(waitUntil([&] { return page().screen.is<SettingsHubScreenArgs>(); }));
}

TEST_F(ReadingNoteMenuTest, ThePanesMenuButtonOpensTheMenu) {
    const QString id = createNote("Plan");
    NoteReadingPane* pane = open(id);
    pane->findChild<HeaderButton*>("menu")->click();
    ASSERT_TRUE(waitUntil([&] { return topOverlay() != nullptr; }));
    dismissTop();
}

}  // namespace
}  // namespace vellis
