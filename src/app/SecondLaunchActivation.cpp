#include "app/SecondLaunchActivation.h"

#include "router/AppRouter.h"

#include <QWidget>

namespace vellis {

void activateForSecondLaunch(QWidget& window, AppRouter& router, const QString& location) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
    if (!location.isEmpty()) router.push(location);
}

}  // namespace vellis
