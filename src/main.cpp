#include "app/AppTexts.h"
#include "app/DesktopShortcuts.h"
#include "app/Startup.h"
#include "app/VellisApp.h"
#include "core/framework/EventLog.h"
#include "core/framework/ProviderContainer.h"
#include "ui/theme/VellisFonts.h"
#include "ui/widgets/VellisHost.h"

#include <QApplication>
#include <QMainWindow>

#include <QCoro/QCoroTask>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Vellis");
    QCoreApplication::setApplicationName("Vellis");
    vellis::VellisFonts::registerBundledFonts();

    vellis::ProviderContainer container;
    // The first frame is drawn in the stored theme mode and text scale.
    QCoro::waitFor(vellis::runStartup(container, vellis::StartupServices::standard()));
    vellis::installNoteStoreLayers(container);
    QMainWindow window;
    window.setWindowTitle(vellis::apptexts::title);
    window.setCentralWidget(new vellis::VellisApp(container));
    new vellis::DesktopShortcuts(&window, container);
    window.resize(1200, 800);
    // Toasts and dialogs raised by code without a view open on this window.
    vellis::VellisHost::registerWindow(&window);
    window.show();
    const int result = app.exec();
    vellis::EventLog::shared().waitForWrites();
    return result;
}
