#pragma once

#include "router/Navigator.h"
#include "router/RouteTable.h"

#include <QObject>

#include <any>
#include <functional>

namespace vellis {

// Receives the navigations the router refuses (event name, detail).
using RouterLogHook = std::function<void(const QString& event, const QString& detail)>;

// Maps locations to pages on two navigators: the root navigator, whose pages cover the window
// (one of them may be the shell), and the shell's own navigator, whose pages appear inside the
// desktop shell. A location that matches no route, or an extra of a kind its route does not
// take, is refused: nothing changes and the hook hears about it.
class AppRouter : public QObject {
    Q_OBJECT

public:
    explicit AppRouter(RouteTable table, QObject* parent = nullptr);

    void setLogHook(RouterLogHook hook) { _log = std::move(hook); }

    // Replaces the route stack with the stack of the location.
    bool go(const QString& location, std::any extra = {});
    // Puts the location's page on top, so that going back returns to the page below.
    bool push(const QString& location, std::any extra = {});
    // Replaces the visible page with the location's page.
    bool pushReplacement(const QString& location, std::any extra = {});
    // Removes the visible page when there is one below it.
    bool pop();
    bool canPop() const;

    // The visible page: the shell's top page while the shell is on top, else the root's top.
    const RouteState& current() const;
    QString location() const { return current().location; }
    bool isShellOnTop() const;

    const Navigator& rootNavigator() const { return _root; }
    const Navigator& shellNavigator() const { return _shell; }
    const RouteTable& table() const { return _table; }

signals:
    void changed();

private:
    std::optional<RouteState> resolve(const QString& verb, const QString& location, std::any extra);
    // A resolved page with a key of its own, for the navigations that add a page.
    std::optional<RouteState> resolveNewPage(const QString& verb, const QString& location, std::any extra);
    RouteState shellEntry() const;
    bool shellOnRoot() const;
    void dropRootPagesAboveShell();
    void placeInShell(RouteState state);
    void placeOnTop(RouteState state);

    RouteTable _table;
    Navigator _root{NavigatorId::root};
    Navigator _shell{NavigatorId::shell};
    RouterLogHook _log;
    quint64 _nextPageId = 1;
};

}  // namespace vellis
