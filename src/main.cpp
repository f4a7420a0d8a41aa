#include "core/app/AppPaths.h"
#include "core/app/EventLog.h"
#include "core/app/RunDetached.h"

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

    QMainWindow window;
    window.setWindowTitle("Vellis");
    window.resize(1200, 800);
    window.show();
    const int result = app.exec();
    vellis::EventLog::shared().waitForWrites();
    return result;
}
