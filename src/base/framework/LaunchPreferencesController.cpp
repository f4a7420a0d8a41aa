#include "base/framework/LaunchPreferencesController.h"

namespace vellis {

LaunchPreferencesController::LaunchPreferencesController(std::shared_ptr<PreferencesStore> store)
    : StateHolder(readStored(*store)), _store(std::move(store)) {}

LaunchPreferences LaunchPreferencesController::readStored(PreferencesStore& store) {
    const auto text = [&store](const PreferenceRow& row) -> std::optional<QString> {
        const QVariant stored = store.value(row);
        if (stored.isNull()) return std::nullopt;
        return stored.toString();
    };
    return {enumValue<LaunchShelf>(prefs::launchShelf, store.value(prefs::launchShelf)),
            text(prefs::launchSpecificNotebook), text(prefs::launchLastNotebook)};
}

std::optional<QString> LaunchPreferencesController::resolveLaunchTarget() const {
    switch (state().shelf) {
        case LaunchShelf::specificNotebook:
            return state().specificNotebookId;
        case LaunchShelf::lastUsed:
            return state().lastNotebookId;
        case LaunchShelf::allNotebooks:
            break;
    }
    return std::nullopt;
}

void LaunchPreferencesController::setShelf(LaunchShelf shelf) {
    setState(state().copyWith(shelf));
    _store->set(prefs::launchShelf, enumName(shelf));
}

void LaunchPreferencesController::setSpecificNotebook(const QString& id) {
    setState(state().copyWith(std::nullopt, id));
    _store->set(prefs::launchSpecificNotebook, id);
}

void LaunchPreferencesController::recordLastNotebook(const QString& id) {
    if (state().lastNotebookId == id) return;
    setState(state().copyWith(std::nullopt, std::nullopt, id));
    _store->set(prefs::launchLastNotebook, id);
}

}  // namespace vellis
