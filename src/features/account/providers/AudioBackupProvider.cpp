#include "features/account/providers/AudioBackupProvider.h"

#include "base/framework/AppPaths.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "core/sync/SyncApi.h"
#include "features/account/providers/AccountProviders.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/notes/providers/OpenNoteStore.h"

#include <QGuiApplication>
#include <QNetworkInformation>
#include <QPointer>

namespace vellis {
namespace {

QCoro::Task<AudioBackupNoteStore> startedNoteStore(QPointer<ProviderContainer> container) {
    if (!container) throw AccountStateError(QStringLiteral("the program is closing"));
    const std::shared_ptr<OpenNoteStore> store = co_await container->future(noteStoreProvider);
    // Both share the store's lifetime.
    co_return AudioBackupNoteStore{
        std::shared_ptr<SyncHousekeeping>(store, store->repositories.housekeeping.get()),
        std::shared_ptr<VellisDatabase>(store, store->db.get())};
}

// The reachability monitor, loaded once; none on a system without a backend.
QNetworkInformation* networkInformation() {
    static const bool loaded =
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    return loaded ? QNetworkInformation::instance() : nullptr;
}

std::optional<bool> isOnline(QNetworkInformation::Reachability reachability) {
    if (reachability == QNetworkInformation::Reachability::Unknown) return std::nullopt;
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

}  // namespace

LazyReachability::LazyReachability(std::function<QNetworkInformation*()> load) : _load(std::move(load)) {}

std::optional<bool> LazyReachability::online() const {
    if (!_monitor) return std::nullopt;
    return isOnline(_monitor->reachability());
}

void LazyReachability::follow(AudioBackupController* controller) {
    _controller = controller;
    if (controller->status().phase != AudioBackupPhase::disabled) {
        load();
        return;
    }
    _waiting = QObject::connect(controller, &StateNotifier::changed, controller, [this] {
        if (_controller && _controller->status().phase != AudioBackupPhase::disabled) load();
    });
}

void LazyReachability::load() {
    QObject::disconnect(_waiting);
    if (_loaded) return;
    _loaded = true;
    _monitor = _load ? _load() : nullptr;
    if (!_monitor || !_controller) return;
    QObject::connect(_monitor, &QNetworkInformation::reachabilityChanged, _controller,
                     [controller = _controller](QNetworkInformation::Reachability reachability) {
                         if (controller) controller->networkChanged(isOnline(reachability).value_or(true));
                     });
}

AudioBackupPaths audioBackupPathsIn(const QString& appData, const QString& tempDir) {
    AudioBackupPaths paths;
    paths.tempDir = tempDir;
    paths.cacheDir = appData + QStringLiteral("/audio_cache");
    paths.keptRecording = [appData](const QString& storedPath) -> std::optional<QString> {
        const std::optional<QString> kept = resolveKeptAudioPath(storedPath, appData);
        if (!kept || !isKeptAudioPath(*kept, appData)) return std::nullopt;
        return kept;
    };
    paths.cachePath = [appData](const QString& backupId, const std::optional<QString>& sourcePath) {
        return audioBackupCachePath(backupId, appData, sourcePath);
    };
    return paths;
}

std::shared_ptr<AudioBackupController> makeAudioBackupController(Ref& ref,
                                                                 AudioBackupController::Services services) {
    const QPointer<ProviderContainer> container(&ref.container());
    // Read, not watched: the controller lives for the run and follows the account's state itself.
    if (!services.account) services.account = ref.read(accountControllerProvider);
    if (!services.noteStore) services.noteStore = [container] { return startedNoteStore(container); };
    if (!services.keepSourceAudio) {
        services.keepSourceAudio = [container] {
            return container && container->read(captureSettingsProvider)->state().keepSourceAudio;
        };
    }
    if (!services.paths.keptRecording) services.paths = audioBackupPathsIn(appDataDir(), temporaryDir());
    auto controller = std::make_shared<AudioBackupController>(std::move(services));
    ref.onDispose([weak = std::weak_ptr<AudioBackupController>(controller)] {
        if (const auto held = weak.lock()) held->dispose();
    });
    return controller;
}

const Provider<AudioBackupController> audioBackupControllerProvider{
    "audioBackupController", [](Ref& ref) {
        AudioBackupController::Services services;
        services.baseAddress = SyncApi::builtInBaseAddress();
        auto reachability = std::make_shared<LazyReachability>(networkInformation);
        services.networkOnline = [reachability] { return reachability->online(); };
        auto controller = makeAudioBackupController(ref, std::move(services));
        AudioBackupController* raw = controller.get();
        reachability->follow(raw);
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, raw,
                             [raw](Qt::ApplicationState state) {
                                 if (state == Qt::ApplicationActive) raw->resumed();
                             });
        }
        return controller;
    }};

}  // namespace vellis
