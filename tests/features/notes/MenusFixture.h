#pragma once

#include "features/shell/FilePicker.h"
#include "ui/widgets/DialogButton.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/NameField.h"
#include "ui/widgets/ToastHost.h"
#include "ui/widgets/ToastView.h"

#include "NotesUiFixture.h"
#include "QtPrinting.h"

#include <QTemporaryDir>

#include <deque>

namespace vellis::testing {

// Answers the file dialogs from a script after a real wait, recording what was proposed.
class ScriptedPicker {
public:
    std::shared_ptr<FilePicker> picker() {
        auto picker = std::make_shared<FilePicker>();
        picker->pickSavePath = [this](QWidget*, QString suggested) -> QCoro::Task<std::optional<QString>> {
            proposed << suggested;
            co_await suspendFor(5);
            co_return next();
        };
        picker->pickFolder = [this](QWidget*) -> QCoro::Task<std::optional<QString>> {
            ++folderRequests;
            co_await suspendFor(5);
            co_return next();
        };
        return picker;
    }
    std::optional<QString> next() {
        if (beforeAnswer) beforeAnswer();
        if (answers.empty()) return std::nullopt;
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<QString>> answers;
    // Runs as a dialog closes, e.g. to let the disk fill up between the choice and the write.
    std::function<void()> beforeAnswer;
    QStringList proposed;
    int folderRequests = 0;
};

// The notes fixture with scripted file dialogs and helpers for the shared dialogs on screen.
class MenusFixture : public NotesUiFixture {
public:
    MenusFixture() { container.overrideWith(filePickerProvider, files.picker()); }

    ModalOverlay* topOverlay() {
        const QList<ModalOverlay*> open = ModalOverlay::openOverlays(&window);
        return open.isEmpty() ? nullptr : open.last();
    }
    // Waits for a shared name dialog, types `name` and confirms it.
    bool answerName(const QString& name) {
        if (!waitUntil([&] { return topOverlay() && topOverlay()->findChild<NameField*>(); })) return false;
        ModalOverlay* overlay = topOverlay();
        overlay->findChild<NameField*>()->setText(name);
        overlay->findChild<DialogButton*>("dialog-confirm")->click();
        return waitUntil([&] { return overlay->isFinished(); });
    }
    // The toast on show once any toast asked for has had time to arrive.
    QString toastAfterAWhile() {
        for (int i = 0; i < 20; ++i) {
            clock.advance(20);
            testing::processEvents();
        }
        return toast();
    }
    // Hides the toast on show and waits until it has gone.
    bool clearToast() {
        hideVellisToast();
        return toasted(QString());
    }
    void dismissTop() {
        if (ModalOverlay* overlay = topOverlay()) overlay->finish();
    }
    // Taps the toast's action.
    void tapToastAction() {
        ToastHost* host = VellisHost::toasts();
        ASSERT_TRUE(host && host->visibleToast());
        ASSERT_NE(host->visibleToast()->actionButton(), nullptr);
        host->visibleToast()->actionButton()->click();
    }
    // Waits for the toast to read `message` (a new toast follows the leaving one).
    bool toasted(const QString& message) {
        return waitUntil([&] {
            clock.advance(20);  // toasts move on the window's clock
            return toast() == message;
        });
    }
    bool settled() { return detachedTasksRunning() == 0; }

    ScriptedPicker files;
    QTemporaryDir exportRoot;
};

}  // namespace vellis::testing
