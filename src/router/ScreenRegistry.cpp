#include "router/ScreenRegistry.h"

#include "router/PlaceholderPage.h"

namespace vellis {

QWidget* ScreenRegistry::build(const Screen& screen) const {
    if (const auto found = _factories.find(screen.kind()); found != _factories.end()) {
        return found->second(screen);
    }
    return standInPage(QString());
}

QWidget* ScreenRegistry::standInPage(const QString& title) {
    return new PlaceholderPage(title);
}

}  // namespace vellis
