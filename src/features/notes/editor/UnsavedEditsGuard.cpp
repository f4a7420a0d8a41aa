#include "features/notes/editor/UnsavedEditsGuard.h"

#include "core/framework/ProviderContainer.h"
#include "core/framework/RunDetached.h"
#include "features/notes/editor/VellisEditor.h"
#include "features/shell/ConfirmPrompt.h"
#include "features/shell/ShellTexts.h"

#include <QCloseEvent>
#include <QWidget>

namespace vellis {

UnsavedEditsGuard::UnsavedEditsGuard(QWidget* window, ProviderContainer& container)
    : QObject(window), _window(window), _container(container) {
    window->installEventFilter(this);
}

bool UnsavedEditsGuard::hasUnsavedEdits() const {
    if (!_window) return false;
    for (const VellisEditor* editor : _window->findChildren<VellisEditor*>())
        if (editor->isDirty()) return true;
    return false;
}

bool UnsavedEditsGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && event->type() == QEvent::Close && !_closing && hasUnsavedEdits()) {
        event->ignore();
        if (!_asking) runDetached(askThenClose());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QCoro::Task<> UnsavedEditsGuard::askThenClose() {
    QPointer<UnsavedEditsGuard> self(this);
    _asking = true;
    const auto prompt = _container.read(confirmPromptProvider);
    const std::optional<bool> answer = co_await prompt->ask(
        _window, shelltexts::discardTitle, shelltexts::discardMessage, shelltexts::discardConfirm);
    if (!self) co_return;
    _asking = false;
    // Cancelling keeps the window, and the edits in it.
    if (answer != true || !_window) co_return;
    // On a later turn: the answer may come while the refused close is still being handled.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!_window) return;
            _closing = true;
            _window->close();
            _closing = false;
        },
        Qt::QueuedConnection);
}

}  // namespace vellis
