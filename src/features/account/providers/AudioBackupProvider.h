#pragma once

#include "base/framework/ProviderContainer.h"
#include "core/sync/audio/AudioBackupController.h"

#include <QPointer>

#include <functional>
#include <optional>

class QNetworkInformation;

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

// The network's reachability for the backup, from a monitor that is loaded only when the controller
// it follows first has a signed-in session: a run that is never signed in never loads it (loading
// asks the system bus, before the first frame when done with the controller), and until a session
// runs no change of the network matters to the backup.
class LazyReachability {
public:
    // `load` answers the monitor, or none on a system without one; it is asked at most once.
    explicit LazyReachability(std::function<QNetworkInformation*()> load);

    // Whether the network allows uploads; none while it cannot be told (no monitor, or not loaded).
    std::optional<bool> online() const;

    // Loads the monitor when `controller` first leaves the disabled phase (at once if it already
    // has) and passes every later change of the network on to it.
    void follow(AudioBackupController* controller);

private:
    void load();

    std::function<QNetworkInformation*()> _load;
    QPointer<AudioBackupController> _controller;
    QMetaObject::Connection _waiting;
    bool _loaded = false;
    QPointer<QNetworkInformation> _monitor;
};

}  // namespace vellis
