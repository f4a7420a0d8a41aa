#include "app/AppTexts.h"
#include "app/DesktopShortcuts.h"
#include "app/VellisApp.h"
#include "core/app/ProviderContainer.h"
#include "core/theme/Theme.h"
#include "core/theme/VellisFonts.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Vellis");
    QCoreApplication::setApplicationName("Vellis");
    vellis::VellisFonts::registerBundledFonts();
    // Dark is the theme mode's default until a stored preference says otherwise.
    vellis::Theme::instance().setBrightness(vellis::Brightness::Dark, false);

    vellis::ProviderContainer container;
    QMainWindow window;
    window.setWindowTitle(vellis::apptexts::title);
    window.setCentralWidget(new vellis::VellisApp(container));
    new vellis::DesktopShortcuts(&window, container);
    window.resize(1200, 800);
    window.show();
    const int code = app.exec();
    container.close();
    return code;
}
