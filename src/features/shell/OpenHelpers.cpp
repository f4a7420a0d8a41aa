#include "features/shell/OpenHelpers.h"

#include "base/framework/ProviderContainer.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/capture/CaptureScreen.h"
#include "features/notes/NoteScreens.h"
#include "features/settings/SettingsScreens.h"
#include "features/shell/ConfirmPrompt.h"
#include "features/shell/SelectionState.h"
#include "features/shell/ShellScope.h"
#include "features/shell/ShellTexts.h"
#include "router/AppRouterProvider.h"

#include <QPointer>
#include <QWidget>

namespace vellis {

namespace {

QCoro::Task<bool> askBeforeDiscarding(QWidget* context, QPointer<ProviderContainer> container) {
    const bool editing = container->read(paneModeProvider)->state() == PaneMode::edit ||
                         container->read(composeTargetProvider)->state().has_value();
    if (!editing || !container->read(editorDirtyProvider)->state()) co_return true;
    auto prompt = container->read(confirmPromptProvider);
    const std::optional<bool> answer = co_await prompt->ask(
        context, shelltexts::discardTitle, shelltexts::discardMessage, shelltexts::discardConfirm);
    co_return answer == true;
}

// Asks before dropping unsaved edits, then empties what the pane showed. False when the user
// kept the edits or the container went away while asking.
QCoro::Task<bool> leavePaneContent(QWidget* context, QPointer<ProviderContainer> container) {
    const bool mayDiscard = co_await askBeforeDiscarding(context, container);
    if (!mayDiscard) co_return false;
    if (!container) co_return false;
    container->read(captureInPaneProvider)->clear();
    container->read(composeTargetProvider)->clear();
    container->read(editorDirtyProvider)->set(false);
    co_return true;
}

QCoro::Task<> openNoteIn(QWidget* context, QPointer<ProviderContainer> container, QString noteId,
                         QStringList navigationOrder) {
    container->read(noteNavOrderProvider)->set(navigationOrder);
    if (!isExpanded(context)) {
        container->read(appRouterProvider)->push(NoteViewScreenArgs{noteId});
        co_return;
    }
    const bool left = co_await leavePaneContent(context, container);
    if (!left) co_return;
    container->read(paneModeProvider)->set(PaneMode::read);
    container->read(selectedNoteProvider)->set(noteId);
}

QCoro::Task<> openSettingsPaneIn(QWidget* context, QPointer<ProviderContainer> container, SettingsPane pane,
                                 bool push) {
    if (!isExpanded(context)) {
        container->read(appRouterProvider)->push(SettingsPageScreenArgs{pane});
        co_return;
    }
    if (push) {
        container->read(settingsPaneProvider)->push(pane);
        co_return;
    }
    const bool left = co_await leavePaneContent(context, container);
    if (!left) co_return;
    container->read(settingsPaneProvider)->open(pane);
}

}  // namespace

// The container is borrowed only until the first wait; the coroutines hold it weakly after that.
QCoro::Task<bool> mayDiscardUnsavedChanges(QWidget* context, ProviderContainer& container) {
    return askBeforeDiscarding(context, QPointer<ProviderContainer>(&container));
}

QCoro::Task<> openNote(QWidget* context, ProviderContainer& container, QString noteId,
                       QStringList navigationOrder) {
    return openNoteIn(context, QPointer<ProviderContainer>(&container), std::move(noteId),
                      std::move(navigationOrder));
}

void openCapture(QWidget* context, ProviderContainer& container, std::optional<NewNoteTarget> target) {
    if (isExpanded(context)) {
        container.read(composeTargetProvider)->clear();
        container.read(captureInPaneProvider)->start(std::move(target));
        return;
    }
    container.read(appRouterProvider)->push(CaptureScreenArgs{std::move(target).value_or(NewNoteTarget{})});
}

QCoro::Task<> openSettingsPane(QWidget* context, ProviderContainer& container, SettingsPane pane, bool push) {
    return openSettingsPaneIn(context, QPointer<ProviderContainer>(&container), pane, push);
}

}  // namespace vellis
