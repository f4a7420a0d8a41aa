#include "base/framework/LaunchPreferencesController.h"

namespace vellis {

LaunchPreferencesController::LaunchPreferencesController(std::shared_ptr<PreferencesStore> store)
    : StateHolder(readStored(*store)), _store(std::move(store)) {}

LaunchPreferences LaunchPreferencesController::readStored(PreferencesStore& store) {
    const auto text = [&store](const char* key) -> std::optional<QString> {
        const auto stored = store.read(QString::fromLatin1(key));
        if (!stored) return std::nullopt;
        return PreferenceCodec<QString>::decode(*stored);
    };
    return {store.readValue<LaunchShelf>(QString::fromLatin1(shelfKey), LaunchShelf::allNotebooks),
            text(specificNotebookKey), text(lastNotebookKey)};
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
    write(shelfKey, enumName(shelf));
}

void LaunchPreferencesController::setSpecificNotebook(const QString& id) {
    setState(state().copyWith(std::nullopt, id));
    write(specificNotebookKey, id);
}

void LaunchPreferencesController::recordLastNotebook(const QString& id) {
    if (state().lastNotebookId == id) return;
    setState(state().copyWith(std::nullopt, std::nullopt, id));
    write(lastNotebookKey, id);
}

void LaunchPreferencesController::write(const char* key, const QString& value) {
    _store->writeValue(QString::fromLatin1(key), value);
}

}  // namespace vellis
