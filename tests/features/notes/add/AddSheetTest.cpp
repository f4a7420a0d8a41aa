#include "features/notes/NoteScreens.h"
#include "features/notes/add/AddDock.h"
#include "features/notes/add/AddSheetEntry.h"
#include "features/shell/SelectionState.h"

#include "AddSheetFixture.h"

#include <QFile>
#include <QKeyEvent>

namespace vellis {
namespace {

using testing::processEvents;
using testing::runTask;

constexpr qint64 kLimit = 134'217'728;  // 128 MiB

class AddSheetTest : public testing::AddSheetFixture {
public:
    QList<Notebook> notebooks() { return runTask(notebookRepository().getNotebooks()); }
    void keepNotebooks(int count) {
        QList<Notebook> all = notebooks();
        while (all.size() < count) {
            runTask(notebookRepository().createNotebook(QString("Notebook %1").arg(all.size() + 1)));
            all = notebooks();
        }
        for (int i = count; i < all.size(); ++i) runTask(trashRepository().deleteNotebook(all[i].id));
    }
    std::optional<NewNoteTarget> paneCapture() {
        const auto request = container.read(captureInPaneProvider)->state();
        if (!request) return std::nullopt;
        return request->target;
    }
    QString sizedFile(const QString& name, qint64 bytes) {
        const QString path = store.folder.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(bytes));  // sparse: no 128 MiB written
        return path;
    }
};

TEST_F(AddSheetTest, TheRowsOfBothPages) {
    struct Row {
        const char* name;
        const char* title;
        QString subtitle;
    };
    const auto shown = [&](QWidget* page) {
        QStringList rows;
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
            if (button->objectName().startsWith("add-") && button->objectName() != "add-import-back")
                rows << button->objectName() + " | " + button->text() + " | " +
                            button->accessibleDescription();
        return rows;
    };
    const auto expected = [](std::initializer_list<Row> rows) {
        QStringList out;
        for (const Row& row : rows) out << QString("%1 | %2 | %3").arg(row.name, row.title, row.subtitle);
        return out;
    };
    AddSheetBody* body = openSheet({std::nullopt, std::nullopt, [] {}, [] {}});
    EXPECT_EQ(shown(body->topPage()),
              expected({{"add-write", "Write", "Start from a blank page"},
                        {"add-record", "Record", "Capture audio, transcribed on-device"},
                        {"add-import", "Import", "Audio, a text file, or a folder"},
                        {"add-new-notebook", "New notebook", "A new shelf for your notes"},
                        {"add-new-folder", "New folder", "Group notes in this notebook"}}));
    EXPECT_EQ(shown(body->importPage()),
              expected({{"add-audio", "Audio file", "Transcribe an existing recording"},
                        {"add-video", "Video file", "Transcribe a video’s audio"},
                        {"add-text", "Text file", "A Markdown or text file"},
                        {"add-folder", "Folder", "Markdown files become a new notebook"}}));
    dismissSheet();

    // The extra rows only with their callbacks; Record tells where it will be transcribed.
    struct Case {
        bool signedIn;
        bool cloud;
        const char* subtitle;
    };
    for (const Case c : {Case{false, true, "Capture audio, transcribed on-device"},
                         Case{true, false, "Capture audio, transcribed on-device"},
                         Case{true, true, "Capture audio, transcribe in the cloud"}}) {
        if (c.signedIn)
            signIn(c.cloud);
        else
            container.read(captureSettingsProvider)->setCloudProcessingEnabled(c.cloud);
        body = openSheet();
        EXPECT_FALSE(row("add-new-notebook"));
        EXPECT_FALSE(row("add-new-folder"));
        EXPECT_EQ(row("add-record")->accessibleDescription(), c.subtitle);
        dismissSheet();
    }
}

TEST_F(AddSheetTest, NewNotebookAndNewFolderRunTheirCallbacksAfterTheSheetCloses) {
    QStringList calls;
    const AddSheetOptions options{std::nullopt, std::nullopt,
                                  [&] { calls << QString("notebook, sheet open: %1").arg(sheetOpen()); },
                                  [&] { calls << QString("folder, sheet open: %1").arg(sheetOpen()); }};
    choose("add-new-notebook", options);
    choose("add-new-folder", options);
    EXPECT_EQ(calls, (QStringList{"notebook, sheet open: 0", "folder, sheet open: 0"}));
}

TEST_F(AddSheetTest, EscapeOnTheImportPageReturnsToTheTopPageAndOnTheTopPageCloses) {
    AddSheetBody* body = openSheet();
    showImportPage();
    EXPECT_TRUE(body->onImportPage());
    EXPECT_TRUE(body->topPage()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTest::keyClick(body, Qt::Key_Escape);
    EXPECT_TRUE(sheetOpen());
    EXPECT_FALSE(body->onImportPage());
    ASSERT_TRUE(waitUntil([&] { return body->topOpacity() >= 1.0; }));
    EXPECT_FALSE(body->topPage()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(body->importPage()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTest::keyClick(body, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !sheetOpen(); }));
}

TEST_F(AddSheetTest, PagesCrossFadeAndAPageBelowHalfOpacityTakesNoClicks) {
    AddSheetBody* body = openSheet();
    QTest::mouseClick(row("add-import"), Qt::LeftButton);
    bool sawHalfway = false;
    for (int i = 0; i < 80 && body->importOpacity() < 1.0; ++i) {
        QTest::qWait(5);
        const double top = body->topOpacity();
        const double import = body->importOpacity();
        EXPECT_EQ(body->topPage()->testAttribute(Qt::WA_TransparentForMouseEvents), top < 0.5);
        EXPECT_EQ(body->importPage()->testAttribute(Qt::WA_TransparentForMouseEvents), import < 0.5);
        if (top > 0 && top < 1) sawHalfway = true;
    }
    EXPECT_TRUE(sawHalfway);
    EXPECT_DOUBLE_EQ(body->importOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(body->topOpacity(), 0.0);
}

TEST_F(AddSheetTest, WriteAndRecordGoWhereTheLayoutAndTheNotebooksSay) {
    struct Case {
        const char* name;
        bool narrow;
        const char* row;
        int notebooks;
        std::optional<QString> given;  // "first" stands for the first notebook's id
        std::optional<int> picked;
        bool pickerExpected;
        std::optional<int> expectedNotebook;  // index in the list; none: no notebook
        bool created;                         // anything opened at all
    };
    const Case cases[] = {
        {"wide write, three notebooks, picked", false, "add-write", 3, std::nullopt, 1, true, 1, true},
        {"wide write, three notebooks, dismissed", false, "add-write", 3, std::nullopt, std::nullopt, true,
         std::nullopt, false},
        {"wide write, one notebook", false, "add-write", 1, std::nullopt, std::nullopt, false, 0, true},
        {"wide write, no notebook", false, "add-write", 0, std::nullopt, std::nullopt, false, std::nullopt,
         true},
        {"wide write from all", false, "add-write", 3, QString("all"), 2, true, 2, true},
        {"wide write from a notebook", false, "add-write", 3, QString("first"), std::nullopt, false, 0, true},
        {"wide record, three notebooks", false, "add-record", 3, std::nullopt, 0, true, 0, true},
        {"wide record, no notebook", false, "add-record", 0, std::nullopt, std::nullopt, false, std::nullopt,
         true},
        {"narrow write, one notebook", true, "add-write", 1, std::nullopt, std::nullopt, false, 0, true},
        {"narrow record, three notebooks", true, "add-record", 3, std::nullopt, 2, true, 2, true},
        {"narrow write from a notebook", true, "add-write", 3, QString("first"), std::nullopt, false, 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keepNotebooks(c.notebooks);
        setNarrow(c.narrow);
        router()->go(LibraryScreenArgs{});
        container.read(composeTargetProvider)->clear();
        container.read(captureInPaneProvider)->clear();
        pickerShown.clear();
        pickNotebook = c.picked;
        const QList<Notebook> list = notebooks();
        std::optional<QString> given = c.given;
        if (given == "first") given = list.front().id;
        choose(c.row, {given, QString("folder-1"), {}, {}});
        EXPECT_EQ(!pickerShown.isEmpty(), c.pickerExpected);
        const std::optional<QString> notebookId =
            c.expectedNotebook ? std::optional<QString>(list.at(*c.expectedNotebook).id) : std::nullopt;
        const bool write = QString(c.row) == "add-write";
        const auto compose = container.read(composeTargetProvider)->state();
        const auto capture = paneCapture();
        if (!c.created) {
            EXPECT_FALSE(compose);
            EXPECT_FALSE(capture);
            EXPECT_TRUE(page().screen.is<LibraryScreenArgs>());
            continue;
        }
        if (c.narrow) {
            EXPECT_FALSE(compose);
            EXPECT_FALSE(container.read(captureInPaneProvider)->state());
            if (write) {
                ASSERT_TRUE(page().screen.is<ComposeScreenArgs>());
                EXPECT_EQ(*page().screen.as<ComposeScreenArgs>(),
                          (ComposeScreenArgs{notebookId, QString("folder-1")}));
            } else {
                ASSERT_TRUE(page().screen.is<CaptureScreenArgs>());
                const NewNoteTarget target = page().screen.as<CaptureScreenArgs>()->target;
                EXPECT_EQ(target.notebookId, notebookId);
                EXPECT_EQ(target.folderId, QString("folder-1"));
                EXPECT_FALSE(target.mediaPath);
            }
            continue;
        }
        EXPECT_TRUE(page().screen.is<LibraryScreenArgs>());
        if (write) {
            EXPECT_EQ(compose, (ComposeTarget{QString("folder-1"), notebookId}));
            EXPECT_FALSE(capture);
        } else {
            EXPECT_FALSE(compose);
            ASSERT_TRUE(capture);
            EXPECT_EQ(capture->notebookId, notebookId);
            EXPECT_EQ(capture->folderId, QString("folder-1"));
            EXPECT_TRUE(capture->recordHistory);
            EXPECT_FALSE(capture->summaryOnly);
        }
    }
}

TEST_F(AddSheetTest, WriteOverADirtyEditorInThePaneAsksFirst) {
    container.read(composeTargetProvider)->set(ComposeTarget{std::nullopt, notebook()});
    VellisEditor* editor = embedded(std::nullopt, notebook());
    type(editor->bodyField(), "unsaved words");
    ASSERT_TRUE(shellDirty());
    const QString other = runTask(notebookRepository().createFolder(notebook(), "Other"));

    answers = {false};
    choose("add-write", {notebook(), other, {}, {}});
    EXPECT_EQ(asked,
              QStringList{"Discard changes? | Your unsaved changes to this note will be lost. | Discard"});
    EXPECT_EQ(container.read(composeTargetProvider)->state(), (ComposeTarget{std::nullopt, notebook()}));
    EXPECT_TRUE(shellDirty());

    asked.clear();
    answers = {true};
    choose("add-write", {notebook(), other, {}, {}});
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(container.read(composeTargetProvider)->state(), (ComposeTarget{other, notebook()}));
    EXPECT_FALSE(shellDirty());

    // Record keeps the shell's rule: a capture replaces the new note without asking.
    asked.clear();
    container.read(editorDirtyProvider)->set(true);
    choose("add-record", {notebook(), std::nullopt, {}, {}});
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(paneCapture());
    EXPECT_FALSE(container.read(composeTargetProvider)->state());
}

TEST_F(AddSheetTest, AudioOverTheCloudLimitAsksOnlyWhenSignedInWithCloudOn) {
    const QString exact = sizedFile("exact.m4a", kLimit);
    const QString over = sizedFile("over.m4a", kLimit + 1);
    const QString folder = runTask(notebookRepository().createFolder(notebook(), "Clips"));
    const QString tooLarge =
        "Too large for cloud processing | This clip is over the 128 MB limit for cloud "
        "processing. Process it on this device instead? | Process on device";
    struct Case {
        const char* name;
        bool signedIn;
        bool cloud;
        QString file;
        std::optional<bool> answer;
        bool asks;
        bool handedOver;
        bool forceLocal;
    };
    const Case cases[] = {
        {"signed out, over", false, true, over, std::nullopt, false, true, false},
        {"cloud off, over", true, false, over, std::nullopt, false, true, false},
        {"exactly the limit", true, true, exact, std::nullopt, false, true, false},
        {"one byte over, cancelled", true, true, over, false, true, false, false},
        {"one byte over, dismissed", true, true, over, std::nullopt, true, false, false},
        {"one byte over, on device", true, true, over, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container.read(accountControllerProvider)
            ->set(AccountState{c.signedIn ? AccountStatus::signedIn : AccountStatus::signedOut, {}});
        container.read(captureSettingsProvider)->setCloudProcessingEnabled(c.cloud);
        container.read(captureInPaneProvider)->clear();
        asked.clear();
        answers = {c.answer};
        nextPick = c.file;
        choose("add-audio", {notebook(), folder, {}, {}});
        EXPECT_EQ(asked, c.asks ? QStringList{tooLarge} : QStringList{});
        const auto target = paneCapture();
        ASSERT_EQ(target.has_value(), c.handedOver);
        if (!target) continue;
        EXPECT_EQ(target->mediaPath, c.file);
        EXPECT_EQ(target->notebookId, notebook());
        EXPECT_EQ(target->folderId, folder);
        EXPECT_EQ(target->forceLocal, c.forceLocal);
        EXPECT_FALSE(target->isVideo);
    }
    EXPECT_TRUE(offered.front().startsWith("Audio: mp3 m4a aac wav flac ogg opus aiff amr mp4 wma"));
}

TEST_F(AddSheetTest, TheSizeQuestionIsAskedWithoutTheDestructiveColourAndItsAnswerMayTakeAWhile) {
    signIn(true);
    QStringList neutral;
    auto prompt = std::make_shared<ConfirmPrompt>(*container.read(confirmPromptProvider));
    prompt->askNeutral = [&neutral](QWidget*, QString title, QString,
                                    QString confirm) -> QCoro::Task<std::optional<bool>> {
        neutral << title + " | " + confirm;
        co_await testing::suspendFor(30);
        co_return std::optional<bool>(true);
    };
    container.overrideWith(confirmPromptProvider, prompt);
    nextPick = sizedFile("long.wav", kLimit + 1);
    choose("add-audio", {notebook(), std::nullopt, {}, {}});
    EXPECT_EQ(neutral, QStringList{"Too large for cloud processing | Process on device"});
    EXPECT_TRUE(asked.isEmpty());  // never through the destructive question
    ASSERT_TRUE(paneCapture());
    EXPECT_TRUE(paneCapture()->forceLocal);
}

TEST_F(AddSheetTest, VideoNeverAsksAndGoesToTheCapturePageWhenNarrow) {
    signIn(true);
    setNarrow(true);
    nextPick = sizedFile("talk.mov", kLimit + 1);
    choose("add-video", {notebook(), std::nullopt, {}, {}});
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(offered, QStringList{"Video: mp4 mov m4v avi"});
    ASSERT_TRUE(page().screen.is<CaptureScreenArgs>());
    const NewNoteTarget target = page().screen.as<CaptureScreenArgs>()->target;
    EXPECT_EQ(target.mediaPath, nextPick);
    EXPECT_TRUE(target.isVideo);
    EXPECT_FALSE(target.forceLocal);
}

TEST_F(AddSheetTest, MediaPickerFailuresShowTheirToastAndCancellingDoesNothing) {
    nextPick.reset();
    choose("add-audio", {notebook(), std::nullopt, {}, {}});
    EXPECT_TRUE(toast().isEmpty());
    EXPECT_FALSE(paneCapture());
    pickerFails = true;
    choose("add-video", {notebook(), std::nullopt, {}, {}});
    EXPECT_TRUE(
        waitUntil([&] { return toast() == "Could not open that video.\nThe portal is not running."; }));
    clock.advance(5000);  // the toast's time runs out
    choose("add-audio", {notebook(), std::nullopt, {}, {}});
    EXPECT_TRUE(waitUntil([&] { return toast() == "Could not open that file.\nThe portal is not running."; }))
        << toast().toStdString();
}

TEST_F(AddSheetTest, ATextFileBecomesANoteOpenedAsAPageInBothLayouts) {
    const QString file = store.folder.file("groceries.md");
    testing::writeFileBytes(file, "# Shopping\n\n- eggs\n- [ ] bread");
    const QString folder = runTask(notebookRepository().createFolder(notebook(), "Lists"));
    for (bool narrow : {false, true}) {
        SCOPED_TRACE(narrow ? "narrow" : "wide");
        setNarrow(narrow);
        router()->go(LibraryScreenArgs{});
        nextPick = file;
        choose("add-text", {notebook(), folder, {}, {}});
        ASSERT_TRUE(page().screen.is<NoteViewScreenArgs>());
        const Note note = this->note(page().screen.as<NoteViewScreenArgs>()->noteId);
        EXPECT_EQ(note.title, "Shopping");
        EXPECT_EQ(note.folderId, folder);
        EXPECT_EQ(note.style, NoteStyle::prose);
        EXPECT_EQ(note.blocks.size(), 2);
    }
    EXPECT_EQ(offered.front(), "Text: md markdown txt");
}

TEST_F(AddSheetTest, ATextFileWithoutAnyNotebookCreatesNotes) {
    keepNotebooks(0);
    nextPick = store.folder.file("plain.txt");
    testing::writeFileBytes(*nextPick, "just a line");
    choose("add-text");
    const QList<Notebook> now = notebooks();
    ASSERT_EQ(now.size(), 1);
    EXPECT_EQ(now.front().name, "Notes");
    ASSERT_TRUE(page().screen.is<NoteViewScreenArgs>());
    EXPECT_EQ(note(page().screen.as<NoteViewScreenArgs>()->noteId).notebookId, now.front().id);
}

TEST_F(AddSheetTest, ATextFileThatIsNotUtf8OrUnreadableCreatesNothing) {
    const QString invalid = store.folder.file("latin1.txt");
    testing::writeFileBytes(invalid, QByteArray("caf") + char(0xE9));
    struct Case {
        const char* name;
        QString path;
    };
    for (const Case& c : {Case{"not UTF-8", invalid}, Case{"vanished", store.folder.file("gone.md")}}) {
        SCOPED_TRACE(c.name);
        hideVellisToast();
        nextPick = c.path;
        choose("add-text", {notebook(), std::nullopt, {}, {}});
        EXPECT_TRUE(toast().startsWith("Could not import that file.\n")) << toast().toStdString();
        EXPECT_GT(toast().size(), QString("Could not import that file.\n").size());
        EXPECT_TRUE(runTask(repository().getNotesInNotebook("all")).isEmpty());
        EXPECT_TRUE(page().screen.is<LibraryScreenArgs>());
    }
}

TEST_F(AddSheetTest, TheMenuBarsNewNoteOpensTheRealSheetWithNoTarget) {
    container.read(addSheetProvider)->show(&window);
    ASSERT_TRUE(waitUntil([&] { return sheetOpen(); }));
    EXPECT_FALSE(row("add-new-notebook"));
    EXPECT_FALSE(row("add-new-folder"));
}

TEST_F(AddSheetTest, TheDockOpensOnlyFromItsCircle) {
    QWidget list(&window);
    list.setGeometry(0, 0, 400, 800);
    int taps = 0;
    auto* dock = new AddDock(&list);
    dock->setGeometry(0, 800 - AddDock::kStripHeight, 400, AddDock::kStripHeight);
    QObject::connect(dock, &AddDock::tapped, [&] { ++taps; });
    list.show();
    EXPECT_TRUE(dock->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QRect circle = dock->button()->geometry();
    EXPECT_EQ(circle.x() + circle.width() / 2, 200);
    EXPECT_TRUE(dock->geometry().contains(circle));
    QTest::mouseClick(dock->button(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(list.childAt(dock->geometry().topLeft() + QPoint(5, 5)), nullptr);
}

}  // namespace
}  // namespace vellis
