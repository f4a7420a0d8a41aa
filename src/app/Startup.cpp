#include "app/Startup.h"

#include "app/RootOverlays.h"
#include "base/framework/DbRecoveryPromptProvider.h"
#include "base/framework/PlatformName.h"
#include "features/capture/downloads/LegacyModelCleanup.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/capture/view/CaptureMiniBar.h"
#include "features/notes/player/AudioPlayerOverlay.h"
#include "features/notes/player/AudioPlayerProviders.h"
#include "features/notes/providers/DbRecoveryGate.h"
#include "features/notes/providers/NoteStoreProviders.h"

#include "base/framework/AppPaths.h"
#include "base/framework/InterfacePreferenceProviders.h"
#include "base/framework/PrivateFiles.h"
#include "base/framework/RunDetached.h"
#include "base/framework/StateNotifier.h"
#include "base/framework/VellisError.h"
#include "core/sync/SyncApi.h"
#include "platform/player/MprisNowPlaying.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/BootSplash.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QScopeGuard>
#include <QSysInfo>

#include <QCoro/QCoroSignal>

namespace vellis {
namespace {

VELLIS_DECLARE_ERROR(FrameworkError, VellisError);
VELLIS_DECLARE_ERROR(StartupTimeoutError, VellisError);

EventLog* hookLog = nullptr;
QtMessageHandler consoleHandler = nullptr;

void routeToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (hookLog && (type == QtCriticalMsg || type == QtFatalMsg)) {
        const QString where =
            context.file ? QStringLiteral("%1:%2").arg(QString::fromUtf8(context.file)).arg(context.line)
                         : QString();
        hookLog->error(QStringLiteral("error.framework"), FrameworkError(message), where);
        // A fatal message ends the process as soon as the handlers return: write the line first.
        if (type == QtFatalMsg) hookLog->waitForWrites();
    }
    if (consoleHandler) consoleHandler(type, context, message);
}

// Waits for one service for at most `ms`. A failure or a time-out is logged and swallowed: no
// service may keep the window from opening.
QCoro::Task<> startWithin(QString service, std::function<QCoro::Task<>()> start, TimerFactory& timers, int ms,
                          EventLog& log) {
    struct Race {
        StateNotifier settledSignal;
        bool settled = false;
        bool timedOut = false;
        void settle() {
            if (settled) return;
            settled = true;
            Q_EMIT settledSignal.changed();
        }
    };
    auto race = std::make_shared<Race>();
    // Dropping the task leaves the service starting on its own; whatever it does late is ignored,
    // so the log is only touched while this wait is still under way.
    const auto over = qScopeGuard([race] { race->settled = true; });
    [](std::shared_ptr<Race> race, std::function<QCoro::Task<>()> start, EventLog* log) -> QCoro::Task<> {
        try {
            if (start) co_await start();
        } catch (const std::exception& error) {
            if (!race->settled) log->error(QStringLiteral("error.uncaught"), error);
        } catch (...) {
            if (!race->settled) log->errorOfUnknownType(QStringLiteral("error.uncaught"));
        }
        race->settle();
    }(race, std::move(start), &log);
    const auto timer = timers.singleShot(ms, [race] {
        if (race->settled) return;
        race->timedOut = true;
        race->settle();
    });
    if (!race->settled) co_await qCoro(&race->settledSignal, &StateNotifier::changed);

    if (race->timedOut) {
        log.error(QStringLiteral("error.uncaught"),
                  StartupTimeoutError(service + QStringLiteral(" did not start within ") +
                                      QString::number(ms) + QStringLiteral(" ms")));
    }
}

Brightness brightnessFor(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::light:
            return Brightness::Light;
        case ThemeMode::dark:
            return Brightness::Dark;
        case ThemeMode::system:
            break;
    }
    // Qt 6.4 has no colour-scheme query; the platform palette's window colour tells the same.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? Brightness::Dark
                                                                                : Brightness::Light;
}

QCoro::Task<> putOnBus(std::shared_ptr<MprisNowPlaying> mediaControls) {
    mediaControls->start();
    co_return;
}

}  // namespace

StartupServices StartupServices::standard() {
    StartupServices services;
    services.preferences = std::make_shared<PreferencesStore>();
    services.logDirectory = appDataDir();
    // The background audio service is the player's place on the session bus, where the desktop's
    // now-playing display and media keys find it.
    auto mediaControls = std::make_shared<MprisNowPlaying>(QDBusConnection::sessionBus());
    services.nowPlaying = mediaControls;
    services.startAudioService = [mediaControls] { return putOnBus(mediaControls); };
    services.startLanguageModelRuntime = startOnDeviceModelLibraries;
    // The bundle's build number is the one this binary was configured with.
    services.loadClientBuild = clientBuildLoader([] { return QStringLiteral(VELLIS_CLIENT_BUILD); });
    services.cleanUpLegacyStreamingModels = [](std::shared_ptr<PreferencesStore> preferences) {
        return vellis::cleanUpLegacyStreamingModels(std::move(preferences));
    };
    return services;
}

std::function<QCoro::Task<QString>()> clientBuildLoader(std::function<QString()> readBundleBuildNumber) {
    return [read = std::move(readBundleBuildNumber)]() -> QCoro::Task<QString> {
        co_await SyncApi::loadClientBuild(read);
        co_return QString::number(SyncApi::clientBuild());
    };
}

QString startDetail(const QString& clientBuild) {
    // The platform as one lower-case word; the distribution belongs to the version text.
    return platformWithVersion().value_or(currentPlatform().word) + QStringLiteral(" build=") + clientBuild;
}

void installErrorHooks(EventLog& log) {
    hookLog = &log;
    QtMessageHandler previous = qInstallMessageHandler(routeToolkitMessage);
    if (previous != routeToolkitMessage) consoleHandler = previous;
}

QCoro::Task<> runStartup(ProviderContainer& container, StartupServices services) {
    QCoreApplication::setApplicationVersion(QStringLiteral(VELLIS_VERSION));
    EventLog& log = *services.log;
    TimerFactory& timers = *services.timers;
    installErrorHooks(log);
    if (services.nowPlaying) container.overrideWith(nowPlayingSinkProvider, services.nowPlaying);

    try {
        // Shared with the loader, which may still finish after a time-out.
        auto clientBuild = std::make_shared<QString>(QStringLiteral("0"));
        auto eventLog = startWithin(
            QStringLiteral("event log"),
            [&log, directory = services.logDirectory]() -> QCoro::Task<> {
                // The log only writes into an existing folder; on a first run this is where it is made.
                makePrivateFolder(directory);
                co_await log.init(directory);
            },
            timers, services.serviceTimeoutMs, log);
        auto audio = startWithin(QStringLiteral("audio service"), services.startAudioService, timers,
                                 services.serviceTimeoutMs, log);
        auto runtime =
            startWithin(QStringLiteral("language-model runtime"), services.startLanguageModelRuntime, timers,
                        services.serviceTimeoutMs, log);
        auto build = startWithin(
            QStringLiteral("client build"),
            [clientBuild, load = services.loadClientBuild]() -> QCoro::Task<> {
                if (load) *clientBuild = co_await load();
            },
            timers, services.serviceTimeoutMs, log);
        co_await std::move(audio);
        co_await std::move(runtime);
        co_await std::move(build);
        co_await std::move(eventLog);

        log.log(QStringLiteral("app.start"), startDetail(*clientBuild));

        auto preferences = services.preferences ? services.preferences : std::make_shared<PreferencesStore>();
        if (services.cleanUpLegacyStreamingModels)
            runDetached(services.cleanUpLegacyStreamingModels(preferences));
        container.overrideWith(preferencesStoreProvider, preferences);
    } catch (const std::exception& error) {
        // Whatever went wrong, the window still opens with the defaults.
        log.error(QStringLiteral("error.uncaught"), error);
    } catch (...) {
        log.errorOfUnknownType(QStringLiteral("error.uncaught"));
    }
    // Builds the theme mode and text scale entries, which read the store, before the first frame.
    bindThemeToPreferences(container);
}

void bindThemeToPreferences(ProviderContainer& container) {
    const auto mode = container.read(themeModeProvider);
    const auto scale = container.read(textScaleProvider);
    Theme& theme = Theme::instance();
    theme.setBrightness(brightnessFor(mode->state()), false);
    theme.setTextScale(scale->state());
    QObject::connect(mode.get(), &StateNotifier::changed, &theme, [controller = mode.get()] {
        Theme::instance().setBrightness(brightnessFor(controller->state()));
    });
    QObject::connect(scale.get(), &StateNotifier::changed, &theme,
                     [controller = scale.get()] { Theme::instance().setTextScale(controller->state()); });
}

namespace {

// The splash waits for the note store to open; a failed opening ends the wait as well.
QCoro::Task<> endSplashWhenNoteStoreOpens(ProviderContainer& container, QPointer<BootSplash> splash) {
    try {
        co_await container.future(noteStoreProvider);
    } catch (...) {
    }
    if (splash) splash->repositoryLoaded();
}

}  // namespace

void installRootLayers(ProviderContainer& container, TimerFactory& timers) {
    auto layers = standInOverlays();
    layers->audioPlayer = [&container](QWidget* parent) -> QWidget* {
        return new AudioPlayerOverlay(container.read(audioPlayerControllerProvider), parent);
    };
    layers->captureMiniBar = [&container](QWidget* parent) -> QWidget* {
        return new CaptureMiniBar(container, parent);
    };
    layers->bootSplash = [&container, &timers](QWidget* parent) -> QWidget* {
        auto* splash = new BootSplash(parent, timers);
        runDetached(endSplashWhenNoteStoreOpens(container, QPointer<BootSplash>(splash)));
        return splash;
    };
    layers->dbRecoveryGate = [&container](QWidget* parent) -> QWidget* {
        return new DbRecoveryGate(
            container.read(dbRecoveryPromptProvider), [] { QCoreApplication::quit(); }, parent);
    };
    container.overrideWith(rootOverlaysProvider, layers);
}

}  // namespace vellis
