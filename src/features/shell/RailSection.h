#pragma once

#include "router/Destination.h"

namespace vellis {

// The top-level sections of the program, one per rail item, in rail order.
enum class RailSection { library, search, trash, settings };

// The section a page belongs to: the search page; the rail's trash; the settings pages (the hub
// and every settings page but the change-password page, which sits with the account pages); else
// the library, with its notebooks, folders, notes and every other page.
RailSection railSectionOf(const Destination& destination);

// The page a rail item goes to.
Destination railSectionPage(RailSection section);

}  // namespace vellis
