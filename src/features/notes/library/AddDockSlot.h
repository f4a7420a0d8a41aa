#pragma once

#include "features/notes/add/AddSheet.h"

class QWidget;

namespace vellis {

class ProviderContainer;

// The add dock at the foot of a list screen, laid over `page` by the page: its circle opens the
// add sheet with the screen's notebook, folder and extra rows.
QWidget* makeAddDock(QWidget* page, ProviderContainer& container, AddSheetOptions options);

// Puts the dock above the list, its circle above the dock.
void raiseAddDock(QWidget* dock);

}  // namespace vellis
