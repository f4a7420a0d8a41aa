#include "router/RouteTable.h"

#include <QUrl>
#include <QUrlQuery>

namespace vellis {
namespace {

bool extraFits(ExtraKind kind, const std::any& extra) {
    if (!extra.has_value()) return true;
    switch (kind) {
        case ExtraKind::none:
            return false;
        case ExtraKind::newNoteTarget:
            return extra.type() == typeid(NewNoteTarget);
        case ExtraKind::text:
            return extra.type() == typeid(QString);
    }
    return false;
}

bool matchPath(const QString& pattern, const QStringList& segments, QHash<QString, QString>& params) {
    const QStringList parts = pattern.split(u'/', Qt::SkipEmptyParts);
    if (parts.size() != segments.size()) return false;
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].startsWith(u':')) {
            found.insert(parts[i].mid(1), segments[i]);
        } else if (parts[i] != segments[i]) {
            return false;
        }
    }
    params = found;
    return true;
}

NewNoteTarget targetOf(const RouteState& state) {
    if (const auto* target = std::any_cast<NewNoteTarget>(&state.extra)) return *target;
    return {};
}

RecoveryKeyFlow flowNamed(const QString& name) {
    if (name == u"regenerate") return RecoveryKeyFlow::regenerate;
    if (name == u"reset") return RecoveryKeyFlow::reset;
    return RecoveryKeyFlow::signup;
}

template <class Args>
std::function<Screen(const RouteState&)> fixed(Args args) {
    return [args](const RouteState&) -> Screen { return args; };
}

RouteDef shellPage(QString pattern, std::function<Screen(const RouteState&)> screen) {
    return RouteDef{std::move(pattern), NavigatorId::shell, ExtraKind::none, std::move(screen)};
}

RouteDef rootPage(QString pattern, std::function<Screen(const RouteState&)> screen,
                  ExtraKind extra = ExtraKind::none) {
    return RouteDef{std::move(pattern), NavigatorId::root, extra, std::move(screen)};
}

RouteDef settingsPage(QString pattern, SettingsPane pane) {
    return rootPage(std::move(pattern), fixed(settingsPaneScreen(pane, false)));
}

}  // namespace

RouteTable::RouteTable(std::vector<RouteDef> routes)
    : _routes(std::move(routes)), _shell(std::make_unique<RouteDef>()) {
    _shell->navigator = NavigatorId::root;
}

RouteMatch RouteTable::match(const QString& location, std::any extra) const {
    const QUrl url(location, QUrl::StrictMode);
    // Only paths of this program: no scheme, no host ("//x" would name one).
    if (!url.isValid() || !location.startsWith(u'/') || !url.isRelative() || !url.host().isEmpty()) {
        return {std::nullopt, QStringLiteral("router.unmatched")};
    }
    // Split before decoding, so that an encoded "/" stays inside its parameter.
    QStringList segments = url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    for (QString& segment : segments) segment = QUrl::fromPercentEncoding(segment.toUtf8());
    for (const RouteDef& route : _routes) {
        QHash<QString, QString> params;
        if (!matchPath(route.pattern, segments, params)) continue;
        if (!extraFits(route.extra, extra)) return {std::nullopt, QStringLiteral("router.wrong-extra")};
        RouteState state;
        state.route = &route;
        state.location = location;
        state.path = url.path(QUrl::FullyDecoded);
        state.pathParameters = std::move(params);
        for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
            state.queryParameters.insert(key, value);
        }
        state.extra = std::move(extra);
        state.pageKey = location;
        return {std::move(state), {}};
    }
    return {std::nullopt, QStringLiteral("router.unmatched")};
}

RouteTable appRouteTable() {
    std::vector<RouteDef> routes;
    routes.push_back(shellPage("/", fixed(LibraryScreenArgs{})));
    routes.push_back(shellPage("/notebook/:id", [](const RouteState& s) -> Screen {
        return NotebookScreenArgs{s.pathParameter("id"), std::nullopt};
    }));
    routes.push_back(shellPage("/notebook/:id/folder/:folderId", [](const RouteState& s) -> Screen {
        return NotebookScreenArgs{s.pathParameter("id"), s.pathParameter("folderId")};
    }));
    routes.push_back(shellPage("/search", fixed(SearchScreenArgs{})));
    routes.push_back(shellPage("/trash", fixed(TrashScreenArgs{false})));
    routes.push_back(shellPage("/settings", fixed(SettingsHubScreenArgs{})));

    routes.push_back(rootPage("/note/:id", [](const RouteState& s) -> Screen {
        return NoteViewScreenArgs{s.pathParameter("id")};
    }));
    routes.push_back(rootPage("/note/:id/edit", [](const RouteState& s) -> Screen {
        return NoteEditScreenArgs{s.pathParameter("id")};
    }));
    routes.push_back(rootPage("/note/:id/versions", [](const RouteState& s) -> Screen {
        return VersionHistoryScreenArgs{s.pathParameter("id"), false};
    }));
    routes.push_back(rootPage(
        "/compose",
        [](const RouteState& s) -> Screen {
            const NewNoteTarget target = targetOf(s);
            return ComposeScreenArgs{target.notebookId, target.folderId};
        },
        ExtraKind::newNoteTarget));
    routes.push_back(rootPage(
        "/capture",
        [](const RouteState& s) -> Screen {
            return CaptureScreenArgs{targetOf(s), s.query("reopen") == u"1", false};
        },
        ExtraKind::newNoteTarget));
    routes.push_back(rootPage("/settings/hub", fixed(SettingsHubScreenArgs{})));
    routes.push_back(settingsPage("/settings/general", SettingsPane::general));
    routes.push_back(settingsPage("/settings/account", SettingsPane::account));
    routes.push_back(settingsPage("/settings/ai", SettingsPane::ai));
    routes.push_back(settingsPage("/settings/capture", SettingsPane::capture));
    routes.push_back(settingsPage("/settings/prompts", SettingsPane::prompts));
    routes.push_back(settingsPage("/settings/feedback", SettingsPane::feedback));
    routes.push_back(settingsPage("/settings/about", SettingsPane::about));
    routes.push_back(settingsPage("/settings/trash", SettingsPane::trash));
    routes.push_back(rootPage("/account", [](const RouteState& s) -> Screen {
        return SignInScreenArgs{s.query("create") == u"true"};
    }));
    routes.push_back(rootPage(
        "/account/recovery-key",
        [](const RouteState& s) -> Screen {
            const auto* key = std::any_cast<QString>(&s.extra);
            return RecoveryKeyScreenArgs{key ? *key : QString(), flowNamed(s.query("flow"))};
        },
        ExtraKind::text));
    routes.push_back(rootPage("/account/recover", fixed(RecoverScreenArgs{})));
    routes.push_back(rootPage("/account/reset", fixed(ResetAccountScreenArgs{})));
    routes.push_back(settingsPage("/account/change-password", SettingsPane::changePassword));
    routes.push_back(rootPage("/account/delete", fixed(DeleteAccountScreenArgs{})));
    return RouteTable(std::move(routes));
}

}  // namespace vellis
