#include "router/Screen.h"

namespace vellis {
namespace {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

QString settingsPaneTitle(SettingsPane pane) {
    switch (pane) {
        case SettingsPane::general:
            return QStringLiteral("General");
        case SettingsPane::account:
            return QStringLiteral("Account");
        case SettingsPane::ai:
            return QStringLiteral("AI");
        case SettingsPane::capture:
            return QStringLiteral("Capture");
        case SettingsPane::feedback:
            return QStringLiteral("Feedback");
        case SettingsPane::about:
            return QStringLiteral("About");
        case SettingsPane::changePassword:
            return QStringLiteral("Change password");
        case SettingsPane::prompts:
            return QStringLiteral("Prompts");
        case SettingsPane::trash:
            return QStringLiteral("Trash");
    }
    return {};
}

}  // namespace

QString screenTitle(const Screen& screen) {
    return std::visit(Overloaded{
                          [](const LibraryScreenArgs&) { return QStringLiteral("Library"); },
                          [](const NotebookScreenArgs& a) {
                              if (a.folderId) return QStringLiteral("Folder");
                              return a.notebookId == u"all" ? QStringLiteral("All notes")
                                                            : QStringLiteral("Notebook");
                          },
                          [](const SearchScreenArgs&) { return QStringLiteral("Search"); },
                          [](const TrashScreenArgs&) { return QStringLiteral("Trash"); },
                          [](const SettingsHubScreenArgs&) { return QStringLiteral("Settings"); },
                          [](const NoteViewScreenArgs&) { return QStringLiteral("Note"); },
                          [](const NoteEditScreenArgs&) { return QStringLiteral("Edit note"); },
                          [](const VersionHistoryScreenArgs&) { return QStringLiteral("Version history"); },
                          [](const ComposeScreenArgs&) { return QStringLiteral("New note"); },
                          [](const CaptureScreenArgs&) { return QStringLiteral("Capture"); },
                          [](const SettingsPageScreenArgs& a) { return settingsPaneTitle(a.pane); },
                          [](const SignInScreenArgs& a) {
                              return a.create ? QStringLiteral("Create account") : QStringLiteral("Sign in");
                          },
                          [](const RecoveryKeyScreenArgs&) { return QStringLiteral("Recovery key"); },
                          [](const RecoverScreenArgs&) { return QStringLiteral("Recover account"); },
                          [](const ResetAccountScreenArgs&) { return QStringLiteral("Reset account"); },
                          [](const DeleteAccountScreenArgs&) { return QStringLiteral("Delete account"); },
                          [](const NoteReadingPaneArgs&) { return QStringLiteral("Note"); },
                      },
                      screen);
}

Screen settingsPaneScreen(SettingsPane pane, bool inPane) {
    if (pane == SettingsPane::trash) return TrashScreenArgs{inPane};
    return SettingsPageScreenArgs{pane, inPane};
}

}  // namespace vellis
