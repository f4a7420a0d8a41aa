#include "ui/widgets/AutofillCommit.h"

#include <QApplication>
#include <QWidget>

namespace vellis {

// No coroutine of its own: the wait is the timer factory's, started before this returns.
QCoro::Task<> commitAutofillForSave(TimerFactory& timers) {
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    return sleepFor(timers, kAutofillCommitMs);
}

}  // namespace vellis
