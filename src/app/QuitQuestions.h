#pragma once

#include "features/shell/WindowCloseGuard.h"

class QWidget;

namespace vellis {

class ProviderContainer;

// Quitting while a capture records or processes asks first: the recording or the note in the
// making would stop where it is.
CloseQuestionSource runningCaptureQuestion(ProviderContainer& container);

// Guards the main window's close, and with it quitting: unsaved edits are asked about first, then
// a running capture.
WindowCloseGuard* guardQuitting(QWidget* window, ProviderContainer& container);

}  // namespace vellis
