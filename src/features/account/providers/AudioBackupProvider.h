#pragma once

#include "base/framework/ProviderContainer.h"
#include "core/sync/audio/AudioBackupController.h"

namespace vellis {

// One recording backup for the whole run. It follows the account by itself, so the root view may
// keep the instance it read first; the root view also stops it when the user signs out.
extern const Provider<AudioBackupController> audioBackupControllerProvider;

// Where backups read and write: the temporary folder, "<app data>/audio_cache", and only kept
// recordings in "<app data>/audio". The app's own folders unless given.
AudioBackupPaths audioBackupPathsIn(const QString& appData, const QString& tempDir);

// The entry's recipe over the given services; account, note store, settings and paths are filled
// in from the container where left empty. The real one also follows the network and the app's
// return to the foreground.
std::shared_ptr<AudioBackupController> makeAudioBackupController(Ref& ref,
                                                                 AudioBackupController::Services services);

}  // namespace vellis
