#pragma once

#include "base/framework/Provider.h"
#include "router/Screen.h"

#include <QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

class QWidget;

namespace vellis {

// Builds the view of every kind of page. Each feature registers the views of its own pages at
// start-up, through the explicit registration call the application makes; a later registration
// of a kind replaces the earlier one.
class ScreenRegistry {
public:
    template <ScreenArgs Args>
    void provide(std::function<QWidget*(const Args&)> build) {
        _factories[typeid(Args)] = [build = std::move(build)](const Screen& screen) {
            return build(*screen.as<Args>());
        };
    }
    // A page that shows only its title, for a kind whose view is not built yet.
    template <ScreenArgs Args>
    void provideStandIn(QString title) {
        provide<Args>([title](const Args&) { return standInPage(title); });
    }
    template <ScreenArgs Args>
    bool provides() const {
        return _factories.contains(typeid(Args));
    }

    // A new view of the screen; a kind that nobody registered gets a blank page.
    QWidget* build(const Screen& screen) const;

    static QWidget* standInPage(const QString& title);

private:
    std::unordered_map<std::type_index, std::function<QWidget*(const Screen&)>> _factories;
};

inline const Provider<ScreenRegistry> screenRegistryProvider{
    "screenRegistry", [](Ref&) { return std::make_shared<ScreenRegistry>(); }};

}  // namespace vellis
