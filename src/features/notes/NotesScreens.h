#pragma once

namespace vellis {

class ProviderContainer;

// Registers the views of the notes interface that are built: the reading pane (routed and in the
// wide layout's pane), search, version history, the trash, the editor (routed and embedded), the
// library and the notebook levels.
// Later registrations of the same pages replace earlier ones.
void registerNotesScreens(ProviderContainer& container);

}  // namespace vellis
