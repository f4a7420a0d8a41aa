#pragma once

#include "base/framework/RunDetached.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NoteSearch.h"
#include "core/data/notes/NotebookRepository.h"
#include "core/data/notes/SyncHousekeeping.h"
#include "core/data/notes/TrashRepository.h"
#include "core/data/notes/VersionRepository.h"
#include "features/account/providers/AudioBackupProvider.h"
#include "features/capture/CaptureController.h"
#include "features/notes/NotesScreens.h"
#include "features/notes/providers/NoteListProviders.h"
#include "features/notes/reading/RegenerationGate.h"
#include "ui/widgets/ToastHost.h"
#include "ui/widgets/ToastView.h"
#include "ui/widgets/VellisHost.h"

#include "../shell/ShellFixture.h"
#include "ManualClock.h"
#include "PrivateAppDataFolder.h"
#include "TestNoteStore.h"
#include "TestSupport.h"

#include <QTest>
#include <QWidget>

#include <stdexcept>

#include <gtest/gtest.h>

namespace vellis::testing {

// The capture controller, with the note it is writing set by the test.
class ScriptedCapture : public CaptureController {
public:
    using CaptureController::CaptureController;
    void writing(std::optional<QString> noteId) {
        CaptureState next = state();
        next.activeNoteId = std::move(noteId);
        setState(next);
    }
};

// Whether the note can be regenerated, answered after a real wait as the model check does.
class ScriptedGate final : public RegenerationGate {
public:
    bool isSignedIn() override { return signedIn; }
    bool cloudAvailable() override { return signedIn && cloudProcessing; }
    QCoro::Task<bool> modelsDownloaded() override {
        ++modelChecks;
        co_await suspendFor(5);
        co_return downloaded;
    }
    bool signedIn = false;
    bool cloudProcessing = false;
    bool downloaded = true;
    int modelChecks = 0;
};

// Restores a note's recording after a real wait, writing the file it names first.
class ScriptedBackups final : public AudioBackupController {
public:
    ScriptedBackups() : AudioBackupController(Services{}) {}
    QCoro::Task<std::optional<QString>> downloadFor(Note note) override {
        requested << note.id;
        co_await suspendFor(5);
        if (fails) throw std::runtime_error("network error");
        if (!restoreTo) co_return std::nullopt;
        writeFileBytes(*restoreTo, "aac");
        co_return std::optional<QString>(restoreTo);  // a copy: co_return moves from members
    }
    QStringList requested;
    std::optional<QString> restoreTo;
    bool fails = false;
};

// The notes interface over a real note store: a shell container (scripted confirmations) whose
// note store is a fresh SQLCipher file, with the notes interface's pages registered, a scripted
// capture controller, regeneration gate and backup service, and a window that toasts open on.
class NotesUiFixture : public ::testing::Test, public ShellFixture {
public:
    NotesUiFixture() {
        store.install(container);
        container.overrideWith(regenerationGateProvider, std::static_pointer_cast<RegenerationGate>(gate));
        container.overrideWith(audioBackupControllerProvider,
                               std::static_pointer_cast<AudioBackupController>(backups));
        container.overrideWith(captureControllerProvider,
                               std::function<std::shared_ptr<CaptureController>(Ref&)>([this](Ref& ref) {
                                   auto controller = std::make_shared<ScriptedCapture>(ref.container());
                                   capture = controller;
                                   return std::static_pointer_cast<CaptureController>(controller);
                               }));
        container.read(captureControllerProvider);
        // Every test starts on an open store, so none ends while the store is still starting.
        repository();
        registerNotesScreens(container);
        window.resize(1400, 900);
        window.show();
        VellisHost::registerWindow(&window, clock);
    }
    ~NotesUiFixture() override {
        VellisHost::unregisterWindow(&window);
        for (int i = 0; i < 200 && detachedTasksRunning() > 0; ++i) processEvents();
        // The screens go first, while the store is open: a screen let go after the container closed
        // could read an entry again and start opening a store that the process then exits under.
        qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        processEvents();
        container.close();
        processEvents();
    }

    NoteRepository& repository() { return *runTask(container.future(noteRepositoryProvider)); }
    NotebookRepository& notebookRepository() {
        return *runTask(container.future(notebookRepositoryProvider));
    }
    TrashRepository& trashRepository() { return *runTask(container.future(trashRepositoryProvider)); }
    VersionRepository& versionRepository() { return *runTask(container.future(versionRepositoryProvider)); }
    NoteSearch& noteSearch() { return *runTask(container.future(noteSearchProvider)); }
    SyncHousekeeping& housekeeping() { return *runTask(container.future(syncHousekeepingProvider)); }
    QString notebook() { return runTask(notebookRepository().getNotebooks()).front().id; }
    QString createNote(const QString& title, QList<NoteBlock> blocks = {},
                       NoteStyle style = NoteStyle::outline, NewNoteOptions options = {}) {
        return runTask(
            repository().createNote(notebook(), std::nullopt, title, style, std::move(blocks), options));
    }
    Note note(const QString& id) { return *runTask(repository().getNote(id)); }

    // The message of the toast on show, if any.
    QString toast() {
        ToastHost* host = VellisHost::toasts();
        return host && host->visibleToast() ? host->visibleToast()->message() : QString();
    }

    // Runs the event loop until `done` holds, for at most ten seconds (a loaded machine starts the
    // store slowly).
    template <class Done>
    bool waitUntil(Done done) {
        for (int i = 0; i < 2000 && !done(); ++i) QTest::qWait(5);
        return done();
    }

    PrivateAppDataFolder appData;
    TestNoteStore store;
    ManualClock clock;
    std::shared_ptr<ScriptedGate> gate = std::make_shared<ScriptedGate>();
    std::shared_ptr<ScriptedBackups> backups = std::make_shared<ScriptedBackups>();
    std::shared_ptr<ScriptedCapture> capture;
    QWidget window;
};

}  // namespace vellis::testing
