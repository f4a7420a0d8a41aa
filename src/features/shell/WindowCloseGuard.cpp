#include "features/shell/WindowCloseGuard.h"

#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "features/shell/ConfirmPrompt.h"

#include <QCloseEvent>
#include <QWidget>

namespace vellis {

WindowCloseGuard::WindowCloseGuard(QWidget* window, ProviderContainer& container)
    : QObject(window), _window(window), _container(container) {
    window->installEventFilter(this);
}

void WindowCloseGuard::addQuestion(CloseQuestionSource source) {
    _sources.push_back(std::move(source));
}

std::optional<CloseQuestion> WindowCloseGuard::firstDue(std::size_t from, std::size_t* at) const {
    for (std::size_t i = from; i < _sources.size(); ++i) {
        if (std::optional<CloseQuestion> due = _sources[i]()) {
            *at = i;
            return due;
        }
    }
    return std::nullopt;
}

bool WindowCloseGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _window || event->type() != QEvent::Close || _closing)
        return QObject::eventFilter(watched, event);
    // While a question is open the window stays; the answer decides.
    std::size_t at = 0;
    if (!_asking && !firstDue(0, &at)) return QObject::eventFilter(watched, event);
    event->ignore();
    if (!_asking) runDetached(askThenClose());
    return true;
}

QCoro::Task<> WindowCloseGuard::askThenClose() {
    QPointer<WindowCloseGuard> self(this);
    _asking = true;
    const auto prompt = _container.read(confirmPromptProvider);
    std::size_t next = 0;
    std::size_t at = 0;
    while (std::optional<CloseQuestion> due = firstDue(next, &at)) {
        const std::optional<bool> answer =
            co_await prompt->ask(_window, due->title, due->message, due->confirm);
        if (!self) co_return;
        // Cancelling keeps the window, and what would have been lost.
        if (answer != true || !_window) {
            _asking = false;
            co_return;
        }
        next = at + 1;
    }
    _asking = false;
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
