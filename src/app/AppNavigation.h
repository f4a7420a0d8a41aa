#pragma once

namespace vellis {

class ProviderContainer;
class ScreenRegistry;

// Every feature registers the views of its pages; the views read the container's entries.
void registerAppPages(ScreenRegistry& registry, ProviderContainer& container);

// Sets the program's navigation up before its first view: the pages registered, the router given
// the program's text locations and sent to the library.
void installAppNavigation(ProviderContainer& container);

}  // namespace vellis
