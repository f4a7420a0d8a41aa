#pragma once

#include "ui/widgets/KitTexts.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace vellis {

// The shared dialogs open over the whole window on a black barrier; a tap on the barrier (or
// Escape) closes them without an answer. `context` may be null: they then open on the
// registered host window, and resolve at once without an answer when there is none.

// true: confirmed; false: the cancel button; nullopt: dismissed. Act only on true.
QCoro::Task<std::optional<bool>> showConfirmDialog(QWidget* context, QString title, QString message,
                                                   QString confirmLabel,
                                                   QString cancelLabel = kittexts::cancel,
                                                   bool destructive = true);

// Resolves when the dialog is closed.
QCoro::Task<> showInfoDialog(QWidget* context, QString title, QString message);

// The entered name, trimmed and never empty; nullopt when cancelled or dismissed.
QCoro::Task<std::optional<QString>> showNameDialog(QWidget* context, QString hint, QString title,
                                                   QString confirmLabel = kittexts::save,
                                                   QString initial = {});

}  // namespace vellis
