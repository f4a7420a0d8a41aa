#include "app/AppNavigation.h"
#include "app/AppTexts.h"
#include "app/DesktopShortcuts.h"
#include "app/InstallationCheck.h"
#include "app/LaunchHandOver.h"
#include "app/QuitQuestions.h"
#include "app/SecondLaunchActivation.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "app/VellisApp.h"
#include "base/framework/AppPaths.h"
#include "base/framework/EventLog.h"
#include "base/framework/ProviderContainer.h"
#include "features/capture/view/CaptureScreen.h"
#include "multimedia/QtAudioBackend.h"
#include "platform/channels/ChannelMessenger.h"
#include "platform/channels/DesktopChannelHost.h"
#include "platform/desktop/TrayRecordingIndicatorView.h"
#include "router/AppRouterProvider.h"
#include "ui/application/VellisApplication.h"
#include "ui/theme/VellisFonts.h"
#include "ui/widgets/VellisHost.h"

#include <QApplication>
#include <QMainWindow>

#include <QCoro/QCoroTask>

int main(int argc, char** argv) {
    // Qt Multimedia reads its backend choice once, when first used.
    vellis::selectMediaBackend();
    vellis::VellisApplication app(argc, argv);
    if (const auto exitCode = vellis::runInstallationCheckIfAsked(app.arguments())) return *exitCode;
    QCoreApplication::setOrganizationName("Vellis");
    QCoreApplication::setApplicationName("Vellis");
    // A second launch on the same data folder ends here, before the database, the event log or
    // any model is opened.
    vellis::SingleInstance instance(vellis::appDataDir());
    if (const auto exitCode =
            vellis::handOverToRunningInstance(instance, vellis::launchLocation(app.arguments())))
        return *exitCode;
    vellis::VellisFonts::registerBundledFonts();

    // The host side of the recording, processing, device-statistics and encoder channels.
    vellis::DesktopServices desktop = vellis::DesktopServices::standard();
    desktop.indicator = std::make_shared<vellis::RecordingIndicator>(
        std::make_unique<vellis::TrayRecordingIndicatorView>(), vellis::SystemClock::instance(),
        vellis::QtTimerFactory::instance());
    vellis::ChannelMessenger::installHost(
        std::make_shared<vellis::DesktopChannelHost>(vellis::systemDeviceStatsSources(), std::move(desktop)));
    vellis::ProviderContainer container;
    // The first frame is drawn in the stored theme mode and text scale.
    QCoro::waitFor(vellis::runStartup(container, vellis::StartupServices::standard()));
    vellis::installRootLayers(container);
    vellis::installAppNavigation(container);
    vellis::registerCaptureScreens(container);
    QMainWindow window;
    window.setWindowTitle(vellis::apptexts::title);
    window.setCentralWidget(new vellis::VellisApp(container));
    new vellis::DesktopShortcuts(&window, container);
    vellis::guardQuitting(&window, container);
    window.resize(1200, 800);
    // Toasts and dialogs raised by code without a view open on this window.
    vellis::VellisHost::registerWindow(&window);
    window.show();
    instance.setReceiver(
        [&window, router = container.read(vellis::appRouterProvider)](const QString& location) {
            vellis::activateForSecondLaunch(window, *router, location);
        });
    const int result = app.exec();
    instance.setReceiver(nullptr);
    // The host's locks and indicator go before the application object they live in.
    vellis::ChannelMessenger::installHost(nullptr);
    vellis::EventLog::shared().waitForWrites();
    return result;
}
