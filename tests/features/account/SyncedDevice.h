/*
 * Assembles a whole app device for account tests from a provider container whose outside
 * dependencies are replaced: keychain, paths, speech backend, clock and service address. The
 * constructor registers builders, and a controller comes into being when it is first read from the
 * container. Preferences written before start() are therefore in place when settings sync is
 * built. Start() reads the sync entry and then waits until the account status is known. The
 * destructor closes the container before the members its controllers use go away.
 */
#pragma once

#include "base/framework/InterfacePreferenceProviders.h"
#include "base/framework/RunDetached.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NotebookRepository.h"
#include "core/data/notes/SyncHousekeeping.h"
#include "core/data/notes/TrashRepository.h"
#include "core/pipeline/models/ModelHost.h"
#include "fakes/FakeSpeechBackend.h"
#include "features/account/AccountDevices.h"
#include "features/account/providers/AccountProviders.h"
#include "features/account/providers/AudioBackupProvider.h"
#include "features/account/providers/SettingsSyncProvider.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/capture/settings/PromptSettingsController.h"

#include <QTest>

#include <optional>

namespace vellis::testing {

// One device: its own data folder, keychain, preferences file and note store, with the account,
// settings sync and recording backup built as the app builds them, their timers on the shared
// manual clock.
struct SyncedDevice {
    // The builders keep this device's address and a reference to the service, so the device must
    // stay where it was built and the service must outlive it. They write this->clock because the
    // plain name is the constructor's parameter, which they do not capture.
    SyncedDevice(LoopbackAccountService& service, ManualClock& clock) : clock(clock) {
        runTask(log.init(folder.path()));
        container.overrideWith(secretStoreProvider, std::static_pointer_cast<SecretStore>(secrets));
        container.overrideWith(preferencesStoreProvider, preferences);
        container.overrideWith(
            dbPathProvider,
            std::function<QCoro::Task<QString>(Ref&)>(
                [path = folder.file("vellis.db")](Ref&) -> QCoro::Task<QString> { co_return path; }));
        container.overrideWith(deviceRamProvider, std::function<QCoro::Task<std::optional<qint64>>(Ref&)>(
                                                      [](Ref&) -> QCoro::Task<std::optional<qint64>> {
                                                          // Reporting no amount of memory keeps the answer the
                                                          // same on whatever machine runs the tests.
                                                          co_return std::nullopt;
                                                      }));
        container.overrideWith(modelServiceDependenciesProvider,
                               std::function<std::shared_ptr<ModelServiceDependencies>(Ref&)>([this](Ref&) {
                                   auto deps = std::make_shared<ModelServiceDependencies>();
                                   deps->recognizers = speech.factory();
                                   deps->files = offlineModelFileGate(std::make_shared<ScriptedLoadProbe>());
                                   deps->host = &ModelHost::builtIn();
                                   return deps;
                               }));
        container.overrideWith(
            accountControllerProvider,
            std::function<std::shared_ptr<AccountController>(Ref&)>([this, &service](Ref& ref) {
                AccountController::Services services;
                services.secrets = secrets;
                services.preferences = preferences;
                // The note store is looked up when the account controller calls this, not while
                // the controller is being built.
                services.housekeeping = [this]() -> QCoro::Task<std::shared_ptr<SyncHousekeeping>> {
                    std::shared_ptr<SyncHousekeeping> housekeeping =
                        co_await container.future(syncHousekeepingProvider);
                    co_return housekeeping;
                };
                services.baseAddress = service.baseAddress();
                services.clock = &this->clock;
                services.log = &log;
                auto controller = std::make_shared<AccountController>(std::move(services));
                // The hook holds its own reference, so the controller is still alive when the
                // container disposes of the entry and close() runs.
                ref.onDispose([controller] { controller->close(); });
                controller->start();
                return controller;
            }));
        container.overrideWith(
            audioBackupControllerProvider,
            std::function<std::shared_ptr<AudioBackupController>(Ref&)>([this, &service](Ref& ref) {
                AudioBackupController::Services services;
                services.baseAddress = service.baseAddress();
                services.timers = &this->clock;
                services.log = &log;
                // Read at each call, so a test can change online while the backup is running.
                // stalledTransferMs below is copied once and has to be set before backup() is
                // first read.
                services.networkOnline = [this] { return online; };
                services.paths = audioBackupPathsIn(appData(), tempDir());
                services.stalledTransferMs = stalledTransferMs;
                return makeAudioBackupController(ref, std::move(services));
            }));
        container.overrideWith(settingsSyncProvider,
                               std::function<std::shared_ptr<SettingsSync>(Ref&)>(
                                   [this](Ref& ref) { return makeSettingsSync(ref, this->clock); }));
    }
    ~SyncedDevice() {
        // Closing comes first so that the controllers end while the log, keychain and clock still
        // exist. The wait then gives detached tasks up to five seconds to finish with them;
        // running out of time does not fail the test.
        container.close();
        (void)QTest::qWaitFor([] { return detachedTasksRunning() == 0; }, 5000);
    }

    // Starts settings sync the way the root view does, and waits for the keychain to be read.
    void start() {
        sync = container.read(settingsSyncProvider);
        // A failed ASSERT leaves start() but not the test that called it. Calling account() here
        // also builds the account controller if nothing has read it yet.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return account().state().status != AccountStatus::unknown; }, 5000));
    }
    AudioBackupController& backup() { return *container.read(audioBackupControllerProvider); }
    std::shared_ptr<NoteRepository> repository() { return runTask(container.future(noteRepositoryProvider)); }
    std::shared_ptr<NotebookRepository> notebookRepository() {
        return runTask(container.future(notebookRepositoryProvider));
    }
    std::shared_ptr<TrashRepository> trashRepository() {
        return runTask(container.future(trashRepositoryProvider));
    }
    std::shared_ptr<SyncHousekeeping> housekeeping() {
        return runTask(container.future(syncHousekeepingProvider));
    }
    QString appData() const { return folder.file("appdata"); }
    QString tempDir() const { return folder.file("tmp"); }
    QString logText() {
        // Waits for pending log writes first, so that the file holds the entries made up to now.
        log.waitForWrites();
        return QString::fromUtf8(readFileBytes(folder.file(EventLog::currentFileName)));
    }
    // These accessors ask the container each time, so they follow an entry that was invalidated or
    // overridden. A reference kept from before such a rebuild may belong to the old controller.
    AccountController& account() { return *container.read(accountControllerProvider); }
    CaptureSettingsController& capture() { return *container.read(captureSettingsProvider); }
    PromptSettingsController& prompts() { return *container.read(promptSettingsProvider); }
    ThemeModeController& theme() { return *container.read(themeModeProvider); }
    TextScaleController& textScale() { return *container.read(textScaleProvider); }

    // The order of the members matters: log needs clock, and preferences needs folder and log, so
    // those are declared first. The container and sync come after everything their controllers
    // borrow and are destroyed before it.
    ManualClock& clock;
    TempFolder folder;
    EventLog log{clock};
    std::shared_ptr<WaitingSecretStore> secrets = std::make_shared<WaitingSecretStore>();
    std::shared_ptr<PreferencesStore> preferences =
        std::make_shared<PreferencesStore>(folder.file("preferences.ini"), log);
    FakeSpeechBackend speech;
    std::optional<bool> online = true;
    int stalledTransferMs = 60'000;
    ProviderContainer container;
    std::shared_ptr<SettingsSync> sync;
};

}  // namespace vellis::testing
