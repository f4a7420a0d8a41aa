#include "app/AppRouteTable.h"

#include "features/account/AccountScreens.h"
#include "features/capture/CaptureScreen.h"
#include "features/notes/NoteScreens.h"
#include "features/settings/SettingsScreens.h"

namespace vellis {
namespace {

RecoveryKeyFlow flowNamed(const QString& name) {
    if (name == u"regenerate") return RecoveryKeyFlow::regenerate;
    if (name == u"reset") return RecoveryKeyFlow::reset;
    return RecoveryKeyFlow::signup;
}

Route fixed(QString pattern, Destination destination) {
    return Route{std::move(pattern), [destination](const LocationValues&) { return destination; }};
}

Route settingsPage(QString pattern, SettingsPane pane) {
    return fixed(std::move(pattern), SettingsPageScreenArgs{pane, false});
}

}  // namespace

RouteTable appRouteTable() {
    std::vector<Route> routes;
    routes.push_back(fixed("/", LibraryScreenArgs{}));
    routes.push_back({"/notebook/:id", [](const LocationValues& at) -> Destination {
                          return NotebookScreenArgs{at.pathParameter("id"), std::nullopt};
                      }});
    routes.push_back({"/notebook/:id/folder/:folderId", [](const LocationValues& at) -> Destination {
                          return NotebookScreenArgs{at.pathParameter("id"), at.pathParameter("folderId")};
                      }});
    routes.push_back(fixed("/search", SearchScreenArgs{}));
    routes.push_back(fixed("/trash", TrashScreenArgs{false}));
    routes.push_back(fixed("/settings", SettingsHubScreenArgs{}));

    routes.push_back({"/note/:id", [](const LocationValues& at) -> Destination {
                          return NoteViewScreenArgs{at.pathParameter("id")};
                      }});
    routes.push_back({"/note/:id/edit", [](const LocationValues& at) -> Destination {
                          return NoteEditScreenArgs{at.pathParameter("id")};
                      }});
    routes.push_back({"/note/:id/versions", [](const LocationValues& at) -> Destination {
                          return VersionHistoryScreenArgs{at.pathParameter("id"), false};
                      }});
    // A text location carries no target: the new note and the capture get the record's defaults.
    routes.push_back(fixed("/compose", ComposeScreenArgs{}));
    routes.push_back({"/capture", [](const LocationValues& at) -> Destination {
                          return CaptureScreenArgs{NewNoteTarget{}, at.query("reopen") == u"1", false};
                      }});
    routes.push_back(fixed("/settings/hub", Destination(SettingsHubScreenArgs{}, NavigatorId::root)));
    routes.push_back(settingsPage("/settings/general", SettingsPane::general));
    routes.push_back(settingsPage("/settings/account", SettingsPane::account));
    routes.push_back(settingsPage("/settings/ai", SettingsPane::ai));
    routes.push_back(settingsPage("/settings/capture", SettingsPane::capture));
    routes.push_back(settingsPage("/settings/prompts", SettingsPane::prompts));
    routes.push_back(settingsPage("/settings/feedback", SettingsPane::feedback));
    routes.push_back(settingsPage("/settings/about", SettingsPane::about));
    routes.push_back(settingsPage("/settings/trash", SettingsPane::trash));
    routes.push_back({"/account", [](const LocationValues& at) -> Destination {
                          return SignInScreenArgs{at.query("create") == u"true"};
                      }});
    // The recovery key itself never travels as text: the flow that made it pushes the page.
    routes.push_back({"/account/recovery-key", [](const LocationValues& at) -> Destination {
                          return RecoveryKeyScreenArgs{QString(), flowNamed(at.query("flow"))};
                      }});
    routes.push_back(fixed("/account/recover", RecoverScreenArgs{}));
    routes.push_back(fixed("/account/reset", ResetAccountScreenArgs{}));
    routes.push_back(settingsPage("/account/change-password", SettingsPane::changePassword));
    routes.push_back(fixed("/account/delete", DeleteAccountScreenArgs{}));
    return RouteTable(std::move(routes));
}

}  // namespace vellis
