#include "app/VellisApp.h"

#include "QuietUpdateNudge.h"
#include "ScopedChannelHost.h"
#include "TestSupport.h"
#include "app/AppNavigation.h"
#include "app/DesktopShortcuts.h"
#include "app/RootOverlays.h"
#include "app/ToastPresenter.h"
#include "base/framework/NotificationOpenHook.h"
#include "base/framework/ProviderContainer.h"
#include "base/framework/VellisError.h"
#include "doubles/FakeChannelHost.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/capture/CaptureScreen.h"
#include "features/notes/NoteScreens.h"
#include "features/notes/reading/NoteReadingPane.h"
#include "features/notes/reading/NoteViewScreen.h"
#include "features/settings/SettingsScreens.h"
#include "features/shell/VellisShell.h"
#include "platform/channels/ChannelMessenger.h"
#include "platform/channels/ChannelNames.h"
#include "router/AppRouterProvider.h"
#include "router/NavigatorView.h"
#include "router/PlaceholderPage.h"
#include "router/RootNavigatorKey.h"
#include "standins/FrameStandIns.h"
#include "standins/SyncStandIns.h"

#include <QAction>
#include <QPromise>
#include <QWindow>

#include <QCoro/QCoroFuture>
#include <QMainWindow>

#include <deque>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::processEvents;

class RecordingSync : public SyncController {
public:
    explicit RecordingSync(QStringList& calls) : _calls(calls) {}
    void stop() override { _calls << "sync.stop"; }
    void resolveMerge(MergeStrategy strategy) override {
        _calls << QStringLiteral("sync.resolveMerge %1").arg(static_cast<int>(strategy));
    }

private:
    QStringList& _calls;
};

class RecordingBackup : public AudioBackupController {
public:
    explicit RecordingBackup(QStringList& calls) : AudioBackupController({}), _calls(calls) {}
    void stop() override { _calls << "backup.stop"; }

private:
    QStringList& _calls;
};

// Answers each question from the script when told to, so that a test can hold a dialog open.
class ScriptedMergeDialog : public MergeChoiceDialog {
public:
    QCoro::Task<std::optional<MergeStrategy>> ask(QWidget*) override {
        ++opened;
        if (held) {
            auto answer = std::make_shared<QPromise<void>>();
            pending = answer;
            answer->start();
            co_await answer->future();
        }
        if (fails) throw VellisError("the dialog could not open");
        co_return answers.empty() ? std::nullopt : answers.takeFirst();
    }
    // Closes a held dialog with the next scripted answer.
    void answer() {
        if (auto open = std::exchange(pending, nullptr)) open->finish();
    }
    int opened = 0;
    bool held = false;
    bool fails = false;
    std::shared_ptr<QPromise<void>> pending;
    QList<std::optional<MergeStrategy>> answers;
};

class RecordingAddSheet : public AddSheet {
public:
    void show(QWidget* context) override { contexts << context; }
    QList<QWidget*> contexts;
};

class VellisAppTest : public ::testing::Test {
protected:
    VellisAppTest() {
        container.overrideWith(syncControllerProvider,
                               std::shared_ptr<SyncController>(new RecordingSync(calls)));
        container.overrideWith(audioBackupControllerProvider,
                               std::shared_ptr<AudioBackupController>(new RecordingBackup(calls)));
        container.overrideWith(mergeChoiceDialogProvider, std::shared_ptr<MergeChoiceDialog>(mergeDialog));
        auto toasts = std::make_shared<ToastPresenter>();
        toasts->show = [this](const QString& message) { calls << "toast " + message; };
        container.overrideWith(toastPresenterProvider, toasts);
        container.overrideWith(addSheetProvider, std::shared_ptr<AddSheet>(addSheet));
        container.overrideWith(rootOverlaysProvider, standInOverlays());
        container.overrideWith(updateNudgeControllerProvider, testing::quietUpdateNudge());
        installAppNavigation(container);
    }

    void createWindow(int width = 1400, bool show = true) {
        window = std::make_unique<QMainWindow>();
        app = new VellisApp(container);
        window->setCentralWidget(app);
        shortcuts = new DesktopShortcuts(window.get(), container);
        window->resize(width, 900);
        if (show) window->show();
        processEvents();
        finishTransitions();
    }
    void finishTransitions() {
        app->rootNavigatorView()->finishTransition();
        if (app->shellNavigatorView()) app->shellNavigatorView()->finishTransition();
    }
    void setSignedIn(AccountStatus status) {
        container.read(accountControllerProvider)->set(AccountState{status, {}});
    }
    void setPrompt(bool raised) {
        const auto prompt = container.read(mergePromptProvider);
        if (raised) {
            prompt->show();
        } else {
            prompt->hide();
        }
        processEvents();
    }
    std::shared_ptr<AppRouter> router() { return container.read(appRouterProvider); }
    const Destination& page() { return router()->destination(); }

    ProviderContainer container;
    QStringList calls;
    ScriptedMergeDialog* mergeDialog = new ScriptedMergeDialog;
    RecordingAddSheet* addSheet = new RecordingAddSheet;
    std::unique_ptr<QMainWindow> window;
    VellisApp* app = nullptr;
    DesktopShortcuts* shortcuts = nullptr;
};

TEST_F(VellisAppTest, StacksTheOverlaysAboveTheRoutesInOrder) {
    createWindow();
    const QObjectList& children = app->children();
    QStringList stacked;
    for (QObject* child : children) {
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            stacked << (widget == app->rootNavigatorView() ? "routes" : widget->objectName());
        }
    }
    // Children are listed bottom to top.
    EXPECT_EQ(stacked, (QStringList{"routes", "AudioPlayerOverlay", "CaptureMiniBar", "DbRecoveryGate",
                                    "BootSplash", "DesktopWindowChrome"}));
    for (QWidget* overlay : app->overlays()) EXPECT_EQ(overlay->geometry(), app->rect());
    // The routes start at the library inside the shell.
    EXPECT_NE(qobject_cast<VellisShell*>(app->rootNavigatorView()->currentPage()), nullptr);
}

// The launch check brings up the network's TLS: it waits for the window's first frame, so it
// must not start before the window system has exposed the window, and it starts once a run.
TEST_F(VellisAppTest, LaunchUpdateCheckStartsOnceAfterTheWindowIsExposed) {
    QList<bool> exposedAtCheck;
    auto service = std::make_shared<UpdateService>(QUrl(QStringLiteral("http://127.0.0.1:9/")), 0);
    container.overrideWith(updateNudgeControllerProvider,
                           std::make_shared<UpdateNudgeController>(
                               std::move(service), std::make_shared<PreferencesStore>(),
                               UpdateNudgeSeams{[this, &exposedAtCheck]() -> QCoro::Task<bool> {
                                                    exposedAtCheck << window->windowHandle()->isExposed();
                                                    co_return false;
                                                },
                                                [](const UpdateResult&) {}}));
    createWindow(1400, false);
    window->show();
    EXPECT_TRUE(exposedAtCheck.isEmpty());
    processEvents();
    EXPECT_EQ(exposedAtCheck, QList<bool>{true});

    window->hide();
    processEvents();
    window->show();
    processEvents();
    EXPECT_EQ(exposedAtCheck, QList<bool>{true});
}

TEST_F(VellisAppTest, RoutesOutsideTheShellCoverItAndGoBack) {
    createWindow();
    QWidget* shell = app->rootNavigatorView()->currentPage();
    router()->push(NoteViewScreenArgs{"n1"});
    finishTransitions();
    EXPECT_NE(app->rootNavigatorView()->currentPage(), shell);
    // The page is the view its feature registered.
    auto* note = qobject_cast<NoteViewScreen*>(app->rootNavigatorView()->currentPage());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->pane()->noteId(), "n1");
    EXPECT_FALSE(shell->isVisible());
    router()->pop();
    finishTransitions();
    EXPECT_EQ(app->rootNavigatorView()->currentPage(), shell);
    EXPECT_TRUE(shell->isVisible());
}

TEST_F(VellisAppTest, SignOutStopsSyncThenBackupOnce) {
    setSignedIn(AccountStatus::signedIn);  // before the view: its first value does not count
    createWindow();
    setSignedIn(AccountStatus::signedIn);
    EXPECT_TRUE(calls.isEmpty());
    setSignedIn(AccountStatus::signedOut);
    setSignedIn(AccountStatus::signedOut);
    setSignedIn(AccountStatus::unknown);
    EXPECT_EQ(calls, (QStringList{"sync.stop", "backup.stop"}));
    calls.clear();
    setSignedIn(AccountStatus::signedIn);  // signing in stops nothing
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(VellisAppTest, MergePromptAsksOncePerRaiseAndActsOnTheAnswer) {
    struct Case {
        const char* name;
        std::optional<MergeStrategy> answer;
        QStringList effects;
    };
    const Case cases[] = {
        {"discardLocal",
         MergeStrategy::discardLocal,
         {"sync.resolveMerge 2", "toast Local notes moved to the Trash."}},
        {"autoMerge", MergeStrategy::autoMerge, {"sync.resolveMerge 0"}},
        {"keepSeparate", MergeStrategy::keepSeparate, {"sync.resolveMerge 1"}},
        {"dismissed", std::nullopt, {}},
    };
    createWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        mergeDialog->opened = 0;
        mergeDialog->answers = {c.answer};
        setPrompt(true);
        setPrompt(true);
        EXPECT_EQ(mergeDialog->opened, 1);
        EXPECT_EQ(calls, c.effects);
        setPrompt(false);
    }
}

TEST_F(VellisAppTest, MergePromptRaisedBeforeTheWindowShowsIsAskedOnceItDoes) {
    mergeDialog->answers = {MergeStrategy::autoMerge};
    createWindow(1400, false);
    setPrompt(true);
    EXPECT_EQ(mergeDialog->opened, 0);  // no window to ask on yet; the prompt stays raised
    window->show();
    processEvents();
    EXPECT_EQ(mergeDialog->opened, 1);
    EXPECT_EQ(calls, QStringList{"sync.resolveMerge 0"});
    window->hide();
    window->show();
    processEvents();
    EXPECT_EQ(mergeDialog->opened, 1);  // still the same raise
}

TEST_F(VellisAppTest, MergeDialogOpensOneAtATime) {
    createWindow();
    mergeDialog->held = true;
    mergeDialog->answers = {MergeStrategy::keepSeparate, MergeStrategy::autoMerge};
    setPrompt(true);
    EXPECT_EQ(mergeDialog->opened, 1);
    // Lowered and raised again while the first dialog is still open: the new raise waits for it.
    setPrompt(false);
    setPrompt(true);
    EXPECT_EQ(mergeDialog->opened, 1);

    mergeDialog->answer();
    processEvents();
    EXPECT_EQ(mergeDialog->opened, 2);
    mergeDialog->answer();
    processEvents();
    EXPECT_EQ(calls, (QStringList{"sync.resolveMerge 1", "sync.resolveMerge 0"}));
}

// A dialog that fails while open no longer counts as open, so the next raise asks again; the
// failure is logged once, by the task runner.
TEST_F(VellisAppTest, AMergeDialogThatFailsLetsTheNextRaiseAsk) {
    createWindow();
    mergeDialog->held = true;
    mergeDialog->fails = true;
    const qsizetype logged = testing::sharedLogDetails("error.uncaught").size();
    setPrompt(true);
    EXPECT_EQ(mergeDialog->opened, 1);
    mergeDialog->answer();
    processEvents();
    const QStringList details = testing::sharedLogDetails("error.uncaught");
    ASSERT_EQ(details.size(), logged + 1);
    EXPECT_TRUE(details.last().startsWith("VellisError")) << details.last().toStdString();

    mergeDialog->held = false;
    mergeDialog->fails = false;
    mergeDialog->answers = {MergeStrategy::autoMerge};
    setPrompt(false);
    setPrompt(true);
    EXPECT_EQ(mergeDialog->opened, 2);
    EXPECT_EQ(calls, QStringList{"sync.resolveMerge 0"});
}

TEST_F(VellisAppTest, NotificationOpenShowsTheRunningCapture) {
    createWindow(1400);
    ASSERT_TRUE(NotificationOpenHook::isSet());

    container.read(captureScreenActiveProvider)->set(true);
    NotificationOpenHook::open();
    EXPECT_FALSE(container.read(captureInPaneProvider)->state());
    EXPECT_EQ(page(), Destination(LibraryScreenArgs{}));

    container.read(captureScreenActiveProvider)->set(false);
    NotificationOpenHook::open();
    EXPECT_EQ(container.read(captureInPaneProvider)->state(), (CaptureInPaneRequest{true, std::nullopt}));
    EXPECT_EQ(page(), Destination(LibraryScreenArgs{}));

    container.read(captureInPaneProvider)->clear();
    window->resize(839, 900);
    processEvents();
    NotificationOpenHook::open();
    EXPECT_EQ(page(), router()->locations().match("/capture?reopen=1"));
    EXPECT_EQ(page(), Destination(CaptureScreenArgs{NewNoteTarget{}, true, false}));
    EXPECT_FALSE(container.read(captureInPaneProvider)->state());

    window.reset();
    EXPECT_FALSE(NotificationOpenHook::isSet());
}

// The host's "open" on the recording channel reaches the same hook through the real recording
// service, which the root view installs.
TEST_F(VellisAppTest, TheRecordingChannelsOpenActionShowsTheRunningCapture) {
    auto host = std::make_shared<testing::FakeChannelHost>();
    testing::ScopedChannelHost installed{host};
    createWindow(839);
    const QString recording = QString::fromLatin1(channels::recording);
    ASSERT_TRUE(ChannelMessenger::hasIncomingHandler(recording));

    container.read(captureScreenActiveProvider)->set(true);
    testing::runTask(testing::FakeChannelHost::sendIn(recording, "action", QVariantMap{{"action", "open"}}));
    EXPECT_EQ(page(), Destination(LibraryScreenArgs{}));

    container.read(captureScreenActiveProvider)->set(false);
    testing::runTask(testing::FakeChannelHost::sendIn(recording, "action", QVariantMap{{"action", "open"}}));
    EXPECT_EQ(page(), Destination(CaptureScreenArgs{NewNoteTarget{}, true, false}));
}

TEST_F(VellisAppTest, MenuBarShortcutsNavigateAndOpenTheAddSheet) {
    createWindow();
    EXPECT_EQ(shortcuts->settingsAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(shortcuts->newNoteAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(shortcuts->findAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(shortcuts->settingsAction()->text(), "Settings…");
    EXPECT_EQ(shortcuts->findAction()->text(), "Find…");

    router()->push(NoteViewScreenArgs{"n1"});
    shortcuts->findAction()->trigger();
    EXPECT_EQ(page(), Destination(SearchScreenArgs{}));
    EXPECT_EQ(router()->rootNavigator().pages().size(), 1u);
    router()->push("/account");
    shortcuts->settingsAction()->trigger();
    EXPECT_EQ(page(), Destination(SettingsHubScreenArgs{}));
    EXPECT_TRUE(router()->isShellOnTop());

    shortcuts->newNoteAction()->trigger();
    EXPECT_EQ(addSheet->contexts, QList<QWidget*>{app->rootNavigatorView()});
    window->hide();
    shortcuts->newNoteAction()->trigger();  // no window: nothing
    EXPECT_EQ(addSheet->contexts.size(), 1);
}

}  // namespace
}  // namespace vellis
