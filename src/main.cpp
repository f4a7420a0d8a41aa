#include "app/AppTexts.h"
#include "app/DesktopShortcuts.h"
#include "app/VellisApp.h"
#include "core/app/AppPaths.h"
#include "core/app/EventLog.h"
#include "core/app/ProviderContainer.h"
#include "core/app/RunDetached.h"
#include "core/theme/Theme.h"
#include "core/theme/VellisFonts.h"
#include "core/widgets/VellisHost.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QSysInfo>

namespace {

// "<platform> <operating-system version> build=<client build>".
QString startDetail() {
#ifdef Q_OS_MACOS
    const QString platform = QStringLiteral("macos");
#else
    const QString platform = QSysInfo::productType();
#endif
    return platform + u' ' + QSysInfo::prettyProductName() + QStringLiteral(" build=") +
           QStringLiteral(VELLIS_CLIENT_BUILD);
}

QCoro::Task<> startEventLog() {
    // The log only writes into an existing folder; on a first run this is where it is made.
    const QString directory = vellis::appDataDir();
    QDir().mkpath(directory);
    co_await vellis::EventLog::shared().init(directory);
    vellis::EventLog::shared().log(QStringLiteral("app.start"), startDetail());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Vellis");
    QCoreApplication::setApplicationName("Vellis");
    vellis::runDetached(startEventLog());
    vellis::VellisFonts::registerBundledFonts();
    // Dark is the theme mode's default until a stored preference says otherwise.
    vellis::Theme::instance().setBrightness(vellis::Brightness::Dark, false);

    vellis::ProviderContainer container;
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
