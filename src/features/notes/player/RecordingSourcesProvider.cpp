#include "features/notes/player/RecordingSourcesProvider.h"

#include "base/framework/AppPaths.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "features/account/providers/AudioBackupProvider.h"
#include "features/capture/settings/CaptureSettingsController.h"

namespace vellis {

RecordingSources recordingSourcesFrom(ProviderContainer& container) {
    const auto backup = container.read(audioBackupControllerProvider);
    const auto settings = container.read(captureSettingsProvider);
    auto facts = std::make_shared<BackupFactsHolder>();
    // The holder is the connections' context: they end with it, and never keep it alive.
    const auto derive = [holder = facts.get(), weakBackup = std::weak_ptr(backup),
                         weakSettings = std::weak_ptr(settings)] {
        const auto backupNow = weakBackup.lock();
        const auto settingsNow = weakSettings.lock();
        if (!backupNow || !settingsNow) return;
        const AudioBackupPhase phase = backupNow->status().phase;
        holder->set({phase != AudioBackupPhase::disabled, settingsNow->state().keepSourceAudio,
                     phase == AudioBackupPhase::overCap});
    };
    QObject::connect(backup.get(), &StateNotifier::changed, facts.get(), derive);
    QObject::connect(settings.get(), &StateNotifier::changed, facts.get(), derive);
    derive();

    RecordingSources sources;
    sources.localPath = [](const Note& note) {
        return localAudioPathFor(note.audioPath, note.audioBackupId, appDataDir());
    };
    sources.download = [backup](Note note) { return backup->downloadFor(std::move(note)); };
    sources.backupFacts = facts;
    return sources;
}

}  // namespace vellis
