#pragma once

#include <QString>

class QWidget;

namespace vellis {

class AppRouter;

// The first instance's side of a second launch: brings its window to the front and opens the
// handed-over location, when there is one, through the router, which refuses anything that is
// not one of the program's own locations.
void activateForSecondLaunch(QWidget& window, AppRouter& router, const QString& location);

}  // namespace vellis
