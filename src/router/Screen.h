#pragma once

#include "features/shell/NewNoteTarget.h"
#include "features/shell/SettingsPane.h"

#include <QString>

#include <optional>
#include <variant>

namespace vellis {

// The page a route shows, with the arguments read from its location and extra. Later subsystems
// register the real view for each kind in the ScreenRegistry.

struct LibraryScreenArgs {
    bool operator==(const LibraryScreenArgs&) const = default;
};
struct NotebookScreenArgs {
    QString notebookId;  // "all" for every note
    std::optional<QString> folderId;
    bool operator==(const NotebookScreenArgs&) const = default;
};
struct SearchScreenArgs {
    bool operator==(const SearchScreenArgs&) const = default;
};
struct TrashScreenArgs {
    bool inPane = false;
    bool operator==(const TrashScreenArgs&) const = default;
};
struct SettingsHubScreenArgs {
    bool operator==(const SettingsHubScreenArgs&) const = default;
};
struct NoteViewScreenArgs {
    QString noteId;
    bool operator==(const NoteViewScreenArgs&) const = default;
};
struct NoteEditScreenArgs {
    QString noteId;
    bool operator==(const NoteEditScreenArgs&) const = default;
};
struct VersionHistoryScreenArgs {
    QString noteId;
    bool embedded = false;
    bool operator==(const VersionHistoryScreenArgs&) const = default;
};
struct ComposeScreenArgs {
    std::optional<QString> notebookId;
    std::optional<QString> folderId;
    bool operator==(const ComposeScreenArgs&) const = default;
};
struct CaptureScreenArgs {
    NewNoteTarget target;
    bool reopen = false;
    bool inPane = false;
    bool operator==(const CaptureScreenArgs&) const = default;
};
// Every settings page that can also live in the settings pane, except the trash, which has its
// own screen.
struct SettingsPageScreenArgs {
    SettingsPane pane = SettingsPane::general;
    bool inPane = false;
    bool operator==(const SettingsPageScreenArgs&) const = default;
};
struct SignInScreenArgs {
    bool create = false;
    bool operator==(const SignInScreenArgs&) const = default;
};
enum class RecoveryKeyFlow { signup, regenerate, reset };
struct RecoveryKeyScreenArgs {
    QString recoveryKey;
    RecoveryKeyFlow flow = RecoveryKeyFlow::signup;
    bool operator==(const RecoveryKeyScreenArgs&) const = default;
};
struct RecoverScreenArgs {
    bool operator==(const RecoverScreenArgs&) const = default;
};
struct ResetAccountScreenArgs {
    bool operator==(const ResetAccountScreenArgs&) const = default;
};
struct DeleteAccountScreenArgs {
    bool operator==(const DeleteAccountScreenArgs&) const = default;
};
// The selected note in the wide layout's reading pane.
struct NoteReadingPaneArgs {
    QString noteId;
    bool showBack = false;
    bool embedded = true;
    bool operator==(const NoteReadingPaneArgs&) const = default;
};

using Screen =
    std::variant<LibraryScreenArgs, NotebookScreenArgs, SearchScreenArgs, TrashScreenArgs,
                 SettingsHubScreenArgs, NoteViewScreenArgs, NoteEditScreenArgs, VersionHistoryScreenArgs,
                 ComposeScreenArgs, CaptureScreenArgs, SettingsPageScreenArgs, SignInScreenArgs,
                 RecoveryKeyScreenArgs, RecoverScreenArgs, ResetAccountScreenArgs, DeleteAccountScreenArgs,
                 NoteReadingPaneArgs>;

// A short name of the page, shown by the stand-in page until the real view is registered.
QString screenTitle(const Screen& screen);

// The screen a settings pane shows, built in pane mode when inPane is set.
Screen settingsPaneScreen(SettingsPane pane, bool inPane);

}  // namespace vellis
