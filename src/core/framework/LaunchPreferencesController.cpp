/*
 * Loads the launch choices in the background, answers which notebook to open and writes changes
 * back to the store. The constructor starts the load, and resolveLaunchTarget waits until it has
 * finished. Setters change the state at once and persist in a detached task.
 */
#include "core/framework/LaunchPreferencesController.h"

#include "core/framework/RunDetached.h"

#include <QCoro/QCoroSignal>

namespace vellis {

LaunchPreferencesController::LaunchPreferencesController(std::shared_ptr<PreferencesStore> store)
    : StateHolder(LaunchPreferences{}), _store(std::move(store)) {
    // The load holds a weak pointer to the controller and shares ownership of the store, so the
    // reads can outlast the controller.
    runDetached(load(QPointer<LaunchPreferencesController>(this), _store));
}

QCoro::Task<std::optional<QString>> LaunchPreferencesController::resolveLaunchTarget() {
    QPointer<LaunchPreferencesController> self(this);
    // The flag is tested first because a wait begun after the signal had fired would miss it. The
    // controller can be destroyed during the wait, hence the check before state() is read.
    if (!_loaded) co_await qCoro(this, &LaunchPreferencesController::loadFinished);
    if (!self) co_return std::nullopt;
    switch (state().shelf) {
        case LaunchShelf::specificNotebook:
            co_return state().specificNotebookId;
        case LaunchShelf::lastUsed:
            co_return state().lastNotebookId;
        case LaunchShelf::allNotebooks:
            break;
    }
    co_return std::nullopt;
}

void LaunchPreferencesController::setShelf(LaunchShelf shelf) {
    _userSet = true;
    setState(state().copyWith(shelf));
    write(shelfKey, enumName(shelf));
}

void LaunchPreferencesController::setSpecificNotebook(const QString& id) {
    _userSet = true;
    setState(state().copyWith(std::nullopt, id));
    write(specificNotebookKey, id);
}

void LaunchPreferencesController::recordLastNotebook(const QString& id) {
    if (state().lastNotebookId == id) return;
    setState(state().copyWith(std::nullopt, std::nullopt, id));
    write(lastNotebookKey, id);
}

void LaunchPreferencesController::write(const char* key, QString value) {
    // The lambda captures nothing and takes all it needs as parameters: these live in the
    // coroutine frame, whereas captures would die with the temporary closure at the first
    // suspension.
    runDetached([](std::shared_ptr<PreferencesStore> store, QString name, QString text) -> QCoro::Task<> {
        co_await store->writeValue(std::move(name), std::move(text));
    }(_store, QString::fromLatin1(key), std::move(value)));
}

QCoro::Task<> LaunchPreferencesController::load(QPointer<LaunchPreferencesController> self,
                                                std::shared_ptr<PreferencesStore> store) {
    const auto shelf =
        co_await store->readValue<LaunchShelf>(QString::fromLatin1(shelfKey), LaunchShelf::allNotebooks);
    const auto specific = co_await store->read(QString::fromLatin1(specificNotebookKey));
    const auto last = co_await store->read(QString::fromLatin1(lastNotebookKey));
    if (!self) co_return;
    const auto text = [](const std::optional<QVariant>& stored) -> std::optional<QString> {
        if (!stored) return std::nullopt;
        return PreferenceCodec<QString>::decode(*stored);
    };
    // State and flag are set before the signal, so a waiter resumed by it reads the final values.
    if (!self->_userSet) self->setState({shelf, text(specific), text(last)});
    self->_loaded = true;
    Q_EMIT self->loadFinished();
}

}  // namespace vellis
