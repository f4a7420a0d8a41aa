#include "router/AppRouter.h"

#include "base/framework/EventLog.h"

namespace vellis {

AppRouter::AppRouter(QObject* parent) : QObject(parent) {
    _log = [](const QString& event, const QString& detail) { EventLog::shared().log(event, detail); };
}

std::optional<Destination> AppRouter::resolve(const QString& verb, const QString& location) const {
    auto destination = _locations.match(location);
    if (!destination && _log) _log(QStringLiteral("router.unmatched"), verb + QLatin1Char(' ') + location);
    return destination;
}

RoutePage AppRouter::newPage(Destination destination) {
    return RoutePage{std::move(destination), _nextPageKey++};
}

// Going to a destination that already has a page on the stack keeps that page (and its state).
void AppRouter::replaceStackKeepingSamePage(std::vector<RoutePage>& pages, Destination destination) {
    for (RoutePage& page : pages) {
        if (page.destination == destination) {
            RoutePage kept = std::move(page);
            pages.clear();
            pages.push_back(std::move(kept));
            return;
        }
    }
    pages.clear();
    pages.push_back(newPage(std::move(destination)));
}

bool AppRouter::shellOnRoot() const {
    for (const RoutePage& page : _root._pages) {
        if (page.isShell()) return true;
    }
    return false;
}

bool AppRouter::isShellOnTop() const {
    return !_root.isEmpty() && _root.top()->isShell();
}

void AppRouter::dropRootPagesAboveShell() {
    while (!_root.isEmpty() && !_root.top()->isShell()) _root._pages.pop_back();
}

// A shell page pushed while full-window pages cover the shell goes back into the shell (those
// pages are dropped); without a shell on the root stack, a fresh shell goes on top.
void AppRouter::placeInShell(RoutePage page) {
    if (shellOnRoot()) {
        dropRootPagesAboveShell();
    } else {
        _root._pages.push_back(RoutePage{});
        _shell._pages.clear();
    }
    _shell._pages.push_back(std::move(page));
}

void AppRouter::placeOnTop(RoutePage page) {
    if (page.destination.navigator == NavigatorId::shell) {
        placeInShell(std::move(page));
    } else {
        _root._pages.push_back(std::move(page));
    }
}

void AppRouter::go(Destination destination) {
    if (destination.screen.isNull()) return;
    if (destination.navigator == NavigatorId::shell) {
        const bool keepShell = shellOnRoot();
        _root._pages.clear();
        _root._pages.push_back(RoutePage{});
        if (!keepShell) _shell._pages.clear();
        replaceStackKeepingSamePage(_shell._pages, std::move(destination));
    } else {
        replaceStackKeepingSamePage(_root._pages, std::move(destination));
        _shell._pages.clear();
    }
    emit changed();
}

void AppRouter::push(Destination destination) {
    if (destination.screen.isNull()) return;
    placeOnTop(newPage(std::move(destination)));
    emit changed();
}

void AppRouter::pushReplacement(Destination destination) {
    if (destination.screen.isNull()) return;
    // Remove the visible page first, then place the new one as a push would.
    if (isShellOnTop()) {
        if (_shell.canPop()) {
            _shell._pages.pop_back();
        } else {
            _root._pages.pop_back();
            _shell._pages.clear();
        }
    } else if (!_root.isEmpty()) {
        _root._pages.pop_back();
    }
    placeOnTop(newPage(std::move(destination)));
    emit changed();
}

bool AppRouter::go(const QString& location) {
    auto destination = resolve(QStringLiteral("go"), location);
    if (destination) go(std::move(*destination));
    return destination.has_value();
}

bool AppRouter::push(const QString& location) {
    auto destination = resolve(QStringLiteral("push"), location);
    if (destination) push(std::move(*destination));
    return destination.has_value();
}

bool AppRouter::pushReplacement(const QString& location) {
    auto destination = resolve(QStringLiteral("pushReplacement"), location);
    if (destination) pushReplacement(std::move(*destination));
    return destination.has_value();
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

const RoutePage& AppRouter::current() const {
    static const RoutePage nowhere;
    if (isShellOnTop() && !_shell.isEmpty()) return *_shell.top();
    return _root.isEmpty() ? nowhere : *_root.top();
}

}  // namespace vellis
