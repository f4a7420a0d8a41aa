#pragma once

namespace vellis {

class ProviderContainer;
class ScreenRegistry;

// Registers the settings hub and the settings pages. Every settings page, in the pane or as a
// page of its own, is built through the container's settings page table (SettingsPageTable.h),
// where this adds the pages of the settings interface and other features add theirs. The trash
// pane is the notes interface's trash page.
void registerSettingsPages(ScreenRegistry& registry, ProviderContainer& container);

}  // namespace vellis
