#pragma once

namespace vellis {

class ScreenRegistry;

// Registers the account pages: stand-in pages titled after each page until the views themselves
// land here.
void registerAccountPages(ScreenRegistry& registry);

}  // namespace vellis
