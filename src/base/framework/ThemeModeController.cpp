#include "base/framework/ThemeModeController.h"

namespace vellis {

ThemeModeController::ThemeModeController(std::shared_ptr<PreferencesStore> store)
    : StateHolder(readStored(*store)), _store(std::move(store)) {}

ThemeMode ThemeModeController::readStored(PreferencesStore& store) {
    return store.readValue<ThemeMode>(QString::fromLatin1(key), fallback);
}

void ThemeModeController::set(ThemeMode mode) {
    setState(mode);
    _store->writeValue(QString::fromLatin1(key), mode);
}

}  // namespace vellis
