#include "router/AppRouter.h"

#include "core/framework/EventLog.h"

namespace vellis {
namespace {

// Going to a location that already has a page on the stack keeps that page (and its state).
void replaceStackKeepingSamePage(std::vector<RouteState>& pages, RouteState state) {
    for (RouteState& page : pages) {
        if (page.location == state.location && page.route == state.route) {
            RouteState kept = std::move(page);
            kept.extra = std::move(state.extra);
            pages.clear();
            pages.push_back(std::move(kept));
            return;
        }
    }
    pages.clear();
    pages.push_back(std::move(state));
}

}  // namespace

AppRouter::AppRouter(RouteTable table, QObject* parent) : QObject(parent), _table(std::move(table)) {
    _log = [](const QString& event, const QString& detail) { EventLog::shared().log(event, detail); };
    go(QStringLiteral("/"));
}

std::optional<RouteState> AppRouter::resolve(const QString& verb, const QString& location, std::any extra) {
    RouteMatch match = _table.match(location, std::move(extra));
    if (!match.state) {
        if (_log) _log(match.failure, verb + QLatin1Char(' ') + location);
        return std::nullopt;
    }
    return std::move(match.state);
}

RouteState AppRouter::shellEntry() const {
    RouteState entry;
    entry.route = _table.shellRoute();
    entry.pageKey = QStringLiteral("shell");
    return entry;
}

bool AppRouter::shellOnRoot() const {
    for (const RouteState& page : _root._pages) {
        if (page.route == _table.shellRoute()) return true;
    }
    return false;
}

bool AppRouter::isShellOnTop() const {
    return !_root.isEmpty() && _root.top()->route == _table.shellRoute();
}

void AppRouter::dropRootPagesAboveShell() {
    while (!_root.isEmpty() && _root.top()->route != _table.shellRoute()) _root._pages.pop_back();
}

// A shell page pushed while full-window pages cover the shell goes back into the shell (those
// pages are dropped); without a shell on the root stack, a fresh shell goes on top.
void AppRouter::placeInShell(RouteState state) {
    if (shellOnRoot()) {
        dropRootPagesAboveShell();
    } else {
        _root._pages.push_back(shellEntry());
        _shell._pages.clear();
    }
    _shell._pages.push_back(std::move(state));
}

bool AppRouter::go(const QString& location, std::any extra) {
    auto state = resolve(QStringLiteral("go"), location, std::move(extra));
    if (!state) return false;
    if (state->route->navigator == NavigatorId::shell) {
        const bool keepShell = shellOnRoot();
        _root._pages.clear();
        _root._pages.push_back(shellEntry());
        if (!keepShell) _shell._pages.clear();
        replaceStackKeepingSamePage(_shell._pages, std::move(*state));
    } else {
        replaceStackKeepingSamePage(_root._pages, std::move(*state));
        _shell._pages.clear();
    }
    emit changed();
    return true;
}

std::optional<RouteState> AppRouter::resolveNewPage(const QString& verb, const QString& location,
                                                    std::any extra) {
    auto state = resolve(verb, location, std::move(extra));
    if (state) state->pageKey = location + QStringLiteral("#") + QString::number(_nextPageId++);
    return state;
}

void AppRouter::placeOnTop(RouteState state) {
    if (state.route->navigator == NavigatorId::shell) {
        placeInShell(std::move(state));
    } else {
        _root._pages.push_back(std::move(state));
    }
}

bool AppRouter::push(const QString& location, std::any extra) {
    auto state = resolveNewPage(QStringLiteral("push"), location, std::move(extra));
    if (!state) return false;
    placeOnTop(std::move(*state));
    emit changed();
    return true;
}

bool AppRouter::pushReplacement(const QString& location, std::any extra) {
    auto state = resolveNewPage(QStringLiteral("pushReplacement"), location, std::move(extra));
    if (!state) return false;
    // Remove the visible page first, then place the new one as a push would.
    if (isShellOnTop()) {
        if (_shell.canPop()) {
            _shell._pages.pop_back();
        } else {
            _root._pages.pop_back();
            _shell._pages.clear();
        }
    } else {
        _root._pages.pop_back();
    }
    placeOnTop(std::move(*state));
    emit changed();
    return true;
}

bool AppRouter::canPop() const {
    if (isShellOnTop() && _shell.canPop()) return true;
    return _root.canPop();
}

bool AppRouter::pop() {
    if (isShellOnTop() && _shell.canPop()) {
        _shell._pages.pop_back();
    } else if (_root.canPop()) {
        const bool leavingShell = isShellOnTop();
        _root._pages.pop_back();
        if (leavingShell) _shell._pages.clear();
    } else {
        return false;
    }
    emit changed();
    return true;
}

const RouteState& AppRouter::current() const {
    static const RouteState nowhere;
    if (isShellOnTop() && !_shell.isEmpty()) return *_shell.top();
    return _root.isEmpty() ? nowhere : *_root.top();
}

}  // namespace vellis
