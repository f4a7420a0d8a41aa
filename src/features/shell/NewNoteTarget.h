#pragma once

#include <QString>

#include <optional>

namespace vellis {

// What a capture or a new note should create or redo. Travels inside the capture page's
// arguments, whether routed or in the pane, and gives the new-note page its notebook and folder.
struct NewNoteTarget {
    std::optional<QString> notebookId;
    std::optional<QString> folderId;
    std::optional<QString> mediaPath;
    std::optional<QString> redoNoteId;
    bool forceLocal = false;
    std::optional<QString> regenerateNoteId;
    // Stored name of the note style to regenerate in; none means outline.
    std::optional<QString> style;
    bool summaryOnly = false;
    bool recordHistory = true;
    bool isVideo = false;

    bool operator==(const NewNoteTarget&) const = default;
};

}  // namespace vellis
