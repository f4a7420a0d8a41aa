#include "base/framework/AppPaths.h"
#include "base/framework/AtomicFileWriter.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "features/notes/menus/MenuTexts.h"
#include "features/notes/menus/NoteActions.h"
#include "features/notes/menus/NoteMenus.h"
#include "features/notes/menus/NotebookActions.h"

#include "../MenusFixture.h"
#include "FileSizeLimit.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace vellis {
namespace {

using testing::runTask;

QStringList labels(const QList<SheetMenuItem>& items) {
    QStringList out;
    for (const SheetMenuItem& item : items) out << item.label + (item.destructive ? "!" : "");
    return out;
}

// The backup, answering deletions after a real wait.
class DeletingBackups final : public AudioBackupController {
public:
    DeletingBackups() : AudioBackupController(Services{}) {}
    QCoro::Task<bool> deleteBackup(QString backupId) override {
        deleted << backupId;
        co_await testing::suspendFor(5);
        co_return agrees;
    }
    void retry() override { ++retries; }
    QStringList deleted;
    bool agrees = true;
    int retries = 0;
};

// Writes a fixture file, making its folder first.
void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    testing::writeFileBytes(path, bytes);
}

class NoteMenusTest : public testing::MenusFixture {
public:
    // The calling screen of a menu: a view inside the window that a test can close.
    QWidget* screen() {
        auto* view = new QWidget(&window);
        view->show();
        return view;
    }
    void tap(const QList<SheetMenuItem>& items, const QString& label) {
        for (const SheetMenuItem& item : items)
            if (item.label == label) return item.onTap();
        ADD_FAILURE() << "no entry " << label.toStdString();
    }
    Notebook notebookNamed(const QString& name) {
        for (const Notebook& notebook : runTask(notebookRepository().getNotebooks()))
            if (notebook.name == name) return notebook;
        return {};
    }
    QString written(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString("<missing>");
    }
};

TEST_F(NoteMenusTest, EachMenuOffersItsEntriesInOrder) {
    Note note = this->note(createNote("Plan"));
    QWidget* view = screen();
    EXPECT_EQ(labels(noteMenuItems(view, container, note)),
              (QStringList{"Rename", "Pin", "Duplicate", "Export Markdown", "Move to…", "Delete!"}));
    note.pinned = true;
    EXPECT_EQ(labels(noteMenuItems(view, container, note))[1], "Unpin");

    const Folder folder{"f", notebook(), std::nullopt, "Q3", std::nullopt};
    EXPECT_EQ(labels(folderMenuItems(view, container, folder)),
              (QStringList{"Rename", "Move…", "Export…", "Settings", "Delete folder!"}));
    const Notebook book{notebook(), "Notes", 1, 1000};
    EXPECT_EQ(
        labels(notebookMenuItems(view, container, book, NotebookMenuPlace::ownScreen)),
        (QStringList{"Rename", "Duplicate", "Move to folder…", "Export…", "Settings", "Delete notebook!"}));
    EXPECT_EQ(labels(notebookMenuItems(view, container, book, NotebookMenuPlace::libraryRow)),
              (QStringList{"Rename", "Duplicate", "Move to folder…", "Export…", "Delete notebook!"}));
}

TEST_F(NoteMenusTest, TheNoteMenuOfANoteCaptureIsWritingOnlyToasts) {
    const Note note = this->note(createNote("Being made"));
    capture->writing(note.id);
    runTask(showNoteMenu(screen(), container, note));
    EXPECT_TRUE(toasted(menutexts::stillBeingCreated));
    EXPECT_EQ(topOverlay(), nullptr);
}

TEST_F(NoteMenusTest, RenameWritesOnlyAChangedName) {
    const QString id = createNote("Plan");
    QWidget* view = screen();
    const auto items = noteMenuItems(view, container, note(id));
    tap(items, "Rename");
    ASSERT_TRUE(answerName("Plan"));
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(runTask(versionRepository().getNoteVersions(id)).size(), 0);
    EXPECT_EQ(note(id).title, "Plan");

    tap(items, "Rename");
    ASSERT_TRUE(answerName("  <b>Plan</b> B "));
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(note(id).title, "<b>Plan</b> B");
}

TEST_F(NoteMenusTest, ADuplicateIsAnUnpinnedCopyAtTheEnd) {
    NewNoteOptions options;
    options.summary = {"point"};
    options.rawTranscript = "said";
    const QString id =
        createNote("Plan", {{"", NoteBlockType::paragraph, "body", 0}}, NoteStyle::prose, options);
    createNote("Later");
    runTask(repository().setPinned(id, true));
    runTask(duplicateNote(container, note(id)));
    const QList<Note> notes = runTask(repository().getNotesInNotebook(notebook(), true, NoteSort::manual));
    const Note copy = note(notes.last().id);
    EXPECT_EQ(copy.title, "Plan (duplicate)");
    EXPECT_FALSE(copy.pinned);
    EXPECT_EQ(copy.style, NoteStyle::prose);
    EXPECT_EQ(copy.summary, QStringList{"point"});
    EXPECT_EQ(copy.rawTranscript, "said");
    EXPECT_EQ(copy.markdown(), note(id).markdown());
    for (const Note& other : notes) EXPECT_LE(other.position, copy.position);
}

TEST_F(NoteMenusTest, UndoOfATrashedNoteWorksAfterTheScreenClosed) {
    const QString id = createNote("Plan");
    QWidget* view = screen();
    tap(noteMenuItems(view, container, note(id)), "Delete");
    ASSERT_TRUE(waitUntil([&] { return toast() == menutexts::movedToTrash; }));
    EXPECT_FALSE(runTask(repository().getNote(id)));
    delete view;
    tapToastAction();
    ASSERT_TRUE(waitUntil([&] { return runTask(repository().getNote(id)).has_value(); }));
}

TEST_F(NoteMenusTest, DeletingNotebooksAsksWithTheCountAndUndoes) {
    QWidget* view = screen();
    // The only notebook is refused whatever it holds.
    EXPECT_FALSE(runTask(deleteNotebook(view, container, notebookNamed("Notes"))));
    EXPECT_TRUE(toasted(menutexts::onlyNotebook));
    EXPECT_TRUE(asked.isEmpty());

    const QString empty = runTask(notebookRepository().createNotebook("Empty"));
    const QString one = runTask(notebookRepository().createNotebook("One \"quoted\""));
    runTask(repository().createNote(one, std::nullopt, "n", NoteStyle::outline, {}));
    container.invalidate(notebooksProvider);
    answers = {false, true};
    EXPECT_FALSE(runTask(deleteNotebook(view, container, notebookNamed("Empty"))));
    EXPECT_TRUE(runTask(deleteNotebook(view, container, notebookNamed("One \"quoted\""))));
    EXPECT_EQ(
        asked,
        (QStringList{
            "Move \"Empty\" to Trash? | The notebook moves to the Trash. You can restore it anytime. | "
            "Move to Trash",
            "Move \"One \"quoted\"\" to Trash? | The notebook and all 1 note inside it move to the Trash. "
            "You can restore it anytime. | Move to Trash"}));
    EXPECT_TRUE(toasted(menutexts::notebookMovedToTrash));
    EXPECT_TRUE(notebookNamed("One \"quoted\"").id.isEmpty());
    delete view;
    tapToastAction();
    ASSERT_TRUE(waitUntil([&] { return notebookNamed("One \"quoted\"").id == one; }));
    EXPECT_EQ(notebookNamed("One \"quoted\"").noteCount, 1);
    EXPECT_EQ(notebookNamed("Empty").id, empty);
}

TEST_F(NoteMenusTest, DeletingAFolderFromItsOwnScreenLeavesIt) {
    const QString folderId = runTask(notebookRepository().createFolder(notebook(), "Q3"));
    const Folder folder = runTask(notebookRepository().getFolders(notebook())).front();
    QWidget* own = screen();
    int left = 0;
    answers = {std::nullopt, true};
    const auto items = folderMenuItems(own, container, folder, [&] { ++left; });
    tap(items, "Delete folder");
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(runTask(notebookRepository().getFolders(notebook())).size(), 1);
    tap(items, "Delete folder");
    ASSERT_TRUE(waitUntil([&] { return left == 1; }));
    EXPECT_TRUE(runTask(notebookRepository().getFolders(notebook())).isEmpty());
    EXPECT_EQ(asked.last(),
              "Delete \"Q3\"? | The folder and everything inside it move to the Trash. You can restore it — "
              "contents "
              "intact — anytime. | Delete");
    EXPECT_EQ(toastAfterAWhile(), QString());
    Q_UNUSED(folderId);
}

TEST_F(NoteMenusTest, NewFolderAndNotebookAreCreatedWithTheirNames) {
    QWidget* view = screen();
    const QString parent = runTask(notebookRepository().createFolder(notebook(), "Top"));
    runDetached(createFolder(view, container, notebook(), parent));
    ASSERT_TRUE(answerName("Inner"));
    runDetached(createNotebook(view, container));
    ASSERT_TRUE(answerName("Work"));
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    const QList<Folder> folders = runTask(notebookRepository().getFolders(notebook()));
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[1].name, "Inner");
    EXPECT_EQ(folders[1].parentId, parent);
    EXPECT_FALSE(notebookNamed("Work").id.isEmpty());
}

TEST_F(NoteMenusTest, HeaderMenusOpenOnlyForLiveItems) {
    QWidget* button = screen();
    runDetached(openNotebookScreenMenu(button, container, "gone", [] {}));
    runDetached(openCurrentFolderMenu(button, container, notebook(), "gone", [] {}));
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(topOverlay(), nullptr);

    runDetached(openNotebookScreenMenu(button, container, notebook(), [] {}));
    ASSERT_TRUE(waitUntil([&] { return topOverlay() != nullptr; }));
    dismissTop();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));

    // The screen's duplicate tells so; the library's does not.
    tap(notebookMenuItems(button, container, notebookNamed("Notes"), NotebookMenuPlace::ownScreen),
        "Duplicate");
    EXPECT_TRUE(toasted("Duplicated “Notes”"));
    EXPECT_FALSE(notebookNamed("Notes (duplicate)").id.isEmpty());
}

TEST_F(NoteMenusTest, ExportNamesKeepOnlySafeCharacters) {
    const struct {
        const char* title;
        const char* fallback;
        const char* expected;
    } names[] = {
        {"Plan: Q3/Q4 <draft>", "note", "Plan Q3Q4 draft"},
        {"日本語", "note", "note"},
        {"  ../../etc  ", "note", "etc"},
        {"", "recording", "recording"},
    };
    for (const auto& c : names)
        EXPECT_EQ(safeExportFileName(QString::fromUtf8(c.title), c.fallback), c.expected) << c.title;
    const struct {
        const char* path;
        const char* extension;
    } extensions[] = {
        {"/a/b/rec.aac", ".aac"}, {"/a/b/rec.abcde", ".abcde"}, {"/a/b/rec.abcdef", ".m4a"},
        {"/a/b.c/rec", ".m4a"},   {"/a/b/rec.m/x", ".m4a"},     {"/a/b/rec.w v", ".m4a"},
    };
    for (const auto& c : extensions) EXPECT_EQ(recordingExportExtension(c.path), c.extension) << c.path;
}

TEST_F(NoteMenusTest, NoteMarkdownIsCopiedAndSavedWhereChosen) {
    const QString id = createNote("Plan/B", {{"", NoteBlockType::paragraph, "body", 0}});
    runTask(copyNoteMarkdown(container, note(id)));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "# Plan/B\n\nbody");
    EXPECT_TRUE(toasted(menutexts::copiedToClipboard));

    // Cancelled: nothing written, no toast.
    ASSERT_TRUE(clearToast());
    runTask(shareNoteMarkdown(nullptr, container, note(id)));
    EXPECT_EQ(files.proposed.last(), "PlanB.md");
    EXPECT_EQ(toast(), QString());

    const QString target = exportRoot.filePath("chosen.md");
    files.answers = {target};
    runTask(shareNoteMarkdown(nullptr, container, note(id)));
    EXPECT_EQ(written(target), "# Plan/B\n\nbody");
    EXPECT_TRUE(toasted(menutexts::noteExported));
}

TEST_F(NoteMenusTest, ARecordingIsExportedOnlyFromTheAppsFolders) {
    const QString kept = keptAudioDir(appDataDir()) + "/rec.aac";
    put(kept, "aac");
    const QString id = createNote("Walk");
    runTask(repository().updateNote(id, NoteUpdate{.audioPath = kept}));
    files.answers = {exportRoot.filePath("walk.aac")};
    runTask(shareNoteAudio(nullptr, container, note(id)));
    EXPECT_EQ(files.proposed.last(), "Walk.aac");
    EXPECT_EQ(written(exportRoot.filePath("walk.aac")), "aac");
    EXPECT_TRUE(toasted(menutexts::audioExported));

    QTemporaryDir elsewhere;
    const QString foreign = elsewhere.filePath("secret.aac");
    put(foreign, "secret");
    Note other = note(createNote("Foreign"));
    other.audioPath = foreign;
    runTask(shareNoteAudio(nullptr, container, other));
    EXPECT_TRUE(toasted(menutexts::noRecording));
    other.audioBackupId = "b1";
    runTask(shareNoteAudio(nullptr, container, other));
    EXPECT_TRUE(toasted(menutexts::downloadFirst));
    EXPECT_EQ(files.proposed.size(), 1);
}

// The disk fills up between the save dialog and the write, with no room for the note or with room
// for part of the recording: the action fails instead of announcing the export, and the file
// chosen keeps its bytes.
TEST_F(NoteMenusTest, AFullDiskFailsTheExportOfANoteOrItsRecordingAndKeepsTheChosenFile) {
    const QString kept = keptAudioDir(appDataDir()) + "/rec.aac";
    put(kept, QByteArray(2 << 20, 'a'));
    const QString id = createNote("Walk", {{"", NoteBlockType::paragraph, "body", 0}});
    runTask(repository().updateNote(id, NoteUpdate{.audioPath = kept}));
    std::optional<testing::FileSizeLimit> fullDisk;
    struct Row {
        const char* name;
        rlim_t room;
        std::function<QCoro::Task<>()> action;
        QString target;
    };
    const Row rows[] = {
        {"note", 0, [&] { return shareNoteMarkdown(nullptr, container, note(id)); },
         exportRoot.filePath("walk.md")},
        {"recording", 3 << 19, [&] { return shareNoteAudio(nullptr, container, note(id)); },
         exportRoot.filePath("walk.aac")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        put(row.target, "chosen earlier");
        ASSERT_TRUE(clearToast());
        files.answers = {row.target};
        files.beforeAnswer = [&fullDisk, room = row.room] { fullDisk.emplace(room); };
        EXPECT_THROW(runTask(row.action()), FileWriteError);
        fullDisk.reset();
        EXPECT_EQ(written(row.target), "chosen earlier");
        EXPECT_EQ(toastAfterAWhile(), QString());
    }
}

TEST_F(NoteMenusTest, DeletingARecordingRemovesOnlyTheAppsFilesAndTheBackupWhenTheServiceAgrees) {
    auto deleting = std::make_shared<DeletingBackups>();
    container.overrideWith(audioBackupControllerProvider,
                           std::static_pointer_cast<AudioBackupController>(deleting));
    const QString dataDir = appDataDir();
    const QString kept = keptAudioDir(dataDir) + "/rec.aac";
    put(kept, "aac");
    const QString cached = *audioBackupCachePath("b1", dataDir, kept);
    put(cached, "cached");
    const QString pending = pendingSourcePath(dataDir, "n1");
    put(pending, "raw");
    QTemporaryDir elsewhere;
    const QString foreign = elsewhere.filePath("keep.aac");
    put(foreign, "mine");

    const QString id = createNote("Walk");
    runTask(repository().updateNote(id, NoteUpdate{.audioPath = kept}));
    runTask(housekeeping().setAudioBackup(id, "b1", 3));
    runTask(deleteNoteAudio(container, note(id)));
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_FALSE(QFile::exists(cached));
    EXPECT_EQ(deleting->deleted, QStringList{"b1"});
    EXPECT_EQ(deleting->retries, 1);
    EXPECT_FALSE(note(id).audioPath);
    EXPECT_FALSE(note(id).audioBackupId);

    // Synced paths outside the kept recordings stay, and a refused deletion keeps the backup.
    deleting->agrees = false;
    for (const QString& path : {foreign, pending, keptAudioDir(dataDir) + "/../audio/pending/n1.pcm"}) {
        const QString other = createNote("Elsewhere");
        runTask(repository().updateNote(other, NoteUpdate{.audioPath = path}));
        runTask(housekeeping().setAudioBackup(other, "b2", 3));
        runTask(deleteNoteAudio(container, note(other)));
        EXPECT_FALSE(note(other).audioPath) << path.toStdString();
        EXPECT_EQ(note(other).audioBackupId, "b2");
    }
    EXPECT_TRUE(QFile::exists(foreign));
    EXPECT_TRUE(QFile::exists(pending));
    EXPECT_EQ(deleting->retries, 1);
}

}  // namespace
}  // namespace vellis
