#pragma once

#include "base/framework/ProviderContainer.h"
#include "core/sync/controller/MergePromptController.h"
#include "core/sync/controller/SyncController.h"
#include "features/account/MergeChoiceDialog.h"

namespace vellis {

// The sync controller for the whole run, over the account, the started note store and the
// preferences; passes also run when the app comes back to the foreground.
extern const Provider<SyncController> syncControllerProvider;
// True while the first-sync merge choice waits for an answer.
extern const Provider<MergePromptController> mergePromptProvider;
// Asks the merge question.
extern const Provider<MergeChoiceDialog> mergeChoiceDialogProvider;

}  // namespace vellis
