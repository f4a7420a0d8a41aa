#include "features/shell/ReadingPaneContent.h"

namespace vellis {

ReadingPaneContent readingPaneContentFor(const ReadingPaneSelection& selection) {
    if (!selection.settingsPanes.empty()) {
        return SettingsPaneContent{selection.settingsPanes.back(), selection.settingsPanes.size()};
    }
    if (selection.captureRequested) return CapturePaneContent{};
    if (selection.composing) return ComposePaneContent{};
    if (!selection.selectedNote) return PlaceholderPaneContent{selection.inSettings};
    return NotePaneContent{*selection.selectedNote, selection.paneMode};
}

}  // namespace vellis
