#include "core/text/MarkdownReader.h"
#include "features/notes/NoteScreens.h"
#include "features/notes/editor/EditorTexts.h"
#include "features/notes/editor/NoteEditScreen.h"
#include "features/notes/editor/UnsavedEditsQuestion.h"
#include "features/shell/SelectionState.h"
#include "ui/widgets/SideFlyout.h"

#include "EditorFixture.h"

#include <QApplication>

namespace vellis {
namespace {

using testing::processEvents;
using testing::runTask;

class VellisEditorTest : public testing::EditorFixture {
public:
    QList<Note> notesIn(const QString& notebookId) {
        return runTask(repository().getNotesInNotebook(notebookId));
    }
    QList<Notebook> notebooks() { return runTask(notebookRepository().getNotebooks()); }
    QString onlyNewNoteIn(const QString& notebookId) {
        const QList<Note> notes = notesIn(notebookId);
        return notes.size() == 1 ? notes.front().id : QString();
    }
};

// --- compose ---

TEST_F(VellisEditorTest, ComposeWritesIntoTheGivenFirstOrNewNotebook) {
    const QString first = notebook();
    const QString second = runTask(notebookRepository().createNotebook("Second"));
    const QString folder = runTask(notebookRepository().createFolder(second, "Inbox"));
    struct Case {
        const char* name;
        std::optional<QString> notebookId;
        std::optional<QString> folderId;
        QString expectedNotebook;
        std::optional<QString> expectedFolder;
    };
    const Case cases[] = {
        {"a given notebook and folder", second, folder, second, folder},
        {"the all pseudo-notebook takes the first in order", QString("all"), std::nullopt, first,
         std::nullopt},
        {"no notebook takes the first in order", std::nullopt, std::nullopt, first, std::nullopt},
    };
    for (const Case& c : cases) {
        saved.clear();
        VellisEditor* editor = embedded(std::nullopt, c.notebookId, c.folderId);
        type(editor->titleField(), c.name);
        type(editor->bodyField(), "- one\n- two");
        save(editor);
        ASSERT_TRUE(waitUntil([&] { return !saved.isEmpty(); })) << c.name;
        const Note note = this->note(saved.front());
        EXPECT_EQ(note.title, c.name);
        EXPECT_EQ(note.notebookId, c.expectedNotebook) << c.name;
        EXPECT_EQ(note.folderId, c.expectedFolder) << c.name;
        EXPECT_EQ(note.style, NoteStyle::prose);
        EXPECT_EQ(note.blocks.size(), 2) << c.name;
        delete editor;
    }
}

TEST_F(VellisEditorTest, ComposeWithoutAnyNotebookCreatesNotes) {
    for (const Notebook& existing : notebooks()) runTask(trashRepository().deleteNotebook(existing.id));
    VellisEditor* editor = embedded();
    save(editor);  // empty title and body
    ASSERT_TRUE(waitUntil([&] { return !saved.isEmpty(); }));
    const QList<Notebook> now = notebooks();
    ASSERT_EQ(now.size(), 1);
    EXPECT_EQ(now.front().name, "Notes");
    const Note note = this->note(saved.front());
    EXPECT_EQ(note.notebookId, now.front().id);
    EXPECT_EQ(note.title, "Untitled");
    EXPECT_TRUE(note.blocks.isEmpty());
}

TEST_F(VellisEditorTest, TitlesAreTrimmedAndBlankOnesSaveAsUntitled) {
    struct Case {
        QString typed;
        QString stored;
    };
    const Case cases[] = {{"   ", "Untitled"}, {"\n  Plan \n", "Plan"}, {"Two\nlines", "Two\nlines"}};
    for (const Case& c : cases) {
        saved.clear();
        VellisEditor* editor = embedded(std::nullopt, notebook());
        type(editor->titleField(), c.typed);
        type(editor->bodyField(), "# Not a title\ntext");
        save(editor);
        ASSERT_TRUE(waitUntil([&] { return !saved.isEmpty(); }));
        const Note note = this->note(saved.front());
        EXPECT_EQ(note.title, c.stored);
        // The body is never searched for a title: its heading stays a block.
        ASSERT_FALSE(note.blocks.isEmpty());
        EXPECT_EQ(note.blocks.front().type, NoteBlockType::heading);
        delete editor;
    }
}

TEST_F(VellisEditorTest, SavePressedTwiceQuicklySavesOnce) {
    VellisEditor* editor = embedded(std::nullopt, notebook());
    type(editor->titleField(), "Once");
    save(editor);
    save(editor);
    editor->requestSave();
    ASSERT_TRUE(waitUntil([&] { return !saved.isEmpty(); }));
    processEvents(10);
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(notesIn(notebook()).size(), 1);
}

TEST_F(VellisEditorTest, AsAPageComposeReplacesItselfWithTheNewNoteAndEditPops) {
    router()->push(NoteViewScreenArgs{"before"});
    router()->push(ComposeScreenArgs{notebook(), std::nullopt});
    auto* compose = new NoteEditScreen(container, std::nullopt, notebook(), std::nullopt, &window);
    compose->setGeometry(0, 0, 700, 900);
    compose->show();
    type(compose->editor()->titleField(), "Page note");
    save(compose->editor());
    ASSERT_TRUE(waitUntil([&] {
        return page().screen.is<NoteViewScreenArgs>() &&
               page().screen.as<NoteViewScreenArgs>()->noteId != "before";
    }));
    const QString id = page().screen.as<NoteViewScreenArgs>()->noteId;
    EXPECT_EQ(note(id).title, "Page note");
    // Page editors never touch the shell's dirty state.
    EXPECT_FALSE(shellDirty());

    router()->push(NoteEditScreenArgs{id});
    auto* edit = new NoteEditScreen(container, id, std::nullopt, std::nullopt, &window);
    edit->show();
    waitUntil([&] { return !edit->editor()->isLoading(); });
    type(edit->editor()->titleField(), "Page note, edited");
    EXPECT_FALSE(shellDirty());
    save(edit->editor());
    ASSERT_TRUE(waitUntil([&] { return page().screen.is<NoteViewScreenArgs>(); }));
    EXPECT_EQ(page().screen.as<NoteViewScreenArgs>()->noteId, id);
    EXPECT_EQ(note(id).title, "Page note, edited");
}

// --- edit ---

TEST_F(VellisEditorTest, SavingAnUnchangedRichNoteKeepsIdenticalBlocksAndStoresAVersionFirst) {
    const QString markdown =
        "## Plan\n\nSome **bold** words.\n\n- one\n  - nested\n    - deeper\n- [ ] task\n- [x] done\n\n"
        "1. first\n2. second\n  1. inner\n\n> a quote\n\n```cpp\nint main() {}\n```\n\n---\n\nEnd.";
    const QList<NoteBlock> blocks = parseMarkdown(markdown, false).blocks;
    const QString id = createNote("Rich", blocks, NoteStyle::prose);
    const QList<NoteBlock> before = note(id).blocks;
    VellisEditor* editor = embedded(id);
    EXPECT_EQ(editor->titleField()->toPlainText(), "Rich");
    EXPECT_EQ(editor->bodyField()->toPlainText(), note(id).markdown());
    EXPECT_FALSE(editor->isDirty());
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return !saved.isEmpty(); }));
    EXPECT_EQ(saved, QStringList{"(none)"});
    const auto shape = [](const QList<NoteBlock>& list) {
        QStringList out;
        for (const NoteBlock& block : list)
            out << QString("%1|%2|%3").arg(int(block.type)).arg(block.indent).arg(block.text);
        return out;
    };
    EXPECT_EQ(shape(note(id).blocks), shape(before));
    const QList<NoteVersion> versions = runTask(versionRepository().getNoteVersions(id));
    ASSERT_EQ(versions.size(), 1);
    EXPECT_EQ(versions.front().title, "Rich");
}

TEST_F(VellisEditorTest, EditWritesTitleAndBlocksOnlyAfterAVersion) {
    NewNoteOptions options;
    options.summary = {"kept summary"};
    options.rawTranscript = "kept transcript";
    const QString id =
        createNote("Old", {{"", NoteBlockType::paragraph, "old text", 0}}, NoteStyle::outline, options);
    VellisEditor* editor = embedded(id);
    type(editor->titleField(), "New");
    type(editor->bodyField(), "new text");
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return !saved.isEmpty(); }));
    const Note after = note(id);
    EXPECT_EQ(after.title, "New");
    ASSERT_EQ(after.blocks.size(), 1);
    EXPECT_EQ(after.blocks.front().text, "new text");
    EXPECT_EQ(after.style, NoteStyle::outline);
    EXPECT_EQ(after.summary, QStringList{"kept summary"});
    EXPECT_EQ(after.rawTranscript, "kept transcript");
    const QList<NoteVersion> versions = runTask(versionRepository().getNoteVersions(id));
    ASSERT_EQ(versions.size(), 1);
    EXPECT_EQ(versions.front().title, "Old");
}

TEST_F(VellisEditorTest, ANoteMissingAtOpeningShowsEmptyFieldsAndSaveStoresNothingAndLeaves) {
    VellisEditor* editor = embedded(QString("no-such-note"));
    EXPECT_TRUE(editor->titleField()->toPlainText().isEmpty());
    EXPECT_TRUE(editor->bodyField()->toPlainText().isEmpty());
    type(editor->titleField(), "typed anyway");
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return !saved.isEmpty(); }));
    EXPECT_TRUE(notesIn("all").isEmpty());
    EXPECT_TRUE(toast().isEmpty());
}

TEST_F(VellisEditorTest, ANoteTrashedWhileEditingKeepsTheEditorAndItsText) {
    const QString id = createNote("Going", {{"", NoteBlockType::paragraph, "text", 0}});
    VellisEditor* editor = embedded(id);
    type(editor->bodyField(), "my careful edit");
    runTask(trashRepository().trashNote(id));
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), "This note no longer exists.");
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(editor->bodyField()->toPlainText(), "my careful edit");
    EXPECT_FALSE(editor->isSaving());
    EXPECT_TRUE(runTask(versionRepository().getNoteVersions(id)).isEmpty());
    // Once restored, the same editor saves.
    runTask(trashRepository().restoreNote(id));
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return !saved.isEmpty(); }));
    EXPECT_EQ(note(id).blocks.front().text, "my careful edit");
}

// --- save failures ---

TEST_F(VellisEditorTest, AFailedSaveLeavesTheTextAndSaveUsableWithAToast) {
    struct Case {
        const char* name;
        bool compose;
    };
    for (const Case c : {Case{"compose", true}, Case{"edit", false}}) {
        SCOPED_TRACE(c.name);
        const QString id =
            c.compose ? QString() : createNote("Stored", {{"", NoteBlockType::paragraph, "a", 0}});
        VellisEditor* editor = c.compose ? embedded(std::nullopt, notebook()) : embedded(id);
        type(editor->bodyField(), "words worth keeping");
        failNoteWrites(c.compose ? "INSERT" : "UPDATE");
        save(editor);
        ASSERT_TRUE(editor->isSaving());
        ASSERT_TRUE(waitUntil([&] { return !editor->isSaving(); }));
        EXPECT_TRUE(toast().startsWith("Could not save the note.\n"));
        EXPECT_TRUE(toast().contains("disk is full")) << toast().toStdString();
        EXPECT_TRUE(saved.isEmpty());
        EXPECT_FALSE(editor->isSaving());
        EXPECT_TRUE(editor->saveButton()->isEnabled());
        EXPECT_TRUE(editor->isDirty());
        EXPECT_TRUE(shellDirty());
        // Leaving still asks.
        answers = {false};
        editor->requestLeave();
        ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }));
        EXPECT_EQ(cancelled, 0);
        asked.clear();
        hideVellisToast();
        delete editor;
        processEvents();
        const std::shared_ptr<OpenNoteStore> store = runTask(container.future(noteStoreProvider));
        runTask(store->db->run([kind = QString(c.compose ? "INSERT" : "UPDATE")](SqlCrdt& crdt) {
            sqlite3_exec(crdt.db(), ("DROP TRIGGER fail_" + kind).toUtf8().constData(), nullptr, nullptr,
                         nullptr);
        }));
    }
}

// --- leaving ---

TEST_F(VellisEditorTest, LeavingAsksOnlyWhenDirtyAndOnlyAConfirmLeaves) {
    VellisEditor* editor = embedded(std::nullopt, notebook());
    type(editor->titleField(), "x");
    type(editor->titleField(), "");
    editor->requestLeave();
    ASSERT_TRUE(waitUntil([&] { return cancelled == 1; }));
    EXPECT_TRUE(asked.isEmpty());
    delete editor;

    editor = embedded(std::nullopt, notebook());
    type(editor->bodyField(), "draft");
    for (std::optional<bool> answer : {std::optional<bool>(), std::optional<bool>(false)}) {
        answers = {answer};
        editor->requestLeave();
        ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }));
        processEvents();
        EXPECT_EQ(cancelled, 1);
        asked.clear();
    }
    answers = {true};
    editor->requestLeave();
    ASSERT_TRUE(waitUntil([&] { return cancelled == 2; }));
    EXPECT_EQ(asked,
              QStringList{"Discard changes? | Your unsaved changes to this note will be lost. | Discard"});
    EXPECT_EQ(dirtyWhenHandedBack.back(), false);
}

TEST_F(VellisEditorTest, ABackRequestOnThePageRunsTheBackActionWhichAsksFirst) {
    router()->push(ComposeScreenArgs{});
    auto* screen = new NoteEditScreen(container, std::nullopt, std::nullopt, std::nullopt, &window);
    screen->show();
    type(screen->editor()->bodyField(), "unsaved");
    answers = {false};
    EXPECT_TRUE(screen->takeBackRequest());
    ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }));
    processEvents();
    EXPECT_TRUE(page().screen.is<ComposeScreenArgs>());
    answers = {true};
    screen->takeBackRequest();
    EXPECT_TRUE(waitUntil([&] { return !page().screen.is<ComposeScreenArgs>(); }));
}

TEST_F(VellisEditorTest, TheShellHearsTheDirtyStateUntilHandBackAndAgainAfterRemoval) {
    const QString id = createNote("Note", {{"", NoteBlockType::paragraph, "body", 0}});
    VellisEditor* editor = embedded(id);
    EXPECT_EQ(container.read(openEditorsProvider)->state(), 1);
    EXPECT_FALSE(shellDirty());
    type(editor->bodyField(), "body changed");
    EXPECT_TRUE(shellDirty());
    type(editor->bodyField(), "body");
    EXPECT_FALSE(shellDirty());
    type(editor->titleField(), "Renamed");
    EXPECT_TRUE(shellDirty());
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return !saved.isEmpty(); }));
    EXPECT_EQ(dirtyWhenHandedBack, QList<bool>{false});

    // Removed by its host while dirty: cleared, but only on a later turn.
    type(editor->titleField(), "Again");
    EXPECT_TRUE(shellDirty());
    delete editor;
    EXPECT_EQ(container.read(openEditorsProvider)->state(), 0);
    EXPECT_TRUE(shellDirty());
    processEvents();
    EXPECT_FALSE(shellDirty());
}

// --- formatting ---

TEST_F(VellisEditorTest, TheFormattingBarShowsWithBodyFocusAndItsButtonsKeepIt) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    VellisEditor* editor = embedded(std::nullopt, notebook());
    EXPECT_FALSE(editor->formattingBar()->isVisible());
    type(editor->bodyField(), "one\ntwo");
    editor->bodyField()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return editor->formattingBar()->isVisible(); }));

    QTextCursor cursor = editor->bodyField()->textCursor();
    cursor.setPosition(4);  // a caret at the start of "two"
    editor->bodyField()->setTextCursor(cursor);
    QTest::mouseClick(editor->formattingBar()->findChild<QAbstractButton*>("format-bullet"), Qt::LeftButton);
    EXPECT_EQ(editor->bodyField()->toPlainText(), "one\n- two");
    EXPECT_TRUE(editor->bodyField()->hasFocus());

    cursor = editor->bodyField()->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    editor->bodyField()->setTextCursor(cursor);
    QTest::mouseClick(editor->formattingBar()->findChild<QAbstractButton*>("format-bold"), Qt::LeftButton);
    EXPECT_EQ(editor->bodyField()->toPlainText(), "**one**\n- two");
    EXPECT_EQ(editor->bodyField()->textCursor().selectedText(), "one");
    EXPECT_TRUE(editor->bodyField()->hasFocus());

    editor->titleField()->setFocus();
    EXPECT_TRUE(waitUntil([&] { return !editor->formattingBar()->isVisible(); }));
}

TEST_F(VellisEditorTest, HelpOpensTheFormattingSheet) {
    window.activateWindow();
    VellisEditor* editor = embedded(std::nullopt, notebook());
    editor->bodyField()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return editor->formattingBar()->isVisible(); }));
    QTest::mouseClick(editor->formattingBar()->findChild<QAbstractButton*>("format-help"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window.findChild<SideFlyoutPanel*>() != nullptr; }));
    QWidget* help = window.findChild<QWidget*>("formatting-help");
    ASSERT_TRUE(help);
    const QList<QWidget*> syntax = help->findChildren<QWidget*>("formatting-syntax");
    ASSERT_EQ(syntax.size(), 13);
    EXPECT_EQ(syntax.front()->accessibleName(), "# Heading");
    EXPECT_EQ(syntax.back()->accessibleName(), "---");
    window.findChild<SideFlyoutPanel*>()->close();
    processEvents(10);
}

TEST_F(VellisEditorTest, AnEditorRemovedWhileItsQuestionIsOpenDoesNothingWhenTheAnswerComes) {
    // The question really waits here, as the dialog does.
    auto waiting = std::make_shared<ConfirmPrompt>();
    waiting->ask = [this](QWidget*, QString title, QString, QString) -> QCoro::Task<std::optional<bool>> {
        asked << title;
        co_await testing::suspendFor(20);
        co_return std::optional<bool>(true);
    };
    container.overrideWith(confirmPromptProvider, waiting);
    VellisEditor* editor = embedded(std::nullopt, notebook());
    type(editor->bodyField(), "draft");
    editor->requestLeave();
    ASSERT_EQ(asked.size(), 1);
    delete editor;
    QTest::qWait(60);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(shellDirty());

    // A second leave while the question is open asks nothing more, and one confirm leaves once.
    editor = embedded(std::nullopt, notebook());
    type(editor->bodyField(), "draft");
    editor->requestLeave();
    editor->requestLeave();
    ASSERT_TRUE(waitUntil([&] { return cancelled == 1; }));
    EXPECT_EQ(asked.size(), 2);
}

// --- quitting ---

TEST_F(VellisEditorTest, ClosingTheWindowWithUnsavedEditsAsksAndCancellingKeepsIt) {
    (new WindowCloseGuard(&window, container))->addQuestion(unsavedEditsQuestion(&window));
    VellisEditor* editor = embedded(std::nullopt, notebook());
    EXPECT_FALSE(hasUnsavedEdits(&window));
    EXPECT_TRUE(window.close());  // nothing to lose: closes at once
    EXPECT_TRUE(asked.isEmpty());
    window.show();

    type(editor->bodyField(), "half a thought");
    answers = {false};
    EXPECT_FALSE(window.close());
    ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }));
    processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(editor->bodyField()->toPlainText(), "half a thought");

    asked.clear();
    answers = {true};
    window.close();
    ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
    EXPECT_EQ(asked.size(), 1);
    window.show();
}

}  // namespace
}  // namespace vellis
