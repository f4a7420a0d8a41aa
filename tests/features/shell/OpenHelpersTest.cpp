#include "features/shell/OpenHelpers.h"

#include "ui/widgets/DialogButton.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/VellisHost.h"

#include "ShellFixture.h"
#include "TestSupport.h"
#include "features/capture/CaptureScreen.h"
#include "features/settings/SettingsScreens.h"

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::runTask;

const QString kDiscardQuestion =
    "Discard changes? | Your unsaved changes to this note will be lost. | Discard";

class OpenHelpersTest : public ::testing::Test, public testing::ShellFixture {
protected:
    // Outside a shell the window width decides the layout.
    QWidget* window(int width) {
        _window.resize(width, 900);
        return &_window;
    }

private:
    QWidget _window;
};

TEST_F(OpenHelpersTest, NarrowLayoutPushesPages) {
    QWidget* narrow = window(839);
    editDirty("n0");
    runTask(openNote(narrow, container, "n2", {"n1", "n2"}));
    EXPECT_EQ(page(), Destination(NoteViewScreenArgs{"n2"}));
    EXPECT_EQ(router()->rootNavigator().pages().size(), 2u);
    EXPECT_EQ(container.read(noteNavOrderProvider)->state(), (QStringList{"n1", "n2"}));
    EXPECT_EQ(selected(), QString("n0"));  // the pane's selection is not touched
    EXPECT_TRUE(asked.isEmpty());

    NewNoteTarget target;
    target.notebookId = "nb";
    openCapture(narrow, container, target);
    EXPECT_EQ(page(), Destination(CaptureScreenArgs{target, false, false}));
    openCapture(narrow, container, std::nullopt);
    EXPECT_EQ(page(), Destination(CaptureScreenArgs{NewNoteTarget{}, false, false}));
    EXPECT_FALSE(container.read(captureInPaneProvider)->state());

    for (SettingsPane pane : {SettingsPane::general, SettingsPane::account, SettingsPane::ai,
                              SettingsPane::capture, SettingsPane::feedback, SettingsPane::about,
                              SettingsPane::prompts, SettingsPane::changePassword, SettingsPane::trash}) {
        runTask(openSettingsPane(narrow, container, pane));
        EXPECT_EQ(page(), Destination(SettingsPageScreenArgs{pane, false}));
        EXPECT_FALSE(router()->isShellOnTop());  // a full-window page
    }
    EXPECT_TRUE(settingsPanes().empty());
}

TEST_F(OpenHelpersTest, WideOpenNoteSelectsAtOnceWithoutUnsavedChanges) {
    container.read(captureInPaneProvider)->start(std::nullopt);
    container.read(paneModeProvider)->set(PaneMode::versionHistory);
    runTask(openNote(window(840), container, "n2", {"n1", "n2", "n3"}));
    EXPECT_EQ(selected(), QString("n2"));
    EXPECT_EQ(paneMode(), PaneMode::read);
    EXPECT_FALSE(container.read(captureInPaneProvider)->state());
    EXPECT_EQ(page(), Destination(LibraryScreenArgs{}));
    EXPECT_TRUE(asked.isEmpty());

    // Editing without unsaved changes does not ask either.
    container.read(paneModeProvider)->set(PaneMode::edit);
    runTask(openNote(window(1400), container, "n3", {"n3"}));
    EXPECT_EQ(selected(), QString("n3"));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(OpenHelpersTest, WideOpenNoteAsksBeforeDiscardingAndOnlyYesSwitches) {
    struct Case {
        const char* name;
        std::optional<bool> answer;
        bool switches;
    };
    const Case cases[] = {
        {"dismissed", std::nullopt, false}, {"cancel", false, false}, {"discard", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editDirty("n1");
        asked.clear();
        answers = {c.answer};
        runTask(openNote(window(1400), container, "n2", {"n2", "n3"}));
        EXPECT_EQ(asked, QStringList{kDiscardQuestion});
        // The order is taken before the question, whatever the answer.
        EXPECT_EQ(container.read(noteNavOrderProvider)->state(), (QStringList{"n2", "n3"}));
        EXPECT_EQ(selected(), QString(c.switches ? "n2" : "n1"));
        EXPECT_EQ(paneMode(), c.switches ? PaneMode::read : PaneMode::edit);
        EXPECT_EQ(container.read(editorDirtyProvider)->state(), !c.switches);
    }
}

TEST_F(OpenHelpersTest, WideSettingsPaneAsksAboutADirtyNewNoteAndKeepsTheSelection) {
    container.read(selectedNoteProvider)->set(QString("n1"));
    composeDirty();
    answers = {false};
    runTask(openSettingsPane(window(1400), container, SettingsPane::general));
    EXPECT_EQ(asked, QStringList{kDiscardQuestion});
    EXPECT_TRUE(settingsPanes().empty());
    EXPECT_TRUE(container.read(composeTargetProvider)->state());

    answers = {true};
    runTask(openSettingsPane(window(1400), container, SettingsPane::general));
    EXPECT_EQ(settingsPanes(), std::vector{SettingsPane::general});
    EXPECT_FALSE(container.read(composeTargetProvider)->state());
    EXPECT_FALSE(container.read(editorDirtyProvider)->state());
    EXPECT_EQ(selected(), QString("n1"));

    // A sub-page stacks above without a question; opening without push replaces the stack.
    composeDirty();
    asked.clear();
    runTask(openSettingsPane(window(1400), container, SettingsPane::changePassword, true));
    EXPECT_EQ(settingsPanes(), (std::vector{SettingsPane::general, SettingsPane::changePassword}));
    EXPECT_TRUE(asked.isEmpty());
    container.read(settingsPaneProvider)->pop();
    EXPECT_EQ(settingsPanes(), std::vector{SettingsPane::general});
}

TEST_F(OpenHelpersTest, WideCaptureNeverAsksAndReplacesANewNote) {
    composeDirty();
    NewNoteTarget target;
    target.folderId = "f";
    openCapture(window(1400), container, target);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(container.read(composeTargetProvider)->state());
    EXPECT_EQ(container.read(captureInPaneProvider)->state(), (CaptureInPaneRequest{false, target}));
    EXPECT_EQ(page(), Destination(LibraryScreenArgs{}));
}

// The shared confirmation dialog itself, open on a real window and answered some time later, as
// a person answers it: the open helpers wait for it across a real suspension.
class OpenHelpersWithRealDialogTest : public ::testing::Test {
protected:
    OpenHelpersWithRealDialogTest()
        : window(std::make_unique<QWidget>()), container(std::make_unique<ProviderContainer>()) {
        window->resize(1400, 900);
        window->show();
        VellisHost::registerWindow(window.get());
    }
    ~OpenHelpersWithRealDialogTest() override {
        if (window) VellisHost::unregisterWindow(window.get());
    }

    ModalOverlay* openDialog() {
        const auto open = ModalOverlay::openOverlays(window.get());
        return open.isEmpty() ? nullptr : open.last();
    }
    // Runs `answer` on the open dialog once the helper is already waiting for it.
    void answerLater(std::function<void(ModalOverlay&)> answer) {
        QTimer::singleShot(20, [this, answer] {
            ModalOverlay* dialog = openDialog();
            dialogSeen = dialog != nullptr;
            if (dialog) answer(*dialog);
        });
    }
    static void click(ModalOverlay& dialog, const char* button) {
        DialogButton* target = dialog.findChild<DialogButton*>(button);
        ASSERT_NE(target, nullptr) << button;
        QTest::mouseClick(target, Qt::LeftButton);
    }
    void editDirty(const QString& noteId) {
        container->read(selectedNoteProvider)->set(noteId);
        container->read(paneModeProvider)->set(PaneMode::edit);
        container->read(editorDirtyProvider)->set(true);
    }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<ProviderContainer> container;
    bool dialogSeen = false;
};

TEST_F(OpenHelpersWithRealDialogTest, OpenNoteWaitsForTheAnswerInTheWideLayoutAndNeverAsksInTheNarrow) {
    struct Case {
        const char* name;
        int width;
        std::function<void(ModalOverlay&)> answer;
        bool asks;
        bool switches;
    };
    const Case cases[] = {
        {"wide, discard", 1400, [](ModalOverlay& d) { click(d, "dialog-confirm"); }, true, true},
        {"wide, cancel", 1400, [](ModalOverlay& d) { click(d, "dialog-cancel"); }, true, false},
        {"wide, escape", 1400, [](ModalOverlay& d) { QTest::keyClick(&d, Qt::Key_Escape); }, true, false},
        {"narrow", 839, [](ModalOverlay& d) { click(d, "dialog-confirm"); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container = std::make_unique<ProviderContainer>();
        window->resize(c.width, 900);
        editDirty("n1");
        dialogSeen = false;
        answerLater(c.answer);
        // Built at run time, as the ids of a listed note are.
        const QString noteId = QString("n") + QString::number(2);
        testing::runTask(openNote(window.get(), *container, noteId, {noteId, "n3"}));
        testing::processEvents();
        // Let a scheduled answer that found nothing to answer pass.
        QTest::qWait(40);
        EXPECT_EQ(dialogSeen, c.asks);
        EXPECT_EQ(openDialog(), nullptr);
        EXPECT_EQ(container->read(noteNavOrderProvider)->state(), (QStringList{"n2", "n3"}));
        EXPECT_EQ(container->read(selectedNoteProvider)->state(), QString(c.switches ? "n2" : "n1"));
        EXPECT_EQ(container->read(editorDirtyProvider)->state(), !c.switches);
        // Only the narrow layout navigates: this container's router has no page until then.
        const Destination page = c.width < 840 ? Destination(NoteViewScreenArgs{"n2"}) : Destination();
        EXPECT_EQ(container->read(appRouterProvider)->destination(), page);
    }
}

TEST_F(OpenHelpersWithRealDialogTest, OpenSettingsPaneWaitsForTheDiscardAnswer) {
    container->read(composeTargetProvider)->set(ComposeTarget{std::nullopt, QString("nb")});
    container->read(editorDirtyProvider)->set(true);
    answerLater([](ModalOverlay& d) { click(d, "dialog-confirm"); });
    testing::runTask(openSettingsPane(window.get(), *container, SettingsPane::general));
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(container->read(settingsPaneProvider)->state(), std::vector{SettingsPane::general});
    EXPECT_FALSE(container->read(composeTargetProvider)->state());
    EXPECT_FALSE(container->read(editorDirtyProvider)->state());
}

// Closing the window takes the open dialog with it: the helper ends without an answer and
// changes nothing, also when the container went first.
TEST_F(OpenHelpersWithRealDialogTest, ClosingTheWindowWhileTheDialogIsOpenEndsTheHelperQuietly) {
    for (const bool containerGoesFirst : {false, true}) {
        SCOPED_TRACE(containerGoesFirst ? "container first" : "window only");
        if (!window) {
            window = std::make_unique<QWidget>();
            window->resize(1400, 900);
            window->show();
            VellisHost::registerWindow(window.get());
        }
        container = std::make_unique<ProviderContainer>();
        editDirty("n1");
        auto selected = container->read(selectedNoteProvider);
        auto dirty = container->read(editorDirtyProvider);
        QTimer::singleShot(20, [this, containerGoesFirst] {
            ASSERT_NE(openDialog(), nullptr);
            if (containerGoesFirst) container.reset();
            VellisHost::unregisterWindow(window.get());
            window.reset();
        });
        testing::runTask(openNote(window.get(), *container, QString("n2"), {"n2"}));
        EXPECT_EQ(window, nullptr);
        EXPECT_EQ(selected->state(), QString("n1"));
        EXPECT_TRUE(dirty->state());
    }
}

TEST(SelectionStateTest, SettingsStackAndEditorCountOperations) {
    SettingsPaneController panes;
    panes.pop();
    EXPECT_TRUE(panes.state().empty());
    panes.push(SettingsPane::about);
    panes.push(SettingsPane::ai);
    panes.open(SettingsPane::capture);
    EXPECT_EQ(panes.state(), std::vector{SettingsPane::capture});
    panes.clear();
    EXPECT_TRUE(panes.state().empty());

    OpenEditorsController editors;
    editors.exited();
    EXPECT_EQ(editors.state(), 0);
    editors.entered();
    editors.entered();
    editors.exited();
    EXPECT_EQ(editors.state(), 1);
}

}  // namespace
}  // namespace vellis
