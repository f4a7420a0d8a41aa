#include "ui/widgets/AutofillCommit.h"

#include <QApplication>
#include <QWidget>

namespace vellis {

QCoro::Task<> commitAutofillForSave(TimerFactory& timers) {
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    co_await sleepFor(timers, kAutofillCommitMs);
}

}  // namespace vellis
