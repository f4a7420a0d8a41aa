#pragma once

#include "features/shell/NewNoteTarget.h"
#include "features/shell/SettingsPane.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>

class QWidget;

namespace vellis {

class ProviderContainer;

// How every part of the program opens a note, a capture or a settings page: the wide layout
// changes the reading pane's selection, the narrow layout pushes the page.

// Completes when done; never fails. The navigation order is stored first, in both layouts.
QCoro::Task<> openNote(QWidget* context, ProviderContainer& container, QString noteId,
                       QStringList navigationOrder);

// True when the reading pane holds no unsaved edit, or the person chose to discard it; the edit
// itself is left in place.
QCoro::Task<bool> mayDiscardUnsavedChanges(QWidget* context, ProviderContainer& container);

// Never asks about unsaved changes: a new capture replaces a new note being written.
void openCapture(QWidget* context, ProviderContainer& container, std::optional<NewNoteTarget> target);

// With push set, in the wide layout, stacks the page above the settings page already shown.
QCoro::Task<> openSettingsPane(QWidget* context, ProviderContainer& container, SettingsPane pane,
                               bool push = false);

}  // namespace vellis
