#pragma once

namespace vellis {

class ScreenRegistry;

// Registers the settings hub and the settings pages: stand-in pages titled after each page until
// the views themselves land here. The trash page is the notes interface's own, so the settings
// trash builds whatever that page's registration builds.
void registerSettingsPages(ScreenRegistry& registry);

}  // namespace vellis
