#pragma once

namespace vellis {

class ScreenRegistry;

// Registers the views of the notes interface's pages: stand-in pages titled after each page until
// the views themselves land here.
void registerNotePages(ScreenRegistry& registry);

}  // namespace vellis
