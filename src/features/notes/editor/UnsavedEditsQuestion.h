#pragma once

#include "features/shell/WindowCloseGuard.h"

class QWidget;

namespace vellis {

// Whether an editor anywhere in the window differs from what it started from.
bool hasUnsavedEdits(const QWidget* window);

// Closing the window (the close button, the Quit command or its shortcut) while an editor in it
// holds unsaved edits asks the same discard question as navigation does.
CloseQuestionSource unsavedEditsQuestion(QWidget* window);

}  // namespace vellis
