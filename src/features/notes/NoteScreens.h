#pragma once

#include "router/Destination.h"

#include <QString>

#include <optional>

namespace vellis {

// The pages of the notes interface, with their arguments.

// The home library: the shell's first page.
struct LibraryScreenArgs {
    static constexpr NavigatorId navigator = NavigatorId::shell;
    bool operator==(const LibraryScreenArgs&) const = default;
};
struct NotebookScreenArgs {
    static constexpr NavigatorId navigator = NavigatorId::shell;
    QString notebookId;  // "all" for every note
    std::optional<QString> folderId;
    bool operator==(const NotebookScreenArgs&) const = default;
};
struct SearchScreenArgs {
    static constexpr NavigatorId navigator = NavigatorId::shell;
    bool operator==(const SearchScreenArgs&) const = default;
};
// The rail's trash; in the settings pane stack the same page is built with inPane set.
struct TrashScreenArgs {
    static constexpr NavigatorId navigator = NavigatorId::shell;
    bool inPane = false;
    bool operator==(const TrashScreenArgs&) const = default;
};
struct NoteViewScreenArgs {
    static constexpr NavigatorId navigator = NavigatorId::root;
    QString noteId;
    bool operator==(const NoteViewScreenArgs&) const = default;
};
struct NoteEditScreenArgs {
    static constexpr NavigatorId navigator = NavigatorId::root;
    QString noteId;
    bool operator==(const NoteEditScreenArgs&) const = default;
};
// Embedded in the reading pane, its close returns the pane to reading; as a page, it pops.
struct VersionHistoryScreenArgs {
    static constexpr NavigatorId navigator = NavigatorId::root;
    QString noteId;
    bool embedded = false;
    bool operator==(const VersionHistoryScreenArgs&) const = default;
};
// The editor page for a new note.
struct ComposeScreenArgs {
    static constexpr NavigatorId navigator = NavigatorId::root;
    std::optional<QString> notebookId;
    std::optional<QString> folderId;
    bool operator==(const ComposeScreenArgs&) const = default;
};
// The selected note in the wide layout's reading pane; never a page of its own.
struct NoteReadingPaneArgs {
    QString noteId;
    bool showBack = false;
    bool embedded = true;
    bool operator==(const NoteReadingPaneArgs&) const = default;
};

}  // namespace vellis
