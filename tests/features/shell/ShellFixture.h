#pragma once

#include "base/framework/ProviderContainer.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/notes/NoteScreens.h"
#include "features/shell/ConfirmPrompt.h"
#include "features/shell/SelectionState.h"
#include "router/AppRouterProvider.h"

#include <QStringList>

#include <deque>
#include <optional>

namespace vellis::testing {

// A fresh container, its router at the library, whose confirmation dialog answers from a script
// and records each question.
class ShellFixture {
public:
    ShellFixture() {
        auto prompt = std::make_shared<ConfirmPrompt>();
        prompt->ask = [this](QWidget*, QString title, QString message,
                             QString confirm) -> QCoro::Task<std::optional<bool>> {
            asked << QStringList{title, message, confirm}.join(" | ");
            std::optional<bool> answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            co_return answer;
        };
        container.overrideWith(confirmPromptProvider, prompt);
        router()->go(LibraryScreenArgs{});
    }

    std::shared_ptr<AppRouter> router() { return container.read(appRouterProvider); }
    const Destination& page() { return container.read(appRouterProvider)->destination(); }
    std::optional<QString> selected() { return container.read(selectedNoteProvider)->state(); }
    PaneMode paneMode() { return container.read(paneModeProvider)->state(); }
    std::vector<SettingsPane> settingsPanes() { return container.read(settingsPaneProvider)->state(); }

    // The reading pane holds an edit of `noteId`, or a new note being written, with unsaved changes.
    void editDirty(const QString& noteId) {
        container.read(selectedNoteProvider)->set(noteId);
        container.read(paneModeProvider)->set(PaneMode::edit);
        container.read(editorDirtyProvider)->set(true);
    }
    void composeDirty() {
        container.read(composeTargetProvider)->set(ComposeTarget{std::nullopt, QString("nb")});
        container.read(editorDirtyProvider)->set(true);
    }

    ProviderContainer container;
    std::deque<std::optional<bool>> answers;
    QStringList asked;
};

}  // namespace vellis::testing
