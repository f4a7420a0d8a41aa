#include "features/shell/VellisShell.h"

#include "../../core/pipeline/fakes/LoopbackModelHost.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "features/notes/EmbeddedEditor.h"
#include "features/settings/SettingsScreens.h"
#include "features/shell/NoteReadingHost.h"
#include "features/shell/ShellScope.h"
#include "features/shell/VellisNavRail.h"
#include "features/shell/update/UpdateNudgeController.h"

#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace vellis {
namespace {

class VellisShellTest : public ::testing::Test, public testing::ShellFixture {
protected:
    VellisShellTest() {
        listPage = new QScrollArea;
        listPage->setFocusPolicy(Qt::StrongFocus);
        shell = std::make_unique<VellisShell>(container, listPage);
        shell->resize(1400, 900);
        shell->show();
        QApplication::setActiveWindow(shell.get());
    }

    void resize(int width) {
        shell->resize(width, 900);
        testing::processEvents();
    }

    // Opens `id` from a list of five notes, as a note list would.
    void selectFromList(const QString& id) {
        container.read(noteNavOrderProvider)->set({"a", "b", "c", "d", "e"});
        container.read(selectedNoteProvider)->set(id);
    }

    QScrollArea* listPage;
    std::unique_ptr<VellisShell> shell;
};

TEST_F(VellisShellTest, PaneGeometryFollowsTheWidth) {
    struct Case {
        int width;
        bool expanded;
        QRect listPane;
    };
    const Case cases[] = {
        {839, false, QRect(0, 0, 839, 900)},
        {840, true, QRect(68, 0, 320, 900)},
        {1000, true, QRect(68, 0, 330, 900)},
        {1400, true, QRect(68, 0, 400, 900)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        resize(c.width);
        EXPECT_EQ(shell->isExpandedLayout(), c.expanded);
        EXPECT_EQ(isExpanded(listPage), c.expanded);
        EXPECT_EQ(shell->listPane()->geometry(), c.listPane);
        EXPECT_EQ(listPage->geometry(), QRect(QPoint(0, 0), c.listPane.size()));
        EXPECT_EQ(shell->rail()->isVisible(), c.expanded);
        EXPECT_EQ(shell->readingHost()->isVisible(), c.expanded);
        if (c.expanded) {
            EXPECT_EQ(shell->rail()->geometry(), QRect(0, 0, 68, 900));
            EXPECT_EQ(shell->divider()->geometry(), QRect(c.listPane.right() + 1, 0, 1, 900));
            const int readingLeft = 68 + c.listPane.width() + 1;
            EXPECT_EQ(shell->readingHost()->geometry(), QRect(readingLeft, 0, c.width - readingLeft, 900));
            EXPECT_EQ(readingPaneLeft(shell.get()), readingLeft);
        }
    }
}

TEST_F(VellisShellTest, ResizingAcrossTheThresholdKeepsSelectionAndListPage) {
    selectFromList("c");
    container.read(paneModeProvider)->set(PaneMode::edit);
    container.read(composeTargetProvider)->set(ComposeTarget{});
    int flips = 0;
    QObject::connect(ShellScope::of(listPage), &ShellScope::expandedChanged, [&] { ++flips; });

    resize(700);
    resize(1400);
    resize(1300);  // same layout: no change to announce

    EXPECT_EQ(flips, 2);
    EXPECT_EQ(selected(), QString("c"));
    EXPECT_EQ(paneMode(), PaneMode::edit);
    EXPECT_TRUE(container.read(composeTargetProvider)->state());
    EXPECT_EQ(container.read(noteNavOrderProvider)->state().size(), 5);
    EXPECT_EQ(shell->listPane()->findChild<QScrollArea*>(), listPage);
}

TEST_F(VellisShellTest, NarrowLayoutDropsTheInPaneCaptureAfterTheFrame) {
    container.read(captureInPaneProvider)->start(std::nullopt);
    shell->resize(800, 900);
    EXPECT_TRUE(container.read(captureInPaneProvider)->state());  // not during the layout itself
    testing::processEvents();
    EXPECT_FALSE(container.read(captureInPaneProvider)->state());

    resize(1400);
    container.read(captureInPaneProvider)->reopen();
    testing::processEvents();
    EXPECT_TRUE(container.read(captureInPaneProvider)->state());
}

TEST_F(VellisShellTest, ArrowKeysStepThroughTheNoteOrder) {
    struct Case {
        const char* from;
        Qt::Key key;
        const char* to;
    };
    const Case cases[] = {{"c", Qt::Key_Right, "d"},
                          {"c", Qt::Key_Left, "b"},
                          {"e", Qt::Key_Right, "e"},
                          {"a", Qt::Key_Left, "a"}};
    listPage->setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.key));
        selectFromList(c.from);
        // Sent to the focused scroll area, which would otherwise scroll with it.
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(listPage, &press);
        EXPECT_TRUE(press.isAccepted());
        EXPECT_EQ(selected(), QString(c.to));
        EXPECT_EQ(paneMode(), PaneMode::read);
    }
}

TEST_F(VellisShellTest, ArrowKeysPassOnWhenTheyDoNotStep) {
    QLineEdit* field = new QLineEdit(shell->readingHost());
    int lineEditMoves = 0;
    QObject::connect(field, &QLineEdit::cursorPositionChanged, [&] { ++lineEditMoves; });
    field->setText("abc");
    field->setCursorPosition(1);
    lineEditMoves = 0;

    selectFromList("c");
    const auto sendRight = [&](QWidget* target, bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(target, &press);
    };

    sendRight(listPage, true);  // holding the key does not step again
    EXPECT_EQ(selected(), QString("c"));

    field->setFocus();
    sendRight(field);  // a text field keeps its own cursor keys
    EXPECT_EQ(selected(), QString("c"));
    EXPECT_EQ(lineEditMoves, 1);

    listPage->setFocus();
    for (PaneMode mode : {PaneMode::edit, PaneMode::versionHistory}) {
        container.read(paneModeProvider)->set(mode);
        sendRight(listPage);
        EXPECT_EQ(selected(), QString("c"));
    }
    container.read(paneModeProvider)->set(PaneMode::read);
    container.read(noteNavOrderProvider)->set({"x", "y"});  // selection not in the order
    sendRight(listPage);
    EXPECT_EQ(selected(), QString("c"));

    selectFromList("c");
    resize(800);  // only the wide layout steps
    sendRight(listPage);
    EXPECT_EQ(selected(), QString("c"));
}

TEST_F(VellisShellTest, LeavingTheSettingsPagesClosesTheSettingsPanes) {
    const auto openTwoPanes = [this] {
        container.read(settingsPaneProvider)->open(SettingsPane::general);
        container.read(settingsPaneProvider)->push(SettingsPane::changePassword);
        testing::processEvents();
    };
    router()->go(SettingsHubScreenArgs{});
    openTwoPanes();
    EXPECT_EQ(settingsPanes().size(), 2u);

    // A settings page over the shell is still among the settings pages.
    router()->push(SettingsPageScreenArgs{SettingsPane::about});
    testing::processEvents();
    EXPECT_EQ(settingsPanes().size(), 2u);

    router()->go(LibraryScreenArgs{});
    testing::processEvents();
    EXPECT_TRUE(settingsPanes().empty());

    router()->go(SettingsHubScreenArgs{});
    openTwoPanes();
    router()->push(NoteViewScreenArgs{"n1"});
    testing::processEvents();
    EXPECT_TRUE(settingsPanes().empty());
}

TEST_F(VellisShellTest, BackRequestsOnShellPages) {
    EXPECT_FALSE(shell->handleBackRequest());  // at the library it is not intercepted

    router()->push(NotebookScreenArgs{"nb1"});
    container.read(settingsPaneProvider)->open(SettingsPane::about);
    EXPECT_TRUE(shell->handleBackRequest());
    EXPECT_TRUE(settingsPanes().empty());
    EXPECT_EQ(page(), Destination(NotebookScreenArgs{"nb1"}));

    EXPECT_TRUE(shell->handleBackRequest());  // pops
    EXPECT_EQ(page(), Destination(LibraryScreenArgs{}));

    router()->go(NotebookScreenArgs{"all"});
    EXPECT_TRUE(shell->handleBackRequest());  // nothing to pop: home
    EXPECT_EQ(page(), Destination(LibraryScreenArgs{}));
    EXPECT_FALSE(router()->canPop());
}

TEST_F(VellisShellTest, RailFollowsAndChangesThePage) {
    const std::pair<Destination, int> active[] = {
        {LibraryScreenArgs{}, 0},
        {NotebookScreenArgs{"all"}, 0},
        {NotebookScreenArgs{"x", QString("y")}, 0},
        {SearchScreenArgs{}, 1},
        {TrashScreenArgs{}, 2},
        {SettingsHubScreenArgs{}, 3},
        {Destination(SettingsHubScreenArgs{}, NavigatorId::root), 3},
        {SettingsPageScreenArgs{SettingsPane::general}, 3},
        {SettingsPageScreenArgs{SettingsPane::trash}, 3},
        {SettingsPageScreenArgs{SettingsPane::changePassword}, 0},  // sits with the account pages
        {NoteViewScreenArgs{"n1"}, 0},
    };
    for (const auto& [destination, index] : active) {
        router()->go(destination);
        EXPECT_EQ(shell->rail()->activeIndex(), index) << index;
    }
    for (int i = 0; i < VellisNavRail::itemCount; ++i) {
        QTest::mouseClick(shell->rail(), Qt::LeftButton, {}, shell->rail()->itemRect(i).center());
        EXPECT_EQ(page(), VellisNavRail::itemDestination(i));
        EXPECT_EQ(shell->rail()->activeIndex(), i);
        EXPECT_EQ(router()->rootNavigator().pages().size(), 1u);  // the rail goes, it never pushes
    }
    const Destination railPages[] = {LibraryScreenArgs{}, SearchScreenArgs{}, TrashScreenArgs{false},
                                     SettingsHubScreenArgs{}};
    for (int i = 0; i < VellisNavRail::itemCount; ++i)
        EXPECT_EQ(VellisNavRail::itemDestination(i), railPages[i]);
}

TEST_F(VellisShellTest, ReadingPaneShowsTheFirstThatApplies) {
    NoteReadingHost* host = shell->readingHost();
    EXPECT_EQ(host->shown(), ReadingPaneContent(PlaceholderPaneContent{false}));
    router()->go(SettingsHubScreenArgs{});
    EXPECT_EQ(host->shown(), ReadingPaneContent(PlaceholderPaneContent{true}));
    router()->go(LibraryScreenArgs{});

    selectFromList("a");
    EXPECT_EQ(host->shown(), ReadingPaneContent(NotePaneContent{"a", PaneMode::read}));
    QWidget* reading = host->content();
    container.read(noteNavOrderProvider)->set({"a"});
    EXPECT_EQ(host->content(), reading);  // the same note in the same mode keeps its view
    container.read(paneModeProvider)->set(PaneMode::versionHistory);
    EXPECT_EQ(host->shown(), ReadingPaneContent(NotePaneContent{"a", PaneMode::versionHistory}));
    container.read(paneModeProvider)->set(PaneMode::edit);
    EXPECT_EQ(host->shown(), ReadingPaneContent(NotePaneContent{"a", PaneMode::edit}));
    container.read(composeTargetProvider)->set(ComposeTarget{});
    EXPECT_EQ(host->shown(), ReadingPaneContent(ComposePaneContent{}));
    container.read(captureInPaneProvider)->start(std::nullopt);
    EXPECT_EQ(host->shown(), ReadingPaneContent(CapturePaneContent{}));
    QWidget* capture = host->content();
    container.read(captureInPaneProvider)->reopen();  // the running capture keeps its view
    EXPECT_EQ(host->content(), capture);
    container.read(settingsPaneProvider)->open(SettingsPane::ai);
    EXPECT_EQ(host->shown(), ReadingPaneContent(SettingsPaneContent{SettingsPane::ai, 1}));
    container.read(settingsPaneProvider)->push(SettingsPane::ai);
    EXPECT_EQ(host->shown(), ReadingPaneContent(SettingsPaneContent{SettingsPane::ai, 2}));
}

TEST_F(VellisShellTest, ComposeEditorSaveSelectsTheNewNoteAndCancelRestores) {
    EmbeddedEditorRequest lastRequest;
    container.read(embeddedEditorProvider)->provide([&](const EmbeddedEditorRequest& request) {
        lastRequest = request;
        return new QWidget;
    });
    NoteReadingHost* host = shell->readingHost();

    container.read(composeTargetProvider)->set(ComposeTarget{QString("f"), QString("nb")});
    EXPECT_EQ(lastRequest.notebookId, QString("nb"));
    EXPECT_EQ(lastRequest.folderId, QString("f"));
    lastRequest.onCancel();
    EXPECT_EQ(host->shown(), ReadingPaneContent(PlaceholderPaneContent{false}));

    selectFromList("b");
    container.read(composeTargetProvider)->set(ComposeTarget{});
    lastRequest.onCancel();
    EXPECT_EQ(host->shown(), ReadingPaneContent(NotePaneContent{"b", PaneMode::read}));

    container.read(paneModeProvider)->set(PaneMode::edit);
    container.read(composeTargetProvider)->set(ComposeTarget{});
    lastRequest.onSaved(QString("new"));
    EXPECT_EQ(host->shown(), ReadingPaneContent(NotePaneContent{"new", PaneMode::read}));
    EXPECT_FALSE(container.read(composeTargetProvider)->state());

    // The editor of an existing note returns to reading on save.
    container.read(paneModeProvider)->set(PaneMode::edit);
    EXPECT_EQ(lastRequest.noteId, QString("new"));
    lastRequest.onSaved(std::nullopt);
    EXPECT_EQ(host->shown(), ReadingPaneContent(NotePaneContent{"new", PaneMode::read}));
}

// The rail's pip follows the nudge: on while a build announced on an earlier launch is still
// offered, off once a recheck finds none.
TEST_F(VellisShellTest, TheRailShowsThePipWhileAnAnnouncedBuildIsOffered) {
    testing::LoopbackModelHost host;
    host.serve("releases/linux/latest.json", {200, R"({"build": 58, "version": "1.4"})"});
    testing::TempFolder folder;
    auto preferences = std::make_shared<PreferencesStore>(folder.file("preferences.ini"));
    setLastOfferedUpdateBuild(*preferences, 58);
    auto nudge = std::make_shared<UpdateNudgeController>(
        std::make_shared<UpdateService>(releaseFeedUrl(host.host().baseUrl()), 57), preferences,
        UpdateNudgeSeams{websiteRerouteInstall, [](const UpdateResult&) {}});
    shell.reset();
    container.overrideWith(updateNudgeControllerProvider, nudge);
    shell = std::make_unique<VellisShell>(container, new QScrollArea);
    EXPECT_FALSE(shell->rail()->showsUpdatePip());

    testing::runTask(nudge->checkOnLaunch());
    EXPECT_TRUE(shell->rail()->showsUpdatePip());
    host.serve("releases/linux/latest.json", {200, R"({"build": 57})"});
    testing::runTask(nudge->recheck());
    EXPECT_FALSE(shell->rail()->showsUpdatePip());
}

}  // namespace
}  // namespace vellis
