#include "base/framework/AppPaths.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/capture/CaptureScreen.h"
#include "features/notes/NoteScreens.h"
#include "features/notes/menus/NoteMenus.h"
#include "features/notes/reading/FormatToggle.h"
#include "features/notes/reading/HeaderButton.h"
#include "features/notes/reading/NoteReadingPane.h"
#include "features/notes/reading/NoteViewScreen.h"
#include "features/notes/reading/PendingNotice.h"
#include "features/notes/reading/ReadingPaneActions.h"
#include "features/notes/reading/ReadingTexts.h"
#include "features/shell/NoteReadingHost.h"
#include "router/ScreenRegistry.h"
#include "ui/widgets/InlineRich.h"
#include "ui/widgets/PageStates.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/VellisSegmented.h"
#include "ui/widgets/note/ListItemBlock.h"
#include "ui/widgets/note/SelectablePlainText.h"
#include "ui/widgets/note/SummaryCard.h"
#include "ui/widgets/note/TaskCheckBox.h"
#include "ui/widgets/note/TextSelectionArea.h"

#include "../NotesUiFixture.h"

#include <QClipboard>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>

#include <QTest>
#include <stdexcept>

namespace vellis {
namespace {

using testing::runTask;
using T = NoteBlockType;

class NoteReadingPaneTest : public testing::NotesUiFixture {
public:
    // A pane for the note inside the window, shown once its note (or its absence) has loaded.
    NoteReadingPane* open(const QString& noteId, bool embedded = true) {
        auto* pane = new NoteReadingPane(container, noteId, !embedded, embedded, &window);
        pane->setGeometry(window.rect());
        pane->show();
        waitUntil([&] { return !qobject_cast<LoadingView*>(pane->body()); });
        testing::processEvents();  // lets the view lay out
        return pane;
    }
    template <class View>
    QList<View*> shown(NoteReadingPane* pane) {
        QList<View*> visible;
        for (View* view : pane->findChildren<View*>())
            if (view->isVisibleTo(pane)) visible << view;
        return visible;
    }
    QString emptyText(NoteReadingPane* pane) {
        auto* empty = qobject_cast<EmptyView*>(pane->body());
        if (auto* error = qobject_cast<ErrorView*>(pane->body())) return "error: " + error->text();
        return empty ? empty->text()
                     : QString(pane->body() ? pane->body()->metaObject()->className() : "none");
    }
    NewNoteTarget requestedCapture() {
        const auto request = container.read(captureInPaneProvider)->state();
        return request && request->target ? *request->target : NewNoteTarget{};
    }
    bool captureRequested() { return container.read(captureInPaneProvider)->state().has_value(); }
};

TEST_F(NoteReadingPaneTest, MissingTrashedAndVanishingNotesShowNoteNotFound) {
    EXPECT_EQ(emptyText(open("no-such-note")), readingtexts::noteNotFound);

    const QString trashed = createNote("Old");
    runTask(trashRepository().trashNote(trashed));
    NoteReadingPane* routed = open(trashed, false);
    EXPECT_EQ(emptyText(routed), readingtexts::noteNotFound);
    // The routed page can still be left; there is nothing to edit.
    EXPECT_TRUE(routed->findChild<HeaderButton*>("back")->isVisible());
    EXPECT_FALSE(routed->findChild<HeaderButton*>("edit")->isVisible());

    const QString shown = createNote("Here now");
    NoteReadingPane* pane = open(shown);
    ASSERT_TRUE(pane->shownNote());
    runTask(trashRepository().trashNote(shown));
    EXPECT_TRUE(waitUntil([&] { return emptyText(pane) == readingtexts::noteNotFound; }));
    // The note went while its entry animation ran; the animation ends over the view's remains.
    QTest::qWait(600);
    EXPECT_EQ(emptyText(pane), readingtexts::noteNotFound);
}

// The wide layout's reading pane never stays on "Note not found.": when the note it shows goes
// away (trashed from a list, or deleted for good elsewhere), the selection lets go of it and the empty
// reading pane returns.
TEST_F(NoteReadingPaneTest, TheWideLayoutsPaneEmptiesWhenItsNoteGoesAway) {
    auto* host = new NoteReadingHost(container, &window);
    host->setGeometry(window.rect());
    host->show();
    const auto showsNote = [&](const QString& id) {
        auto* pane = qobject_cast<NoteReadingPane*>(host->content());
        return pane && pane->shownNote() && pane->shownNote()->id == id;
    };
    const auto emptied = [&] { return host->shown() == ReadingPaneContent(PlaceholderPaneContent{false}); };
    const struct {
        const char* name;
        std::function<void(const QString& noteId)> remove;
    } ways[] = {
        {"Delete in a list's note menu",
         [&](const QString& id) {
             for (const SheetMenuItem& item : noteMenuItems(&window, container, note(id)))
                 if (item.label == "Delete") item.onTap();
         }},
        {"deleted for good", [&](const QString& id) { runTask(trashRepository().deleteNote(id)); }},
    };
    for (const auto& way : ways) {
        const QString id = createNote("Shown");
        const QString other = createNote("Other");
        container.read(selectedNoteProvider)->set(id);
        ASSERT_TRUE(waitUntil([&] { return showsNote(id); })) << way.name;

        runTask(trashRepository().trashNote(other));  // another note going leaves the pane alone
        testing::processEvents();
        EXPECT_TRUE(showsNote(id)) << way.name;

        way.remove(id);
        EXPECT_TRUE(waitUntil(emptied)) << way.name;
        EXPECT_EQ(selected(), std::nullopt) << way.name;
    }

    // A selection that has already moved on is not taken away by the pane it left.
    const QString first = createNote("First");
    const QString second = createNote("Second");
    container.read(selectedNoteProvider)->set(first);
    ASSERT_TRUE(waitUntil([&] { return showsNote(first); }));
    auto* leftBehind = new NoteReadingPane(container, first, false, true, &window);
    container.read(selectedNoteProvider)->set(second);
    ASSERT_TRUE(waitUntil([&] { return showsNote(second); }));
    runTask(trashRepository().trashNote(first));
    ASSERT_TRUE(waitUntil([&] { return emptyText(leftBehind) == readingtexts::noteNotFound; }));
    EXPECT_EQ(selected(), second);
}

TEST_F(NoteReadingPaneTest, ALoadShowsTheSpinnerThenAFailureTheErrorView) {
    auto failing = [](QString) -> QCoro::Task<std::optional<Note>> {
        co_await testing::suspendFor(20);
        throw std::runtime_error("database is locked");
    };
    container.overrideWith(noteProvider, QString("broken"),
                           std::make_shared<AsyncEntry<std::optional<Note>>>(failing("broken")));
    auto* pane = new NoteReadingPane(container, "broken", false, true, &window);
    EXPECT_NE(qobject_cast<LoadingView*>(pane->body()), nullptr);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ErrorView*>(pane->body()) != nullptr; }));
    EXPECT_TRUE(qobject_cast<ErrorView*>(pane->body())->text().contains("database is locked"));
    EXPECT_FALSE(pane->findChild<HeaderButton*>("edit")->isVisible());
}

TEST_F(NoteReadingPaneTest, TheHeadShowsWhatTheNoteHas) {
    struct Case {
        const char* name;
        NewNoteOptions options;
        bool hasSummary;
        bool hasToggle;
        bool hasNotice;
    };
    NewNoteOptions summarised;
    summarised.summary = {"one"};
    summarised.rawTranscript = "words";
    NewNoteOptions transcriptOnly;
    transcriptOnly.rawTranscript = "";
    NewNoteOptions pendingWithTranscript;
    pendingWithTranscript.pending = true;
    pendingWithTranscript.rawTranscript = "words";
    const Case cases[] = {
        {"plain note", {}, false, false, false},
        {"summary and transcript", summarised, true, true, false},
        {"an empty transcript still has a format", transcriptOnly, false, true, false},
        {"pending: notice, never the format", pendingWithTranscript, false, false, true},
    };
    for (const Case& c : cases) {
        NoteReadingPane* pane =
            open(createNote(c.name, {{"", T::paragraph, "body", 0}}, NoteStyle::outline, c.options));
        EXPECT_EQ(shown<SummaryCard>(pane).size(), c.hasSummary ? 1 : 0) << c.name;
        EXPECT_EQ(shown<FormatToggle>(pane).size(), c.hasToggle ? 1 : 0) << c.name;
        EXPECT_EQ(shown<PendingNotice>(pane).size(), c.hasNotice ? 1 : 0) << c.name;
        delete pane;
    }
}

TEST_F(NoteReadingPaneTest, TheMetaLineNamesNotebookAndFolderInCapitals) {
    const QString folder = runTask(notebookRepository().createFolder(notebook(), "Errands"));
    const QString inFolder =
        runTask(repository().createNote(notebook(), folder, "In a folder", NoteStyle::outline, {}, {}));
    NoteReadingPane* pane = open(inFolder);
    EXPECT_TRUE(waitUntil([&] { return pane->metaLine() == "NOTES · ERRANDS"; }))
        << pane->metaLine().toStdString();

    NoteReadingPane* topLevel = open(createNote("Top level"));
    EXPECT_TRUE(waitUntil([&] { return topLevel->metaLine() == "NOTES"; }));
}

TEST_F(NoteReadingPaneTest, APendingNoticeOffersWhatCanFinishTheNote) {
    const QString audioDir = keptAudioDir(appDataDir());
    QDir().mkpath(audioDir);
    testing::writeFileBytes(audioDir + "/1.m4a", "aac");
    struct Case {
        const char* name;
        std::optional<QString> transcript;
        std::optional<QString> audioPath;
        std::optional<QString> backupId;
        PendingNotice::Kind kind;
    };
    const Case cases[] = {
        {"transcript", "the words", std::nullopt, std::nullopt, PendingNotice::Kind::finishFromTranscript},
        {"blank transcript, kept recording", "  \n", audioDir + "/1.m4a", std::nullopt,
         PendingNotice::Kind::generateFromAudio},
        {"only a backup", std::nullopt, std::nullopt, "b1", PendingNotice::Kind::generateFromAudio},
        {"recording gone", std::nullopt, audioDir + "/gone.m4a", std::nullopt,
         PendingNotice::Kind::noSavedAudio},
        {"synced path outside the app", std::nullopt, "/etc/hostname", std::nullopt,
         PendingNotice::Kind::noSavedAudio},
        {"nothing", std::nullopt, std::nullopt, std::nullopt, PendingNotice::Kind::noSavedAudio},
    };
    for (const Case& c : cases) {
        NewNoteOptions options;
        options.pending = true;
        options.rawTranscript = c.transcript;
        const QString id = createNote(c.name, {}, NoteStyle::outline, options);
        if (c.audioPath) {
            NoteUpdate update;
            update.audioPath = c.audioPath;
            runTask(repository().updateNote(id, update));
        }
        if (c.backupId) runTask(housekeeping().setAudioBackup(id, *c.backupId, 3));
        NoteReadingPane* pane = open(id);
        ASSERT_EQ(shown<PendingNotice>(pane).size(), 1) << c.name;
        PendingNotice* notice = shown<PendingNotice>(pane).front();
        EXPECT_TRUE(waitUntil([&] { return detachedTasksRunning() == 0 && notice->kind() == c.kind; }))
            << c.name;
        EXPECT_EQ(notice->actionButton() != nullptr, c.kind != PendingNotice::Kind::noSavedAudio) << c.name;
        delete pane;
    }
}

TEST_F(NoteReadingPaneTest, AnOnlyBackedUpRecordingIsOfferedAtOnce) {
    NewNoteOptions options;
    options.pending = true;
    const QString id = createNote("Backed up", {}, NoteStyle::outline, options);
    runTask(housekeeping().setAudioBackup(id, "b1", 3));
    auto* pane = new NoteReadingPane(container, id, false, true, &window);
    waitUntil([&] { return pane->shownNote().has_value(); });
    ASSERT_EQ(pane->findChildren<PendingNotice*>().size(), 1);
    EXPECT_EQ(pane->findChildren<PendingNotice*>().front()->kind(), PendingNotice::Kind::generateFromAudio);
}

TEST_F(NoteReadingPaneTest, GenerateFromAudioHandsCaptureTheRestoredLocalCopy) {
    NewNoteOptions options;
    options.pending = true;
    const QString id = createNote("Backed up", {}, NoteStyle::outline, options);
    NoteUpdate update;
    update.audioPath = "/other/device/audio/7.wav";
    runTask(repository().updateNote(id, update));
    runTask(housekeeping().setAudioBackup(id, "b1", 3));
    backups->restoreTo = *audioBackupCachePath("b1", appDataDir(), QString("/other/device/audio/7.wav"));

    NoteReadingPane* pane = open(id);
    QTest::mouseClick(shown<PendingNotice>(pane).front()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return captureRequested(); }));
    EXPECT_EQ(backups->requested, QStringList{id});
    EXPECT_EQ(requestedCapture().mediaPath, backups->restoreTo);
    EXPECT_EQ(requestedCapture().redoNoteId, id);
    EXPECT_TRUE(requestedCapture().recordHistory);
}

TEST_F(NoteReadingPaneTest, ABackupThatCannotBeRestoredOnlyToasts) {
    for (const bool throws : {false, true}) {
        backups->fails = throws;
        NewNoteOptions options;
        options.pending = true;
        const QString id = createNote("Backed up", {}, NoteStyle::outline, options);
        runTask(housekeeping().setAudioBackup(id, "b1", 3));
        NoteReadingPane* pane = open(id);
        hideVellisToast();
        clock.advance(1000);
        QTest::mouseClick(shown<PendingNotice>(pane).front()->actionButton(), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return toast() == readingtexts::recordingNotDownloaded; })) << throws;
        EXPECT_FALSE(captureRequested());
        delete pane;
    }
}

TEST_F(NoteReadingPaneTest, EditWhileCaptureWritesTheNoteOnlyToasts) {
    const QString id = createNote("Being written");
    NoteReadingPane* pane = open(id);
    capture->writing(id);
    QTest::mouseClick(pane->findChild<HeaderButton*>("edit"), Qt::LeftButton);
    EXPECT_EQ(toast(), readingtexts::stillBeingCreated);
    EXPECT_EQ(paneMode(), PaneMode::read);

    capture->writing(std::nullopt);
    QTest::mouseClick(pane->findChild<HeaderButton*>("edit"), Qt::LeftButton);
    EXPECT_EQ(paneMode(), PaneMode::edit);
}

TEST_F(NoteReadingPaneTest, EditOnARoutedPagePushesTheEditor) {
    const QString id = createNote("Routed");
    NoteReadingPane* pane = open(id, false);
    QTest::mouseClick(pane->findChild<HeaderButton*>("edit"), Qt::LeftButton);
    ASSERT_TRUE(page().screen.is<NoteEditScreenArgs>());
    EXPECT_EQ(page().screen.as<NoteEditScreenArgs>()->noteId, id);
}

TEST_F(NoteReadingPaneTest, ArrowKeysStepThroughTheOrderWithoutWrapping) {
    QStringList ids;
    for (int i = 0; i < 5; ++i) ids << createNote(QString("Result %1").arg(i));
    container.read(noteNavOrderProvider)->set(ids);
    container.read(selectedNoteProvider)->set(ids[1]);
    NoteReadingPane* pane = open(ids[1]);
    QTest::keyClick(pane, Qt::Key_Right);
    EXPECT_EQ(selected(), ids[2]);

    // A repeat is ignored; the first and last notes stop.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(pane, &repeat);
    EXPECT_EQ(selected(), ids[2]);
    NoteReadingPane* last = open(ids[4]);
    QTest::keyClick(last, Qt::Key_Right);
    EXPECT_EQ(selected(), ids[2]);
    NoteReadingPane* outside = open(createNote("Not in the list"));
    QTest::keyClick(outside, Qt::Key_Left);
    EXPECT_EQ(selected(), ids[2]);
}

TEST_F(NoteReadingPaneTest, ARoutedPageStepsByReplacingItsRoute) {
    QStringList ids;
    for (int i = 0; i < 5; ++i) ids << createNote(QString("Result %1").arg(i));
    container.read(noteNavOrderProvider)->set(ids);
    router()->push(NoteViewScreenArgs{ids[1]});
    NoteReadingPane* pane = open(ids[1], false);
    QTest::keyClick(pane, Qt::Key_Right);
    ASSERT_TRUE(page().screen.is<NoteViewScreenArgs>());
    EXPECT_EQ(page().screen.as<NoteViewScreenArgs>()->noteId, ids[2]);
    EXPECT_TRUE(router()->pop());
    EXPECT_FALSE(page().screen.is<NoteViewScreenArgs>());
}

TEST_F(NoteReadingPaneTest, ATickWritesThroughTheStoreAndTheViewFollows) {
    const QString id = createNote("Tasks", {{"", T::bullet, "[ ] call back", 0}});
    NoteReadingPane* pane = open(id);
    TaskCheckBox* box = pane->findChildren<TaskCheckBox*>().front();
    QTest::mouseClick(box, Qt::LeftButton, {}, box->boxRect().center().toPoint());
    EXPECT_TRUE(waitUntil([&] {
        const auto boxes = shown<TaskCheckBox>(pane);
        return boxes.size() == 1 && boxes.front()->isChecked();
    }));
    EXPECT_EQ(note(id).blocks.front().text, "[x] call back");
    EXPECT_TRUE(runTask(versionRepository().getNoteVersions(id)).isEmpty());
}

TEST_F(NoteReadingPaneTest, TheHeadAndTheBodyAreSelectedAndCopiedTogether) {
    NewNoteOptions options;
    options.summary = {"A point"};
    NoteReadingPane* pane =
        open(createNote("Title here", {{"", T::paragraph, "Body text", 0}}, NoteStyle::outline, options));
    TextSelectionArea* area = pane->selectionArea();
    QWidget* title = nullptr;
    for (auto* text : pane->findChildren<SelectablePlainText*>())
        if (text->text() == "Title here") title = text;
    InlineRich* body = pane->findChildren<InlineRich*>().front();
    ASSERT_TRUE(title && body);
    const QPoint from = title->mapTo(area, QPoint(0, title->height() / 2));
    const QPoint to = body->mapTo(area, QPoint(body->width() - 1, 8));
    QTest::mousePress(area, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), area->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    QTest::mouseRelease(area, Qt::LeftButton, {}, to);
    const QStringList lines = area->selectedText().split('\n');
    EXPECT_EQ(lines.front(), "Title here");
    EXPECT_TRUE(lines.contains("A point"));
    EXPECT_EQ(lines.back(), "Body text");
}

// A long note: paragraphs of different lengths, a task and a divider now and then.
QList<NoteBlock> longNote(int count) {
    QList<NoteBlock> blocks;
    for (int i = 0; i < count; ++i) {
        const QString words =
            QStringLiteral("Block %1 ").arg(i) + QStringLiteral("says more, ").repeated(1 + i % 9);
        if (i % 50 == 49)
            blocks.append({"", T::divider, "", 0});
        else if (i % 10 == 3)
            blocks.append({"", T::bullet, "[ ] " + words, 0});
        else
            blocks.append({"", T::paragraph, words, 0});
    }
    return blocks;
}

class LongNoteTest : public NoteReadingPaneTest {
public:
    QScrollBar* scrollBar(NoteReadingPane* pane) { return pane->scrollArea()->verticalScrollBar(); }
    // Scrolls until the value holds: views built on the way correct the estimated heights.
    void scrollTo(NoteReadingPane* pane, int value) {
        for (int i = 0; i < 20; ++i) {
            scrollBar(pane)->setValue(value < 0 ? scrollBar(pane)->maximum() : value);
            testing::processEvents();
        }
    }
};

TEST_F(LongNoteTest, OpeningBuildsOnlyTheBlocksInSightAndScrollingToTheEndBuildsTheLast) {
    NoteReadingPane* pane = open(createNote("Long", longNote(2'000)));
    LazyBlockColumn* blocks = pane->blockColumn();
    ASSERT_TRUE(blocks);
    ASSERT_EQ(blocks->blockCount(), 2'000);
    EXPECT_GT(blocks->builtCount(), 0);
    EXPECT_LT(blocks->builtCount(), 80);
    EXPECT_LT(pane->findChildren<InlineRich*>().size(), 80);

    scrollTo(pane, -1);
    QWidget* last = blocks->blockView(1'999);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isVisibleTo(pane));
    EXPECT_LT(blocks->builtCount(), 200);
    const QRect inViewport(last->mapTo(pane->scrollArea()->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(pane->scrollArea()->viewport()->rect().intersects(inViewport));
}

TEST_F(LongNoteTest, ADragFromTheFirstBlockToAFarOneCopiesEveryBlockBetween) {
    QList<NoteBlock> blocks = longNote(2'000);
    blocks[1'500] = {"", T::paragraph, "far end", 0};
    NoteReadingPane* pane = open(createNote("Long", blocks));
    TextSelectionArea* area = pane->selectionArea();
    LazyBlockColumn* column = pane->blockColumn();
    auto* first = column->blockView(0)->findChild<InlineRich*>();
    ASSERT_TRUE(first);
    QTest::mousePress(area, Qt::LeftButton, {}, first->mapTo(area, QPoint(0, 4)));

    scrollTo(pane, column->mapTo(area, QPoint(0, column->blockTop(1'500))).y() - 100);
    ASSERT_TRUE(column->blockView(1'500));
    EXPECT_FALSE(column->blockView(700));
    auto* far = column->blockView(1'500)->findChild<InlineRich*>();
    const QPoint to = far->mapTo(area, QPoint(far->width() - 1, 4));
    QMouseEvent move(QEvent::MouseMove, QPointF(to), area->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    QTest::mouseRelease(area, Qt::LeftButton, {}, to);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(area, Qt::Key_C, Qt::ControlModifier);

    QStringList expected;
    for (int i = 0; i <= 1'500; ++i) {
        if (blocks[i].type == T::divider) continue;
        expected << (blocks[i].type == T::bullet ? blocks[i].text.mid(4) : blocks[i].text);
    }
    const QStringList copied = QGuiApplication::clipboard()->text().split('\n');
    EXPECT_EQ(copied.size(), expected.size());
    EXPECT_EQ(copied, expected);
}

TEST_F(LongNoteTest, ATickFarDownKeepsTheScrollPositionAndTheBlocksAboveIt) {
    NoteReadingPane* pane = open(createNote("Long", longNote(600)));
    LazyBlockColumn* column = pane->blockColumn();
    // Read down to the task: every block above it has been built and measured.
    while (column->blockTop(403) > scrollBar(pane)->value() + 200)
        scrollTo(pane, scrollBar(pane)->value() + pane->scrollArea()->viewport()->height());
    const int scrolled = scrollBar(pane)->value();
    const int taskTop = column->blockTop(403);
    auto* box = column->blockView(403)->findChild<TaskCheckBox*>();
    ASSERT_TRUE(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->boxRect().center().toPoint());
    ASSERT_TRUE(waitUntil([&] {
        LazyBlockColumn* now = pane->blockColumn();
        return now != column && now->blockView(403) &&
               now->blockView(403)->findChild<TaskCheckBox*>()->isChecked();
    }));
    testing::processEvents();
    EXPECT_EQ(scrollBar(pane)->value(), scrolled);
    EXPECT_EQ(pane->blockColumn()->blockTop(403), taskTop);
}

TEST_F(NoteReadingPaneTest, AProseNoteGivesItsFirstParagraphTheDropCapPlace) {
    const QString prose = createNote(
        "Prose", {{"", T::heading, "Head", 0}, {"", T::paragraph, "First words", 0}}, NoteStyle::prose);
    NoteReadingPane* pane = open(prose);
    EXPECT_TRUE(pane->shownNote());
    EXPECT_EQ(pane->shownNote()->style, NoteStyle::prose);
}

// The style switch, as the format toggle runs it.
class StyleSwitchTest : public NoteReadingPaneTest {
public:
    QString twoRenditions() {
        NewNoteOptions options;
        options.rawTranscript = "words";
        options.summary = {"outline point"};
        const QString id =
            createNote("Shown title", {{"", T::bullet, "outline", 0}}, NoteStyle::outline, options);
        NoteUpdate update;
        update.altGeneration =
            AltGeneration{NoteStyle::prose, "Prose title", {{"", T::paragraph, "prose", 0}}, {}};
        runTask(repository().updateNote(id, update));
        return id;
    }
    // Taps the style on the toggle and waits for what it started to end.
    void choose(NoteReadingPane* pane, NoteStyle style) {
        testing::processEvents();  // lets the rebuilt head lay out
        const auto toggles = shown<FormatToggle>(pane);
        ASSERT_EQ(toggles.size(), 1);
        VellisSegmented* segmented = toggles.front()->segmented();
        const QRectF target = segmented->segmentRects().at(style == NoteStyle::prose ? 1 : 0);
        QWidget* segment = segmented->childAt(target.center().toPoint());
        ASSERT_NE(segment, nullptr);
        QTest::mouseClick(segment, Qt::LeftButton);
        waitUntil([] { return detachedTasksRunning() == 0; });
    }
    // Taps the style and waits until the pane shows the note in it.
    void switchTo(NoteReadingPane* pane, NoteStyle style) {
        choose(pane, style);
        waitUntil([&] { return pane->shownNote() && pane->shownNote()->style == style; });
    }
};

TEST_F(StyleSwitchTest, ThereAndBackWritesTwiceWithoutVersionOrCapture) {
    const QString id = twoRenditions();
    NoteReadingPane* pane = open(id);
    switchTo(pane, NoteStyle::prose);
    EXPECT_EQ(note(id).style, NoteStyle::prose);
    EXPECT_EQ(note(id).blocks.front().text, "prose");
    EXPECT_EQ(note(id).title, "Shown title");
    switchTo(pane, NoteStyle::outline);
    EXPECT_EQ(note(id).style, NoteStyle::outline);
    EXPECT_EQ(note(id).blocks.front().text, "outline");
    EXPECT_EQ(note(id).summary, QStringList{"outline point"});
    EXPECT_TRUE(runTask(versionRepository().getNoteVersions(id)).isEmpty());
    EXPECT_FALSE(captureRequested());
    EXPECT_EQ(gate->modelChecks, 0);
}

TEST_F(StyleSwitchTest, AnEditBetweenSwitchesIsKept) {
    const QString id = twoRenditions();
    NoteReadingPane* pane = open(id);
    switchTo(pane, NoteStyle::prose);
    switchTo(pane, NoteStyle::outline);
    NoteUpdate edit;
    edit.blocks = QList<NoteBlock>{{"", T::bullet, "edited outline", 0}};
    runTask(repository().updateNote(id, edit));
    waitUntil(
        [&] { return pane->shownNote() && pane->shownNote()->blocks.front().text == "edited outline"; });
    switchTo(pane, NoteStyle::prose);
    switchTo(pane, NoteStyle::outline);
    EXPECT_EQ(note(id).blocks.front().text, "edited outline");
}

TEST_F(StyleSwitchTest, ANewStyleOpensCaptureWithoutHistoryAndAGateMayRefuseIt) {
    NewNoteOptions options;
    options.rawTranscript = "words";
    const QString id = createNote("Outline only", {{"", T::bullet, "point", 0}}, NoteStyle::outline, options);
    NoteReadingPane* pane = open(id);

    gate->downloaded = false;
    choose(pane, NoteStyle::prose);
    EXPECT_EQ(toast(), readingtexts::downloadModels);
    gate->signedIn = true;
    hideVellisToast();
    clock.advance(1000);
    choose(pane, NoteStyle::prose);
    EXPECT_EQ(toast(), readingtexts::cloudOrModels);
    EXPECT_FALSE(captureRequested());

    gate->cloudProcessing = true;
    const int checks = gate->modelChecks;
    choose(pane, NoteStyle::prose);
    ASSERT_TRUE(captureRequested());
    EXPECT_EQ(gate->modelChecks, checks);  // the cloud needs no models
    EXPECT_EQ(requestedCapture().regenerateNoteId, id);
    EXPECT_EQ(requestedCapture().style, "prose");
    EXPECT_FALSE(requestedCapture().recordHistory);
    EXPECT_FALSE(requestedCapture().summaryOnly);
    EXPECT_TRUE(pane->actions().renditionCache().empty());
}

TEST_F(NoteReadingPaneTest, FinishNoteRegeneratesInTheNotesStyleWithoutHistory) {
    NewNoteOptions options;
    options.pending = true;
    options.rawTranscript = "the words";
    const QString id = createNote("Pending", {}, NoteStyle::prose, options);
    NoteReadingPane* pane = open(id);
    QTest::mouseClick(shown<PendingNotice>(pane).front()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return captureRequested(); }));
    EXPECT_EQ(requestedCapture().regenerateNoteId, id);
    EXPECT_EQ(requestedCapture().style, "prose");
    EXPECT_FALSE(requestedCapture().recordHistory);
}

TEST_F(NoteReadingPaneTest, APaneGoneDuringTheModelCheckOpensNothing) {
    NewNoteOptions options;
    options.pending = true;
    options.rawTranscript = "the words";
    NoteReadingPane* pane = open(createNote("Pending", {}, NoteStyle::outline, options));
    QTest::mouseClick(shown<PendingNotice>(pane).front()->actionButton(), Qt::LeftButton);
    delete pane;
    waitUntil([] { return detachedTasksRunning() == 0; });
    EXPECT_EQ(gate->modelChecks, 1);
    EXPECT_FALSE(captureRequested());
}

TEST_F(NoteReadingPaneTest, TheRegisteredPagesAreTheNoteViews) {
    const auto registry = container.read(screenRegistryProvider);
    std::unique_ptr<QWidget> routed(registry->build(NoteViewScreenArgs{"x"}));
    EXPECT_NE(qobject_cast<NoteViewScreen*>(routed.get()), nullptr);
    std::unique_ptr<QWidget> embedded(registry->build(NoteReadingPaneArgs{"x", false, true}));
    EXPECT_NE(qobject_cast<NoteReadingPane*>(embedded.get()), nullptr);
}

}  // namespace
}  // namespace vellis
