#include "FileModes.h"
#include "ManualClock.h"
#include "PrivateSessionBus.h"
#include "QuietUpdateNudge.h"
#include "TestSupport.h"
#include "app/Startup.h"
#include "app/VellisApp.h"
#include "base/framework/InterfacePreferenceProviders.h"
#include "base/framework/StateNotifier.h"
#include "base/framework/VellisError.h"
#include "core/sync/SyncApi.h"
#include "features/notes/player/AudioPlayerOverlay.h"
#include "features/notes/player/AudioPlayerProviders.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/notes/providers/OpenNoteStore.h"
#include "platform/player/MprisNowPlaying.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/BootSplash.h"

#include <QCoro/QCoroSignal>
#include <QWidget>

#include <QFile>
#include <QSettings>
#include <QSysInfo>

#include <gtest/gtest.h>

using namespace vellis;
using vellis::testing::ManualClock;
using vellis::testing::runTask;
using vellis::testing::TempFolder;

namespace {

class StartupTest : public ::testing::Test {
protected:
    StartupServices services() {
        StartupServices s = StartupServices::standard();
        s.log = &log;
        s.timers = &clock;
        s.logDirectory = folder.file("data");
        s.preferences = std::make_shared<PreferencesStore>(folder.file("preferences.ini"), log);
        s.loadClientBuild = []() -> QCoro::Task<QString> { co_return QStringLiteral("42"); };
        // The desktop's session bus stays out of the tests.
        s.nowPlaying = nullptr;
        s.startAudioService = nullptr;
        s.serviceTimeoutMs = 1000;
        return s;
    }

    QString logText() {
        log.waitForWrites();
        return QString::fromUtf8(vellis::testing::readFileBytes(folder.file("data/vellis-events.log")));
    }

    // Runs start-up while the manual clock moves on, so that time-limited starts can time out.
    void start(ProviderContainer& container, StartupServices s) {
        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            co_await runStartup(container, std::move(s));
            done = true;
        };
        auto task = run();
        for (int step = 0; step < 50 && !done; ++step) {
            vellis::testing::processEvents();
            clock.advance(100);
        }
        ASSERT_TRUE(done);
    }

    TempFolder folder;
    ManualClock clock;
    EventLog log{clock};
};

}  // namespace

TEST_F(StartupTest, LogsAppStartAndAppliesTheStoredThemeModeAndTextScaleBeforeTheFirstFrame) {
    const vellis::testing::CommonUmask umask;
    {
        QSettings settings(folder.file("preferences.ini"), QSettings::IniFormat);
        settings.setValue("theme_mode", "light");
        settings.setValue("text_scale", 1.2);
    }
    ProviderContainer container;
    start(container, services());

    EXPECT_EQ(container.read(themeModeProvider)->state(), ThemeMode::light);
    EXPECT_DOUBLE_EQ(container.read(textScaleProvider)->state(), 1.2);
    EXPECT_EQ(Theme::instance().brightness(), Brightness::Light);
    EXPECT_DOUBLE_EQ(Theme::instance().textScale(), 1.2);
    // The platform as one lower-case word, then the system's own version text and the build.
#if defined(Q_OS_MACOS)
    const QString platform = "macos";
#elif defined(Q_OS_LINUX)
    const QString platform = "linux";
#else
    const QString platform = QSysInfo::kernelType();
#endif
    const QString expected = " app.start " + platform + ' ' + QSysInfo::prettyProductName() + " build=42\n";
    const QString text = logText();
    EXPECT_TRUE(text.endsWith(expected)) << text.toStdString();
    // Made by the start-up, the folder and the log in it are the owner's alone.
    EXPECT_EQ(vellis::testing::modeOf(folder.file("data")), 0700u);
    EXPECT_EQ(vellis::testing::modeOf(folder.file("data/vellis-events.log")), 0600u);
}

// Whatever a service does, start-up finishes, logs why and still records the start.
TEST_F(StartupTest, AFailingOrHangingServiceIsLoggedAndStartUpGoesOn) {
    const struct {
        const char* name;
        std::function<QCoro::Task<>()> start;
        const char* logged;
    } cases[] = {
        {"failing",
         []() -> QCoro::Task<> {
             throw VellisError("no audio device");
             co_return;
         },
         "no audio device"},
        {"hanging", [this]() -> QCoro::Task<> { co_await sleepFor(clock, 1'000'000); },
         "audio service did not start within 1000 ms"},
    };
    for (const auto& c : cases) {
        ProviderContainer container;
        StartupServices s = services();
        s.startAudioService = c.start;
        start(container, std::move(s));
        const QString text = logText();
        EXPECT_TRUE(text.contains("error.uncaught")) << c.name;
        EXPECT_TRUE(text.contains(c.logged)) << c.name << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains("app.start")) << c.name;
        EXPECT_EQ(container.read(themeModeProvider)->state(), ThemeMode::dark);
        // A hanging service that ends late, once start-up has moved on, changes nothing.
        clock.advance(1'000'000);
        vellis::testing::processEvents();
        EXPECT_EQ(logText(), text) << c.name;
    }
}

// "app.start" shows the build number the account-service client sends, normalised the same way.
TEST_F(StartupTest, AppStartShowsTheNormalisedClientBuild) {
    const struct {
        QString bundle;
        QString logged;
    } cases[] = {{"0057", " build=57\n"}, {"1.2", " build=0\n"}};
    for (const auto& c : cases) {
        ProviderContainer container;
        StartupServices s = services();
        s.loadClientBuild = clientBuildLoader([bundle = c.bundle] { return bundle; });
        start(container, std::move(s));
        EXPECT_TRUE(logText().endsWith(c.logged)) << c.bundle.toStdString();
        EXPECT_EQ(QString::number(SyncApi::clientBuild()), c.logged.mid(7).trimmed());
    }
}

TEST_F(StartupTest, TheAudioServicePutsThePlayersDisplayOnTheBus) {
    vellis::testing::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    auto display = std::make_shared<MprisNowPlaying>(bus.connect(), log);
    ProviderContainer container;
    StartupServices s = services();
    s.nowPlaying = display;
    s.startAudioService = [display] {
        return [](std::shared_ptr<MprisNowPlaying> shown) -> QCoro::Task<> {
            shown->start();
            co_return;
        }(display);
    };
    start(container, std::move(s));
    EXPECT_EQ(display->busName(), MprisNowPlaying::serviceName);
    EXPECT_EQ(container.read(nowPlayingSinkProvider), display);
}

TEST_F(StartupTest, AThemeModeChangeReachesTheAmbientTheme) {
    ProviderContainer container;
    start(container, services());
    container.read(themeModeProvider)->set(ThemeMode::light);
    container.read(textScaleProvider)->set(1.3);
    EXPECT_EQ(Theme::instance().brightness(), Brightness::Light);
    EXPECT_DOUBLE_EQ(Theme::instance().textScale(), 1.3);
}

namespace {

// A root view whose note store opens (or fails to) when the test says so.
struct SplashFixture {
    explicit SplashFixture(ManualClock& clock) {
        container.overrideWith(noteStoreProvider,
                               std::function<QCoro::Task<std::shared_ptr<OpenNoteStore>>(Ref&)>(
                                   [this](Ref&) -> QCoro::Task<std::shared_ptr<OpenNoteStore>> {
                                       co_await qCoro(&opened, &StateNotifier::changed);
                                       if (failOpening) throw VellisError("file is not a database");
                                       co_return std::make_shared<OpenNoteStore>();
                                   }));
        installRootLayers(container, clock);
        window.resize(800, 600);
        container.overrideWith(updateNudgeControllerProvider, vellis::testing::quietUpdateNudge());
        app = new VellisApp(container, &window);
        splash = window.findChild<BootSplash*>();
    }
    void finishOpening(bool fail) {
        failOpening = fail;
        Q_EMIT opened.changed();
        vellis::testing::processEvents();
    }

    ProviderContainer container;
    StateNotifier opened;
    bool failOpening = false;
    QWidget window;
    VellisApp* app = nullptr;
    BootSplash* splash = nullptr;
};

}  // namespace

TEST_F(StartupTest, TheRootViewStacksTheAudioPlayerLayer) {
    ManualClock clock;
    SplashFixture root(clock);
    const auto* layer = root.window.findChild<AudioPlayerOverlay*>();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->bar(), nullptr);
    root.finishOpening(false);
}

TEST_F(StartupTest, TheBootSplashWaitsForTheNoteStoreWhetherItOpensOrFails) {
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failed opening" : "opened");
        ManualClock splashClock;
        SplashFixture root(splashClock);
        ASSERT_NE(root.splash, nullptr);
        vellis::testing::processEvents();
        splashClock.advance(1000);
        EXPECT_TRUE(root.splash->isOpaque()) << "still waiting for the note store";
        root.finishOpening(fail);
        splashClock.advance(BootSplash::kFadeMs + 50);
        vellis::testing::processEvents();
        EXPECT_FALSE(root.splash->isShowing());
    }
}

// The toolkit's fatal messages end the process right after the handlers ran; the line must be on
// disk by then. Critical ones go on to the console as well.
TEST(StartupErrorHooksDeathTest, AFatalToolkitErrorIsWrittenBeforeTheProcessEnds) {
    // Forked without re-running the program, so the child writes into this test's folder.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    TempFolder folder;
    const QString path = folder.file(EventLog::currentFileName);
    EXPECT_DEATH(
        {
            EventLog log;
            QCoro::waitFor(log.init(folder.path()));
            installErrorHooks(log);
            qFatal("layout exploded");
        },
        "layout exploded");
    GTEST_FLAG_SET(death_test_style, style);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_EQ(text.count("error.framework"), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("FrameworkError: layout exploded")) << text.toStdString();
}
