#include "features/notes/reading/ReadingPaneActions.h"

#include "base/framework/AppPaths.h"
#include "base/framework/ProviderContainer.h"
#include "core/data/notes/NoteRepository.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "features/account/providers/AudioBackupProvider.h"
#include "features/capture/CaptureController.h"
#include "features/notes/NoteScreens.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/notes/reading/ReadingTexts.h"
#include "features/notes/reading/RegenerationGate.h"
#include "features/shell/OpenHelpers.h"
#include "features/shell/SelectionState.h"
#include "router/AppRouterProvider.h"
#include "ui/widgets/Toast.h"

namespace vellis {

ReadingPaneActions::ReadingPaneActions(ProviderContainer& container, QWidget* pane, bool embedded)
    : _container(&container), _pane(pane), _embedded(embedded) {}

bool ReadingPaneActions::isBeingWritten(const QString& noteId) const {
    return _container && _container->read(captureControllerProvider)->state().activeNoteId == noteId;
}

void ReadingPaneActions::startEdit(const Note& note) {
    if (!_container) return;
    if (isBeingWritten(note.id)) {
        showVellisToast(QString::fromUtf8(readingtexts::stillBeingCreated));
        return;
    }
    if (_embedded)
        _container->read(paneModeProvider)->set(PaneMode::edit);
    else
        _container->read(appRouterProvider)->push(NoteEditScreenArgs{note.id});
}

void ReadingPaneActions::navigateSibling(const QString& noteId, int delta) {
    if (!_container) return;
    const QStringList order = _container->read(noteNavOrderProvider)->state();
    const qsizetype index = order.indexOf(noteId);
    if (index < 0) return;
    const qsizetype next = index + delta;
    if (next < 0 || next >= order.size()) return;
    if (_embedded)
        _container->read(selectedNoteProvider)->set(order[next]);
    else
        _container->read(appRouterProvider)->pushReplacement(NoteViewScreenArgs{order[next]});
}

QCoro::Task<> ReadingPaneActions::toggleTask(QString noteId, QString blockId, bool ticked) {
    const auto self = shared_from_this();  // the pane may go while this waits
    if (!_container) co_return;
    const std::shared_ptr<NoteRepository> repository = co_await _container->future(noteRepositoryProvider);
    co_await repository->toggleTaskBlock(noteId, blockId, ticked);
}

QCoro::Task<> ReadingPaneActions::setStyle(Note note, NoteStyle style) {
    const auto self = shared_from_this();  // the pane may go while this waits
    if (style == note.style || !_container) co_return;
    dropStaleRenditions(_cache, note);
    const StyleSwitch plan = planStyleSwitch(_cache, note, style);
    if (plan.kind == StyleSwitch::Kind::regenerate) {
        if (isShown()) co_await startRegenerate(note, style, false, false);
        co_return;
    }
    if (plan.kind != StyleSwitch::Kind::write) co_return;
    // The write goes through the container, so it completes even when the pane has gone.
    QPointer<ProviderContainer> container = _container;
    const std::shared_ptr<NoteRepository> repository = co_await container->future(noteRepositoryProvider);
    co_await repository->updateNote(note.id, plan.update);
}

QCoro::Task<> ReadingPaneActions::startRegenerate(Note note, NoteStyle style, bool summaryOnly,
                                                  bool recordHistory) {
    const auto self = shared_from_this();  // the pane may go while this waits
    if (!_container) co_return;
    const std::shared_ptr<RegenerationGate> gate = _container->read(regenerationGateProvider);
    if (!gate->cloudAvailable()) {
        const bool downloaded = co_await gate->modelsDownloaded();
        if (!downloaded) {
            if (isShown())
                showVellisToast(QString::fromUtf8(gate->isSignedIn() ? readingtexts::cloudOrModels
                                                                     : readingtexts::downloadModels));
            co_return;
        }
    }
    _cache.clear();
    if (!isShown() || !_container) co_return;
    NewNoteTarget target;
    target.regenerateNoteId = note.id;
    target.style = noteStyleName(style);
    target.summaryOnly = summaryOnly;
    target.recordHistory = recordHistory;
    openCapture(_pane, *_container, target);
}

QCoro::Task<> ReadingPaneActions::generateFromAudio(Note note) {
    const auto self = shared_from_this();  // the pane may go while this waits
    if (!_container) co_return;
    std::optional<QString> local = localAudioPathFor(note.audioPath, note.audioBackupId, appDataDir());
    if (!local && note.audioBackupId) {
        const std::shared_ptr<AudioBackupController> backups =
            _container->read(audioBackupControllerProvider);
        std::optional<QString> restored;
        try {
            restored = co_await backups->downloadFor(note);
        } catch (const std::exception&) {
            // A failed download is told like a missing one, below.
        }
        // Whatever the backup answered, only a file in the app's audio folders is used.
        if (restored) local = localAudioPathFor(*restored, std::nullopt, appDataDir());
    }
    if (!isShown() || !_container) co_return;
    if (!local) {
        showVellisToast(QString::fromUtf8(readingtexts::recordingNotDownloaded));
        co_return;
    }
    NewNoteTarget target;
    target.notebookId = note.notebookId;
    target.folderId = note.folderId;
    target.mediaPath = *local;
    target.redoNoteId = note.id;
    openCapture(_pane, *_container, target);
}

}  // namespace vellis
