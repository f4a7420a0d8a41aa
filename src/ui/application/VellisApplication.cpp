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
    } catch (...) {
        eventLog().error(QStringLiteral("error.uncaught"), std::current_exception());
        return false;
    }
}

}  // namespace vellis
