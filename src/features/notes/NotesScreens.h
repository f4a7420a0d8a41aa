#pragma once

namespace vellis {

class ProviderContainer;

// Registers the views of the notes interface that are built: the reading pane (routed and in the
// wide layout's pane), search, version history and the trash. Later registrations of the same
// pages replace earlier ones.
void registerNotesScreens(ProviderContainer& container);

}  // namespace vellis
