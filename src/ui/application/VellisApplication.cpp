#include "ui/application/VellisApplication.h"

#include "ui/theme/AppArtwork.h"

namespace vellis {

VellisApplication::VellisApplication(int& argc, char** argv, EventLog& log)
    : QApplication(argc, argv), _log(&log) {
    setWindowIcon(AppArtwork::appIcon());
    setDesktopFileName(AppArtwork::desktopId());
}

VellisApplication* VellisApplication::instance() {
    return qobject_cast<VellisApplication*>(QCoreApplication::instance());
}

bool VellisApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        eventLog().error(QStringLiteral("error.uncaught"), error);
        return false;
    } catch (...) {  // the event loop's boundary: nothing a handler throws may leave the loop
        eventLog().errorOfUnknownType(QStringLiteral("error.uncaught"));
        return false;
    }
}

}  // namespace vellis
