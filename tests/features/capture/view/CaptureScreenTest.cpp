#include "features/capture/view/CaptureScreen.h"

#include "MediaFixtures.h"
#include "TestSupport.h"
#include "base/framework/EnumNames.h"
#include "core/sync/AccountController.h"
#include "features/account/providers/AccountProviders.h"
#include "features/capture/CaptureControllerFixture.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/capture/CloudConsent.h"
#include "features/capture/LeaveHintController.h"
#include "features/capture/view/CaptureStageContent.h"
#include "features/notes/NoteScreens.h"
#include "features/shell/SelectionState.h"
#include "router/AppRouterProvider.h"

#include "ui/theme/VellisColors.h"
#include "ui/widgets/DialogButton.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/PlainTextBlock.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// The capture view over the real controller with a scripted microphone and no models, routed
// above the library or inside the reading pane, in a window of the given width.
class CaptureScreenTest : public testing::CaptureControllerFixture {
protected:
    void SetUp() override {
        router()->go(LibraryScreenArgs{});
        script->chunks = testing::chunksOf(testing::voicedPcm(1));
    }
    void TearDown() override {
        delete screen;
        screen = nullptr;
        testing::processEvents();
    }
    std::shared_ptr<AppRouter> router() { return container->read(appRouterProvider); }
    // Opens the view as the router or the pane would, and lets its first frame pass.
    CaptureScreen* open(CaptureScreenArgs args, int width = 800) {
        if (!args.inPane) router()->push(args);
        window.resize(width, 700);
        screen = new CaptureScreen(*container, args, ViewTime{&clock, &clock}, &window);
        screen->resize(window.size());
        window.show();
        screen->show();
        testing::processEvents();
        return screen;
    }
    bool active() { return container->read(captureScreenActiveProvider)->state(); }
    CaptureStage stage() { return capture->state().stage; }
    bool recordingStarted() {
        return waitUntil([this] { return stage() == CaptureStage::recording; });
    }

    QWidget window;
    CaptureScreen* screen = nullptr;
};

TEST_F(CaptureScreenTest, OpeningDuringARecordingAttachesAndStartsNothing) {
    open(CaptureScreenArgs{NewNoteTarget{}, false, false});
    ASSERT_TRUE(recordingStarted());
    EXPECT_TRUE(active());
    const int notes = int(allNotes().size());
    const quint64 generation = capture->generation();
    delete screen;
    screen = nullptr;

    NewNoteTarget other;
    other.notebookId = QStringLiteral("somewhere-else");
    open(CaptureScreenArgs{other, false, false});
    testing::processEvents();
    EXPECT_EQ(capture->generation(), generation) << "no second capture";
    EXPECT_EQ(stage(), CaptureStage::recording);
    EXPECT_EQ(allNotes().size(), notes);
    EXPECT_EQ(script->calls.filter(QRegularExpression("^start")).size(), 1);
}

TEST_F(CaptureScreenTest, ReopenWithNothingActiveLeavesAtOnce) {
    open(CaptureScreenArgs{NewNoteTarget{}, true, false});
    EXPECT_EQ(router()->destination(), Destination(LibraryScreenArgs{})) << "the route was popped";
    EXPECT_FALSE(active());
    EXPECT_EQ(capture->generation(), 0u);
    delete screen;
    screen = nullptr;

    container->read(captureInPaneProvider)->reopen();
    open(CaptureScreenArgs{NewNoteTarget{}, true, true}, 1400);
    EXPECT_FALSE(container->read(captureInPaneProvider)->state().has_value())
        << "the pane request was cleared";
}

TEST_F(CaptureScreenTest, BackWhileRecordingLeavesItRunningAndBackWhilePreparingDiscards) {
    open(CaptureScreenArgs{NewNoteTarget{}, false, false});
    ASSERT_TRUE(recordingStarted());
    EXPECT_TRUE(screen->takeBackRequest());
    testing::processEvents();
    EXPECT_EQ(router()->destination(), Destination(LibraryScreenArgs{}));
    EXPECT_FALSE(active()) << "the mini bar takes over";
    EXPECT_EQ(stage(), CaptureStage::recording);
    testing::runTask(capture->discard());
    delete screen;
    screen = nullptr;

    // The microphone answers late, so the capture is still being prepared when back is asked.
    script->answerDelayMs = 200;
    open(CaptureScreenArgs{NewNoteTarget{}, false, false});
    ASSERT_EQ(stage(), CaptureStage::preparing);
    screen->takeBackRequest();
    ASSERT_TRUE(waitUntil([this] { return router()->destination() == Destination(LibraryScreenArgs{}); }));
    QTest::qWait(300);
    EXPECT_NE(stage(), CaptureStage::recording) << "a capture still being prepared is discarded";
    EXPECT_TRUE(allNotes().isEmpty());
}

TEST_F(CaptureScreenTest, DoneInTheNarrowLayoutReplacesTheRouteWithTheNewNote) {
    open(CaptureScreenArgs{NewNoteTarget{}, false, false}, 800);
    ASSERT_TRUE(recordingStarted());
    deliverAll();
    stop();
    ASSERT_TRUE(waitUntil([this] { return stage() == CaptureStage::done; }));
    testing::processEvents();
    const QString id = *capture->state().savedNoteId;
    EXPECT_EQ(router()->destination(), Destination(NoteViewScreenArgs{id}));
    EXPECT_FALSE(active());
}

TEST_F(CaptureScreenTest, DoneInThePaneSelectsTheSavedVoiceNoteInReadMode) {
    host->realEncoder = true;
    container->read(captureInPaneProvider)->start(NewNoteTarget{});
    container->read(paneModeProvider)->set(PaneMode::edit);
    open(CaptureScreenArgs{NewNoteTarget{}, false, true}, 1400);
    ASSERT_TRUE(recordingStarted());
    deliverAll();
    screen->content()->findChild<QAbstractButton*>("capture-stop")->click();
    ASSERT_TRUE(waitUntil([this] { return stage() == CaptureStage::done; }));
    testing::processEvents();
    const QString id = *capture->state().savedNoteId;
    EXPECT_EQ(container->read(selectedNoteProvider)->state(), id);
    EXPECT_EQ(container->read(paneModeProvider)->state(), PaneMode::read);
    EXPECT_FALSE(container->read(captureInPaneProvider)->state().has_value());
    const std::optional<Note> saved = note(id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, "Voice note");
    EXPECT_TRUE(saved->pending);
    ASSERT_TRUE(saved->audioPath);
    EXPECT_TRUE(saved->audioPath->endsWith(".m4a")) << saved->audioPath->toStdString();
}

TEST_F(CaptureScreenTest, BackWhileProcessingGoesOnInTheBackgroundAndTheScreenStaysOnOnlyWhileProcessing) {
    preferences->writeValue(QString::fromLatin1(prefs::captureKeepScreenOn.key), true);
    restartNoteStore();  // the settings are read at the start
    router()->go(LibraryScreenArgs{});
    open(CaptureScreenArgs{NewNoteTarget{}, false, false});
    ASSERT_TRUE(recordingStarted());
    deliverAll();
    // The host answers slowly now, so processing lasts long enough to leave it.
    channels().answerDelayMs = 150;
    screen->content()->findChild<QAbstractButton*>("capture-stop")->click();
    ASSERT_TRUE(waitUntil([this] { return capture->isProcessing(); }));
    EXPECT_TRUE(container->read(leaveHintProvider)->wasShown()) << "the one-time hint came with processing";
    screen->takeBackRequest();
    testing::processEvents();
    EXPECT_EQ(router()->destination(), Destination(LibraryScreenArgs{}));
    ASSERT_TRUE(waitUntil([this] { return stage() == CaptureStage::done; }));
    ASSERT_TRUE(waitUntil([this] { return !notifications->visible.isEmpty(); }))
        << "the end of a capture left to the background is announced";
    const QStringList processing = channels().methodsCalledOn(QStringLiteral("app.vellis/processing"));
    EXPECT_TRUE(processing.contains("start"));
    QList<bool> screenOn;
    for (const auto& call : channels().callsOn(QStringLiteral("app.vellis/processing")))
        if (call.method == "keepScreenOn") screenOn << call.arguments.toMap().value("on").toBool();
    EXPECT_EQ(screenOn, (QList<bool>{true, false})) << "asked on entering processing and released at its end";
}

TEST_F(CaptureScreenTest, DiscardingARecordingIsConfirmedFirst) {
    open(CaptureScreenArgs{NewNoteTarget{}, false, false});
    ASSERT_TRUE(recordingStarted());
    ASSERT_TRUE(waitUntil([this] { return allNotes().size() == 1; }));
    const auto dialog = [this]() -> ModalOverlay* {
        const auto open = ModalOverlay::openOverlays(&window);
        return open.isEmpty() ? nullptr : open.last();
    };
    const auto trash = [this] {
        screen->content()->findChild<QAbstractButton*>("capture-discard-recording")->click();
    };

    trash();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->findChild<PlainTextBlock*>("dialog-title")->text(), "Discard recording?");
    auto* confirm = dialog()->findChild<DialogButton*>("dialog-confirm");
    EXPECT_EQ(confirm->text(), "Discard");
    EXPECT_EQ(confirm->fill(), VellisColors::destructive());
    EXPECT_EQ(dialog()->findChild<DialogButton*>("dialog-cancel")->text(), "Keep recording");
    dialog()->findChild<DialogButton*>("dialog-cancel")->click();
    ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
    QTest::qWait(50);
    EXPECT_EQ(stage(), CaptureStage::recording) << "kept";

    trash();
    ASSERT_NE(dialog(), nullptr);
    dialog()->findChild<DialogButton*>("dialog-confirm")->click();
    ASSERT_TRUE(waitUntil([this] { return router()->destination() == Destination(LibraryScreenArgs{}); }));
    EXPECT_NE(stage(), CaptureStage::recording);
    EXPECT_TRUE(waitUntil([this] { return allNotes().isEmpty(); })) << "the note it made is deleted";
    EXPECT_FALSE(active());
}

TEST_F(CaptureScreenTest, AFileTargetIsImportedAndTheFinishedNoteOpens) {
    placeModels();
    const QString source = folder.file("talk.m4a");
    testing::writeToneM4a(source, 2.0, 16'000, 1);
    speech.answers = {"the words that were heard"};
    runtime->model()->queueText("# Imported talk\n\n- the words that were heard in the file");
    runtime->model()->queueText("- one point of summary");
    NewNoteTarget target;
    target.mediaPath = source;
    open(CaptureScreenArgs{target, false, false}, 800);
    ASSERT_TRUE(waitUntil([this] { return stage() == CaptureStage::done || stage() == CaptureStage::error; }))
        << enumName(stage()).toStdString();
    ASSERT_EQ(stage(), CaptureStage::done) << capture->state().error.value_or("").toStdString();
    testing::processEvents();
    const QString id = *capture->state().savedNoteId;
    EXPECT_EQ(note(id)->title, "Imported talk");
    EXPECT_EQ(router()->destination(), Destination(NoteViewScreenArgs{id}));
    EXPECT_TRUE(script->calls.filter(QRegularExpression("^start")).isEmpty()) << "nothing was recorded";
}

TEST_F(CaptureScreenTest, ASignedInUserIsOfferedCloudProcessingOnceBeforeTheFirstCapture) {
    struct Case {
        const char* name;
        bool accept;
    };
    for (const Case& c : {Case{"declined", false}, Case{"accepted", true}}) {
        SCOPED_TRACE(c.name);
        preferences->remove(QString::fromLatin1(prefs::cloudOfferShown.key));
        container->read(accountControllerProvider)
            ->set(AccountState{AccountStatus::signedIn, "a@example.com"});
        const int setUpsBefore = notifications->initialiseCalls;
        open(CaptureScreenArgs{NewNoteTarget{}, false, false});
        ModalOverlay* offer = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            const auto open = ModalOverlay::openOverlays(&window);
            offer = open.isEmpty() ? nullptr : open.last();
            return offer != nullptr;
        }));
        EXPECT_EQ(offer->findChild<PlainTextBlock*>("dialog-title")->text(), "Turn on cloud processing?");
        EXPECT_TRUE(cloudOfferShown(*preferences)) << "recorded before the answer";
        EXPECT_EQ(stage(), CaptureStage::preparing) << "nothing starts before the answer";
        offer->findChild<DialogButton*>(c.accept ? "dialog-confirm" : "dialog-cancel")->click();
        ASSERT_TRUE(recordingStarted());
        EXPECT_EQ(cloudConsented(*preferences), c.accept);
        EXPECT_EQ(settings().state().cloudProcessingEnabled, c.accept);
        EXPECT_EQ(notifications->initialiseCalls > setUpsBefore, c.accept)
            << "permission asked after accepting";
        testing::runTask(capture->discard());
        delete screen;
        screen = nullptr;
        router()->go(LibraryScreenArgs{});
        if (c.accept) {
            // On from now on, with consent stored: nothing is asked again.
            open(CaptureScreenArgs{NewNoteTarget{}, false, false});
            ASSERT_TRUE(recordingStarted());
            EXPECT_TRUE(ModalOverlay::openOverlays(&window).isEmpty());
            testing::runTask(capture->discard());
            delete screen;
            screen = nullptr;
        } else {
            settings().setCloudProcessingEnabled(false);
        }
    }
}

TEST_F(CaptureScreenTest, ARegenerationOfAMissingNoteEndsInTheErrorView) {
    NewNoteTarget target;
    target.regenerateNoteId = QStringLiteral("no-such-note");
    open(CaptureScreenArgs{target, false, false});
    ASSERT_TRUE(waitUntil([this] { return stage() == CaptureStage::error; }));
    testing::processEvents();
    ASSERT_TRUE(screen->showsError());
    EXPECT_EQ(screen->findChild<PlainTextBlock*>("capture-error-message")->text(),
              QStringLiteral("That note could not be found."));
    EXPECT_TRUE(script->calls.filter(QRegularExpression("^start")).isEmpty()) << "nothing was recorded";
}

// A controller over the same fakes whose state the test sets, for the cloud's refusals.
class SettableCapture : public CaptureController {
public:
    using CaptureController::CaptureController;
    void set(const CaptureStateUpdate& change) { setState(state().copyWith(change)); }
};

TEST_F(CaptureScreenTest, ABusyCloudAsksOncePerSignalAndAgainAfterProcessingOnTheDevice) {
    placeModels();
    auto settable = std::make_shared<SettableCapture>(*container, CaptureEnvironment{&clock, &clock, &log});
    container->overrideWith(captureControllerProvider, std::static_pointer_cast<CaptureController>(settable));
    settable->set({.stage = CaptureStage::uploading});
    open(CaptureScreenArgs{NewNoteTarget{}, true, false});
    const auto dialogs = [this] { return ModalOverlay::openOverlays(&window); };
    EXPECT_TRUE(dialogs().isEmpty());

    settable->set({.cloudBusy = true, .cloudBusyGlobal = true});
    settable->set({.uploadedBytes = 10});  // the signal still stands: no second question
    testing::processEvents();
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_EQ(dialogs().last()->findChild<PlainTextBlock*>("dialog-message")->text(),
              QStringLiteral(
                  "Cloud processing is at capacity right now. Try again in a few minutes. Your recording is "
                  "saved. Would you like to process this note on this device instead?"));
    auto* confirm = dialogs().last()->findChild<DialogButton*>("dialog-confirm");
    EXPECT_EQ(confirm->text(), "Process on device");
    EXPECT_NE(confirm->fill(), VellisColors::destructive());
    EXPECT_EQ(dialogs().last()->findChild<DialogButton*>("dialog-cancel")->text(), "Not now");
    confirm->click();
    ASSERT_TRUE(waitUntil([&] { return dialogs().isEmpty(); }));

    // Processed on the device, the same refusal may ask again; "Not now" then leaves the view.
    settable->set({.cloudBusy = false});
    settable->set({.cloudBusy = true, .cloudBusyGlobal = false});
    testing::processEvents();
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_TRUE(dialogs()
                    .last()
                    ->findChild<PlainTextBlock*>("dialog-message")
                    ->text()
                    .startsWith("Vellis processes one note at a time per user in the cloud"));
    dialogs().last()->findChild<DialogButton*>("dialog-cancel")->click();
    ASSERT_TRUE(waitUntil([this] { return router()->destination() == Destination(LibraryScreenArgs{}); }));
    EXPECT_FALSE(active());
}

TEST_F(CaptureScreenTest, AFailedStartShowsTheErrorViewAndTryAgainStartsAfresh) {
    script->permission = false;
    open(CaptureScreenArgs{NewNoteTarget{}, false, false});
    ASSERT_TRUE(waitUntil([this] { return stage() == CaptureStage::error; }));
    testing::processEvents();
    ASSERT_TRUE(screen->showsError());
    EXPECT_EQ(screen->findChild<PlainTextBlock*>("capture-error-message")->text(),
              QStringLiteral("Microphone permission is needed to record."));
    // A picture of the error view, for a look by eye.
    const QDir folder(testing::screenshotFolder());
    EXPECT_TRUE(screen->grab().save(folder.filePath("capture-view-error-routed-800x700-light.png")));
    script->permission = true;
    screen->findChild<QAbstractButton*>("capture-try-again")->click();
    ASSERT_TRUE(recordingStarted());
    testing::processEvents();
    EXPECT_FALSE(screen->showsError());
}

}  // namespace
}  // namespace vellis
