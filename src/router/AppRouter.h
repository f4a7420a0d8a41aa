#pragma once

#include "router/Navigator.h"
#include "router/RouteTable.h"

#include <QObject>

#include <functional>

namespace vellis {

// Receives the navigations the router refuses (event name, detail).
using RouterLogHook = std::function<void(const QString& event, const QString& detail)>;

// Keeps the pages of two navigators: the root navigator, whose pages cover the window (one of
// them may be the shell), and the shell's own navigator, whose pages appear inside the desktop
// shell. The program navigates with destinations; a text location is read through the route
// table, and one that matches no route is refused: nothing changes and the hook hears about it.
class AppRouter : public QObject {
    Q_OBJECT

public:
    // Starts with no page; the application goes to its home page once it is set up.
    explicit AppRouter(QObject* parent = nullptr);

    void setLogHook(RouterLogHook hook) { _log = std::move(hook); }
    void setLocations(RouteTable table) { _locations = std::move(table); }
    const RouteTable& locations() const { return _locations; }

    // A destination without a screen names no page and changes nothing.
    // Replaces the route stack with the destination's stack.
    void go(Destination destination);
    // Puts the destination's page on top, so that going back returns to the page below.
    void push(Destination destination);
    // Replaces the visible page with the destination's page.
    void pushReplacement(Destination destination);

    // The same for a text location; false, with nothing changed, when no route matches it.
    bool go(const QString& location);
    bool push(const QString& location);
    bool pushReplacement(const QString& location);

    // Removes the visible page when there is one below it.
    bool pop();
    bool canPop() const;

    // The visible page: the shell's top page while the shell is on top, else the root's top.
    const RoutePage& current() const;
    const Destination& destination() const { return current().destination; }
    bool isShellOnTop() const;

    const Navigator& rootNavigator() const { return _root; }
    const Navigator& shellNavigator() const { return _shell; }

signals:
    void changed();

private:
    std::optional<Destination> resolve(const QString& verb, const QString& location) const;
    RoutePage newPage(Destination destination);
    void replaceStackKeepingSamePage(std::vector<RoutePage>& pages, Destination destination);
    bool shellOnRoot() const;
    void dropRootPagesAboveShell();
    void placeInShell(RoutePage page);
    void placeOnTop(RoutePage page);

    RouteTable _locations;
    Navigator _root{NavigatorId::root};
    Navigator _shell{NavigatorId::shell};
    RouterLogHook _log;
    quint64 _nextPageKey = RoutePage::shellKey + 1;
};

}  // namespace vellis
