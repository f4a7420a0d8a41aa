#pragma once

namespace vellis {

class ProviderContainer;
class ScreenRegistry;

// Every feature registers the views of its pages.
void registerAppPages(ScreenRegistry& registry);

// Sets the program's navigation up before its first view: the pages registered, the router given
// the program's text locations and sent to the library.
void installAppNavigation(ProviderContainer& container);

}  // namespace vellis
