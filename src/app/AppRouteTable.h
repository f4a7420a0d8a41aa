#pragma once

#include "router/RouteTable.h"

namespace vellis {

// Every text location of the program and the page it names: the shell's pages first, then the
// full-window pages. Texts enter here (the menu bar, notification opens, deep links) and are read
// once; inside, the program navigates with the pages' own values.
RouteTable appRouteTable();

}  // namespace vellis
