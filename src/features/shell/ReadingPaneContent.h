#pragma once

#include "features/shell/SelectionState.h"
#include "features/shell/SettingsPane.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

namespace vellis {

// What the wide layout's reading pane shows. Two equal values show the same view: a change of
// value builds a fresh view, an equal value keeps the view and its state.

// The top page of the settings pane stack, at that depth.
struct SettingsPaneContent {
    SettingsPane pane = SettingsPane::general;
    std::size_t depth = 1;
    bool operator==(const SettingsPaneContent&) const = default;
};
// The in-pane capture, whatever its request: a running capture keeps its view.
struct CapturePaneContent {
    bool operator==(const CapturePaneContent&) const = default;
};
// A new note being written, whatever its target.
struct ComposePaneContent {
    bool operator==(const ComposePaneContent&) const = default;
};
// Nothing selected: the hint, which differs inside the settings pages.
struct PlaceholderPaneContent {
    bool inSettings = false;
    bool operator==(const PlaceholderPaneContent&) const = default;
};
// The selected note in one pane mode.
struct NotePaneContent {
    QString noteId;
    PaneMode mode = PaneMode::read;
    bool operator==(const NotePaneContent&) const = default;
};

using ReadingPaneContent = std::variant<PlaceholderPaneContent, SettingsPaneContent, CapturePaneContent,
                                        ComposePaneContent, NotePaneContent>;

// The selection entries as the reading pane reads them.
struct ReadingPaneSelection {
    std::vector<SettingsPane> settingsPanes;
    bool captureRequested = false;
    bool composing = false;
    std::optional<QString> selectedNote;
    PaneMode paneMode = PaneMode::read;
    bool inSettings = false;
};

// The first that applies: a settings pane, the in-pane capture, a new note, the placeholder when
// no note is selected, else the selected note in its mode.
ReadingPaneContent readingPaneContentFor(const ReadingPaneSelection& selection);

}  // namespace vellis
