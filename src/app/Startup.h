#pragma once

#include "base/framework/EventLog.h"
#include "base/framework/PreferencesStore.h"
#include "base/framework/TimerFactory.h"
#include "platform/player/NowPlayingSink.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vellis {

class ProviderContainer;

// The services start-up brings up before the first frame, and the work it hands off. Production
// uses standard(); tests replace any of them.
struct StartupServices {
    EventLog* log = &EventLog::shared();
    TimerFactory* timers = &QtTimerFactory::instance();
    std::shared_ptr<PreferencesStore> preferences;
    QString logDirectory;  // where the event log lives: appDataDir

    // The system's now-playing display the background audio service shows the player in; the
    // player entry takes it. None keeps the standard sink, which shows nothing.
    std::shared_ptr<NowPlayingSink> nowPlaying;
    // Started together and awaited together, each for at most serviceTimeoutMs: a service that
    // fails or hangs is logged and start-up goes on without it, so the window always opens.
    std::function<QCoro::Task<>()> startAudioService;
    std::function<QCoro::Task<>()> startLanguageModelRuntime;
    // The client build number the account-service client sends; its text goes into "app.start".
    std::function<QCoro::Task<QString>()> loadClientBuild;
    int serviceTimeoutMs = 10'000;

    // Started with the preferences store and never awaited.
    std::function<QCoro::Task<>(std::shared_ptr<PreferencesStore>)> cleanUpLegacyStreamingModels;

    static StartupServices standard();
};

// Loads the client build number from what the bundle reports into the account-service client,
// which sends it with every request, and answers that same normalised number for "app.start".
std::function<QCoro::Task<QString>()> clientBuildLoader(std::function<QString()> readBundleBuildNumber);

// "<platform> <operating-system version> build=<client build>", the detail of "app.start".
QString startDetail(const QString& clientBuild);

// Routes toolkit errors to the event log ("error.framework") before the console sees them.
// Uncaught errors of detached tasks already reach it as "error.uncaught" (runDetached).
void installErrorHooks(EventLog& log = EventLog::shared());

// The program's start-up, up to the moment the interface can be built: the event log and the
// services started together, "app.start" logged, the preferences opened, the legacy model
// clean-up set going, and the stored theme mode and text scale read and applied so the first
// frame is drawn in them. Never throws.
QCoro::Task<> runStartup(ProviderContainer& container, StartupServices services);

// Puts every real layer this build has into the root view's layers, over the stand-ins: the
// audio player, the capture mini bar, the database-recovery gate and the boot splash. The splash's
// wait for the note store is what opens it. One function for all of them, since installing
// replaces the whole set.
void installRootLayers(ProviderContainer& container, TimerFactory& timers = QtTimerFactory::instance());

// Keeps the ambient theme in step with the theme mode and text scale entries, starting now.
void bindThemeToPreferences(ProviderContainer& container);

}  // namespace vellis
