#pragma once

#include "features/account/SyncedDevice.h"

#include "base/framework/PlatformName.h"
#include "core/sync/controller/SyncController.h"
#include "core/sync/engine/SyncService.h"
#include "core/sync/engine/SyncStoreWatermarks.h"
#include "features/account/providers/SyncProviders.h"
#include "features/notes/NotePages.h"
#include "features/notes/NoteScreens.h"
#include "features/notes/providers/OpenNoteStore.h"
#include "features/settings/AboutServices.h"
#include "features/settings/SettingsPages.h"
#include "features/settings/SettingsScreens.h"
#include "features/settings/account/AccountPageClock.h"
#include "features/settings/feedback/FeedbackSources.h"
#include "features/shell/SelectionState.h"
#include "router/AppRouterProvider.h"
#include "router/ScreenRegistry.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/ToastHost.h"
#include "ui/widgets/ToastView.h"
#include "ui/widgets/VellisHost.h"

#include <QAbstractButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace vellis::testing {

// One device as the app builds it (its own database, keychain, preferences and event log, the
// real account, sync and recording-backup controllers) talking to the loopback service, with the
// settings pages registered, the router at the library and a shown window that hosts toasts and
// dialogs. Timers and the page's clock are the manual clock, so sync runs only when asked.
class AccountSettingsFixture : public ::testing::Test {
public:
    static constexpr const char* email = "ann@example.com";
    static constexpr const char* password = "correct horse";

    AccountSettingsFixture() {
        service.accounts().setClock([this] { return clock.nowMs() / 1000; });
        ProviderContainer& container = device.container;
        container.overrideWith(syncControllerProvider,
                               std::function<std::shared_ptr<SyncController>(Ref&)>(
                                   [this](Ref& ref) { return makeSyncController(ref); }));
        container.overrideWith(accountPageClockProvider, std::shared_ptr<Clock>(&clock, [](Clock*) {}));
        sources->readLog = [this]() -> QCoro::Task<std::optional<QString>> {
            // Reads as the real log does: after the queued lines are written.
            std::optional<QString> text = co_await device.log.readForSubmission();
            co_return text;
        };
        sources->platform = platformWithVersion;
        container.overrideWith(feedbackSourcesProvider, sources);
        about->readBundle = []() -> QCoro::Task<BundleInfo> {
            co_await suspendFor(5);
            co_return BundleInfo{"1.4.0", "57"};
        };
        container.overrideWith(aboutServicesProvider, about);

        const auto registry = container.read(screenRegistryProvider);
        registerNotePages(*registry);
        registerSettingsPages(*registry, container);
        router()->go(LibraryScreenArgs{});
        window.resize(1024, 768);
        window.show();
        VellisHost::registerWindow(&window, clock);
        device.start();
    }
    ~AccountSettingsFixture() override {
        // Pages go before the controllers they watch.
        for (const QPointer<QWidget>& page : pages) delete page.data();
        processEvents();
        VellisHost::unregisterWindow(&window);
    }

    // Signs up on this device and answers the recovery key; the first sync pass has ended.
    QString signUp() {
        runTask(account().startEmailVerification(email));
        const QString key =
            runTask(account().signUp(email, password, QString::fromLatin1(AccountBook::emailCode)));
        waitUntil([&] { return sync().state().phase == SyncPhase::idle && sync().state().lastSyncedAt; });
        return key;
    }

    AccountController& account() { return device.account(); }
    SyncController& sync() { return *device.container.read(syncControllerProvider); }
    std::shared_ptr<AppRouter> router() { return device.container.read(appRouterProvider); }
    std::vector<SettingsPane> panes() { return device.container.read(settingsPaneProvider)->state(); }

    QStringList notebookNames() {
        QStringList names;
        for (const Notebook& notebook : runTask(device.notebookRepository()->getNotebooks()))
            names << notebook.name;
        return names;
    }
    QString addNote(const QString& text) {
        const auto repository = device.repository();
        const QString notebook =
            runTask(device.notebookRepository()->createNotebook(QStringLiteral("Field notes")));
        return runTask(repository->createNote(notebook, std::nullopt, text, NoteStyle::outline,
                                              {NoteBlock{QString(), NoteBlockType::paragraph, text, 0}}));
    }

    // A settings page built as the registry builds it for the router or the pane, shown.
    template <class Page>
    Page* build(SettingsPane pane, bool inPane) {
        QWidget* page =
            device.container.read(screenRegistryProvider)->build(SettingsPageScreenArgs{pane, inPane});
        page->setParent(&window);
        page->setGeometry(window.rect());
        page->show();
        pages << page;
        processEvents();
        auto* typed = qobject_cast<Page*>(page);
        EXPECT_NE(typed, nullptr);
        return typed;
    }

    template <class Predicate>
    static void waitUntil(Predicate done, int timeoutMs = 10000) {
        ASSERT_TRUE(QTest::qWaitFor(done, timeoutMs));
    }

    ModalOverlay* dialog() {
        const auto open = ModalOverlay::openOverlays(&window);
        return open.isEmpty() ? nullptr : open.last();
    }
    // Waits for a dialog and answers it with "dialog-confirm" or "dialog-cancel".
    void answer(const char* button) {
        waitUntil([&] { return dialog() != nullptr; });
        ModalOverlay* open = dialog();
        auto* target = open->findChild<QAbstractButton*>(button);
        ASSERT_NE(target, nullptr) << button;
        target->click();
        waitUntil([&] { return !ModalOverlay::openOverlays(&window).contains(open); });
        QTest::qWait(10);
    }
    QString visibleToast() {
        ToastView* toast = VellisHost::toasts() ? VellisHost::toasts()->visibleToast() : nullptr;
        return toast ? toast->message() : QString();
    }

    ManualClock clock;
    LoopbackAccountService service;
    // What the feedback page reads besides the form: the device's own log, the platform, and a
    // bundle that answers a moment later, as the system's does.
    std::shared_ptr<FeedbackSources> sources = std::make_shared<FeedbackSources>();
    std::shared_ptr<AboutServices> about = std::make_shared<AboutServices>();
    SyncedDevice device{service, clock};
    QWidget window;
    QList<QPointer<QWidget>> pages;

private:
    std::shared_ptr<SyncController> makeSyncController(Ref& ref) {
        SyncController::Services services;
        services.account = ref.watch(accountControllerProvider);
        services.preferences = device.preferences;
        services.mergePrompt = ref.watch(mergePromptProvider);
        services.noteStore = [this]() -> QCoro::Task<SyncController::NoteStore> {
            const std::shared_ptr<OpenNoteStore> open = co_await device.container.future(noteStoreProvider);
            co_return SyncController::NoteStore{
                std::shared_ptr<VellisDatabase>(open, open->db.get()),
                std::shared_ptr<NotebookRepository>(open, open->repositories.notebooks.get()),
                std::shared_ptr<SyncHousekeeping>(open, open->repositories.housekeeping.get())};
        };
        services.serviceFactory = [address = service.baseAddress()](SyncController::EngineParts parts) {
            SyncServiceOptions options;
            options.baseAddress = address;
            return std::make_unique<SyncService>(parts.database, parts.housekeeping, parts.watermarks,
                                                 std::move(parts.tokenProvider), std::move(parts.dataKey),
                                                 options);
        };
        services.clock = &clock;
        services.timers = &clock;
        services.log = &device.log;
        return std::make_shared<SyncController>(std::move(services));
    }
};

}  // namespace vellis::testing
