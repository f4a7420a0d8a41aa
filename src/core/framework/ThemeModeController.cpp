#include "core/framework/ThemeModeController.h"

#include "core/framework/RunDetached.h"

namespace vellis {

ThemeModeController::ThemeModeController(std::shared_ptr<PreferencesStore> store,
                                         std::optional<ThemeMode> initial)
    : StateHolder(initial.value_or(fallback)), _store(std::move(store)) {
    if (!initial) runDetached(load(QPointer<ThemeModeController>(this), _store));
}

QCoro::Task<ThemeMode> ThemeModeController::readStored(PreferencesStore& store) {
    co_return co_await store.readValue<ThemeMode>(QString::fromLatin1(key), fallback);
}

void ThemeModeController::set(ThemeMode mode) {
    _userSet = true;
    setState(mode);
    runDetached([](std::shared_ptr<PreferencesStore> store, ThemeMode value) -> QCoro::Task<> {
        co_await store->writeValue(QString::fromLatin1(key), value);
    }(_store, mode));
}

QCoro::Task<> ThemeModeController::load(QPointer<ThemeModeController> self,
                                        std::shared_ptr<PreferencesStore> store) {
    const ThemeMode stored = co_await readStored(*store);
    // A mode chosen while the store was being read is newer than what the store holds.
    if (self && !self->_userSet) self->setState(stored);
}

}  // namespace vellis
